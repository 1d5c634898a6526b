#!/usr/bin/env bash
# Start-up time to the first shown window, and resident memory, of the console
# against a bare Qt Widgets window, on a fresh Xvfb, alternating RUNS times.
# The console's first window is its game-selection dialog; the scripted build
# answers it, the main sheet follows, and its memory is read then.
# Usage: bench/startup/run.sh BUILD_DIR [RUNS]
set -euo pipefail
build="$(realpath "$1")"
runs="${2:-10}"
watch="$build/bench/startup/bench-mapwatch"
bare="$build/bench/startup/bench-bare-window"
console="$build/src/ui/buzzpanel-scripted"
for f in "$watch" "$bare" "$console"; do
  [[ -x "$f" ]] || { echo "missing $f (build it first)"; exit 1; }
done
work="$(mktemp -d)"
# The console remembers the last game; not in the user's settings.
export XDG_CONFIG_HOME="$work/config"
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$watch" "$bare" "$console" "$runs" "$work" <<'INNER'
set -euo pipefail
watch="$1" bare="$2" console="$3" runs="$4" work="$5"
for i in $(seq 1 "$runs"); do
  "$watch" 800 -- "$bare" >>"$work/bare.txt" 2>/dev/null
  rm -f "$work/scores.log"
  (cd "$work" && "$watch" 1500 -- "$console" con --game 2 \
     >>"$work/console.txt" 2>/dev/null)
done
INNER

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" "$2"; }
bare_first=$(field first "$work/bare.txt" | median)
bare_rss=$(field rss_kb "$work/bare.txt" | median)
con_first=$(field first "$work/console.txt" | median)
con_last=$(field last "$work/console.txt" | median)
con_rss=$(field rss_kb "$work/console.txt" | median)
echo "runs: $runs (medians)"
printf 'bare window: first window %.0f ms, resident %d KiB\n' "$bare_first" "$bare_rss"
printf 'console: first window (game selection) %.0f ms, main sheet %.0f ms (300 ms of it the test hook'"'"'s answer delay), resident %d KiB\n' \
  "$con_first" "$con_last" "$con_rss"
awk -v a="$con_first" -v b="$bare_first" -v c="$con_rss" -v d="$bare_rss" \
  'BEGIN {printf "ratios: start-up %.2f x, resident memory %.2f x\n", a / b, c / d}'
