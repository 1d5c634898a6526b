#!/usr/bin/env bash
# Screenshots of the Windows build under Wine with Qt's "windows" plugin, on
# Xvfb: the "Брейн-Ринг" game page and the hall's board mid-question, in
# Russian and English, into doc/windows-*.png. The box simulator's terminal
# stands in for COM1. Needs the build of scripts/windows.sh (BUILD_DIR, by
# default build/windows), Wine, xvfb-run, xdotool, ImageMagick's import and
# convert.
# Usage: scripts/windows_screenshots.sh [BUILD_DIR] [BOXSIM]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build/windows}")"
boxsim="$(realpath -m "${2:-$root/build/test/tools/buzzpanel-boxsim/buzzpanel-boxsim}")"
wine=/usr/lib/wine/wine64
for tool in "$wine" "$boxsim" "$build/cross/src/ui/buzzpanel-scripted.exe"; do
  [[ -x "$tool" || -f "$tool" ]] || { echo "windows_screenshots.sh: $tool is missing"; exit 1; }
done
stage="$(find "$build/stage" -mindepth 1 -maxdepth 1 -type d | head -1)"
work="$(mktemp -d)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LC_ALL=C.UTF-8
trap '"$(dirname "$wine")/wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$stage" "$work/app"
cp "$build/cross/src/ui/buzzpanel-scripted.exe" "$work/app/"
"$wine" wineboot -i >/dev/null 2>&1 || true

# shoot LANG OUT_PREFIX TEAM1 TEAM2: one run for the page, one with the board.
shoot() {
  local lang="$1" out="$2" t1="$3" t2="$4"
  for what in page board; do
    local dir="$work/$lang-$what"
    mkdir -p "$dir"
    printf '%s\r\n' "0|$t1|1|0|2" "1|$t2|2|0|1" | iconv -f UTF-8 -t WINDOWS-1251 >"$dir/scores.log"
    (
      cd "$dir"
      xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        wine="$1"; app="$2"; boxsim="$3"; lang="$4"; what="$5"; png="$6"
        coproc SIM { "$boxsim"; }
        read -r pty <&"${SIM[0]}"
        "$wine" reg add "HKLM\\Software\\Wine\\Ports" /v COM1 /t REG_SZ /d "$pty" /f >/dev/null 2>&1
        "$(dirname "$wine")/wineserver" -k
        extra=()
        [[ "$what" == board ]] && extra=(--board 1)
        QT_QPA_PLATFORM=windows "$wine" "$app/buzzpanel-scripted.exe" com1 --game 2 \
          --lang "$lang" "${extra[@]}" >console.out 2>/dev/null &
        # The box is restarted once the page stands; then a moment to draw.
        for _ in $(seq 300); do grep -q "Start fail mask" console.out && break; sleep 0.2; done
        sleep 2
        echo "press 12" >&"${SIM[1]}"  # "Вопрос": the clock runs from 60
        sleep 2
        if [[ "$what" == board ]]; then
          # The board alone, at its windowed size (Xvfb has no window manager).
          wid="$(xdotool search --name "Экран для зала|Audience screen" | tail -1)"
          xdotool windowsize "$wid" 960 540 windowmove "$wid" 0 0
          sleep 2
          import -window "$wid" "$png"
        else
          import -window root "$png"
        fi
        "$(dirname "$wine")/wineserver" -k
        echo quit >&"${SIM[1]}"
      ' _ "$wine" "$work/app" "$boxsim" "$lang" "$what" "$out-$what.png"
    )
    # The page: the empty screen around the window goes (the board is shot alone).
    [[ "$what" == page ]] && convert "$out-$what.png" -trim +repage "$out-$what.png"
    echo "wrote $out-$what.png"
  done
}

shoot ru "$root/doc/windows-brainring" "Эрудиты" "Знатоки"
shoot en "$root/doc/windows-en-brainring" "Eggheads" "Know-it-alls"
