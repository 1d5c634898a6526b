#!/usr/bin/env bash
# Runs the crash-kill tests with many kills (default 1000 each), by hand.
# Usage: tests/reliability/crashkill.sh [KILLS] [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
kills="${1:-1000}"
build="$(realpath -m "${2:-$root/build-rel}")"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUZZPANEL_GUI=OFF >/dev/null
fi
cmake --build "$build" -j2 --target crashkill_test
CRASHKILL_KILLS="$kills" "$build/tests/reliability/crashkill_test"
