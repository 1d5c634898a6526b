#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
BUZZPANEL_EXTRA_PACKAGES="${BUZZPANEL_EXTRA_PACKAGES:-} clang clang-format libclang-rt-14-dev g++-mingw-w64-x86-64-posix wine64 nsis icoutils zip unzip lintian inotify-tools chromium chromium-driver python3-selenium poppler-utils" scripts/setup-deps.sh --package
build=build/test
# A machine that has ccache rebuilds a fresh clone from its cache.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUZZPANEL_GUI=ON \
  -DBUZZPANEL_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)"
