#!/usr/bin/env bash
# The Windows build of the console, proven under Wine: scripts/windows.sh
# makes the zip and the installer; then, from the unpacked zip,
#   - buzzpanel.exe --version and --help print;
#   - on COM1, mapped in Wine's registry to the box simulator's terminal, the
#     scripted console plays a "Брейн-Ринг" question through the box, and the
#     verdict leaves its line in scores.log, Windows-1251 with CR LF; killed
#     and started with nothing on the command line, it comes back to the same
#     game and port and the scores go on;
#   - its LAN server answers phones from the Linux side on 127.0.0.1 (they
#     join with the code the console shows, press, and get each result);
#   - setup.exe /S installs into a fresh prefix, the installed console tells
#     the version, and the uninstaller takes it away again.
# Qt for mingw: BUZZPANEL_QT_MINGW, else the one scripts/windows-qt.sh builds
# into the user's cache. Exit 77 (skip) without Wine or without such a Qt:
# building it takes longer than the test may.
# Usage: wine_console.sh SOURCE_DIR BUILD_DIR BOXSIM LAN_LOAD VERSION
set -euo pipefail
src="$(realpath "$1")"
build="$(realpath -m "$2")"
boxsim="$3"
lan_load="$4"
version="$5"
wine=""
for w in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
  if [[ -n "$w" && -x "$w" ]]; then wine="$w"; break; fi
done
[[ -z "$wine" ]] && { echo "SKIP: Wine not installed"; exit 77; }
wineserver="$(dirname "$wine")/wineserver"
[[ -x "$wineserver" ]] || wineserver="$(command -v wineserver)"

# --- the build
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
[[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]] || { echo "FAIL: no Qt for mingw in $qt"; exit 1; }
mkdir -p "$build"
start=$SECONDS
tree="${BUZZPANEL_WIN_BUILD:-$build/tree}"
BUZZPANEL_QT_MINGW="$qt" BUZZPANEL_WIN_BUILD="$tree" \
  BUZZPANEL_WIN_CACHE="${BUZZPANEL_WIN_CACHE:-$build/cache}" bash "$src/scripts/windows.sh" "$build/out" >"$build/windows.log" 2>&1 ||
  { tail -40 "$build/windows.log"; echo "FAIL: scripts/windows.sh"; exit 1; }
echo "windows build: $((SECONDS - start)) s"
zip="$build/out/buzzpanel-$version-win64.zip"
setup="$build/out/buzzpanel-$version-setup.exe"
[[ -f "$zip" && -f "$setup" ]] || { ls "$build/out"; echo "FAIL: no zip or setup.exe"; exit 1; }

work="$(mktemp -d)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
app=""
cleanup() {
  local status=$?
  set +e
  [[ -n "$app" ]] && { kill -KILL "$app"; wait "$app"; } 2>/dev/null
  [[ -n "${SIM_PID:-}" ]] && kill "$SIM_PID" 2>/dev/null
  WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null
  WINEPREFIX="$work/setup-prefix" "$wineserver" -k 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.txt; do [[ -f "$f" ]] && { echo "--- $f:"; tail -30 "$f"; }; done
  exit 1
}
wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

(cd "$work" && unzip -q "$zip")
pkg="$work/buzzpanel-$version"
[[ -f "$pkg/buzzpanel.exe" ]] || fail "the zip holds no buzzpanel-$version/buzzpanel.exe"
# The scripted console (never shipped) runs beside the shipped DLLs.
cp "$tree/cross/src/ui/buzzpanel-scripted.exe" "$pkg/"
"$wine" wineboot -i >/dev/null 2>&1 || true

# --- --version and --help
out="$("$wine" "$pkg/buzzpanel.exe" --version 2>/dev/null | tr -d '\r')"
[[ "$out" == "buzzpanel $version" ]] || fail "--version printed '$out'"
out="$("$wine" "$pkg/buzzpanel.exe" --help --lang en 2>/dev/null | tr -d '\r')"
grep -q "^usage: buzzpanel \[PORT\]" <<<"$out" || fail "--help printed: $out"
grep -q "2 brainring Brain Ring" <<<"$out" || fail "--help names no format: $out"
out="$("$wine" "$pkg/buzzpanel-log.exe" --version 2>/dev/null | tr -d '\r')"
[[ "$out" == "buzzpanel-log $version" ]] || fail "buzzpanel-log --version printed '$out'"
echo "ok: --version and --help"

# --- a question through the box on COM1
coproc SIM { exec "$boxsim"; }
read -r -t 10 pty <&"${SIM[0]}" || fail "the simulator printed no port"
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$pty" /f >/dev/null 2>&1
# Qt's event loop needs a (hidden) window even offscreen; without a display
# Wine makes none unless its null graphics driver is chosen.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >/dev/null 2>&1
"$wineserver" -k  # the next start reads both
game="$work/game"
mkdir -p "$game"
printf '%s\r\n' "0|Эрудиты|1|0|0" "1|Знатоки|2|0|0" | iconv -f UTF-8 -t WINDOWS-1251 \
  >"$game/scores.log"
log_utf8() { iconv -f WINDOWS-1251 -t UTF-8 "$game/scores.log" | tr -d '\r'; }
last_line_is() { [[ "$(log_utf8 | tail -n 1)" == "$1" ]]; }
restarts() { grep -c "Start fail mask = 0x0" "$work/out$1.txt" || true; }
run() {
  local n="$1"
  shift
  (cd "$game" && exec "$wine" "$pkg/buzzpanel-scripted.exe" "$@") \
    >"$work/out$n.txt" 2>"$work/err$n.txt" &
  app=$!
  wait_for "(( \$(restarts $n) >= 1 ))" 90 || fail "run $n: the box on COM1 was not restarted"
}
# A team's button after "Вопрос" and "Время!" by the quiz master's button 12;
# the verdict ("Да", by the scripted hand) leaves LINE, and the reset restarts the box.
question() {
  local before
  before=$(restarts "$1")
  echo "press 12" >&"${SIM[1]}"
  sleep 0.8 # past the 400 ms lock-out of button 12
  echo "press 12" >&"${SIM[1]}"
  sleep 3 # the random delay, then the signal
  echo "press $2" >&"${SIM[1]}"
  wait_for "last_line_is '$3'" 30 || fail "no line '$3'; log is: $(log_utf8)"
  wait_for "(( \$(restarts $1) > before ))" 30 || fail "the box was not restarted after '$3'"
}

run 1 com1 --game 2 --lang ru
grep -q "^108" "$work/out1.txt" || fail "no Brain-Ring page was built"
question 1 1 "0|Эрудиты|1|0|1"
# Wine has no HID devices: Raw Input finds no gamepad, and nothing is said of one.
if grep -E "^(Gamepads:|Input device)" "$work/out1.txt"; then
  fail "run 1: the gamepads' list spoke with no gamepad plugged in"
fi
# The log's bytes: Windows-1251 whatever Wine's code page (1252), CR LF.
expected="$(printf '%s\r\n' "0|Эрудиты|1|0|0" "1|Знатоки|2|0|0" "0|Эрудиты|1|0|1" |
  iconv -f UTF-8 -t WINDOWS-1251 | od -An -tx1)"
[[ "$(od -An -tx1 "$game/scores.log")" == "$expected" ]] ||
  fail "scores.log bytes: $(od -c "$game/scores.log")"
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=""
"$wineserver" -w 2>/dev/null || true

run 2 --lang ru # the game and the port come from the registry
grep -q "^108" "$work/out2.txt" || fail "run 2: not the Brain-Ring page again"
question 2 1 "0|Эрудиты|1|0|2"
[[ "$(log_utf8 | wc -l)" -eq 4 ]] || fail "one line expected per verdict; log is: $(log_utf8)"
echo "ok: a question on COM1, the log, the game resumed"

# --- phones from the Linux side
tcp="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=""
"$wineserver" -w 2>/dev/null || true
run 3 --lang ru --lan "$tcp" --lan-bind 127.0.0.1
wait_for 'grep -q "^LAN code: [0-9]\{6\}" "$work/out3.txt"' 30 || fail "no join code on the LAN panel"
code="$(sed -n 's/^LAN code: \([0-9]\{6\}\).*/\1/p' "$work/out3.txt" | head -1)"
"$lan_load" --port "$tcp" --code "$code" --phones 2 --rows 2 --seconds 4 >"$work/phones.txt" 2>&1 ||
  fail "the phones did not get their results"
grep -Eq "^results [1-9]" "$work/phones.txt" || fail "no press got a result"
echo "ok: phones joined, pressed and got results"
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=""
echo "quit" >&"${SIM[1]}"

# --- the installer, silently, in a prefix of its own
export WINEPREFIX="$work/setup-prefix"
"$wine" wineboot -i >/dev/null 2>&1 || true
# The new prefix's own start-up must be over before the installer writes to it.
"$wineserver" -w
# Once, on CI, the installer ended non-zero with nothing said; not seen here
# in many runs. A second try in a clean prefix tells Wine's hiccup from ours.
rc=0
"$wine" "$setup" /S >"$work/setup.txt" 2>&1 || rc=$?
if ((rc != 0)); then
  echo "setup.exe /S ended $rc ($(df -h "$work" | tail -1)); once more in a clean prefix"
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w
  WINEDEBUG=err+all "$wine" "$setup" /S >"$work/setup.txt" 2>&1 || fail "setup.exe /S failed twice (last: $?)"
fi
"$wineserver" -w
user="${USER:-$(id -un)}"
installed="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/buzzpanel"
[[ -f "$installed/buzzpanel.exe" ]] || fail "nothing installed in $installed: $(find "$WINEPREFIX/drive_c/users" -maxdepth 4)"
out="$("$wine" "$installed/buzzpanel.exe" --version 2>/dev/null | tr -d '\r')"
[[ "$out" == "buzzpanel $version" ]] || fail "the installed console printed '$out'"
[[ -f "$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/buzzpanel.lnk" ]] ||
  fail "no Start-menu entry"
# A file of the user's in the install folder must outlive the uninstaller.
echo "mine" >"$installed/notes.txt"
"$wine" "$installed/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
# The uninstaller runs on from a copy of itself in the temporary folder.
"$wineserver" -w
wait_for '[[ ! -e "$installed/uninstall.exe" ]]' 30 || fail "the uninstaller left $(ls "$installed")"
left="$(cd "$installed" && find . -mindepth 1 | sort | tr '\n' ' ')"
[[ "$left" == "./notes.txt " ]] || fail "after uninstalling the folder holds: $left"
[[ "$(cat "$installed/notes.txt")" == "mine" ]] || fail "the uninstaller touched the user's file"
echo "ok: setup.exe /S, the installed version, the uninstaller"
echo "PASS"
