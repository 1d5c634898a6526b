#!/usr/bin/env bash
# The shipped console must not answer its own dialogs: no test hook and no
# environment switch for one may be in the program. The scripted build, which
# does answer them, serves as the check that the search would find one.
# Usage: no_test_hooks.sh BUZZPANEL BUZZPANEL_SCRIPTED
set -euo pipefail
shipped="$1"
scripted="$2"
hooks='BUZZPANEL_TEST|AUTOANSWER|DialogAnswerer'
if grep -aqE "$hooks" "$shipped"; then
  echo "FAIL: $shipped holds: $(grep -aoE "$hooks" "$shipped" | sort -u | tr '\n' ' ')"
  exit 1
fi
grep -aqE "$hooks" "$scripted" || { echo "FAIL: the search does not find the scripted hook"; exit 1; }
echo "PASS"
