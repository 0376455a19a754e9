#!/usr/bin/env bash
# Builds the suite and runs the island screen saver, tideplay /s, on the content pack the build
# made.
#
# With a display (DISPLAY set) it runs on the SDL device, full screen, its 640 x 480 screen
# scaled to the monitor; a key, a click or a real mouse move ends it. Without a display it runs
# on the headless device for a few seconds of virtual time, writes a picture of the screen and
# ends with a key press.
# Usage: ./run.sh [virtual-milliseconds]   (headless run time, default 3000)
#        ./run.sh --window                 on the display, in a window of its own
set -euo pipefail
cd "$(dirname "$0")"
build=${TIDE_BUILD:-build}
out=${TIDE_OUT:-out}
if [ -z "${RUN_SKIP_BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)"
fi

program="$build/engine/frame/tideplay"
if [ ! -x "$program" ]; then
  echo "run: $program was not built" >&2
  exit 1
fi

windowed=
ms=3000
case "${1:-}" in
  --window) windowed=1 ;;
  '') ;;
  *[!0-9]*) echo "run: the run time must be a number of milliseconds, or --window" >&2; exit 2 ;;
  *) ms=$1 ;;
esac
mkdir -p "$out"
out=$(cd "$out" && pwd)
png="$out/tideplay-screen.png"
rm -f "$png"

# The saver's settings file and temporary files go to folders of this run, not the user's own.
export WINDIR="$out/windows" TEMP="$out/temp"
mkdir -p "$WINDIR" "$TEMP"

# The saver plays the archive of its current folder when the settings name no SourceDir: it runs
# in the pack's folder, and a SourceDir left in this run's settings file is taken out.
pack="$build/content/pack"
if [ ! -f "$pack/RESOURCE.MAP" ] || [ ! -f "$pack/RESOURCE.001" ]; then
  echo "run: the build made no content pack in $pack" >&2
  exit 1
fi
pack="$(cd "$pack" && pwd)"
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
if [ -f "$WINDIR/TIDEPLAY.INI" ]; then sed -i '/^SourceDir=/d' "$WINDIR/TIDEPLAY.INI"; fi

status=0
if [ -n "${DISPLAY:-}" ]; then
  if [ -n "$windowed" ]; then
    echo "run: tideplay /s on the content pack, on the SDL device in a window on display $DISPLAY;"
    echo "run: a key ends it"
  else
    echo "run: tideplay /s on the content pack, on the SDL device full screen on display $DISPLAY;"
    echo "run: a key, a click or a mouse move ends it"
  fi
  # The 640 x 480 screen the saver expects, as its launcher would set it; should the display
  # not open, the program says so and runs headless with the same picture as below.
  (cd "$pack" && TIDE_SCREEN=640x480 TIDE_WINDOW="$windowed" TIDE_HEADLESS_MS="$ms" \
    TIDE_CAPTURE="$png" "$program" /s) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "run: tideplay ended with exit code $status" >&2
    exit "$status"
  fi
  echo "run: tideplay ended with exit code 0"
  exit 0
fi

echo "run: no display: tideplay /s on the content pack ($pack) on the headless device, for $ms ms"
echo "run: of virtual time, then a key"
(cd "$pack" && TIDE_DEVICE=headless TIDE_HEADLESS_MS="$ms" TIDE_CAPTURE="$png" "$program" /s) ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "run: tideplay ended with exit code $status" >&2
  exit "$status"
fi
echo "run: tideplay played the content pack and ended with exit code 0."
if [ -f "$png" ]; then
  echo "run: the screen as it was before the key: $png"
else
  echo "run: no screen picture was written" >&2
  exit 1
fi
