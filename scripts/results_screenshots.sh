#!/usr/bin/env bash
# Screenshots of "Итоги": the results window beside the console and the
# results on the hall's board, after a few "Брейн-Ринг" questions a button
# box simulator plays (the scripted console answers every verdict "Да").
# Xvfb with two screens, the board full screen on the second.
# Usage: scripts/results_screenshots.sh [BUILD_DIR] [--lang en]   (default: build/run)
# Writes doc/results-console-LANG.png and doc/results-board-LANG.png.
set -euo pipefail
source "$(dirname "$0")/screenshot-common.sh"
screenshot_setup results_screenshots.sh Xvfb import convert iconv xdotool -- "$@"
screenshot_two_screens
export XDG_CONFIG_HOME="$work/config" HOME="$work"

if [[ "$lang" == en ]]; then
  title="Brain Ring"
  teams=("0|Eggheads|1|0|0" "1|Know-it-alls of the North-West|2|0|0")
else
  title="Брейн-Ринг"
  teams=("0|Эрудиты|1|0|0" "1|Знатоки Северо-Запада|2|0|0")
fi
printf '%s\r\n' "${teams[@]}" | iconv -f UTF-8 -t WINDOWS-1251 >"$work/scores.log"
coproc SIM { "$boxsim"; }
read -r pty <&"${SIM[0]}"
(cd "$work" && DISPLAY="$display.0" exec "$exe" "$pty" --game 2 --board 2 --lang "$lang" \
   >"$work/out.txt" 2>&1) &
app=$!
for _ in $(seq 1 100); do grep -q "Start fail mask" "$work/out.txt" && break; sleep 0.1; done
sleep 1
key() {
  local win
  win="$(DISPLAY="$display.0" xdotool search --onlyvisible --name "^$title\$" | head -n 1)"
  DISPLAY="$display.0" xdotool windowfocus --sync "$win" key "$1"
}
# question BUTTON DELAY: the start, the signal, a press DELAY seconds later.
question() {
  echo "press 12" >&"${SIM[1]}"
  sleep 0.6
  echo "press 12" >&"${SIM[1]}"
  sleep "$2"
  echo "press $1" >&"${SIM[1]}"
  sleep 1.5  # the verdict box is answered "Да" and the question ends
}
question 1 1.42
question 2 1.61
question 1 1.35
question 2 1.52
key F3
sleep 1
DISPLAY="$display.0" import -window root "$root/doc/results-console-$lang.png"
convert "$root/doc/results-console-$lang.png" -trim +repage "$root/doc/results-console-$lang.png"
key F4
sleep 1
DISPLAY="$display.1" import -window root "$root/doc/results-board-$lang.png"
echo "wrote doc/results-console-$lang.png doc/results-board-$lang.png"
[[ -n "${KEEP_RECORD:-}" ]] && cp "$work/game-record.jsonl" "$KEEP_RECORD"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo quit >&"${SIM[1]}" || true
wait "$SIM_PID" 2>/dev/null || true
