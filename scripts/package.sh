#!/usr/bin/env bash
# Builds the Debian packages buzzpanel_<version>_amd64.deb and
# buzzpanel-relay_<version>_amd64.deb (the relay server's) into OUT_DIR (default:
# the repository's root), installing what the build needs first.
# Install one with: apt install ./buzzpanel_*.deb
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
for deb in "$build"/cpack/buzzpanel*_*.deb; do
  cp "$deb" "$out/"
  echo "wrote $out/$(basename "$deb")"
done
