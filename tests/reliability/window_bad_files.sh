#!/usr/bin/env bash
# Starts the console (offscreen; the scripted build, which answers its own
# dialogs) in working folders with a bad score log, and checks that it comes
# up, keeps running and ends only when told to.
# Usage: window_bad_files.sh BUZZPANEL_SCRIPTED
set -uo pipefail
exe="$1"
work="$(mktemp -d)"
# The console remembers the last game; not in the user's settings.
export XDG_CONFIG_HOME="$work/config"
mounted=""
cleanup() {
  [[ -n "$mounted" ]] && umount -l "$mounted" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# run NAME DIR: the console must reach its game page and stay up.
run() {
  local name="$1" dir="$2"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen \
    exec "$exe" con --game 2 >"$work/$name.out" 2>"$work/$name.err") &
  local pid=$! started=""
  for _ in $(seq 1 300); do
    if grep -q "Start fail mask" "$work/$name.out" 2>/dev/null; then started=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  if [[ -z "$started" ]] || ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL $name: the console did not come up or did not stay up"
    tail -5 "$work/$name.err"
    failures=$((failures + 1))
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  if [[ $rc -ne 143 ]]; then
    echo "FAIL $name: ended with status $rc"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

mkdir -p "$work/folder/scores.log"
run folder "$work/folder"
[[ -d "$work/folder/scores.log" ]] || { echo "FAIL folder: the folder was replaced"; failures=$((failures + 1)); }

mkdir -p "$work/garbage"
head -c 1048576 /dev/urandom >"$work/garbage/scores.log"
printf '\r\n0|Good|1|200|7\r\n' >>"$work/garbage/scores.log"
run garbage "$work/garbage"

mkdir -p "$work/big"
yes '0|Team|1|200|5' | head -n 6000000 | sed 's/$/\r/' >"$work/big/scores.log"
run big "$work/big"

mkdir -p "$work/readonly"
if [[ $(id -u) -eq 0 ]]; then
  if mount -t tmpfs -o size=1m,ro tmpfs "$work/readonly" 2>/dev/null; then
    mounted="$work/readonly"
    run readonly "$work/readonly"
  else
    echo "skip readonly: running as root without mount"
  fi
else
  chmod 0555 "$work/readonly"
  run readonly "$work/readonly"
fi

[[ $failures -eq 0 ]]
