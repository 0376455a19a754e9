#!/usr/bin/env bash
# Builds the suite and runs the island screen saver the way the control panel starts it:
# tidelark /s, the launcher, which unpacks the engine tideplay and its archive (the content pack
# the build made) into the temporary folder, switches the display to 640 x 480 at 16 bits per
# pixel, runs the engine, and cleans up after it.
#
# With a display (DISPLAY set) it runs on the SDL device, full screen, its 640 x 480 screen
# scaled to the monitor; a key, a click or a real mouse move ends it. Without a display it runs
# on the headless device for a few seconds of virtual time, writes a picture of the screen and
# ends with a key press.
# Usage: ./run.sh [virtual-milliseconds]   (headless run time, default 3000)
#        ./run.sh --window                 on the display, in a window of its own
#        ./run.sh --settings               the launcher's settings form (tidelark /c)
set -euo pipefail
cd "$(dirname "$0")"
build=${TIDE_BUILD:-build}
out=${TIDE_OUT:-out}
if [ -z "${RUN_SKIP_BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)"
fi

program="$build/launcher/tidelark"
if [ ! -x "$program" ]; then
  echo "run: $program was not built" >&2
  exit 1
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

windowed=
settings=
ms=3000
case "${1:-}" in
  --window) windowed=1 ;;
  --settings) settings=1 ;;
  '') ;;
  *[!0-9]*) echo "run: the run time must be a number of milliseconds, --window or --settings" >&2
    exit 2 ;;
  *) ms=$1 ;;
esac
mkdir -p "$out"
out=$(cd "$out" && pwd)
png="$out/tideplay-screen.png"
rm -f "$png" "$out/tidelark-screen.png"

# The saver's settings file and temporary files go to folders of this run, not the user's own;
# the temporary folder, where the engine is written and run from, is this user's alone.
export WINDIR="$out/windows" TEMP="$out/temp"
mkdir -p "$WINDIR" "$TEMP"
chmod 700 "$TEMP"

if [ -n "$settings" ]; then
  echo "run: tidelark /c, the settings form; Done closes it"
  if [ -n "${DISPLAY:-}" ]; then
    TIDE_WINDOW=1 "$program" /c
  else
    # Headless nobody presses Done: the device writes the form's picture, presses a space (on
    # the spinner, which has the focus) and stops the form when its time is up.
    echo "run: no display: the form on the headless device, stopped after its run time"
    TIDE_DEVICE=headless TIDE_HEADLESS_MS="$ms" TIDE_CAPTURE="$out/%p-settings.png" \
      "$program" /c || true
    echo "run: the settings form: $out/tidelark-settings.png"
  fi
  exit 0
fi

status=0
if [ -n "${DISPLAY:-}" ]; then
  if [ -n "$windowed" ]; then
    echo "run: tidelark /s, on the SDL device in a window on display $DISPLAY;"
    echo "run: a key ends it"
  else
    echo "run: tidelark /s, on the SDL device full screen on display $DISPLAY;"
    echo "run: a key, a click or a mouse move ends it"
  fi
  # Should the display not open, the programs say so and run headless with the picture below
  # ("%p" is each program's own name: the engine's screen is tideplay-screen.png).
  TIDE_WINDOW="$windowed" TIDE_HEADLESS_MS="$ms" TIDE_CAPTURE="$out/%p-screen.png" \
    "$program" /s || status=$?
  rm -f "$out/tidelark-screen.png"
  if [ "$status" -ne 0 ]; then
    echo "run: tidelark ended with exit code $status" >&2
    exit "$status"
  fi
  echo "run: tidelark ended with exit code 0"
  exit 0
fi

echo "run: no display: tidelark /s on the headless device; the engine plays the content pack for"
echo "run: $ms ms of virtual time, then a key"
TIDE_DEVICE=headless TIDE_HEADLESS_MS="$ms" TIDE_CAPTURE="$out/%p-screen.png" "$program" /s ||
  status=$?
# The launcher's own screen stays empty while the engine runs: only the engine's is kept.
rm -f "$out/tidelark-screen.png"
if [ "$status" -ne 0 ]; then
  echo "run: tidelark ended with exit code $status" >&2
  exit "$status"
fi
if [ -f "$png" ]; then
  echo "run: the engine played the content pack; its screen as it was before the key: $png"
else
  echo "run: the engine wrote no screen picture (see $WINDIR and $TEMP)" >&2
  exit 1
fi
