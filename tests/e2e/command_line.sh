#!/usr/bin/env bash
# Command lines the programs must refuse, and near ones they must take. A
# switch whose value is missing (none follows, or another switch does) or does
# not parse ends the start with exit status 2 and a message that names it; no
# window opens and nothing listens. The lines taken end in --version, so they
# exit 0 without a display. Usage: command_line.sh BUZZPANEL BUZZPANEL_BOXSIM
set -u
export LC_ALL=C.UTF-8
panel="$1"
boxsim="$2"
failures=0

# expect STATUS STDERR EXE ARGS...: the exit status and the exact error line
# (empty: none).
expect() {
  local status="$1" message="$2" exe="$3"
  shift 3
  local err rc
  err="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@" 2>&1 >/dev/null)"
  rc=$?
  if [[ $rc -ne $status || "$err" != "$message" ]]; then
    echo "FAIL: $(basename "$exe") $*: status $rc, said: $err"
    failures=$((failures + 1))
  fi
}

p="$panel"
expect 2 'buzzpanel: --lan-bind takes an IP address, not "192.168.1.300"' \
  "$p" con --lan --lan-bind 192.168.1.300
expect 2 'buzzpanel: --lan-bind takes an IP address, not "localhost"' "$p" --lan-bind localhost
expect 2 'buzzpanel: --lan-bind takes an IP address, not "10.0.0.1x"' "$p" --lan-bind=10.0.0.1x
expect 2 'buzzpanel: --lan-bind needs a value: a local IP address' "$p" --lan-bind --lan
expect 2 'buzzpanel: --lan-bind needs a value: a local IP address' "$p" --lan --lan-bind
expect 0 '' "$p" --lan --lan-bind 192.168.1.5 --version
expect 0 '' "$p" --lan-bind=::1 --lan --version
expect 2 'buzzpanel: --lang needs a value: ru or en' "$p" --lang --help
expect 2 'buzzpanel: --lang needs a value: ru or en' "$p" con --lang
expect 2 'buzzpanel: --lang needs a value: ru or en' "$p" --lang= --version
expect 0 '' "$p" --lang en --version
expect 2 'buzzpanel: --game needs a value: 1, 2, 3 or 4, or brainzion, brainring, owngame or multibrain' "$p" --game --help
expect 2 'buzzpanel: --game takes 1, 2, 3 or 4, or brainzion, brainring, owngame or multibrain, not "5"' "$p" --game 5
expect 2 'buzzpanel: --game takes 1, 2, 3 or 4, or brainzion, brainring, owngame or multibrain, not "x"' "$p" con --game=x
expect 2 'buzzpanel: --game takes 1, 2, 3 or 4, or brainzion, brainring, owngame or multibrain, not "Brainring"' \
  "$p" --game Brainring
expect 0 '' "$p" --game 4 --version
expect 0 '' "$p" --game=1 --version
expect 0 '' "$p" --game brainring --version
expect 2 'buzzpanel: --lan takes a TCP port from 1 to 65535, not "70000"' "$p" --lan 70000
expect 2 'buzzpanel: --lan takes a TCP port from 1 to 65535, not "0"' "$p" con --lan 0
expect 0 '' "$p" --lan 9000 --version
expect 0 '' "$p" --lan --version
expect 0 '' "$p" --board --version

b="$boxsim"
expect 2 'boxsim: --link needs a value' "$b" --link --script /dev/null
expect 2 'boxsim: --seed needs a value' "$b" --seed
expect 2 'boxsim: --seed takes a number up to 2^32-1, not "12ab"' "$b" --seed 12ab
expect 2 'boxsim: --clock-start takes a number up to 2^32-1, not "4294967296"' \
  "$b" --clock-start 4294967296
expect 0 '' "$b" --seed 7 --clock-start 0x10 --version

((failures == 0)) && echo "PASS"
((failures == 0))
