#!/usr/bin/env bash
# `resarc decode 2` against `compress -d` as whole processes on one code stream: each unpacks the
# same 12-bit LZW stream from a file on standard input to /dev/null, in turns, several times; the
# median times and their ratio are printed (above 1: resarc is the faster).
#
# Usage: bench/decode_process.sh [RESARC] [RUNS]
#   RESARC  the resarc program (default build/tools/resarc/resarc)
#   RUNS    runs of each program (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
resarc=${1:-build/tools/resarc/resarc}
runs=${2:-9}
[ -x "$resarc" ] || { echo "decode_process: no program $resarc (build resarc first)" >&2; exit 1; }
command -v compress >/dev/null || { echo "decode_process: compress is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/decode-process-XXXXXX")
trap 'rm -rf "$work"' EXIT

# About 40 MB that packs as content does: numbered text, then machine code (the program itself).
{
  seq -f "line %g: the islander fishes, builds his raft and watches the clouds" 1 500000
  cat "$resarc"
  seq 1 1000000
} >"$work/data"
compress -b 12 -c <"$work/data" >"$work/data.Z" || [ $? -eq 2 ]  # 2: the output is not smaller
tail -c +4 "$work/data.Z" >"$work/data.lzw"

"$resarc" decode 2 <"$work/data.lzw" | cmp -s - "$work/data" ||
  { echo "decode_process: resarc does not give back the data" >&2; exit 1; }
compress -d -c <"$work/data.Z" | cmp -s - "$work/data" ||
  { echo "decode_process: compress does not give back the data" >&2; exit 1; }

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: >"$work/compress.times"
: >"$work/resarc.times"
for _ in $(seq "$runs"); do
  start=$(now); compress -d -c <"$work/data.Z" >/dev/null; end=$(now)
  echo $((end - start)) >>"$work/compress.times"
  start=$(now); "$resarc" decode 2 <"$work/data.lzw" >/dev/null; end=$(now)
  echo $((end - start)) >>"$work/resarc.times"
done
compress_ns=$(median <"$work/compress.times")
resarc_ns=$(median <"$work/resarc.times")
awk -v c="$compress_ns" -v r="$resarc_ns" -v packed="$(stat -c %s "$work/data.lzw")" \
    -v data="$(stat -c %s "$work/data")" 'BEGIN {
  printf "code stream %.1f MB, unpacked %.1f MB, median of %d runs each\n", packed / 1e6, data / 1e6, '"$runs"'
  printf "compress -d      %8.1f ms\n", c / 1e6
  printf "resarc decode 2  %8.1f ms\n", r / 1e6
  printf "ratio (compress time / resarc time): %.2f\n", c / r
}'
