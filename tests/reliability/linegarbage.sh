#!/usr/bin/env bash
# Random bytes at the line's full rate for a minute (or SECONDS), by hand.
# Usage: tests/reliability/linegarbage.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
secs="${1:-60}"
build="$(realpath -m "${2:-$root/build-rel}")"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target tst_line_faults
GARBAGE_SECONDS="$secs" QT_QPA_PLATFORM=offscreen \
  "$build/tests/reliability/tst_line_faults" garbageOnTheLineChangesNothing
