#!/usr/bin/env bash
# Contact sheets of the pack's scenes for review: for each scene-script file in the built pack,
# out/scenes/SCRIPT.png holds one row per scene-table entry of the file, eight frames spread
# evenly over its run (its first frame, its last and six between), under a label line:
#   entry N  SCRIPT scene S  (L units, D s)  the first sentence of "What happens" in SCENES.md
# Each frame is a 1:1 crop of 400 x 210 around the island and the raft off its right end; a scene
# that plays away from the island (flag 0x2000) has no island to crop around, and shows its whole
# picture scaled to the row's height.
# With --story, out/scenes/STORY.png instead holds the story's episodes in the order of the table
# in STORY.md, a row each, labelled "day D  entry E  SCRIPT scene S  (...)  the episode's title";
# an episode whose file is not in the pack yet has a row saying so.
# The runs are playscene --entry with a fixed seed, so a sheet changes only when the scene does.
# Usage: content/scenes/review_scenes.sh [--story] [BUILD_FOLDER] [SCRIPT.ADS...]
#        (default build folder: build, or TIDE_BUILD; default scripts: every file of the scene
#        table that the pack holds)
set -euo pipefail
cd "$(dirname "$0")/../.."
story=0
if [ "${1:-}" = --story ]; then
  story=1
  shift
fi
build=${1:-${TIDE_BUILD:-build}}
shift || true
pack=${TIDE_SCENE_PACK:-$build/content/pack}
player="$build/tools/playscene/playscene"
resarc="$build/tools/resarc/resarc"
catalogue=content/scenes/SCENES.md
story_table=content/scenes/STORY.md
out=${TIDE_SCENE_SHEETS:-out/scenes}
seed=1
frames_in_row=8
crop_w=400 crop_h=210

for tool in "$player" "$resarc"; do
  if [ ! -x "$tool" ]; then
    echo "review_scenes: $tool is not built (cmake --build $build --target playscene resarc)" >&2
    exit 1
  fi
done
if [ ! -f "$pack/RESOURCE.MAP" ]; then
  echo "review_scenes: no content pack in $pack; build first (cmake --build $build)" >&2
  exit 1
fi
for tool in convert montage; do
  command -v "$tool" > /dev/null || { echo "review_scenes: ImageMagick's $tool is missing" >&2; exit 1; }
done
font=DejaVu-Sans
convert -list font | grep -q "Font: $font\$" || font=$(convert -list font | sed -n 's/^ *Font: //p' | head -1)

entries=$("$player" --entries)
members=$("$resarc" list "$pack" | awk 'NR > 2 { print $1 }')
if [ $# -gt 0 ]; then
  scripts=("$@")
else
  mapfile -t scripts < <(awk '{ print $3 }' <<< "$entries" | sort -u)
fi

# The first sentence of "What happens" of an entry in the script's section of the catalogue.
summary() {  # summary SCRIPT ENTRY
  [ -f "$catalogue" ] || return 0
  awk -v section="## $1" -v entry="$2" '
    /^## / { inside = ($0 == section) }
    inside && /^\|/ {
      n = split($0, cell, "|")
      for (i = 1; i <= n; i++) gsub(/^ +| +$/, "", cell[i])
      if (cell[2] == entry) {
        text = cell[8]
        if (match(text, /[.!?]( |$)/)) text = substr(text, 1, RSTART)
        print text
        exit
      }
    }' "$catalogue"
}

# The row of one entry's run: DIR/row.png, eight frames under the label
#   HEAD  (L units, D s)  TAIL
row_of_entry() {  # row_of_entry DIR ENTRY SCRIPT SCENE LENGTH FLAGS HEAD TAIL
  local dir=$1 entry=$2 script=$3 scene=$4 length=$5 flags=$6 head=$7 tail=$8
  local first frames seconds island_x island_y at k left top file tiles label
  mkdir -p "$dir"
  # A first run finds the scene's length in frames, a second writes the frames of the row.
  if ! first=$("$player" "$pack" --entry "$entry" --seed "$seed" 2>&1); then
    echo "review_scenes: entry $entry ($script scene $scene) did not play to its end:" >&2
    echo "$first" >&2
    note_row "$dir" darkred "$head  ($length units, did not end)${tail:+  $tail}"
    return
  fi
  frames=$(sed -n 's/.* after \([0-9]*\) frames .*/\1/p' <<< "$first")
  seconds=$(sed -n 's/.* scene ticks, \([0-9.]*\) s).*/\1/p' <<< "$first")
  read -r island_x island_y < <(sed -n 's/.*island at \(-*[0-9]*\),\(-*[0-9]*\),.*/\1 \2/p' <<< "$first")
  at=""
  for ((k = 0; k < frames_in_row; k++)); do
    at+="${at:+,}$((1 + k * (frames - 1) / (frames_in_row - 1)))"
  done
  "$player" "$pack" --entry "$entry" --seed "$seed" --frames-at "$at" --out "$dir" > /dev/null
  # The island body, the palm above it and the spots he stands on. Scenes drawn 272 pixels
  # further right (flag 0x400) draw relative to the same spots, so they are looked at there too.
  left=$((island_x - 30))
  top=$((island_y - 150))
  left=$((left < 0 ? 0 : left > 640 - crop_w ? 640 - crop_w : left))
  top=$((top < 0 ? 0 : top > 480 - crop_h ? 480 - crop_h : top))
  tiles=()
  for frame in ${at//,/ }; do
    file=$(printf '%s/frame_%05d.png' "$dir" "$frame")
    if (( flags & 0x2000 )); then
      convert "$file" -resize "x${crop_h}" -bordercolor white -border 2 "$file.crop.png"
    else
      convert "$file" -crop "${crop_w}x${crop_h}+${left}+${top}" +repage \
        -bordercolor white -border 2 "$file.crop.png"
    fi
    tiles+=("$file.crop.png")
  done
  label="$head  ($length units, $seconds s)${tail:+  $tail}"
  convert "${tiles[@]}" +append "$dir/frames.png"
  convert -size "$(identify -format %w "$dir/frames.png")x24" xc:white -font "$font" \
    -pointsize 14 -fill black -annotate +6+17 "$label" "$dir/frames.png" -append +repage "$dir/row.png"
}

# A row of a label alone, for an entry that has no frames to show.
note_row() {  # note_row DIR COLOUR LABEL
  mkdir -p "$1"
  convert -size "$((frames_in_row * (crop_w + 4)))x24" xc:white -font "$font" \
    -pointsize 14 -fill "$2" -annotate +6+17 "$3" "$1/row.png"
}

# The episodes of STORY.md's table in its order: "DAY ENTRY TITLE" a line, the title being the
# bold opening of the episode's cell without its full stop.
story_episodes() {
  awk '/^\| *[0-9]+ *\|/ {
      n = split($0, cell, "|")
      for (i = 1; i <= n; i++) gsub(/^ +| +$/, "", cell[i])
      title = cell[7]
      if (match(title, /\*\*[^*]*\*\*/)) title = substr(title, RSTART + 2, RLENGTH - 4)
      sub(/[.!?]$/, "", title)
      print cell[2], cell[3], title
    }' "$story_table"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

if [ "$story" = 1 ]; then
  [ -f "$story_table" ] || { echo "review_scenes: $story_table is missing" >&2; exit 1; }
  rows=()
  while read -r day entry title; do
    # "entry N SCRIPT scene S length L from SPOT/HEADING to SPOT/HEADING flags 0xF"
    read -r _ _ script _ scene _ length _ _ _ _ _ flags < <(awk -v entry="$entry" '$2 == entry' <<< "$entries") || true
    if [ -z "${script:-}" ]; then
      echo "review_scenes: entry $entry of $story_table has no script in the scene table" >&2
      exit 1
    fi
    dir="$work/story-$day"
    head="day $day  entry $entry  $script scene $scene"
    if ! grep -qx "$script" <<< "$members"; then
      echo "review_scenes: $script is not in the pack yet (day $day)"
      note_row "$dir" gray40 "$head  $title  ($script is not in the pack yet)"
    else
      row_of_entry "$dir" "$entry" "$script" "$scene" "$length" "$flags" "$head" "$title"
    fi
    rows+=("$dir/row.png")
    script=""
  done < <(story_episodes)
  [ ${#rows[@]} -gt 0 ] || { echo "review_scenes: no episode in $story_table" >&2; exit 1; }
  convert "${rows[@]}" -background white -gravity west -append +repage "$out/STORY.png"
  echo "review_scenes: $out/STORY.png (${#rows[@]} episodes)"
  exit 0
fi

made=0
for script in "${scripts[@]}"; do
  if ! grep -qx "$script" <<< "$members"; then
    echo "review_scenes: $script is not in the pack yet"
    continue
  fi
  rows=()
  # "entry N SCRIPT scene S length L from SPOT/HEADING to SPOT/HEADING flags 0xF"
  while read -r _ entry _ _ scene _ length _ _ _ _ _ flags; do
    row_of_entry "$work/$script-$entry" "$entry" "$script" "$scene" "$length" "$flags" \
      "entry $entry  $script scene $scene" "$(summary "$script" "$entry")"
    rows+=("$work/$script-$entry/row.png")
  done < <(awk -v script="$script" '$3 == script' <<< "$entries")
  if [ ${#rows[@]} -eq 0 ]; then continue; fi
  convert "${rows[@]}" -background white -gravity west -append +repage "$out/$script.png"
  echo "review_scenes: $out/$script.png (${#rows[@]} scenes)"
  made=$((made + 1))
done
[ "$made" -gt 0 ] || echo "review_scenes: no scene-script file of the table is in the pack yet"
