#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Safe to run again: it
# only installs what is missing. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev          # fuzz targets (libFuzzer)
  libgtest-dev googletest libgmock-dev
  libbenchmark-dev
  libpng-dev
  libsodium-dev                     # the salted hash of the engine's screen-saver password
  libsdl2-dev libx11-dev libxrender-dev   # the SDL device, its foreign X11 windows, X scaling
  libcairo2-dev                     # drawing the content pack at build time
  libfreetype-dev libfontconfig-dev fonts-dejavu-core   # real text
  ncompress                         # the reference LZW coder the archive tests compare against
  sox                               # listening to and measuring the sound effects
  xvfb xauth x11-utils              # a display for the windowed device
  xdotool imagemagick python3       # input, screenshots and their checks in the window tests
  mingw-w64 wine wine64             # the Windows build of the platform contract tests (64-bit loader)
  fonts-wine                        # the dialog and caption-button faces in the Wine prefix
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then SUDO="sudo"; else
    echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
