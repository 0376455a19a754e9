#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Usage: ./test.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")"
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
