#!/usr/bin/env bash
# Contact sheets of the islander's scenes for review: for each scene-script file in the built
# pack, out/scenes/SCRIPT.png holds one row per scene-table entry of the file, eight frames
# spread evenly over its run on the island (its first frame, its last and six between), each a
# 1:1 crop of 400 x 210 around the island and the raft off its right end, under a label line:
#   entry N  SCRIPT scene S  (L units, D s)  the first sentence of "What happens" in SCENES.md
# The runs are playscene --entry with a fixed seed, so a sheet changes only when the scene does.
# Usage: content/scenes/review_scenes.sh [BUILD_FOLDER] [SCRIPT.ADS...]
#        (default build folder: build, or TIDE_BUILD; default scripts: every file of the scene
#        table that the pack holds)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-${TIDE_BUILD:-build}}
shift || true
pack=${TIDE_SCENE_PACK:-$build/content/pack}
player="$build/tools/playscene/playscene"
resarc="$build/tools/resarc/resarc"
catalogue=content/scenes/SCENES.md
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
made=0
for script in "${scripts[@]}"; do
  if ! grep -qx "$script" <<< "$members"; then
    echo "review_scenes: $script is not in the pack yet"
    continue
  fi
  rows=()
  # "entry N SCRIPT scene S length L from SPOT/HEADING to SPOT/HEADING flags 0xF"
  while read -r _ entry _ _ scene _ length _ _ _ _ _ flags; do
    dir="$work/$script-$entry"
    mkdir -p "$dir"
    # A first run finds the scene's length in frames, a second writes the frames of the row.
    if ! first=$("$player" "$pack" --entry "$entry" --seed "$seed" 2>&1); then
      echo "review_scenes: entry $entry ($script scene $scene) did not play to its end:" >&2
      echo "$first" >&2
      label="entry $entry  $script scene $scene  ($length units, did not end)"
      convert -size "$((frames_in_row * (crop_w + 4)))x24" xc:white -font "$font" \
        -pointsize 14 -fill darkred -annotate +6+17 "$label" "$dir/row.png"
      rows+=("$dir/row.png")
      continue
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
      convert "$file" -crop "${crop_w}x${crop_h}+${left}+${top}" +repage \
        -bordercolor white -border 2 "$file.crop.png"
      tiles+=("$file.crop.png")
    done
    label="entry $entry  $script scene $scene  ($length units, $seconds s)  $(summary "$script" "$entry")"
    convert "${tiles[@]}" +append "$dir/frames.png"
    convert -size "$(identify -format %w "$dir/frames.png")x24" xc:white -font "$font" \
      -pointsize 14 -fill black -annotate +6+17 "$label" "$dir/frames.png" -append +repage "$dir/row.png"
    rows+=("$dir/row.png")
  done < <(awk -v script="$script" '$3 == script' <<< "$entries")
  if [ ${#rows[@]} -eq 0 ]; then continue; fi
  convert "${rows[@]}" -background white -gravity west -append +repage "$out/$script.png"
  echo "review_scenes: $out/$script.png (${#rows[@]} scenes)"
  made=$((made + 1))
done
[ "$made" -gt 0 ] || echo "review_scenes: no scene-script file of the table is in the pack yet"
