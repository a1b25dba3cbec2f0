# Two entry points for a fresh Debian 12 machine:
#   make run   installs what is missing, builds the game alone (with DATA/ and docs/ beside it), and
#              starts it
#   make test  installs what is missing, builds and runs every test, then again under ASan and UBSan;
#              then compiles a Release build and a clang build, runs the thread tests under ThreadSanitizer,
#              and runs each fuzz harness once over its seeds. The test targets treat warnings as errors;
#              `make build` and `make run` do not.
JOBS ?= $(shell nproc)
TEST_ENV = QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
WERROR ?= OFF

.PHONY: setup setup-play build build-game build-asan build-release build-clang build-tsan build-fuzz test \
  test-plain test-asan test-tsan test-fuzz run clean

# Target-specific, so it also holds for the builds these targets depend on.
test test-plain test-asan build-release build-clang build-tsan test-tsan build-fuzz test-fuzz: WERROR = ON

setup:
	bash scripts/setup.sh

# That, and what only playing needs (the opener of the rules text).
setup-play:
	bash scripts/setup.sh --play

build: setup
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_WERROR=$(WERROR)
	cmake --build build -j $(JOBS)

# Only the game and what it reads at run time, in the same folder as `make build`: the tests, benchmarks
# and tools take most of a whole build, and a player waits for none of them.
build-game: setup
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_WERROR=$(WERROR)
	cmake --build build -j $(JOBS) --target VeltoReversi

build-asan: setup
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTO_SANITIZE=ON -DVELTO_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS)

# Compiled only, so that neither breaks unnoticed: the optimiser's warnings, and the other compiler.
build-release: setup
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_WERROR=$(WERROR)
	cmake --build build-release -j $(JOBS)

build-clang: setup
	cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVELTO_WERROR=$(WERROR)
	cmake --build build-clang -j $(JOBS)

# Only the thread tests (target thread_tests) and what they need.
build-tsan: setup
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_TSAN=ON -DVELTO_WERROR=$(WERROR)
	cmake --build build-tsan -j $(JOBS) --target thread_tests

test-plain: build
	cd build && $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && $(TEST_ENV) ASAN_OPTIONS=detect_leaks=1 VELTO_SANITIZED=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp ctest --output-on-failure -j $(JOBS)

test-tsan: build-tsan
	cd build-tsan && $(TEST_ENV) VELTO_SANITIZED=1 TSAN_OPTIONS=suppressions=$(CURDIR)/scripts/tsan.supp \
	  ctest -L threads --output-on-failure -j $(JOBS)

# The fuzz harnesses (clang), each run once over the seeds fuzz_seeds writes: they keep building, and every
# valid input still passes them. Fuzzing itself is done by hand (tools/fuzz/CMakeLists.txt says how).
FUZZERS = match_file peer_message peer_conversation key_sequences lzh32 intro_data mem_block
build-fuzz: setup
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVELTO_FUZZ=ON -DVELTO_WERROR=$(WERROR)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

test-fuzz: build-fuzz
	cd build-fuzz && rm -rf seeds && tools/fuzz/fuzz_seeds seeds && \
	  for f in $(FUZZERS); do tools/fuzz/$${f}_fuzz -runs=0 seeds/$$f || exit 1; done

test: test-plain test-asan build-release build-clang test-tsan test-fuzz

run: setup-play build-game
	cd build && ./VeltoReversi

clean:
	rm -rf build build-asan build-release build-clang build-tsan build-fuzz
