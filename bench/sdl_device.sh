#!/usr/bin/env bash
# The cost of showing the island on a real display: runs `tideplay /s` on the SDL device under
# xvfb-run at 1920 x 1080 for SECONDS of wall time, its 640 x 480 screen scaled to the monitor as
# its launcher would set it, then ends it with a key; prints its CPU time per second of wall time
# and its peak resident memory, beside the headless device over the same time of the program's
# own clock (which runs as fast as the machine allows). A second SDL run scales the picture in the
# program (TIDE_SDL_SCALER=device) instead of the X server; the X server's CPU time is shown
# beside each. Targets on the SDL device: at most 3 % of one core, at most 16 MB.
#
# Usage: bench/sdl_device.sh [BUILD] [SECONDS] [DATA]
#   BUILD    the build folder (default build)
#   SECONDS  the run time (default 20)
#   DATA     a folder with RESOURCE.MAP and RESOURCE.001 (default: the content pack of the build,
#            BUILD/content/pack, or when there is none the small island archive of the display
#            tests, written by BUILD/tests/platform/sdl/island_fixture)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-20}
data=${3:-}
tideplay="$build/engine/frame/tideplay"
fixture="$build/tests/platform/sdl/island_fixture"
[ -x "$tideplay" ] || { echo "sdl_device: no program $tideplay (build tideplay first)" >&2; exit 1; }
for tool in xvfb-run xdotool pgrep /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "sdl_device: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sdl-device-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/windows" "$work/temp" "$work/runtime"
chmod 700 "$work/runtime"
if [ -z "$data" ] && [ -f "$build/content/pack/RESOURCE.MAP" ]; then
  data=$(cd "$build/content/pack" && pwd)
fi
if [ -z "$data" ]; then
  [ -x "$fixture" ] || { echo "sdl_device: no $fixture (build island_fixture first)" >&2; exit 1; }
  data="$work/data"
  "$fixture" "$data"
fi
tideplay=$(cd "$(dirname "$tideplay")" && pwd)/$(basename "$tideplay")

export WINDIR="$work/windows" TEMP="$work/temp" XDG_RUNTIME_DIR="$work/runtime"
export SDL_AUDIODRIVER=dummy

# /usr/bin/time around the saver alone: "CPU-seconds peak-kilobytes"; beside it the X server's own
# CPU time over the run, which is where the scaling happens when the server does it.
cat >"$work/sdl_run.sh" <<'SCRIPT'
run=$1
server=$(pgrep -f "^Xvfb ${DISPLAY} " | head -n 1)
ticks() { awk '{ print $14 + $15 }' "/proc/$server/stat"; }
before=$(ticks)
cd "$DATA"
TIDE_DEVICE=sdl TIDE_SCREEN=640x480 /usr/bin/time -f "%U %S %M" -o "$WORK/$run.time" "$TIDEPLAY" /s \
  >"$WORK/$run.log" 2>&1 &
sleep "$SECONDS_TO_RUN"
xdotool key Escape
wait
echo $(( $(ticks) - before )) >"$WORK/$run.server"
SCRIPT
export DATA="$data" WORK="$work" TIDEPLAY="$tideplay" SECONDS_TO_RUN="$seconds"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$work/sdl_run.sh" sdl
TIDE_SDL_SCALER=device xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  bash "$work/sdl_run.sh" sdl-own
(cd "$data" && TIDE_DEVICE=headless TIDE_HEADLESS_MS=$((seconds * 1000)) \
  /usr/bin/time -f "%U %S %M" -o "$work/headless.time" "$tideplay" /s >"$work/headless.log" 2>&1)
for run in sdl sdl-own headless; do
  if ! [ -s "$work/$run.time" ] || grep -q "exit status" "$work/$run.time"; then
    echo "sdl_device: the saver failed ($run):" >&2
    cat "$work/$run.log" "$work/$run.time" >&2
    exit 1
  fi
done
figures() { awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/$1.time"; }
read -r sdl_cpu sdl_kb < <(figures sdl)
read -r own_cpu own_kb < <(figures sdl-own)
read -r headless_cpu headless_kb < <(figures headless)
sdl_server=$(awk '{ printf "%.2f", $1 / 100 }' "$work/sdl.server")
own_server=$(awk '{ printf "%.2f", $1 / 100 }' "$work/sdl-own.server")

awk -v data="$data" -v s="$seconds" -v sc="$sdl_cpu" -v sk="$sdl_kb" -v ss="$sdl_server" -v oc="$own_cpu" \
  -v ok="$own_kb" -v os="$own_server" -v hc="$headless_cpu" -v hk="$headless_kb" 'BEGIN {
  printf "tideplay /s on %s for %d s, 640 x 480 scaled to 1920 x 1080\n", data, s
  printf "  sdl device:                 %5.3f s CPU = %5.2f %% of one core, peak %5.1f MB  (X server %s s)\n",
    sc, 100 * sc / s, sk / 1024, ss
  printf "  sdl device, its own scaler: %5.3f s CPU = %5.2f %% of one core, peak %5.1f MB  (X server %s s)\n",
    oc, 100 * oc / s, ok / 1024, os
  printf "  headless device:            %5.3f s CPU for %d s of its clock, peak %5.1f MB\n", hc, s, hk / 1024
  printf "  targets on sdl: at most 3 %% of one core (%s), at most 16 MB (%s)\n",
    (100 * sc / s <= 3) ? "met" : "NOT met", (sk / 1024 <= 16) ? "met" : "NOT met"
}'
