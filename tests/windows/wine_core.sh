#!/usr/bin/env bash
# Builds the core and its unit tests for Windows with mingw-w64 and runs them
# under Wine, so the Windows branches of the core (wide file names,
# FlushFileBuffers, MoveFileEx) are compiled and run, not only the POSIX ones;
# with them the Qt-free Windows ports of src/win32 and their tests.
# Exit 77 (skip) without the cross compiler, Wine or GoogleTest's sources.
# Usage: wine_core.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$(realpath "$1")"
build="$(realpath -m "$2")"
cxx="$(command -v x86_64-w64-mingw32-g++-posix || true)"
wine=""
for w in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [[ -n "$w" && -x "$w" ]]; then wine="$w"; break; fi
done
gtest=/usr/src/googletest/googletest
if [[ -z "$cxx" ]]; then echo "SKIP: x86_64-w64-mingw32-g++-posix not installed"; exit 77; fi
if [[ -z "$wine" ]]; then echo "SKIP: Wine not installed"; exit 77; fi
if [[ ! -f "$gtest/src/gtest-all.cc" ]]; then echo "SKIP: no GoogleTest sources"; exit 77; fi

mkdir -p "$build/obj"
# The flags go in a response file, so the parallel jobs below can share them.
printf '"%s"\n' -std=c++20 -O1 -Wall -Wextra -I"$src/src/core" -I"$src/src/win32" -I"$src/tests" \
  -I"$gtest/include" -I"$gtest" "-DBUZZ_TESTS_DIR=\\\"$src/tests\\\"" >"$build/flags.rsp"

# One job per file, as many at once as there are cores. The POSIX-only sources
# (Posix*.cpp) are left out, as CMake leaves them out of a Windows build.
mapfile -t core_sources < <(find "$src/src/core" "$src/src/win32" -name '*.cpp' ! -name 'Posix*.cpp' |
  sort)
mapfile -t test_sources < <(find "$src/tests/core" "$src/tests/win32" -name '*_test.cpp' | sort)
jobs=()
for f in "${core_sources[@]}" "${test_sources[@]}" "$gtest/src/gtest-all.cc" \
  "$gtest/src/gtest_main.cc"; do
  jobs+=("$f" "$build/obj/$(basename "${f%.*}").o")
done
export cxx build
printf '%s\0' "${jobs[@]}" |
  xargs -0 -n 2 -P "$(nproc)" sh -c '"$cxx" @"$build/flags.rsp" -c "$1" -o "$2"' _ 2>&1 |
  sed 's/^/  /' || true
for f in "${jobs[@]}"; do
  [[ "$f" == *.o && ! -f "$f" ]] && { echo "FAIL: $f was not built"; exit 1; }
done

# Static links, so Wine needs none of mingw's runtime DLLs.
core=()
for f in "${core_sources[@]}"; do core+=("$build/obj/$(basename "$f" .cpp).o"); done
# Wine stores Windows' Unicode file names in the locale's charset: without a
# UTF-8 locale (CI's is often plain C) a Cyrillic name cannot be created.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all LC_ALL=C.UTF-8
failed=0
for t in "${test_sources[@]}"; do
  name="$(basename "$t" .cpp)"
  "$cxx" -static -o "$build/$name.exe" "$build/obj/$name.o" "${core[@]}" \
    "$build/obj/gtest-all.o" "$build/obj/gtest_main.o" -lwinmm -lhid
  if out="$("$wine" "$build/$name.exe" --gtest_brief=1 2>&1)"; then
    echo "$name: $(grep -E '^\[  (PASSED|SKIPPED) ' <<<"$out" | tr '\n' ' ')"
  else
    echo "$out" | tail -40
    echo "FAIL: $name under Wine"
    failed=1
  fi
done
[[ $failed -eq 0 ]] && echo "windows core: every test passed under Wine"
exit $failed
