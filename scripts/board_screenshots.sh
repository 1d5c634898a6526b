#!/usr/bin/env bash
# Screenshots of the hall's screen ("Экран для зала") beside the console, on an
# Xvfb with two screens: the console on the first, the board full screen on the
# second. A button box simulator plays a "Брейн-Ринг" question and a
# "Брейнцион" auction. Writes doc/board-*.png and doc/console-*.png.
# Usage: scripts/board_screenshots.sh [BUILD_DIR] [--lang en]   (default: build/run)
# With --lang en the console runs in English with English team names and only
# the moments with a box open are taken, into doc/board-en-*.png and
# doc/console-en-*.png.
set -euo pipefail
source "$(dirname "$0")/screenshot-common.sh"
screenshot_setup board_screenshots.sh Xvfb import convert iconv xdotool -- "$@"
screenshot_two_screens


# shoot NAME: the console's screen and the board's screen, trimmed.
shoot() {
  if [[ "$lang" == en ]]; then
    [[ "$1" == *-answering || "$1" == *-sold ]] || return 0
    set -- "en-$1"
  fi
  # The board first: a verdict box is answered 300 ms after it opens.
  DISPLAY="$display.1" import -window root "$root/doc/board-$1.png"
  DISPLAY="$display.0" import -window root "$root/doc/console-$1.png"
  convert "$root/doc/console-$1.png" -trim +repage "$root/doc/console-$1.png"
  echo "wrote doc/console-$1.png doc/board-$1.png"
}

# play GAME NAME LOG... then the commands of a script on stdin, lines of
# "sim <box command>", "sleep <s>" or "shoot".
play() {
  local game="$1" name="$2" title="$3"; shift 3
  local dir="$work/$name"
  mkdir -p "$dir"
  seed_log "$dir/scores.log" "$@"
  coproc SIM { "$boxsim"; }
  local pty
  read -r pty <&"${SIM[0]}"
  (cd "$dir" && DISPLAY="$display.0" exec "$exe" "$pty" --game "$game" --board 2 --lang "$lang" \
     >"$dir/out.txt" 2>&1) &
  local app=$!
  for _ in $(seq 1 100); do grep -q "Start fail mask" "$dir/out.txt" && break; sleep 0.1; done
  sleep 1
  while read -r cmd arg; do
    case "$cmd" in
      sim) echo "$arg" >&"${SIM[1]}" ;;
      key)
        # The quiz master at the console: its window takes the key (no window
        # manager here, so the focus is set by hand).
        local win
        win="$(DISPLAY="$display.0" xdotool search --onlyvisible --name "$title" | head -n 1)"
        DISPLAY="$display.0" xdotool windowfocus --sync "$win" key "$arg"
        ;;
      sleep) sleep "$arg" ;;
      shoot) shoot "$name-$arg" ;;
    esac
  done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  echo quit >&"${SIM[1]}" || true
  wait "$SIM_PID" 2>/dev/null || true
}

if [[ "$lang" == en ]]; then
  ring=("Brain Ring" "0|Eggheads|1|0|2" "1|Know-it-alls|2|0|1")
  auction=("Brainzion" "0|Eggheads|1|200|0" "1|Know-it-alls|2|200|0" "2|Owls|3|200|0"
    "3|Know-it-alls of the North-West|4|35|1" "0|Eggheads|1|163|1")
else
  ring=("Брейн-Ринг" "0|Эрудиты|1|0|2" "1|Знатоки|2|0|1")
  auction=("Брейнцион" "0|Эрудиты|1|200|0" "1|Знатоки|2|200|0" "2|Совы|3|200|0"
    "3|Знатоки Северо-Запада|4|35|1" "0|Эрудиты|1|163|1")
fi

play 2 brainring "${ring[@]}" <<'STEPS'
sim press 12
sleep 0.6
sim press 12
sleep 3.2
shoot window
sim press 2
sleep 0.04
sim press 1
sleep 0.06
shoot answering
sleep 1.5
shoot after
STEPS

play 1 brainzion "${auction[@]}" <<'STEPS'
key space
sleep 9.2
shoot auction
sim press 3
sleep 0.06
shoot sold
sleep 1.5
shoot after
STEPS
