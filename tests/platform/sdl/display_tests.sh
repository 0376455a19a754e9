#!/usr/bin/env bash
# Tests of the SDL device on a real X display: each case starts a virtual display of its own
# (xvfb-run), runs a program on it, drives it with xdotool and looks at the screen with
# ImageMagick's import. Exit code 77 (skipped) when those tools are missing.
# Usage: display_tests.sh CASE   (the tools' paths come from the environment, see CMakeLists.txt)
set -uo pipefail
case_name=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ "$case_name" != run_without_display ] && [ -z "${TIDE_IN_XVFB:-}" ]; then
  for tool in xvfb-run xdotool import; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" env TIDE_IN_XVFB=1 bash "$0" "$@"
fi

fail() {
  echo "FAIL: $*"
  if [ -s "${work:-}/saver.log" ]; then
    echo "the program's output:"
    cat "$work/saver.log"
  fi
  exit 1
}

mkdir -p "${TIDE_TEST_TMP:-/tmp}"
work=$(mktemp -d "${TIDE_TEST_TMP:-/tmp}/sdl-$case_name.XXXXXX")
children=()
cleanup() {
  for child in "${children[@]}"; do kill "$child" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Every run has its own settings, temporary and runtime folders (the instance lock and the
# shared display mode live in the last), and no sound card.
mkdir -p "$work/windows" "$work/temp" "$work/runtime" "$work/data"
chmod 700 "$work/runtime"
export WINDIR="$work/windows" TEMP="$work/temp" XDG_RUNTIME_DIR="$work/runtime"
export SDL_AUDIODRIVER=dummy
# Under the sanitizers: what the display's libraries keep until the end is not a leak of ours.
export LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset TIDE_DEVICE TIDE_SCREEN TIDE_WINDOW XSCREENSAVER_WINDOW
"$ISLAND_FIXTURE" "$work/data" || fail "the fixture archive was not written"

# Starts tideplay in the fixture's folder (its SourceDir); $saver is its process id.
start_saver() {
  (cd "$work/data" && exec "$TIDEPLAY" "$@") >"$work/saver.log" 2>&1 &
  saver=$!
  children+=("$saver")
}

# How long a program may take to end after SIGTERM.
grace=${TERM_GRACE_SECONDS:-1}

running() {
  kill -0 "$saver" 2>/dev/null
}

# Waits up to $1 seconds for the saver to end; its exit code in $saver_code.
ended_within() {
  local tenths=$(($1 * 10))
  for ((i = 0; i < tenths; i++)); do
    if ! running; then
      wait "$saver"
      saver_code=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to 15 s for the screen to pass a check of screen_check.py.
screen_shows() {
  for ((i = 0; i < 60; i++)); do
    import -window root -depth 8 "$work/screen.ppm" 2>/dev/null &&
      python3 "$here/screen_check.py" "$work/screen.ppm" "$@" >"$work/check.log" && return 0
    running || return 1
    sleep 0.25
  done
  return 1
}

case "$case_name" in
  saver_input)
    # The screen is the monitor's own 1920 x 1080, so a pixel of the pointer is a pixel of the
    # screen the saver sees. The pointer starts in the middle of the virtual display.
    start_saver /s
    screen_shows picture 700 380 1220 700 || fail "the saver did not show its picture: $(cat "$work/check.log")"
    # The saver records the pointer where SDL first reports it: where it stands (960,540) or,
    # should SDL report nothing before the first move, 961,541. Against either, the moves below
    # are 3 pixels or less (sum of both directions), then one of exactly 4.
    xdotool mousemove 961 541
    sleep 0.3
    xdotool mousemove 963 540
    sleep 0.3
    xdotool mousemove 961 539
    sleep 1
    running || fail "a mouse jitter of 3 pixels ended the saver"
    xdotool mousemove 964 540
    ended_within 3 || fail "a move of 4 pixels did not end the saver"
    [ "$saver_code" -eq 0 ] || fail "the saver ended with $saver_code after the move"

    start_saver /s
    screen_shows picture 700 380 1220 700 || fail "the second run showed no picture"
    xdotool key x
    ended_within 3 || fail "a key did not end the saver"
    [ "$saver_code" -eq 0 ] || fail "the saver ended with $saver_code after the key"

    start_saver /s
    screen_shows picture 700 380 1220 700 || fail "the third run showed no picture"
    xdotool click 1
    ended_within 3 || fail "a click did not end the saver"
    ;;

  one_glimra_at_a_time)
    # A second glimra, in any mode, finds the first one's saver window on the display and ends
    # at once with 0; the first goes on.
    [ -n "${GLIMRA:-}" ] || { echo "SKIP: glimra is not built"; exit 77; }
    (cd "$work/data" && exec "$GLIMRA" /s) >"$work/saver.log" 2>&1 &
    saver=$!
    children+=("$saver")
    listed() { grep -qs "^Glimra Viewer$" "$XDG_RUNTIME_DIR"/tidesuite/windows/*; }
    for ((i = 0; i < 100; i++)); do
      listed && break
      running || fail "the first glimra ended by itself"
      sleep 0.1
    done
    listed || fail "the first glimra listed no saver window"
    for mode in /s /c; do
      started=$(date +%s%N)
      timeout 10 "$GLIMRA" "$mode" >"$work/second.log" 2>&1
      code=$?
      took=$((($(date +%s%N) - started) / 1000000))
      [ "$code" -eq 0 ] || fail "a second glimra $mode ended with $code: $(cat "$work/second.log")"
      [ "$took" -lt 5000 ] || fail "a second glimra $mode took $took ms to end"
    done
    running || fail "the first glimra ended when the second started"
    xdotool key x
    ended_within 3 || fail "a key did not end the first glimra"
    [ "$saver_code" -eq 0 ] || fail "the first glimra ended with $saver_code"
    # Gone with it: a glimra started now runs.
    (cd "$work/data" && exec "$GLIMRA" /s) >"$work/saver.log" 2>&1 &
    saver=$!
    children+=("$saver")
    sleep 1.5
    running || fail "a glimra started after the first ended did not run"
    xdotool key x
    ended_within 3 || fail "a key did not end the later glimra"
    ;;

  saver_scaled)
    # A launcher's mode change, shared with the programs started after it: the 640 x 480 screen
    # fills the 1920 x 1080 monitor's height, with black bars left and right.
    mode=$("$DISPLAY_MODE" 640 480 16) || fail "the mode was not set"
    [ "$mode" = "640x480 16" ] || fail "the mode in force is '$mode'"
    # Scaled by the X server, and by the device itself as where there is no X server to do it.
    for scaler in server device; do
      TIDE_SDL_SCALER=$scaler start_saver /s
      screen_shows letterbox 240 0 1680 1080 ||
        fail "the picture scaled by the $scaler is not where it belongs: $(cat "$work/check.log")"
      import -window root "${TIDE_TEST_TMP:-/tmp}/sdl-saver-scaled-by-$scaler.png" 2>/dev/null
      xdotool key Escape
      ended_within 3 || fail "a key did not end the saver scaled by the $scaler"
    done
    mode=$("$DISPLAY_MODE" restore) || fail "the mode was not restored"
    [ "$mode" = "1920x1080 32" ] || fail "after restoring, the mode in force is '$mode'"
    # Restored: the next saver sees the monitor's own size, its scene unscaled in the middle.
    start_saver /s
    screen_shows letterbox 640 300 1280 780 ||
      fail "after restoring, the picture is not 640 x 480 in the middle: $(cat "$work/check.log")"
    xdotool key Escape
    ended_within 3 || fail "a key did not end the unscaled saver"
    ;;

  focus_loss)
    # Another window takes the keyboard focus: without a password that ends the saver.
    "$X11_TEST_WINDOW" 10 10 100 100 >"$work/window.id" &
    children+=($!)
    for ((i = 0; i < 50; i++)); do [ -s "$work/window.id" ] && break; sleep 0.1; done
    start_saver /s
    screen_shows picture 700 380 1220 700 || fail "the saver did not show its picture"
    sleep 0.5
    running || fail "the saver ended before the focus moved"
    xdotool windowfocus "$(cat "$work/window.id")"
    ended_within 3 || fail "the saver did not end when another window took the focus"
    [ "$saver_code" -eq 0 ] || fail "the saver ended with $saver_code after the focus loss"
    ;;

  xscreensaver_window)
    "$X11_TEST_WINDOW" 100 100 800 600 >"$work/window.id" &
    children+=($!)
    for ((i = 0; i < 50; i++)); do [ -s "$work/window.id" ] && break; sleep 0.1; done
    window=$(cat "$work/window.id")
    [ -n "$window" ] || fail "the test window did not open"
    XSCREENSAVER_WINDOW=$window start_saver --root
    # The scene, 640 x 480 in the middle of the 800 x 600 window.
    screen_shows picture 200 180 800 620 ||
      fail "the picture is not inside the window: $(cat "$work/check.log")"
    # Input is the window owner's business: none of it ends the saver.
    xdotool mousemove 300 300 sleep 0.2 mousemove 500 500 click 1 key x key Escape
    sleep 1.5
    running || fail "input ended the saver in XScreenSaver's window"
    kill -TERM "$saver"
    ended_within "$grace" || fail "the saver was still running $grace s after SIGTERM"
    [ "$saver_code" -eq 0 ] || fail "after SIGTERM the saver ended with $saver_code"
    # A value that is no window id is ignored, with a word on standard error.
    XSCREENSAVER_WINDOW=nonsense TIDE_DEVICE=headless TIDE_HEADLESS_MS=100 start_saver /s
    ended_within 10 || fail "the headless saver did not end"
    grep -q "XSCREENSAVER_WINDOW 'nonsense' is not a window id; ignored" "$work/saver.log" ||
      fail "no message about the bad window id: $(cat "$work/saver.log")"
    ;;

  preview_window)
    "$X11_TEST_WINDOW" 300 200 320 240 >"$work/window.id" &
    children+=($!)
    for ((i = 0; i < 50; i++)); do [ -s "$work/window.id" ] && break; sleep 0.1; done
    window=$(cat "$work/window.id")
    [ -n "$window" ] || fail "the host window did not open"
    # The preview of a Windows screen saver: a child of the host's window, the screen scaled
    # into it.
    start_saver /p "$((window))" --screen 640x480
    screen_shows picture 305 205 615 435 ||
      fail "the preview is not inside the host window: $(cat "$work/check.log")"
    xdotool mousemove 400 300 click 1
    sleep 1
    running || fail "input ended the preview"
    kill -TERM "$saver"
    ended_within "$grace" || fail "the preview was still running $grace s after SIGTERM"
    [ "$saver_code" -eq 0 ] || fail "after SIGTERM the preview ended with $saver_code"
    ;;

  sound_capture)
    # Waves of 8-bit mono samples at 11025 per second; the disk driver plays them at that
    # format, so the bytes it writes are the samples themselves, between silences.
    python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
def wave(name, samples):
    data = bytes(samples)
    head = b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' + struct.pack(
        '<IHHIIHH', 16, 1, 1, 11025, 11025, 1, 8) + b'data' + struct.pack('<I', len(data))
    open(f'{work}/{name}.wav', 'wb').write(head + data)
    open(f'{work}/{name}.raw', 'wb').write(data)
wave('rise', [(i * 7) % 251 + 2 for i in range(3000)])
wave('fall', [250 - (i * 3) % 241 for i in range(2000)])
wave('long', [(i * 13) % 200 + 20 for i in range(11025)])
wave('cutter', [(i * 5) % 190 + 30 for i in range(1500)])
PY
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/played.raw" "$SOUND_PLAYER" \
      "$work/rise.wav" 0 "$work/fall.wav" 800 "$work/long.wav" 1400 "$work/cutter.wav" 1600 2600 ||
      fail "the sound player failed"
    python3 - "$work" <<'PY' || fail "the bytes played are not the sounds' samples"
import sys
work = sys.argv[1]
played = open(f'{work}/played.raw', 'rb').read()
def part(name):
    return open(f'{work}/{name}.raw', 'rb').read()
rise, fall, long_, cutter = (part(n) for n in ('rise', 'fall', 'long', 'cutter'))
at_rise, at_fall = played.find(rise), played.find(fall)
if at_rise < 0 or at_fall < 0 or at_fall < at_rise + len(rise):
    sys.exit(f'the two sounds are not played whole and in order ({at_rise}, {at_fall})')
if played.find(long_) >= 0:
    sys.exit('the long sound was played to its end although a new one cut it off')
if played.find(long_[:200]) < 0:
    sys.exit('the long sound did not start')
if played.find(cutter) < 0:
    sys.exit('the sound that cut the long one was not played whole')
PY
    # Without a sound device the sounds are skipped and the program goes on.
    SDL_AUDIODRIVER=no-such-driver "$SOUND_PLAYER" "$work/rise.wav" 0 300 ||
      fail "without a sound device the player failed"
    ;;

  run_without_display)
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY TIDE_BUILD="$BUILD_DIR" TIDE_OUT="$work/out" \
      RUN_SKIP_BUILD=1 bash "$RUN_SH" 500 2>&1) || fail "run.sh failed: $output"
    grep -q "headless device" <<<"$output" || fail "run.sh did not say it used the headless device: $output"
    [ -f "$work/out/tideplay-screen.png" ] || fail "run.sh wrote no picture: $output"
    ;;

  *)
    fail "no case $case_name"
    ;;
esac
echo "PASS: $case_name"
