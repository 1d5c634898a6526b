#!/usr/bin/env bash
# The relay package's certbot deploy hook, run as certbot runs it (as root,
# RENEWED_LINEAGE naming a live/ folder of symlinks into archive/), in a
# mount namespace of its own over a copy of /etc, with the relay's user made
# by its sysusers file and a systemctl that only writes down what it was
# asked: the copies land where relay.conf names them, readable by the
# relay's user and by no other, the unit is restarted, and the relay run as
# that user serves TLS with them; a renewal replaces them.
# Exit 77 (skip) when not root or without unshare, openssl or curl.
# Usage: relay_deploy_hook_test.sh HOOK SYSUSERS_FILE RELAY_PROGRAM
set -euo pipefail
export LC_ALL=C.UTF-8
hook="$(realpath "$1")"
sysusers="$(realpath "$2")"
relay="$(realpath "$3")"

if [[ "${BUZZ_IN_NAMESPACE:-}" != 1 ]]; then
  [[ "$(id -u)" == 0 ]] || { echo "SKIP: the hook runs as root"; exit 77; }
  for tool in unshare openssl curl setpriv systemd-sysusers; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
  done
  unshare -m true 2>/dev/null || { echo "SKIP: no mount namespace"; exit 77; }
  BUZZ_IN_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

work="$(mktemp -d)"
relay_pid=""
cleanup() {
  local status=$?
  set +e
  [[ -n "$relay_pid" ]] && kill "$relay_pid" 2>/dev/null && wait "$relay_pid" 2>/dev/null
  umount /etc 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# /etc as a copy, in this namespace only, with the relay's user.
cp -a /etc "$work/etc"
systemd-sysusers --root="$work" "$sysusers" >/dev/null 2>&1 || fail "systemd-sysusers failed"
mount --bind "$work/etc" /etc
getent group _buzzpanel-relay >/dev/null || fail "no group _buzzpanel-relay"
mkdir -p /etc/buzzpanel-relay
mkdir -p "$work/bin"
cat >"$work/bin/systemctl" <<EOF
#!/bin/sh
echo "\$*" >>"$work/systemctl.log"
EOF
chmod 755 "$work/bin/systemctl"

# certbot's layout: live/NAME/*.pem are symlinks to archive/NAME/*N.pem.
certificate() {  # certificate N: the Nth issue of the lineage
  local n="$1"
  mkdir -p "$work/le/archive/relay.test" "$work/le/live/relay.test"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 \
    -subj "/CN=relay.test" -addext "subjectAltName=DNS:relay.test" \
    -keyout "$work/le/archive/relay.test/privkey$n.pem" \
    -out "$work/le/archive/relay.test/fullchain$n.pem" 2>/dev/null
  chmod 600 "$work/le/archive/relay.test/privkey$n.pem"
  ln -sfn "../../archive/relay.test/fullchain$n.pem" "$work/le/live/relay.test/fullchain.pem"
  ln -sfn "../../archive/relay.test/privkey$n.pem" "$work/le/live/relay.test/privkey.pem"
}
deploy() {
  : >"$work/systemctl.log"
  env PATH="$work/bin:$PATH" RENEWED_LINEAGE="$work/le/live/relay.test" "$hook" ||
    fail "the hook failed"
  [[ "$(cat "$work/systemctl.log")" == "try-restart buzzpanel-relay.service" ]] ||
    fail "systemctl was asked: $(cat "$work/systemctl.log")"
}
tls=/etc/buzzpanel-relay/tls

for n in 1 2; do
  certificate "$n"
  deploy
  [[ "$(stat -c '%a %U:%G' "$tls")" == "750 root:_buzzpanel-relay" ]] ||
    fail "$tls: $(stat -c '%a %U:%G' "$tls")"
  for f in fullchain privkey; do
    [[ -f "$tls/$f.pem" && ! -L "$tls/$f.pem" ]] || fail "$tls/$f.pem is not a file of its own"
    [[ "$(stat -c '%a %U:%G' "$tls/$f.pem")" == "640 root:_buzzpanel-relay" ]] ||
      fail "$tls/$f.pem: $(stat -c '%a %U:%G' "$tls/$f.pem")"
    cmp -s "$tls/$f.pem" "$work/le/archive/relay.test/$f$n.pem" ||
      fail "$tls/$f.pem is not issue $n's"
  done
  leftover="$(find "$tls" -name '*.new')"
  [[ -z "$leftover" ]] || fail "the hook left $leftover"
  # Another user reads no key.
  if setpriv --reuid=nobody --regid=nogroup --clear-groups cat "$tls/privkey.pem" >/dev/null 2>&1; then
    fail "nobody can read the key"
  fi

  # The relay as its user, with the copies.
  setpriv --reuid=_buzzpanel-relay --regid=_buzzpanel-relay --clear-groups \
    "$relay" --listen 127.0.0.1:0 --tls-cert "$tls/fullchain.pem" --tls-key "$tls/privkey.pem" \
    --host relay.test >"$work/relay.out" 2>"$work/relay.err" &
  relay_pid=$!
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/relay.out")"
    [[ -n "$port" ]] && break
    kill -0 "$relay_pid" 2>/dev/null || fail "the relay as its user ended: $(cat "$work/relay.err")"
    sleep 0.1
  done
  [[ -n "$port" ]] || fail "the relay did not listen: $(cat "$work/relay.err")"
  got="$(curl -sS --cacert "$work/le/archive/relay.test/fullchain$n.pem" \
    --resolve "relay.test:$port:127.0.0.1" "https://relay.test:$port/healthz")" ||
    fail "no TLS answer with issue $n's certificate"
  [[ "$got" == ok ]] || fail "/healthz answered: $got"
  kill -TERM "$relay_pid"
  wait "$relay_pid" || fail "the relay's status after SIGTERM: $?"
  relay_pid=""
done
echo "PASS"
