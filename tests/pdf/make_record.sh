#!/usr/bin/env bash
# Writes a game record of QUESTIONS questions of "Брейн-Ринг" for the teams
# named on the command line (at most eight, the rows of the table): each
# question goes to the next team in turn, every third answer wrong, so every
# range of questions has points and reaction times.
# Usage: make_record.sh QUESTIONS NAME... > game-record.jsonl
set -euo pipefail
questions="$1"
shift
names=("$@")
(( ${#names[@]} >= 1 && ${#names[@]} <= 8 )) || { echo "1 to 8 teams" >&2; exit 2; }
t=1000000
echo "{\"ev\":\"session\",\"format\":\"brainring\",\"t\":$t}"
scores=()
for i in "${!names[@]}"; do
  echo "{\"ev\":\"team\",\"row\":$i,\"name\":\"${names[$i]}\",\"button\":$((i + 1)),\"score\":0,\"money\":0}"
  scores[i]=0
done
step=0
for ((q = 1; q <= questions; q++)); do
  row=$(((q - 1) % ${#names[@]}))
  team="${names[$row]}"
  reaction=$((20000 + (q * 7919) % 90000))
  echo "{\"ev\":\"question\",\"q\":$q,\"stake\":\"1\",\"doubled\":false,\"t\":$t}"
  t=$((t + 80000))
  echo "{\"ev\":\"signal\",\"q\":$q,\"seconds\":60,\"t\":$t}"
  echo "{\"ev\":\"time\",\"q\":$q,\"t\":$t}"
  echo "{\"ev\":\"press\",\"q\":$q,\"row\":$row,\"team\":\"$team\",\"button\":$((row + 1)),\"source\":\"box\",\"t\":$((t + reaction)),\"event\":1,\"eligible\":true,\"false_start\":false,\"reaction\":$reaction}"
  echo "{\"ev\":\"judged\",\"q\":$q,\"row\":$row,\"team\":\"$team\",\"kind\":\"answer\",\"event\":1,\"tied\":1,\"shown_ms\":$((reaction / 10))}"
  if ((q % 3 == 0)); then
    echo "{\"ev\":\"verdict\",\"q\":$q,\"row\":$row,\"team\":\"$team\",\"verdict\":\"no\"}"
  else
    echo "{\"ev\":\"verdict\",\"q\":$q,\"row\":$row,\"team\":\"$team\",\"verdict\":\"yes\"}"
    step=$((step + 1))
    scores[row]=$((scores[row] + 1))
    echo "{\"ev\":\"score\",\"q\":$q,\"row\":$row,\"team\":\"$team\",\"score\":${scores[$row]},\"money\":0,\"cause\":\"change\",\"step\":$step}"
  fi
  t=$((t + 300000))
done
