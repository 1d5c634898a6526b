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
