#!/usr/bin/env bash
# Renders frames of island days on the built content pack for review, with the day tracer
# islandtrace: a day at morning, noon, evening and night; a day on each holiday; a calm day; and
# days at each kind of island placement (the fixed places A and B and the random ones). Each case
# goes to out/review/CASE/: its frames as PNG and the tracer's lines in trace.txt.
# Usage: content/review.sh [BUILD_FOLDER]   (default: build, or TIDE_BUILD)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${TIDE_BUILD:-build}}
pack="$build/content/pack"
tracer="$build/tools/islandtrace/islandtrace"
if [ ! -f "$pack/RESOURCE.MAP" ] || [ ! -f "$pack/RESOURCE.001" ]; then
  echo "review: no content pack in $pack; build first (cmake --build $build)" >&2
  exit 1
fi
if [ ! -x "$tracer" ]; then
  echo "review: the day tracer $tracer is not built (cmake --build $build --target islandtrace)" >&2
  exit 1
fi
out=out/review
rm -rf "$out"
mkdir -p "$out"

# The tracer's frame of the last event of the first day at DATE TIME (the day ends there).
day_end() {
  "$tracer" "$pack" --date "$1" --time "$2" --start-time "$3" |
    sed -n 's/^frame \([0-9][0-9]*\) .*/\1/p' | tail -1
}

# render CASE DATE TIME START: the first day from DATE TIME drawn at four frames across it (its
# second frame, a third and two thirds of the way, its last but one), and the tracer's lines kept
# beside the frames. Fails for a day of fewer than 8 frames, which has nothing to show.
render() {
  local name=$1 date=$2 time=$3 start=$4 end
  end=$(day_end "$date" "$time" "$start")
  if [ -z "$end" ] || [ "$end" -lt 8 ]; then return 1; fi
  mkdir -p "$out/$name"
  if ! "$tracer" "$pack" --date "$date" --time "$time" --start-time "$start" \
        --frames-at "2,$((end / 3)),$((2 * end / 3)),$((end - 1))" --out "$out/$name" \
        > "$out/$name/trace.txt"; then
    echo "review: $name: islandtrace failed (see $out/$name/trace.txt)" >&2
    return 1
  fi
  echo "review: $name ($date $time, $end frames): $(grep -m1 '^day 1:' "$out/$name/trace.txt")"
}

# render_first CASE DATE START TIME...: the first of the times whose day has something to show.
# The plan of a day follows from the start time to the second, so other minutes of the same
# half hour give other days of the same slot.
render_first() {
  local name=$1 date=$2 start=$3 time
  shift 3
  for time in "$@"; do
    render "$name" "$date" "$time" "$start" && return 0
  done
  echo "review: $name: no day with more than a few frames at $date $*" >&2
}
minutes_of() {  # minutes_of HH MM: HH:MM and seven more minutes of that half hour
  local m
  for m in 0 4 8 12 16 20 24 28; do printf '%s:%02d\n' "$1" $((10#$2 + m)); done
}

plain_date=2027-06-09
# The times of the island day that starts at 9:00: slot 0, slot 6, slot 11 (the last light) and
# slot 14 (night).
render_first morning "$plain_date" 900 $(minutes_of 09 00)
render_first noon "$plain_date" 900 $(minutes_of 12 00)
render_first evening "$plain_date" 900 $(minutes_of 14 30)
render_first night "$plain_date" 900 $(minutes_of 16 00)

# One date of each holiday.
render_first holiday-1-october 2027-10-30 900 $(minutes_of 10 00)
render_first holiday-2-december 2027-12-24 900 $(minutes_of 10 00)
render_first holiday-3-new-year 2027-12-31 900 $(minutes_of 10 00)
render_first holiday-4-march 2027-03-16 900 $(minutes_of 10 00)

# Days that the scene choice makes calm or places at a fixed spot: look through the days of a
# month (a planned day's queue says which scenes it holds) and render the first of each kind.
# The scene-table entries with the calm-water flag, and those that place the island at A or B.
calm_entries=" 4 11 52 53 79 "
place_a_entries=" 26 "
place_b_entries=" 24 25 76 77 78 79 "
has_entry() {  # has_entry "ENTRIES" QUEUE...
  local list=$1 entry
  shift
  for entry in "$@"; do
    case "$list" in *" $entry "*) return 0 ;; esac
  done
  return 1
}
found_calm="" found_a="" found_b="" found_free=0
for day in $(seq -w 1 28); do
  for time in 09:00 10:30 12:00 13:30; do
    [ -n "$found_calm" ] && [ -n "$found_a" ] && [ -n "$found_b" ] && [ "$found_free" -ge 2 ] && break 2
    date="2027-05-$day"
    line=$("$tracer" "$pack" --date "$date" --time "$time" --start-time 900 | grep -m1 '^day 1:' || true)
    [ -n "$line" ] || continue
    # shellcheck disable=SC2206
    queue=(${line#*queue })
    if [ -z "$found_calm" ] && has_entry "$calm_entries" "${queue[@]}"; then
      render calm "$date" "$time" 900 && found_calm=1
    elif [ -z "$found_a" ] && has_entry "$place_a_entries" "${queue[@]}"; then
      render place-fixed-a "$date" "$time" 900 && found_a=1
    elif [ -z "$found_b" ] && has_entry "$place_b_entries" "${queue[@]}"; then
      render place-fixed-b "$date" "$time" 900 && found_b=1
    elif [ "$found_free" -lt 2 ] && ! has_entry "$place_a_entries$place_b_entries" "${queue[@]}"; then
      render "place-random-$((found_free + 1))" "$date" "$time" 900 && found_free=$((found_free + 1))
    fi
  done
done
[ -n "$found_calm" ] || echo "review: no calm day found in May 2027" >&2
[ -n "$found_a" ] || echo "review: no day at fixed place A found in May 2027" >&2
[ -n "$found_b" ] || echo "review: no day at fixed place B found in May 2027" >&2

echo "review: frames in $out/*/frame_*.png"
