#!/usr/bin/env bash
# Idle CPU of the open console (keyboard mode, game page up, offscreen) for
# SECONDS, side by side with a bare Qt window running the same two 10 ms timers,
# and of a second console with the hall's board open ("--board").
# CPU is utime+stime from /proc/<pid>/stat.
# Usage: bench/idle/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build="$(realpath "$1")"
secs="${2:-30}"
bare="$build/bench/startup/bench-bare-window"
# The scripted build answers the game selection; it is the shipped program otherwise.
console="$build/src/ui/buzzpanel-scripted"
for f in "$bare" "$console"; do
  [[ -x "$f" ]] || { echo "missing $f (build it first)"; exit 1; }
done
work="$(mktemp -d)"
# The console remembers the last game; not in the user's settings.
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen

(cd "$work" && exec "$console" con --game 2 >"$work/console.out" 2>/dev/null) &
pids+=($!)
"$bare" --timers 2>/dev/null &
pids+=($!)
mkdir -p "$work/board"
(cd "$work/board" && exec "$console" con --game 2 --board >"$work/board.out" 2>/dev/null) &
pids+=($!)
# Let them come up (the console's selection dialog is answered after 300 ms).
for _ in $(seq 1 100); do
  grep -q "Start fail mask" "$work/console.out" && grep -q "Start fail mask" "$work/board.out" && break
  sleep 0.1
done
sleep 2

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The same in nanoseconds, summed over the threads: finer than the 10 ms ticks.
nanos() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }
c0=$(ticks "${pids[0]}") b0=$(ticks "${pids[1]}")
cn0=$(nanos "${pids[0]}") bn0=$(nanos "${pids[1]}") wn0=$(nanos "${pids[2]}")
sleep "$secs"
c1=$(ticks "${pids[0]}") b1=$(ticks "${pids[1]}")
cn1=$(nanos "${pids[0]}") bn1=$(nanos "${pids[1]}") wn1=$(nanos "${pids[2]}")
hz=$(getconf CLK_TCK)
awk -v c=$((c1 - c0)) -v b=$((b1 - b0)) -v s="$secs" -v hz="$hz" 'BEGIN {
  printf "idle %d s, /proc/PID/stat: console %.2f s CPU (%.2f %%), bare timers %.2f s CPU (%.2f %%), ratio %.2f x\n",
    s, c / hz, 100 * c / hz / s, b / hz, 100 * b / hz / s, (b > 0 ? c / b : 0)
}'
awk -v c=$((cn1 - cn0)) -v b=$((bn1 - bn0)) -v w=$((wn1 - wn0)) 'BEGIN {
  printf "same run, schedstat: console %.3f s, bare timers %.3f s, ratio %.2f x\n",
    c / 1e9, b / 1e9, (b > 0 ? c / b : 0)
  printf "same run, schedstat: console with the board open %.3f s, ratio %.2f x\n",
    w / 1e9, (b > 0 ? w / b : 0)
}'
