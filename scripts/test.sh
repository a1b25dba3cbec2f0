#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds, and runs every test: once as a normal build and
# once under AddressSanitizer and UBSan; then compiles a Release build and a clang build, runs the thread
# tests under ThreadSanitizer, and runs each fuzz harness once over its seeds. Warnings are errors throughout.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
make test
