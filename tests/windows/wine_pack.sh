#!/usr/bin/env bash
# The question packs' readers (src/pack) and their tests (tests/pack) built
# for Windows on Qt for mingw and the static libzip the Windows package uses,
# run under Wine: packages the tests write to a temporary folder and open by
# their Cyrillic paths through Windows' wide file calls, entries stored
# URI-encoded under Cyrillic names, pictures checked by Qt Gui, the hostile
# cases refused with their messages.
# Qt for mingw: BUZZPANEL_QT_MINGW, else the one scripts/windows-qt.sh builds
# into the user's cache. Exit 77 (skip) without the cross compiler, Wine,
# GoogleTest's sources or such a Qt.
# Usage: wine_pack.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$(realpath "$1")"
build="$(realpath -m "$2")"
cxx="$(command -v x86_64-w64-mingw32-g++-posix || true)"
wine=""
for w in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
  if [[ -n "$w" && -x "$w" ]]; then wine="$w"; break; fi
done
gtest=/usr/src/googletest
[[ -z "$cxx" ]] && { echo "SKIP: x86_64-w64-mingw32-g++-posix not installed"; exit 77; }
[[ -z "$wine" ]] && { echo "SKIP: Wine not installed"; exit 77; }
[[ -f "$gtest/CMakeLists.txt" ]] || { echo "SKIP: no GoogleTest sources"; exit 77; }
source "$src/scripts/windows-common.sh"
qt="${BUZZPANEL_QT_MINGW:-}"
if [[ -z "$qt" ]]; then
  qt="$win_qt_cached"
  if [[ ! -x "$qt/bin/qt-cmake" ]]; then
    echo "SKIP: no Qt for Windows (BUZZPANEL_QT_MINGW unset, none in $win_cache);" \
      "build it with: bash scripts/windows-qt.sh"
    exit 77
  fi
fi
qt="$(realpath "$qt")"
[[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]] || { echo "FAIL: no Qt for mingw in $qt"; exit 1; }

mkdir -p "$build"
cache="$(realpath -m "${BUZZPANEL_WIN_CACHE:-$build/cache}")"
lz="$cache/libzip-1.7.3-mingw"
win_libzip "$lz" "$src/packaging/windows/mingw-w64-x86_64.cmake" >"$build/libzip.log" 2>&1 ||
  { tail -20 "$build/libzip.log"; echo "FAIL: libzip for mingw"; exit 1; }

tree="$build/tree"
# CMake keeps the toolchain a tree was first configured with.
if [[ -f "$tree/CMakeCache.txt" ]] && ! grep -qxF \
  "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt/lib/cmake/Qt6/qt.toolchain.cmake" "$tree/CMakeCache.txt"; then
  rm -rf "$tree"
fi
flags=()
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
start=$SECONDS
# mingw's GCC 12 warns -Wrestrict inside libstdc++'s own string concatenation
# (GCC bug 105651), as in scripts/windows.sh.
if ! PKG_CONFIG_LIBDIR="$lz/lib/pkgconfig" cmake -S "$src/tests/windows/pack" -B "$tree" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS=-Wno-restrict -DBUZZ_SOURCE_DIR="$src" -DGTEST_SOURCE_DIR="$gtest" \
  -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$lz" -DZLIB_LIBRARY="$win_zlib" "${flags[@]}" \
  >"$build/build.log" 2>&1 ||
  ! cmake --build "$tree" -j"${BUZZPANEL_JOBS:-2}" >>"$build/build.log" 2>&1; then
  tail -40 "$build/build.log"
  echo "FAIL: the pack readers' Windows build"
  exit 1
fi
echo "windows build of the pack readers: $((SECONDS - start)) s"

# Wine stores Windows' Unicode file names in the locale's charset: without a
# UTF-8 locale (CI's is often plain C) a Cyrillic name cannot be created.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
# The tests link mingw's runtime statically; Qt's DLLs (and the runtime they
# import) are found where they lie.
export WINEPATH="Z:$qt/bin;Z:/usr/lib/gcc/x86_64-w64-mingw32/12-posix;Z:/usr/x86_64-w64-mingw32/lib"
failed=0
ran=0
for exe in "$tree"/*_test.exe; do
  name="$(basename "$exe" .exe)"
  ran=$((ran + 1))
  if out="$("$wine" "$exe" --gtest_brief=1 2>&1)"; then
    echo "$name: $(grep -E '^\[  (PASSED|SKIPPED) ' <<<"$out" | tr '\n' ' ')"
  else
    echo "$out" | tail -40
    echo "FAIL: $name under Wine"
    failed=1
  fi
done
[[ $ran -eq 0 ]] && { echo "FAIL: no pack test was built"; exit 1; }
[[ $failed -eq 0 ]] && echo "windows pack readers: every test passed under Wine"
exit $failed
