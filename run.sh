#!/usr/bin/env bash
# Builds the suite and runs the island screen saver.
set -euo pipefail
cd "$(dirname "$0")"
build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ -x "$build/engine/frame/tideplay" ]; then
  exec "$build/engine/frame/tideplay" "${@:-/s}"
fi
echo "The island saver cannot run yet. Built so far:"
find "$build" -maxdepth 4 -type f -perm -u+x \( -name 'tideplay' -o -name 'resarc' -o -name '*_tests' \) | sort
