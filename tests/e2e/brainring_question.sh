#!/usr/bin/env bash
# Plays one "Брейн-Ринг" question on the real console with real box packets:
# the quiz master's button starts the question and calls time, team 1 answers
# after the signal, and the verdict box is answered "Да" by the scripted build
# of the console. Checks the line the verdict leaves in scores.log and that the box
# was restarted before and after the question.
# Usage: brainring_question.sh BUZZPANEL_SCRIPTED BOXSIM
set -euo pipefail
exe="$1"
boxsim="$2"
work="$(mktemp -d)"
# The console remembers the last game; not in the user's settings.
export XDG_CONFIG_HOME="$work/config"
app=""
cleanup() {
  local status=$?
  set +e
  [[ -n "$app" ]] && { kill "$app"; wait "$app"; } 2>/dev/null
  [[ -n "${SIM_PID:-}" ]] && kill "$SIM_PID" 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- console output:"; cat "$work/out.txt" || true; exit 1; }

# Wait up to $2 seconds for command $1 to succeed.
wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
log_utf8() { iconv -f WINDOWS-1251 -t UTF-8 "$work/scores.log" | tr -d '\r'; }

printf '%s\r\n' "0|Эрудиты|1|0|0" "1|Знатоки|2|0|0" | iconv -f UTF-8 -t WINDOWS-1251 \
  >"$work/scores.log"

coproc SIM { exec "$boxsim"; }
read -r -t 10 pty <&"${SIM[0]}" || fail "the simulator printed no port"
[[ -e "$pty" ]] || fail "no pseudo-terminal at $pty"

cd "$work"
QT_QPA_PLATFORM=offscreen \
  "$exe" "$pty" --game 2 >"$work/out.txt" 2>"$work/err.txt" &
app=$!

# The game page's reset restarts the box once the window stands.
wait_for 'grep -q "Start fail mask = 0x0" "$work/out.txt"' 20 || fail "the box was not restarted"
grep -q "^108" "$work/out.txt" || fail "no Brain-Ring page was built"

echo "press 12" >&"${SIM[1]}"  # "Вопрос"
sleep 0.6                      # past the 400 ms lock-out of button 12
echo "press 12" >&"${SIM[1]}"  # "Время!": random delay, then the one-second signal
sleep 2.5
echo "press 1" >&"${SIM[1]}"   # team "Эрудиты" answers in the 60-second window

wait_for '[[ "$(log_utf8 | tail -n 1)" == "0|Эрудиты|1|0|1" ]]' 20 ||
  fail "no score line; log is: $(log_utf8)"
[[ "$(log_utf8 | wc -l)" -eq 3 ]] || fail "one line expected per change; log is: $(log_utf8)"
# The verdict's reset stopped and restarted the box again.
wait_for '[[ $(grep -c "Start fail mask = 0x0" "$work/out.txt") -ge 2 ]]' 10 ||
  fail "the box was not restarted after the verdict"
kill -0 "$app" 2>/dev/null || fail "the console is gone"
echo "quit" >&"${SIM[1]}"
echo "PASS"
