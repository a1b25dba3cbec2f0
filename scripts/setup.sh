#!/usr/bin/env bash
# Installs, with apt-get, every Debian 12 package the project needs to build, test and run.
# Packages already present are skipped, so a second run costs nothing.
#   setup.sh          what building and testing need
#   setup.sh --play   that, and what only a player needs (the play command)
set -euo pipefail

# clang: the test command also compiles the game with it (GCC's ThreadSanitizer runtime comes with g++);
# libclang-rt-14-dev: its libFuzzer and sanitizers, for the fuzz harnesses.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev make pkg-config qt6-base-dev libsdl2-mixer-dev
          libjpeg62-turbo-dev libgtest-dev libvorbis-dev libogg-dev fonts-dejavu-core xvfb xauth)

# F1 hands the rules text (docs/readme_eng.txt) to the desktop's file opener, and a bare Debian has none:
# xdg-open finds a file's type (file) and the program registered for it (desktop-file-utils keeps that
# register), and l3afpad is a small plain-text editor that registers for text/plain, so the text opens
# even without a desktop environment (as on the virtual X server). The tests need none of them.
if [ "${1:-}" = "--play" ]; then
  packages+=(xdg-utils file desktop-file-utils l3afpad)
elif [ -n "${1:-}" ]; then
  echo "usage: setup.sh [--play]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
