# shellcheck shell=bash
# What the Windows scripts share; sourced, not run.
#   win_cache            the folder of the builds made once and reused:
#                        BUZZPANEL_WIN_CACHE, else the user's cache
#   win_qt_cached        where scripts/windows-qt.sh puts Qt for mingw by default
#   debian_source DIR NAME=VERSION... [--download-only]
#                        fetches those Debian source packages into DIR
#                        with `apt-get source`, through a deb-src list of its
#                        own, so the system's apt state is left as it is

win_cache="$(realpath -m "${BUZZPANEL_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/buzzpanel-windows}")"
win_qt_cached="$win_cache/qt-6.4.2-mingw-w64-x86_64"

debian_source() {
  local dir="$1"
  shift
  local apt
  apt="$(mktemp -d)"
  # Debian 12's own list is deb822 (debian.sources); an older install has sources.list.
  local list="$apt/src.sources"
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
  else
    list="$apt/src.list"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$list"
  fi
  mkdir -p "$apt/lists/partial" "$dir"
  local opts=(-o Dir::Etc::SourceList="$list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$apt/lists")
  local status=0
  apt-get "${opts[@]}" update -qq || status=$?
  if [[ $status -eq 0 ]]; then
    (cd "$dir" && apt-get "${opts[@]}" source -qq "$@") || status=$?
  fi
  rm -rf "$apt"
  return "$status"
}

# win_libzip PREFIX TOOLCHAIN
#   libzip 1.7.3 for the question packages, static, from Debian's source
#   package, on Debian's zlib for mingw (libz-mingw-w64-dev, $win_zlib, linked
#   statically too), installed into PREFIX once; CMake's TOOLCHAIN for mingw
win_zlib=/usr/x86_64-w64-mingw32/lib/libz.a
win_libzip() {
  local prefix="$1" toolchain="$2"
  [[ -f "$prefix/lib/libzip.a" ]] && return 0
  [[ -f "$win_zlib" ]] || { echo "no $win_zlib (libz-mingw-w64-dev)" >&2; return 1; }
  local work
  work="$(mktemp -d)"
  debian_source "$work/src" --download-only libzip=1.7.3-1 || true
  [[ -f "$work/src/libzip_1.7.3.orig.tar.xz" ]] || { echo "no libzip source" >&2; rm -rf "$work"; return 1; }
  tar xJf "$work/src/libzip_1.7.3.orig.tar.xz" -C "$work"
  # Packages are only read: no encryption back end, no bzip2 or xz, no tools.
  cmake -S "$work/libzip-1.7.3" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DZLIB_LIBRARY="$win_zlib" \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
  cmake --build "$work/build" -j2 >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
}
