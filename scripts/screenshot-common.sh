# Shared by the screenshot scripts; sourced, not run.
# screenshot_setup NAME TOOL... "$@": checks the tools, reads [BUILD_DIR]
# [--lang en], builds the scripted console and the box simulator there
# (default build/run, configured when missing) and sets root, lang, build,
# exe, boxsim and work (a scratch folder removed at exit). The console
# remembers its last game, so its settings go to work, not the user's.
screenshot_setup() {
  local name="$1"; shift
  local tools=()
  while [[ $# -gt 0 && "$1" != -- ]]; do tools+=("$1"); shift; done
  [[ $# -gt 0 ]] && shift
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing"; exit 1; }
  done
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  lang=ru
  local args=()
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --lang) lang="$2"; shift 2 ;;
      *) args+=("$1"); shift ;;
    esac
  done
  build="$(realpath -m "${args[0]:-$root/build/run}")"
  # A build folder that exists keeps its own settings.
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DBUZZPANEL_TESTS=OFF -DBUZZPANEL_BENCH=OFF >/dev/null
  fi
  cmake --build "$build" -j2 --target buzzpanel-scripted buzzpanel-boxsim
  exe="$build/src/ui/buzzpanel-scripted"
  boxsim="$build/tools/buzzpanel-boxsim/buzzpanel-boxsim"
  work="$(mktemp -d)"
  export XDG_CONFIG_HOME="$work/config"
  trap 'rm -rf "$work"' EXIT
}

# An Xvfb of two screens (the console's 1600x1000, the board's 1280x720) on a
# display of its own, stopped at exit; sets display.
screenshot_two_screens() {
  display=:$((60 + RANDOM % 30))
  Xvfb "$display" -screen 0 1600x1000x24 -screen 1 1280x720x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
  sleep 1
}

# One score-log line per row: index|name|button|money|score, Windows-1251, CR LF.
seed_log() {
  local file="$1"; shift
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t WINDOWS-1251 >"$file"
}
