#!/usr/bin/env bash
# Builds the suite and runs the island screen saver, tideplay /s, on the headless device: a few
# seconds of virtual time, a picture of the screen, then a key press that ends the saver. Without
# an archive in the saver's SourceDir it shows its missing-data box and ends at once; the picture
# is then the screen as it left it.
# Usage: ./run.sh [virtual-milliseconds]   (default 3000)
set -euo pipefail
cd "$(dirname "$0")"
build=${TIDE_BUILD:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

program="$build/engine/frame/tideplay"
if [ ! -x "$program" ]; then
  echo "run: $program was not built" >&2
  exit 1
fi

ms=${1:-3000}
case "$ms" in
  ''|*[!0-9]*) echo "run: the run time must be a number of milliseconds" >&2; exit 2 ;;
esac
mkdir -p out
png="$PWD/out/tideplay-screen.png"
rm -f "$png"

# The saver's settings file and temporary files go to folders of this run, not the user's own.
export WINDIR="$PWD/out/windows" TEMP="$PWD/out/temp"
mkdir -p "$WINDIR" "$TEMP"

echo "run: tideplay /s on the headless device for $ms ms of virtual time, then a key press"
status=0
TIDE_DEVICE=headless TIDE_HEADLESS_MS="$ms" TIDE_CAPTURE="$png" "$program" /s || status=$?
if [ "$status" -ne 0 ]; then
  echo "run: tideplay ended with exit code $status" >&2
  exit "$status"
fi
echo "run: tideplay opened its full-screen window and ended with exit code 0: on the key when the"
echo "run: archive was found in its SourceDir (the current folder unless the settings name one),"
echo "run: else at once after its missing-data box."
if [ -f "$png" ]; then
  echo "run: the screen as it was before the key: $png"
else
  echo "run: no screen picture was written" >&2
  exit 1
fi
