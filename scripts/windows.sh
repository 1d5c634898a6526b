#!/usr/bin/env bash
# Cross-builds the console and buzzpanel-log for Windows x86-64 with
# mingw-w64 and packs them into OUT_DIR (default: the repository's root):
#   buzzpanel-<version>-win64.zip    portable: unzip anywhere and run
#   buzzpanel-<version>-setup.exe    per-user installer (NSIS, no admin rights)
# Qt for mingw comes from BUZZPANEL_QT_MINGW (an unpacked prefix); without it,
# from the cache folder (BUZZPANEL_WIN_CACHE, else ~/.cache/buzzpanel-windows),
# where scripts/windows-qt.sh builds it the first time (30-45 minutes on 2
# cores). libqrencode for the LAN panel's QR code is built from Debian's
# source into the same cache, and libzip for the question packages (on Debian's
# zlib for mingw). The build tree is build/windows (BUZZPANEL_WIN_BUILD).
# Usage: scripts/windows.sh [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root}")"
build="$(realpath -m "${BUZZPANEL_WIN_BUILD:-$root/build/windows}")"
source "$root/scripts/windows-common.sh"
cache="$win_cache"
toolchain="$root/packaging/windows/mingw-w64-x86_64.cmake"

BUZZPANEL_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix qt6-base-dev-tools qt6-l10n-tools \
qt6-translations-l10n librsvg2-bin icoutils nsis zip xz-utils dpkg-dev libz-mingw-w64-dev" \
  "$root/scripts/setup-deps.sh" --no-gui

# --- Qt for mingw-w64
qt="${BUZZPANEL_QT_MINGW:-}"
if [[ -z "$qt" ]]; then
  qt="$win_qt_cached"
  if [[ ! -x "$qt/bin/qt-cmake" ]]; then
    echo "Building Qt for mingw-w64 into $qt (30-45 minutes on 2 cores)"
    bash "$root/scripts/windows-qt.sh" "$qt"
  fi
fi
qt="$(realpath "$qt")"
[[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]] || { echo "windows.sh: no Qt in $qt" >&2; exit 1; }

# --- libqrencode, static, from Debian's source package (no mingw build is packaged)
qr="$cache/qrencode-4.1.1-mingw"
if [[ ! -f "$qr/lib/libqrencode.a" ]]; then
  work="$(mktemp -d)"
  # Only the upstream tarball is used; the Debian part may be missing from the mirror.
  debian_source "$work/src" --download-only qrencode=4.1.1-1 || true
  [[ -f "$work/src/qrencode_4.1.1.orig.tar.bz2" ]] || { echo "windows.sh: no qrencode source" >&2; exit 1; }
  tar xjf "$work/src/qrencode_4.1.1.orig.tar.bz2" -C "$work"
  cmake -S "$work/qrencode-4.1.1" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qr" \
    -DBUILD_SHARED_LIBS=OFF -DWITH_TOOLS=OFF -DWITHOUT_PNG=ON >/dev/null
  cmake --build "$work/build" -j2 >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
fi

# --- libzip for the question packages (windows-common.sh)
lz="$cache/libzip-1.7.3-mingw"
win_libzip "$lz" "$toolchain" || { echo "windows.sh: libzip not built" >&2; exit 1; }
zlib_a="$win_zlib"

# --- the cue synthesiser, for this machine: the build runs it
mkdir -p "$build/host"
soundgen="$build/host/buzzpanel-soundgen"
if [[ ! -x "$soundgen" || "$root/tools/buzzpanel-soundgen/main.cpp" -nt "$soundgen" ]]; then
  g++ -std=c++20 -O2 -o "$soundgen" "$root/tools/buzzpanel-soundgen/main.cpp"
fi

# --- the programs
# mingw's GCC 12 warns -Wrestrict inside libstdc++'s own string concatenation
# at -O2 (GCC bug 105651, a false positive); nothing of ours is concerned.
flags=(-DCMAKE_CXX_FLAGS=-Wno-restrict)
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# CMake keeps the toolchain a tree was first configured with: a tree made
# with another Qt starts afresh.
if [[ -f "$build/cross/CMakeCache.txt" ]] && ! grep -qxF \
  "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt/lib/cmake/Qt6/qt.toolchain.cmake" "$build/cross/CMakeCache.txt"; then
  rm -rf "$build/cross"
fi
PKG_CONFIG_LIBDIR="$qr/lib/pkgconfig:$lz/lib/pkgconfig" cmake -S "$root" -B "$build/cross" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUZZPANEL_TESTS=OFF -DBUZZPANEL_BENCH=OFF \
  -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$qr;$lz" -DBUZZPANEL_HOST_SOUNDGEN="$soundgen" \
  -DZLIB_LIBRARY="$zlib_a" \
  "${flags[@]}" >/dev/null
# buzzpanel-scripted answers its own dialogs: the suite's runs under Wine need it.
cmake --build "$build/cross" -j"${BUZZPANEL_JOBS:-2}" \
  --target buzzpanel buzzpanel-log buzzpanel-scripted buzzpanel-sounds
version="$(sed -n 's/.*kVersion\[\] = "\(.*\)";/\1/p' "$build/cross/src/buildinfo/include/BuildInfo.h")"

# --- the folder a user gets: programs, the DLLs they load, Qt's plugins, sounds
name="buzzpanel-$version"
stage="$build/stage/$name"
rm -rf "$build/stage" && mkdir -p "$stage"/{platforms,styles,imageformats,tls,translations,sounds}
x86_64-w64-mingw32-strip -o "$stage/buzzpanel.exe" "$build/cross/src/ui/buzzpanel.exe"
x86_64-w64-mingw32-strip -o "$stage/buzzpanel-log.exe" "$build/cross/tools/buzzpanel-log/buzzpanel-log.exe"
cp "$qt/plugins/platforms/"{qwindows,qoffscreen}.dll "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$qt/plugins/imageformats/qico.dll" "$stage/imageformats/"
# TLS through Windows' Schannel: the console dials its relay over wss://.
cp "$qt/plugins/tls/qschannelbackend.dll" "$stage/tls/"
cp "$build/cross/src/ui/sounds/"*.wav "$stage/sounds/"
for t in qtbase qtserialport qtwebsockets; do
  cp "/usr/share/qt6/translations/${t}_ru.qm" "$stage/translations/"
done
# Qt looks for its plugins and texts beside the program.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"
cp "$root/packaging/copyright" "$stage/copyright.txt"

# Every DLL a program or plugin imports, found in Qt's bin or the mingw
# runtime, copied beside the program, and the DLLs those import in turn.
dll_dirs=("$qt/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
declare -A copied=()
queue=("$stage"/*.exe "$stage"/*/*.dll)
while [[ ${#queue[@]} -gt 0 ]]; do
  file="${queue[0]}"
  queue=("${queue[@]:1}")
  while read -r dll; do
    [[ -n "${copied[$dll]:-}" ]] && continue
    for d in "${dll_dirs[@]}"; do
      if [[ -f "$d/$dll" ]]; then
        cp "$d/$dll" "$stage/$dll"
        copied[$dll]=1
        queue+=("$stage/$dll")
        break
      fi
    done
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# --- the packages
mkdir -p "$out"
zip="$out/$name-win64.zip"
rm -f "$zip"
(cd "$build/stage" && zip -qr -X "$zip" "$name")
echo "wrote $zip"
# The uninstaller removes what the installer put there and nothing else: a
# user may have chosen a folder that holds files of their own.
unlist="$build/uninstall-files.nsh"
(
  cd "$stage"
  find . -type f | sed 's|^\./||' | sort | while read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  find . -mindepth 1 -type d | sed 's|^\./||' | sort -r | while read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
) >"$unlist"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$build/cross/src/win32/buzzpanel.ico" \
  -DUNLIST="$unlist" -DOUTFILE="$out/$name-setup.exe" "$root/packaging/windows/buzzpanel.nsi"
echo "wrote $out/$name-setup.exe"
