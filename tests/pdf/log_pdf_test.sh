#!/usr/bin/env bash
# buzzpanel-log report --pdf: a game's record printed to PDF without a
# display, read back with poppler: its words are text and its pages render.
# Usage: log_pdf_test.sh BUZZPANEL_LOG RECORD
set -euo pipefail
log="$1"
record="$2"
command -v pdftoppm >/dev/null && command -v pdftotext >/dev/null || {
  echo "poppler-utils is not installed"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# No display and no platform asked for: the tool finds its own.
env -u DISPLAY -u QT_QPA_PLATFORM "$log" report "$record" --pdf -o "$work/итоги.pdf" \
  || fail "report --pdf exited $?"
head -c 5 "$work/итоги.pdf" | grep -q '%PDF-' || fail "not a PDF"
pdftotext -layout "$work/итоги.pdf" "$work/text.txt"
for want in "Итоги игры" "Турнирная таблица" "Знатоки" "Северо-Запада" "Эрудиты" "Фальстарты"; do
  grep -q -- "$want" "$work/text.txt" || fail "\"$want\" is not in the PDF's text"
done
pdftoppm -png -r 40 "$work/итоги.pdf" "$work/page"
[[ -s "$work/page-1.png" ]] || fail "the first page does not render"

# Where it cannot write, or without a file to write, it says so.
set +e
"$log" report "$record" --pdf -o /nonexistent-folder/x.pdf 2>"$work/err"; rc=$?
set -e
[[ $rc == 3 ]] || fail "unwritable PDF: exit $rc"
grep -q "/nonexistent-folder/x.pdf" "$work/err" || fail "unwritable PDF: $(cat "$work/err")"
set +e
"$log" report "$record" --pdf 2>"$work/err"; rc=$?
set -e
[[ $rc == 2 ]] && grep -q -- "--pdf wants -o FILE" "$work/err" || fail "no -o: exit $rc $(cat "$work/err")"
echo "ok"
