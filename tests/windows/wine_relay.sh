#!/usr/bin/env bash
# The console's relay dialer under Wine: RelayListener built for Windows with
# the project's Qt for mingw (relay_probe), run under Wine against the real
# buzzpanel-relay on 127.0.0.1 over TLS with a certificate made here. With
# that certificate as its CA it opens a room through Qt's Schannel backend;
# without it, the certificate is refused and no room opens.
# Qt for mingw: BUZZPANEL_QT_MINGW, else the one scripts/windows-qt.sh builds
# into the user's cache. Exit 77 (skip) without Wine, such a Qt or openssl.
# Usage: wine_relay.sh SOURCE_DIR BUILD_DIR RELAY_PROGRAM
set -euo pipefail
src="$(realpath "$1")"
build="$(realpath -m "$2")"
relay="$3"
wine=""
for w in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
  if [[ -n "$w" && -x "$w" ]]; then wine="$w"; break; fi
done
[[ -z "$wine" ]] && { echo "SKIP: Wine not installed"; exit 77; }
wineserver="$(dirname "$wine")/wineserver"
[[ -x "$wineserver" ]] || wineserver="$(command -v wineserver)"
command -v openssl >/dev/null || { echo "SKIP: no openssl program"; exit 77; }
source "$src/scripts/windows-common.sh"
qt="${BUZZPANEL_QT_MINGW:-}"
if [[ -z "$qt" ]]; then
  qt="$win_qt_cached"
  if [[ ! -x "$qt/bin/qt-cmake" ]]; then
    echo "SKIP: no Qt for Windows (BUZZPANEL_QT_MINGW unset, none in $win_cache);" \
      "build it with: bash scripts/windows-qt.sh"
    exit 77
  fi
fi
# A Qt that was given must be one: a wrong path fails rather than skips.
[[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]] || { echo "FAIL: no Qt for mingw in $qt"; exit 1; }
[[ -f "$qt/plugins/tls/qschannelbackend.dll" ]] || {
  echo "FAIL: $qt has no Schannel TLS backend (plugins/tls/qschannelbackend.dll)"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$build"
cmake -S "$src/tests/windows/relay_probe" -B "$build/probe" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DBUZZ_SOURCE_DIR="$src" \
  -DCMAKE_CXX_FLAGS=-Wno-restrict >"$build/probe.log" 2>&1 || { cat "$build/probe.log"; fail "configure"; }
cmake --build "$build/probe" -j2 >>"$build/probe.log" 2>&1 || { tail -30 "$build/probe.log"; fail "build"; }

# The program, the Qt DLLs it loads and the TLS plugin, as the package lays them out.
app="$build/app"
rm -rf "$app" && mkdir -p "$app/tls"
cp "$build/probe/relay_probe.exe" "$app/"
cp "$qt/bin/"Qt6{Core,Network,WebSockets}.dll "$app/"
cp "$qt/plugins/tls/qschannelbackend.dll" "$app/tls/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  for dir in /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib; do
    [[ -f "$dir/$dll" ]] && { cp "$dir/$dll" "$app/"; break; }
  done
done
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\n' >"$app/qt.conf"

work="$(mktemp -d)"
relay_pid=""
cleanup() {
  [[ -n "$relay_pid" ]] && kill "$relay_pid" 2>/dev/null
  WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
"$relay" --listen 127.0.0.1:0 --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" \
  >"$work/relay.out" 2>"$work/relay.err" &
relay_pid=$!
for _ in $(seq 50); do grep -q "^listening on" "$work/relay.out" && break; sleep 0.1; done
port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/relay.out")"
[[ -n "$port" ]] || fail "the relay did not listen: $(cat "$work/relay.err")"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all
"$wine" wineboot -i >/dev/null 2>&1 || true
ca="Z:${work//\//\\}\\cert.pem"
out="$(timeout 120 "$wine" "$app/relay_probe.exe" "wss://127.0.0.1:$port" "$ca" 2>/dev/null |
  tr -d '\r')" || fail "no room through the relay with its CA: $out"
grep -q "^tls backend: schannel" <<<"$out" || fail "TLS backend: $out"
grep -q "^room open" <<<"$out" || fail "no room: $out"
grep -q "room 1 opened" "$work/relay.err" || fail "the relay opened no room: $(cat "$work/relay.err")"
echo "with the relay's CA: $out" | head -3

status=0
out="$(timeout 120 "$wine" "$app/relay_probe.exe" "wss://127.0.0.1:$port" 2>/dev/null |
  tr -d '\r')" || status=$?
[[ $status -eq 1 ]] || fail "an untrusted certificate ended with $status: $out"
grep -q "TLS" <<<"$out" || fail "the refusal was not told: $out"
grep -q "^room open" <<<"$out" && fail "a room opened past an untrusted certificate"
echo "wine relay: the console's dialer opens a room over wss:// through Schannel"
