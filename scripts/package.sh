#!/usr/bin/env bash
# Builds the Debian package buzzpanel_<version>_amd64.deb into OUT_DIR (default:
# the repository's root), installing what the build needs first.
# Install it with: apt install ./buzzpanel_*.deb
# Usage: scripts/package.sh [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root}")"
"$root/scripts/setup-deps.sh" --package
build="$root/build/package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUZZPANEL_TESTS=OFF -DBUZZPANEL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
# CPack strips the programs and asks dpkg-shlibdeps for the dependencies.
rm -rf "$build/cpack"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/cpack"
mkdir -p "$out"
for deb in "$build"/cpack/buzzpanel_*.deb; do
  cp "$deb" "$out/"
  echo "wrote $out/$(basename "$deb")"
done
