#!/usr/bin/env bash
# Runs buzzpanel-log on small files and checks its output and exit codes.
# Usage: buzzpanel_log_test.sh PATH_TO_TOOL
set -u
tool="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME WANT_RC WANT_STDOUT -- ARGS...
expect() {
  local name="$1" want_rc="$2" want_out="$3"
  shift 4
  local out rc
  out="$("$tool" "$@" 2>"$work/stderr")"
  rc=$?
  if [[ "$rc" != "$want_rc" || "$out" != "$want_out" ]]; then
    echo "FAIL $name: rc=$rc (want $want_rc)"
    echo "  got:  $(printf '%q' "$out")"
    echo "  want: $(printf '%q' "$want_out")"
    failures=$((failures + 1))
  fi
}

# stderr of the last run must be one line naming the file.
expect_error_names() {
  local name="$1" file="$2"
  if [[ "$(wc -l <"$work/stderr")" != 1 ]] || ! grep -qF "$file" "$work/stderr"; then
    echo "FAIL $name: stderr was: $(cat "$work/stderr")"
    failures=$((failures + 1))
  fi
}

good="$work/good.log"
# Windows-1251 "Сова"; row 1 takes button 1 from row 0; a blank line.
printf '0|A|1|200|0\r\n1|\xD1\xEE\xE2\xE0|1|200|3\r\n\r\n5|E|2|150|1\r\n' >"$good"
expect "show" 0 $'0|A|0|200|0\n1|Сова|1|200|3\n5|E|2|150|1' -- show "$good"
expect "show two teams" 0 $'0|A|0|200|0\n1|Сова|1|200|3' -- show "$good" --teams 2
expect "show --teams=1" 0 '0|A|0|200|0' -- show --teams=1 "$good"
expect "check clean" 0 '' -- check "$good"

damaged="$work/damaged.log"
printf '0|A|1|200|0\r\nx|A|1|2|3\r\n\r\n9|Z|1|1|1\r\n1|B|2|20' >"$damaged"
printf '\0\0\0\0' >>"$damaged"
expect "check damaged" 1 $'2: index is not a number\n4: index outside 0-7\n5: contains a NUL byte' -- check "$damaged"
expect "show damaged" 0 '0|A|1|200|0' -- show "$damaged"

# Default file is scores.log in the working directory; never created by the tool.
cd "$work"
expect "missing default" 2 '' -- show
cd - >/dev/null
expect_error_names "missing default" "scores.log"
[[ -e "$work/scores.log" ]] && { echo "FAIL: show created scores.log"; failures=$((failures + 1)); }
expect "missing file" 2 '' -- check "$work/none.log"
expect_error_names "missing file" "$work/none.log"
[[ -e "$work/none.log" ]] && { echo "FAIL: check created the file"; failures=$((failures + 1)); }
expect "folder" 2 '' -- show "$work"
expect_error_names "folder" "$work"

# Bad usage.
expect "no command" 2 '' --
expect "unknown command" 2 '' -- replay "$good"
expect "teams 0" 2 '' -- show "$good" --teams 0
expect "teams 9" 2 '' -- show "$good" --teams 9
expect "teams missing" 2 '' -- show "$good" --teams
expect "teams junk" 2 '' -- show "$good" --teams 2x
expect "two files" 2 '' -- show "$good" "$good"
expect "unknown option" 2 '' -- check --all "$good"

# Garbage never crashes: random bytes, no line end at all, one huge line.
head -c 300000 /dev/urandom >"$work/random.log"
"$tool" check "$work/random.log" >/dev/null 2>&1
rc=$?
[[ $rc == 0 || $rc == 1 ]] || { echo "FAIL random: rc=$rc"; failures=$((failures + 1)); }
head -c 20000000 /dev/zero | tr '\0' 'x' >"$work/huge.log"
printf '\n0|A|1|2|3' >>"$work/huge.log"
expect "huge line" 1 '1: line too long' -- check "$work/huge.log"
expect "after huge line" 0 '0|A|1|2|3' -- show "$work/huge.log"

if [[ $failures -ne 0 ]]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all buzzpanel-log checks passed"
