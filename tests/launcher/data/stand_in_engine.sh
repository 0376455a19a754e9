#!/bin/sh
# Stands in for the engine in the launcher's tests: writes where and how it was started and what
# it found beside itself into started.txt, then ends with a code the launcher must not mind.
{
  echo "folder=$(pwd)"
  echo "arguments=$*"
  echo "mode=$(stat -c %a "$0")"
  echo "map=$(cat RESOURCE.MAP)"
  echo "data=$(cat RESOURCE.001)"
  echo "map-mode=$(stat -c %a RESOURCE.MAP)"
  echo "display=$(cat "$XDG_RUNTIME_DIR/tidesuite/display-mode" 2>/dev/null)"
} > started.txt
exit 3
