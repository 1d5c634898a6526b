#!/usr/bin/env bash
# Every program prints the build's one version for --version and its usage
# for --help, on stdout with exit 0; the console does so without a display.
# Usage: version_help_test.sh VERSION BUZZPANEL BUZZPANEL_LOG BUZZPANEL_BOXSIM
set -u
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
# A mistyped switch is still an error for the tools.
"$2" --versions >/dev/null 2>&1 && fail "buzzpanel-log accepted --versions"
"$3" --versions >/dev/null 2>&1 && fail "buzzpanel-boxsim accepted --versions"
((failures == 0)) && echo "PASS"
((failures == 0))
