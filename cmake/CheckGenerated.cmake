# Runs a generator (GEN) into OUT and fails unless OUT equals the committed REF byte for byte.
execute_process(COMMAND ${GEN} ${OUT} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GEN} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${REF} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${REF} is not what ${GEN} writes now; write it again with: ${GEN} ${REF}")
endif()
