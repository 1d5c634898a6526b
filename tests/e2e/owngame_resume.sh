#!/usr/bin/env bash
# A console killed in the middle of a "Своя Игра" topic comes back to it: the
# real console (the scripted build, which says "Войти" and "Да" by itself) on
# the box simulator's terminal plays two questions, so the cost stands at
# "30"; kill -9; started again with nothing on the command line, its dialog
# preselects "Своя Игра" and the same port (the box is restarted through it),
# and the next right answer is worth 30.
# Usage: owngame_resume.sh BUZZPANEL_SCRIPTED BOXSIM
set -euo pipefail
exe="$1"
boxsim="$2"
work="$(mktemp -d)"
# The remembered game goes to a settings file of this run, never the user's.
export XDG_CONFIG_HOME="$work/config"
app=""
cleanup() {
  local status=$?
  set +e
  [[ -n "$app" ]] && { kill -KILL "$app"; wait "$app"; } 2>/dev/null
  [[ -n "${SIM_PID:-}" ]] && kill "$SIM_PID" 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/out*.txt "$work"/err*.txt; do echo "--- $f:"; cat "$f"; done
  exit 1
}

# Wait up to $2 seconds for command $1 to succeed.
wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
log_utf8() { iconv -f WINDOWS-1251 -t UTF-8 "$work/scores.log" | tr -d '\r'; }
last_line_is() { [[ "$(log_utf8 | tail -n 1)" == "$1" ]]; }
# Starts the console with the given arguments, its output in out$1.txt.
start() {
  local n="$1"
  shift
  QT_QPA_PLATFORM=offscreen "$exe" "$@" >"$work/out$n.txt" 2>"$work/err$n.txt" &
  app=$!
  wait_for 'grep -q "Start fail mask = 0x0" "$work/out$n.txt"' 20 ||
    fail "run $n: the box on $pty was not restarted"
}
restarts() { grep -c "Start fail mask = 0x0" "$work/out$1.txt" || true; }
# answer RUN BUTTON LINE: a team's button ("Своя Игра" takes a press while the
# question is read); the verdict leaves LINE, and its reset restarts the box
# (presses before that belong to the old question).
answer() {
  local before
  before=$(restarts "$1")
  echo "press $2" >&"${SIM[1]}"
  wait_for "last_line_is '$3'" 20 || fail "no line '$3'; log is: $(log_utf8)"
  wait_for "(( \$(restarts $1) > before ))" 20 || fail "the box was not restarted after '$3'"
}

printf '%s\r\n' "0|Анна|1|0|0" "1|Борис|2|0|0" | iconv -f UTF-8 -t WINDOWS-1251 \
  >"$work/scores.log"

coproc SIM { exec "$boxsim"; }
read -r -t 10 pty <&"${SIM[0]}" || fail "the simulator printed no port"
[[ -e "$pty" ]] || fail "no pseudo-terminal at $pty"
cd "$work"

start 1 "$pty" --game 3
grep -q "^107" "$work/out1.txt" || fail "no game page was built"
answer 1 1 "0|Анна|1|0|10"   # cost 10; the next is 20
answer 1 2 "1|Борис|2|0|20"  # cost 20; the next is 30
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=""
[[ -f "$XDG_CONFIG_HOME/buzzpanel/buzzpanel.conf" ]] || fail "the game was not remembered"

start 2
answer 2 1 "0|Анна|1|0|40"   # the cost was still 30
[[ "$(log_utf8 | wc -l)" -eq 5 ]] || fail "one line expected per answer; log is: $(log_utf8)"
kill -0 "$app" 2>/dev/null || fail "the console is gone"
echo "quit" >&"${SIM[1]}"
echo "PASS"
