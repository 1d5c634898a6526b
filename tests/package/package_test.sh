#!/usr/bin/env bash
# Builds the Debian package from a finished build with CPack, unpacks it under
# a throwaway root (dpkg -x) and checks it the way a quiz master meets it:
# the file list, the control fields, lintian, the programs' --version, and the
# console started as the menu entry starts it, with a temporary HOME: the
# installed console comes up and makes its documents folder; a game played by
# the scripted build set beside it takes its sounds from the installed folder
# and writes scores.log into the documents folder, nowhere else.
# Exit 77 (skip) only when the Debian packaging tools are not installed.
# Usage: package_test.sh BUILD_DIR VERSION BUZZPANEL_SCRIPTED
set -euo pipefail
# Whatever the caller's locale: man renders the pages' Cyrillic only under a
# UTF-8 one, and the console takes its language from it. C.UTF-8 is always
# there.
export LC_ALL=C.UTF-8
unset LANGUAGE
build="$(realpath "$1")"
version="$2"
scripted="$(realpath "$3")"

for tool in cpack dpkg-deb dpkg-shlibdeps lintian file; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
command -v inotifywait >/dev/null || { echo "FAIL: inotifywait missing (inotify-tools)"; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  local status=$?
  set +e
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
wait_for() {  # wait_for COMMAND SECONDS
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# --- the package -----------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1 ||
  { cat "$work/cpack.txt"; fail "cpack failed"; }
deb="$work/out/buzzpanel_${version}_amd64.deb"
[[ -f "$deb" ]] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == buzzpanel && "$(field Version)" == "$version" &&
  "$(field Architecture)" == amd64 ]] || fail "control fields: $(dpkg-deb -f "$deb")"
# dpkg-shlibdeps found the libraries the programs link.
depends="$(field Depends)"
for lib in libc6 libstdc++6 libqt6widgets6 libqt6multimedia6 libqt6serialport6; do
  [[ "$depends" == *"$lib "* || "$depends" == *"$lib," ]] || fail "Depends lacks $lib: $depends"
done

# --- the file list ---------------------------------------------------------
expected=(
  usr/bin/buzzpanel usr/bin/buzzpanel-boxsim usr/bin/buzzpanel-log
  usr/lib/udev/rules.d/70-buzzpanel.rules
  usr/share/applications/buzzpanel.desktop
  usr/share/doc/buzzpanel/changelog.gz usr/share/doc/buzzpanel/copyright
  usr/share/icons/hicolor/scalable/apps/buzzpanel.svg
  usr/share/man/man1/buzzpanel-boxsim.1.gz usr/share/man/man1/buzzpanel-log.1.gz
  usr/share/man/man1/buzzpanel.1.gz
)
sizes=(16 22 24 32 48 64 128 256)
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/buzzpanel.png"); done
for n in hammer window 1sec balloon beep newtopic bummer; do
  expected+=("usr/share/buzzpanel/sounds/$n.wav")
done
for i in 0 1 2 3 4 5 6 7; do
  expected+=("usr/share/buzzpanel/sounds/click$i.wav" "usr/share/buzzpanel/sounds/hammer$i.wav")
done
printf '%s\n' "${expected[@]}" | sort >"$work/expected.txt"
# dpkg -c: "-rw-r--r-- root/root 1234 2024-01-01 00:00 ./usr/bin/x"; files and links only.
dpkg -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/listed.txt"
diff -u "$work/expected.txt" "$work/listed.txt" >"$work/diff.txt" ||
  { cat "$work/diff.txt"; fail "the package's files differ from the expected ones (- missing, + extra)"; }
# Owned by root, files not writable by others.
dpkg -c "$deb" | awk '$2 != "root/root" || $1 ~ /^.{8}w/ { print; bad = 1 } END { exit bad }' ||
  fail "files not owned by root or writable by all"

root="$work/root"
dpkg -x "$deb" "$root"
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$work/unpacked.txt"
diff -u "$work/listed.txt" "$work/unpacked.txt" || fail "dpkg -x put files the list does not name"

# --- what is in the files --------------------------------------------------
for s in "${sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/buzzpanel.png"
  file -b "$png" | grep -q "^PNG image data, $s x $s," || fail "$png: $(file -b "$png")"
done
desktop="$root/usr/share/applications/buzzpanel.desktop"
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[[ "$exec_line" == "buzzpanel --in-documents" ]] || fail "the menu entry runs: $exec_line"
grep -qx "Icon=buzzpanel" "$desktop" || fail "the menu entry's icon is not buzzpanel"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  out="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" || fail "man -l $page failed"
  [[ -z "$out" ]] || fail "man -l $page warns: $out"
done
# The udev rule tags joysticks for the seated user, and sorts before
# 73-seat-late.rules, which grants what the tag asks for.
rule="$root/usr/lib/udev/rules.d/70-buzzpanel.rules"
grep -Eq '^SUBSYSTEM=="input", ENV\{ID_INPUT_JOYSTICK\}=="\?\*", TAG\+="uaccess"$' "$rule" ||
  fail "the udev rule does not tag joysticks with uaccess: $(grep -v '^#' "$rule")"
[[ "$(basename "$rule")" < 73-seat-late.rules ]] || fail "the udev rule sorts after 73-seat-late.rules"
for exe in buzzpanel buzzpanel-log buzzpanel-boxsim; do
  got="$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$exe" --version)" ||
    fail "$exe --version failed"
  [[ "$got" == "$exe $version" ]] || fail "$exe --version printed: $got"
done

# --- lintian ---------------------------------------------------------------
# Errors and warnings fail; information tags are printed (the README lists them).
lintian --tag-display-limit 0 --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian raised errors or warnings"; }
echo "lintian:"
sed 's/^/  /' "$work/lintian.txt"

# --- the installed console, started as the menu entry starts it ------------
home="$work/home"
launch="$work/launch"  # where a menu might start it: anywhere but the documents folder
mkdir -p "$home" "$launch"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
docs="$home/Documents/Buzzpanel"
read -r -a argv <<<"$exec_line"
argv[0]="$root/usr/bin/${argv[0]}"

# The shipped console waits in its game selection: it must come up and stay.
(cd "$launch" && exec "${argv[@]}") >"$work/shipped.out" 2>&1 &
pids+=($!)
wait_for '[[ -d "$docs" ]]' 20 || fail "no $docs after the start; output: $(cat "$work/shipped.out")"
sleep 2
kill -0 "${pids[-1]}" 2>/dev/null || fail "the installed console ended: $(cat "$work/shipped.out")"
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
unset 'pids[-1]'

# One "Брейн-Ринг" question with the installed box simulator. The scripted
# build beside the installed console answers the dialogs and finds the
# sounds the way the console does.
cp "$scripted" "$root/usr/bin/buzzpanel-scripted"
printf '%s\r\n' "0|Эрудиты|1|0|0" "1|Знатоки|2|0|0" | iconv -f UTF-8 -t WINDOWS-1251 \
  >"$docs/scores.log"
inotifywait -m -e open --format '%f' "$root/usr/share/buzzpanel/sounds" \
  >"$work/opened.txt" 2>"$work/inotify.txt" &
pids+=($!)
wait_for 'grep -q "Watches established" "$work/inotify.txt"' 10 || fail "inotifywait did not start"
coproc SIM { exec "$root/usr/bin/buzzpanel-boxsim"; }
pids+=("$SIM_PID")
read -r -t 10 pty <&"${SIM[0]}" || fail "the box simulator printed no port"
(cd "$launch" && exec "$root/usr/bin/buzzpanel-scripted" "${argv[@]:1}" "$pty" --game 2) \
  >"$work/game.out" 2>&1 &
pids+=($!)
game_out() { echo "--- console output:"; cat "$work/game.out"; }
wait_for 'grep -q "Start fail mask = 0x0" "$work/game.out"' 30 ||
  { game_out; fail "the box was not restarted"; }
echo "press 12" >&"${SIM[1]}"  # "Вопрос"
sleep 0.6
echo "press 12" >&"${SIM[1]}"  # "Время!", then the signal
sleep 2.5
echo "press 1" >&"${SIM[1]}"   # "Эрудиты" answer; the scripted hand says "Да"
log_utf8() { iconv -f WINDOWS-1251 -t UTF-8 "$docs/scores.log" | tr -d '\r'; }
wait_for '[[ "$(log_utf8 | tail -n 1)" == "0|Эрудиты|1|0|1" ]]' 20 ||
  { game_out; fail "no score line in $docs/scores.log: $(log_utf8)"; }
for cue in 1sec.wav hammer0.wav; do
  wait_for 'grep -qx "$cue" "$work/opened.txt"' 10 ||
    { game_out; fail "$cue was not opened from the installed sounds; opened: $(sort -u "$work/opened.txt")"; }
done
leaked="$(find "$launch" "$root" -name scores.log)"
[[ -z "$leaked" ]] || fail "a score log outside the documents folder: $leaked"
echo "PASS"
