# Helpers that let each folder grow by adding files, without editing CMake.

# A library of one layer below the window: every .cpp directly inside dir, linked with what follows.
function(velto_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN} Threads::Threads)
  target_compile_options(${name} PRIVATE ${VELTO_WARNINGS})
endfunction()

# The window layer: every source under src/window. Its headers refuse to be read by any target that does
# not build on it (VELTO_WINDOW_LAYER, window/window_layer.h), so nothing below the window can include it.
function(velto_window_library)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/window/*.cpp
       ${PROJECT_SOURCE_DIR}/src/window/*.h)
  add_library(velto_window STATIC ${srcs})
  set_target_properties(velto_window PROPERTIES AUTOMOC ON)
  target_compile_options(velto_window PRIVATE ${VELTO_WARNINGS})
  target_compile_definitions(velto_window PUBLIC VELTO_WINDOW_LAYER)
  target_link_libraries(velto_window PUBLIC velto_platform velto_presentation velto_game velto_network
                        velto_engine Qt6::Widgets Qt6::Network)
endfunction()

# Registers the cases of test executable t with CTest; those of VELTO_THREAD_TESTS also get the label
# "threads" (the set that runs under ThreadSanitizer).
function(velto_discover_tests t)
  if(t IN_LIST VELTO_THREAD_TESTS)
    gtest_discover_tests(${t} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)
  else()
    gtest_discover_tests(${t} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# One test executable per file of tests/<sub>, linked with lib, the library of src/<sub>: *_test.cpp plain,
# *_qtest.cpp under a QApplication (offscreen). Files in tests/<sub>/support/ form a helper library for that
# folder's tests. Executables are named <sub>_<file> ("/" becomes "_").
function(velto_tests sub lib)
  string(REPLACE "/" "_" prefix ${sub})
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/support/*.cpp)
  set(support_lib "")
  if(support)
    add_library(${prefix}_test_support STATIC ${support})
    target_include_directories(${prefix}_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${prefix}_test_support PUBLIC ${lib})
    target_compile_options(${prefix}_test_support PRIVATE ${VELTO_WARNINGS})
    set(support_lib ${prefix}_test_support)
  endif()
  file(GLOB plain CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*_test.cpp)
  foreach(src ${plain})
    get_filename_component(stem ${src} NAME_WE)
    set(t ${prefix}_${stem})
    add_executable(${t} ${src})
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${t} PRIVATE ${lib} ${support_lib} GTest::gtest GTest::gtest_main)
    target_compile_options(${t} PRIVATE ${VELTO_WARNINGS})
    velto_discover_tests(${t})
  endforeach()
  file(GLOB qt CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*_qtest.cpp)
  foreach(src ${qt})
    get_filename_component(stem ${src} NAME_WE)
    set(t ${prefix}_${stem})
    add_executable(${t} ${src} ${CMAKE_CURRENT_SOURCE_DIR}/support_qt/qt_gtest_main.cpp)
    set_target_properties(${t} PROPERTIES AUTOMOC ON)
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${t} PRIVATE ${lib} ${support_lib} GTest::gtest Qt6::Widgets Qt6::Network)
    target_compile_options(${t} PRIVATE ${VELTO_WARNINGS})
    velto_discover_tests(${t})
  endforeach()
endfunction()
