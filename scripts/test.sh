#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
BUZZPANEL_EXTRA_PACKAGES="${BUZZPANEL_EXTRA_PACKAGES:-} clang clang-format libclang-rt-14-dev g++-mingw-w64-x86-64-posix wine64 nsis icoutils zip unzip lintian inotify-tools chromium chromium-driver python3-selenium poppler-utils libz-mingw-w64-dev" scripts/setup-deps.sh --package
# The Windows console's test needs Qt for mingw: BUZZPANEL_QT_MINGW, or the
# one in the user's cache; BUZZPANEL_BUILD_WINDOWS_QT=1 builds that first
# (30-45 minutes on 2 cores, once). Without either the test is skipped.
if [[ "${BUZZPANEL_BUILD_WINDOWS_QT:-}" == 1 && -z "${BUZZPANEL_QT_MINGW:-}" ]]; then
  source scripts/windows-common.sh
  [[ -x "$win_qt_cached/bin/qt-cmake" ]] || bash scripts/windows-qt.sh "$win_qt_cached"
fi
build=build/test
# A machine that has ccache rebuilds a fresh clone from its cache.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUZZPANEL_GUI=ON \
  -DBUZZPANEL_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
ctest --output-on-failure -j"$(nproc)" || status=$?
# CTest shows nothing of a skipped test's output: say why each one was skipped.
[[ -f Testing/Temporary/LastTest.log ]] &&
  awk '/^[0-9]+\/[0-9]+ Test: /{name=$3} /^SKIP: /{print name ": " $0}' Testing/Temporary/LastTest.log
exit "$status"
