#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds the game (not the tests, benchmarks and tools),
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play
make build-game
cd build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the game on a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1024x768x24" ./VeltoReversi "$@"
fi
exec ./VeltoReversi "$@"
