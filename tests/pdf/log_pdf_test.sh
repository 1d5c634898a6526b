#!/usr/bin/env bash
# buzzpanel-log report --pdf: a game's record printed to PDF without a
# display, read back with poppler: its words are text, inside the margins,
# its charts are drawn (no pictures), and the tool says nothing of its own
# on stderr, even in an empty environment.
# Usage: log_pdf_test.sh BUZZPANEL_LOG RECORD MAKE_RECORD
set -euo pipefail
log="$1"
record="$2"
make_record="$3"
for tool in pdftoppm pdftotext pdfimages; do
  command -v "$tool" >/dev/null || { echo "poppler-utils is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Prints the report of the records to $work/$name.pdf in an environment with
# nothing but a PATH: no display, no platform, no XDG_RUNTIME_DIR, no HOME.
print_quietly() {
  local name="$1"
  shift
  env -i PATH=/usr/bin:/bin "$log" report "$@" --pdf -o "$work/$name.pdf" 2>"$work/$name.err" \
    || fail "$name: report --pdf exited $?: $(cat "$work/$name.err")"
  [[ ! -s "$work/$name.err" ]] || fail "$name: stderr is not empty: $(cat "$work/$name.err")"
  head -c 5 "$work/$name.pdf" | grep -q '%PDF-' || fail "$name: not a PDF"
  pdftotext -layout "$work/$name.pdf" "$work/$name.txt"
  # Every word inside the 15 mm margins (42.5 pt), none cut at the edge.
  pdftotext -bbox "$work/$name.pdf" - | awk -v name="$name" '
    /<page / { match($0, /width="[0-9.]+"/); w = substr($0, RSTART + 7, RLENGTH - 8) + 0
               match($0, /height="[0-9.]+"/); h = substr($0, RSTART + 8, RLENGTH - 9) + 0 }
    /<word / { split($0, a, "\""); if (a[2] < 41.5 || a[6] > w - 41.5 || a[4] < 41.5 || a[8] > h - 41.5) {
                 print "FAIL: " name ": a word outside the margins: " $0; bad = 1 } ; n++ }
    END { if (n == 0) { print "FAIL: " name ": no words"; bad = 1 } ; exit bad }' || exit 1
  # The charts are drawn in lines and words, not pictures.
  [[ "$(pdfimages -list "$work/$name.pdf" | tail -n +3 | grep -c .)" == 0 ]] \
    || fail "$name: the PDF holds pictures: $(pdfimages -list "$work/$name.pdf")"
  pdftoppm -png -r 40 "$work/$name.pdf" "$work/$name-page"
  [[ -s "$work/$name-page-1.png" ]] || fail "$name: the first page does not render"
}

print_quietly short "$record"
for want in "Итоги игры" "Турнирная таблица" "Знатоки" "Северо-Запада" "Эрудиты" "Фальстарты"; do
  grep -q -- "$want" "$work/short.txt" || fail "\"$want\" is not in the PDF's text"
done

# A 36-question game of seven teams with long names: four ranges of
# questions, every one with its column, each team named in the charts too.
teams=("Знатоки Северо-Западного федерального округа" "Эрудиты из Нижнего Новгорода и области"
       "Клуб интеллектуальных игр «Крылья» Казани" "Сборная Московского университета имени Ломоносова"
       "Первая сборная Санкт-Петербурга по ЧГК" "Любители головоломок Екатеринбурга"
       "Дети капитана Гранта — сборная Самары")
"$make_record" 36 "${teams[@]}" >"$work/long.jsonl"
print_quietly long "$work/long.jsonl"
for range in "1–10" "11–20" "21–30" "31–"; do
  grep -q -- "$range" "$work/long.txt" || fail "the range \"$range\" is not in the PDF"
done
for team in "${teams[@]}"; do
  [[ "$(grep -c -- "$team" "$work/long.txt")" -ge 3 ]] \
    || fail "\"$team\" is not in the standings and both charts"
done

# Twelve teams over two records: the standings with a column per game.
"$make_record" 20 "Сборная Московского государственного университета" \
  "Первая сборная Санкт-Петербурга" "Любители головоломок Екатеринбурга" \
  "Команда номер девять из Казани" "Братья по разуму из Новосибирска" \
  "Знатоки без границ и без правил" >"$work/more.jsonl"
print_quietly twelve "$work/long.jsonl" "$work/more.jsonl"
grep -q "Команда номер девять из Казани" "$work/twelve.txt" \
  || fail "the second record's teams are not in the PDF"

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
