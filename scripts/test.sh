#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds, and runs every test: once as a normal build and
# once under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
make test
