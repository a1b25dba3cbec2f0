# Two entry points for a fresh Debian 12 machine:
#   make run   installs what is missing, builds, and starts the game
#   make test  installs what is missing, builds and runs every test, then again under ASan and UBSan
JOBS ?= $(shell nproc)
TEST_ENV = QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

.PHONY: setup build build-asan test test-plain test-asan run clean

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

build-asan: setup
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTO_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

test-plain: build
	cd build && $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && $(TEST_ENV) ASAN_OPTIONS=detect_leaks=1 VELTO_SANITIZED=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp ctest --output-on-failure -j $(JOBS)

test: test-plain test-asan

run: build
	cd build && ./VeltoReversi

clean:
	rm -rf build build-asan
