#!/usr/bin/env bash
# The load test: lan_host runs questions by itself while lan_load's simulated
# phones press at random. Passes when every press got its one result, no
# phone lost its connection, the host did not crash and its 10 ms poll never
# stalled for long.
# Usage: load_test.sh HOST LOAD [PHONES] [SECONDS]
set -euo pipefail
host="$1" load="$2" phones="${3:-100}" seconds="${4:-60}"
work="$(mktemp -d)"
trap 'kill "$hostpid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$host" --auto --game 4 --box-ms 150 --verdict no --stop-file "$work/stop" >"$work/host.out" 2>"$work/host.err" &
hostpid=$!
for _ in $(seq 100); do grep -q '^CODE' "$work/host.out" 2>/dev/null && break; sleep 0.1; done
port="$(awk '/^PORT/{print $2}' "$work/host.out")"
code="$(awk '/^CODE/{print $2}' "$work/host.out")"
[[ -n "$port" && -n "$code" ]] || { echo "host did not start"; cat "$work/host.err"; exit 1; }
rc=0
"$load" --port "$port" --code "$code" --phones "$phones" --seconds "$seconds" || rc=$?
touch "$work/stop"
wait "$hostpid" || { echo "host failed"; tail -20 "$work/host.err"; exit 1; }
grep -v '^CODE' "$work/host.out"
gap="$(awk '/^longest_poll_gap_ms/{print $2}' "$work/host.out")"
# Generous for a shared 2-core machine; the figure itself is what matters.
awk -v g="$gap" 'BEGIN { exit !(g < 500) }' || { echo "poll stalled for $gap ms"; exit 1; }
exit "$rc"
