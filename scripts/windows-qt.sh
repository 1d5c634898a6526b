#!/usr/bin/env bash
# Builds Qt 6.4.2 for Windows x86-64 with Debian's mingw-w64 into PREFIX (by
# default the cache scripts/windows.sh and the Windows tests look in:
# ~/.cache/buzzpanel-windows/qt-6.4.2-mingw-w64-x86_64). 30-45 minutes on 2
# cores, once.
#
# qtbase, qtserialport and qtwebsockets are Debian's own source packages (the
# same 6.4.2 as Debian 12's Qt, so its moc, rcc and uic drive this one), with
# Debian's patches, fetched with `apt-get source`. Left out: OpenGL (all of
# it, desktop and dynamic, so the windows platform plugin builds without it),
# Vulkan, SQL, D-Bus, OpenSSL (TLS goes through Windows' Schannel), tablet
# events (Debian strips wintab from its source), Multimedia (the console plays
# its cues through winmm). The prefix may be moved anywhere: its
# qt.toolchain.cmake loads the mingw toolchain file it carries.
# Usage: scripts/windows-qt.sh [PREFIX] [WORK_DIR]
#   WORK_DIR holds the sources and the build trees (default: a temporary
#   folder, removed at the end); BUZZPANEL_JOBS sets the parallel jobs
#   (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/windows-common.sh"
prefix="$(realpath -m "${1:-$win_qt_cached}")"
jobs="${BUZZPANEL_JOBS:-$(nproc)}"
# Configured for PREFIX, installed into PREFIX.part and moved at the end: an
# interrupted run leaves no half-made Qt where the others look for one.
[[ -e "$prefix" ]] && { echo "windows-qt.sh: $prefix exists; remove it first" >&2; exit 1; }
stage="$prefix.part"
if [[ -n "${2:-}" ]]; then
  work="$(realpath -m "$2")"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi

# Debian's Qt supplies the host tools and their CMake packages; dpkg-dev
# unpacks the source packages and applies Debian's patches.
BUZZPANEL_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools \
perl dpkg-dev xz-utils" "$root/scripts/setup-deps.sh" --no-gui

if [[ ! -d "$work/src/qt6-base-6.4.2+dfsg" || ! -d "$work/src/qt6-serialport-6.4.2" ||
  ! -d "$work/src/qt6-websockets-6.4.2" ]]; then
  rm -rf "$work/src"
  debian_source "$work/src" qt6-base=6.4.2+dfsg-10 qt6-serialport=6.4.2-2 qt6-websockets=6.4.2-1
fi

rm -rf "$stage"
toolchain="$root/packaging/windows/mingw-w64-x86_64.cmake"
# Bundled copies of zlib, PCRE2, libpng, libjpeg, HarfBuzz, FreeType and
# double-conversion: mingw's sysroot has none of them, and pkg-config would
# only find the build machine's. DirectWrite 3 is left out: Qt's own
# configure takes MinGW to lack it, so its MinGW builds are known without it
# (Debian's mingw-w64 has the header, and Qt would pick it up).
cmake -S "$work/src/qt6-base-6.4.2+dfsg" -B "$work/build/qtbase" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_pkg_config=OFF \
  -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_openssl=OFF -DFEATURE_schannel=ON -DFEATURE_tabletevent=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_directwrite3=OFF
cmake --build "$work/build/qtbase" -j"$jobs"
cmake --install "$work/build/qtbase" --prefix "$stage"

# The toolchain file goes into the prefix, and Qt's toolchain loads it from
# there rather than from the path this build was configured with.
cp "$toolchain" "$stage/mingw-w64-x86_64.cmake"
qt_toolchain="$stage/lib/cmake/Qt6/qt.toolchain.cmake"
grep -q '^set(__qt_initially_configured_toolchain_file ' "$qt_toolchain" ||
  { echo "windows-qt.sh: $qt_toolchain names no toolchain file" >&2; exit 1; }
sed -i 's|^set(__qt_initially_configured_toolchain_file .*|set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/../../../mingw-w64-x86_64.cmake")|' \
  "$qt_toolchain"

# The modules' trees find Qt where it was when they were configured: afresh each time.
for module in serialport websockets; do
  rm -rf "$work/build/qt$module"
  "$stage/bin/qt-cmake" -S "$work/src/qt6-$module-6.4.2" -B "$work/build/qt$module" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  cmake --build "$work/build/qt$module" -j"$jobs"
  cmake --install "$work/build/qt$module" --prefix "$stage"
done

# What the console needs of this Qt, so a broken build is not cached.
for f in bin/Qt6{Core,Gui,Widgets,Network,PrintSupport,SerialPort,WebSockets}.dll \
  plugins/platforms/{qwindows,qoffscreen}.dll plugins/styles/qwindowsvistastyle.dll \
  plugins/imageformats/qico.dll plugins/tls/qschannelbackend.dll; do
  [[ -f "$stage/$f" ]] || { echo "windows-qt.sh: $f was not built" >&2; exit 1; }
done
mv "$stage" "$prefix"
echo "Qt for mingw-w64 is in $prefix"
