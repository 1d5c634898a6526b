#!/usr/bin/env bash
# Installs what is missing, builds the console and starts it in keyboard mode.
# Extra arguments go to the console (for example a device path of a box).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
build="$root/build/run"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUZZPANEL_TESTS=OFF -DBUZZPANEL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target buzzpanel
if [[ $# -eq 0 ]]; then set -- con; fi
exec "$build/src/ui/buzzpanel" "$@"
