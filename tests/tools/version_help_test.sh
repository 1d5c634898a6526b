#!/usr/bin/env bash
# Every program prints the build's one version for --version and its usage
# for --help, on stdout with exit 0; the console does so without a display.
# Usage: version_help_test.sh VERSION BUZZPANEL BUZZPANEL_LOG BUZZPANEL_BOXSIM
set -u
# Whatever the caller's locale: the console takes its language from it, and
# the checks below name the locale where it matters.
export LC_ALL=C.UTF-8
unset LANGUAGE
version="$1"
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for exe in "$@"; do
  name="$(basename "$exe")"
  for args in "--version" "--help"; do
    out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" $args 2>/dev/null)"
    rc=$?
    [[ $rc -eq 0 ]] || fail "$name $args exited $rc"
    case "$args" in
      --version) [[ "$out" == "$name $version" ]] || fail "$name --version printed: $out" ;;
      --help)
        [[ "$out" == "usage: $name "* ]] || fail "$name --help does not start with its usage: $out"
        grep -q -- "--version" <<<"$out" || fail "$name --help does not name --version"
        ;;
    esac
  done
done
# The console's help names the switch the menu entry starts it with.
"$1" --help | grep -q -- "--in-documents" || fail "buzzpanel --help does not name --in-documents"
# The console's language: --lang wins over the locale, the locale decides
# without it, and a language it does not have is refused with status 2.
cyrillic='[А-Яа-яЁё]'
en="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=ru_RU.UTF-8 "$1" --help --lang en)"
grep -q "1 brainzion Brainzion, 2 brainring Brain Ring" <<<"$en" || fail "buzzpanel --lang en --help: $en"
grep -q "$cyrillic" <<<"$en" && fail "buzzpanel --lang en --help has Russian: $en"
ru="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=en_GB.UTF-8 "$1" --help --lang=ru)"
grep -q "1 brainzion Брейнцион, 2 brainring Брейн-Ринг" <<<"$ru" || fail "buzzpanel --lang=ru --help: $ru"
by_locale="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_MESSAGES LC_ALL=en_US.UTF-8 "$1" --help)"
grep -q "1 brainzion Brainzion" <<<"$by_locale" || fail "an English locale did not give English: $by_locale"
by_locale="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_MESSAGES LC_ALL=de_DE.UTF-8 "$1" --help)"
grep -q "1 brainzion Брейнцион" <<<"$by_locale" || fail "a German locale did not give Russian: $by_locale"
err="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" --lang de --help 2>&1 >/dev/null)"
rc=$?
[[ $rc -eq 2 ]] || fail "buzzpanel --lang de exited $rc"
grep -q -- '--lang' <<<"$err" || fail "buzzpanel --lang de said: $err"
# A mistyped switch is still an error for the tools.
"$2" --versions >/dev/null 2>&1 && fail "buzzpanel-log accepted --versions"
"$3" --versions >/dev/null 2>&1 && fail "buzzpanel-boxsim accepted --versions"
((failures == 0)) && echo "PASS"
((failures == 0))
