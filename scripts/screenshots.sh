#!/usr/bin/env bash
# Takes screenshots of the console's game page in each format into doc/, with
# a few teams registered. Runs the console under Xvfb (no window manager, so
# the window stands at the top left without a frame).
# Usage: scripts/screenshots.sh [BUILD_DIR] [--lang en]
# (BUILD_DIR default: build/run, built if missing). With --lang en the console
# runs in English, with English team names, into doc/console-en-*.png.
# Needs xvfb-run and ImageMagick's import; with a box simulator built
# (buzzpanel-boxsim) it also starts a question before taking the picture.
set -euo pipefail
source "$(dirname "$0")/screenshot-common.sh"
screenshot_setup screenshots.sh xvfb-run import convert iconv -- "$@"


shoot() {
  local game="$1" out="$2"; shift 2
  local dir="$work/game$game"
  mkdir -p "$dir"
  seed_log "$dir/scores.log" "$@"
  (
    cd "$dir"
    xvfb-run -a -s "-screen 0 720x720x24" bash -c '
      exe="$1"; boxsim="$2"; game="$3"; out="$4"; lang="$5"
      port=con
      if [[ -x "$boxsim" && "$game" != 1 ]]; then
        coproc SIM { "$boxsim"; }
        read -r port <&"${SIM[0]}"
      fi
      "$exe" "$port" --game "$game" --lang "$lang" >/dev/null 2>&1 &
      app=$!
      sleep 3
      if [[ "$port" != con ]]; then
        # The quiz master'"'"'s button starts the question: the clock shows 60 in red
        # ("Своя Игра": the 5-second window, caught mid-way).
        echo "press 12" >&"${SIM[1]}"
        sleep 1.6
      fi
      import -window root "$out"
      kill "$app" 2>/dev/null || true
      wait "$app" 2>/dev/null || true
    ' _ "$exe" "$boxsim" "$game" "$out" "$lang"
  )
  # Trim the empty screen around the window.
  convert "$out" -trim +repage "$out"
  echo "wrote $out"
}

if [[ "$lang" == en ]]; then
  shoot 1 "$root/doc/console-en-brainzion.png" \
    "0|Eggheads|1|200|0" "1|Know-it-alls|2|200|0" "2|Owls|3|200|0" "0|Eggheads|1|163|1"
  shoot 2 "$root/doc/console-en-brainring.png" \
    "0|Eggheads|1|0|0" "1|Know-it-alls|2|0|0" "0|Eggheads|1|0|2"
  shoot 3 "$root/doc/console-en-owngame.png" \
    "0|Anna|1|200|0" "1|Boris|2|200|0" "2|Vera|3|200|0" "3|Gleb|4|200|0" "1|Boris|2|200|30"
  shoot 4 "$root/doc/console-en-multibrain.png" \
    "0|Eggheads|1|200|0" "1|Know-it-alls|2|200|0" "2|Owls|3|200|0" "3|Hedgehogs|4|200|0" \
    "4|Lions|5|200|0" "5|Toucans|6|200|0" "2|Owls|3|200|2"
  exit 0
fi
shoot 1 "$root/doc/game-brainzion.png" \
  "0|Эрудиты|1|200|0" "1|Знатоки|2|200|0" "2|Совы|3|200|0" "0|Эрудиты|1|163|1"
shoot 2 "$root/doc/game-brainring.png" "0|Эрудиты|1|0|0" "1|Знатоки|2|0|0" "0|Эрудиты|1|0|2"
shoot 3 "$root/doc/game-owngame.png" \
  "0|Анна|1|200|0" "1|Борис|2|200|0" "2|Вера|3|200|0" "3|Глеб|4|200|0" "1|Борис|2|200|30"
shoot 4 "$root/doc/game-multibrain.png" \
  "0|Эрудиты|1|200|0" "1|Знатоки|2|200|0" "2|Совы|3|200|0" "3|Ежи|4|200|0" \
  "4|Львы|5|200|0" "5|Туканы|6|200|0" "2|Совы|3|200|2"
