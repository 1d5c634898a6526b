#!/usr/bin/env bash
# Builds the Debian packages from a finished build with CPack and checks the
# relay's, buzzpanel-relay, the way a club's server meets it: the control
# fields, the file list, the conffile, the maintainer scripts, lintian, the
# manual page, the systemd unit (systemd's own checks, its hardening, the
# user sysusers makes for it), and the installed relay started with the
# shipped configuration.
# Exit 77 (skip) only when the Debian packaging tools are not installed.
# Usage: relay_package_test.sh BUILD_DIR VERSION
set -euo pipefail
export LC_ALL=C.UTF-8
build="$(realpath "$1")"
version="$2"

for tool in cpack dpkg-deb dpkg-shlibdeps lintian man systemd-analyze systemd-sysusers; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done

work="$(mktemp -d)"
relay_pid=""
cleanup() {
  local status=$?
  set +e
  [[ -n "$relay_pid" ]] && kill "$relay_pid" 2>/dev/null && wait "$relay_pid" 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# --- the packages ----------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1 ||
  { cat "$work/cpack.txt"; fail "cpack failed"; }
deb="$work/out/buzzpanel-relay_${version}_amd64.deb"
[[ -f "$deb" ]] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"
[[ -f "$work/out/buzzpanel_${version}_amd64.deb" ]] || fail "the console's package is gone: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == buzzpanel-relay && "$(field Version)" == "$version" &&
  "$(field Architecture)" == amd64 && "$(field Section)" == net &&
  "$(field Source)" == buzzpanel ]] || fail "control fields: $(dpkg-deb -f "$deb")"
[[ "$(field Description)" == "relay server for online buzzpanel games"* ]] ||
  fail "the summary line: $(field Description | head -n 1)"
depends="$(field Depends)"
# The packages Depends names, without their versions.
names="$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ *//; s/[ (].*//')"
for dep in libc6 libstdc++6 libqt6core6 libqt6network6 libqt6websockets6 systemd init-system-helpers; do
  grep -qx "$dep" <<<"$names" || fail "Depends lacks $dep: $depends"
done
# A server pulls in no windows.
for gui in libqt6gui6 libqt6widgets6 libqt6multimedia6; do
  ! grep -qx "$gui" <<<"$names" || fail "Depends names $gui: $depends"
done

# --- the file list ---------------------------------------------------------
printf '%s\n' \
  etc/buzzpanel-relay/relay.conf \
  usr/bin/buzzpanel-relay \
  usr/lib/systemd/system/buzzpanel-relay.service \
  usr/lib/sysusers.d/buzzpanel-relay.conf \
  usr/libexec/buzzpanel-relay/certbot-deploy-hook \
  usr/share/doc/buzzpanel-relay/changelog.gz \
  usr/share/doc/buzzpanel-relay/copyright \
  usr/share/man/man8/buzzpanel-relay.8.gz | sort >"$work/expected.txt"
dpkg-deb -c "$deb" >"$work/contents.txt"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents.txt" | sort >"$work/listed.txt"
diff -u "$work/expected.txt" "$work/listed.txt" ||
  fail "the relay package's files differ from the expected ones (- missing, + extra)"
awk '$2 != "root/root" || $1 ~ /^.{8}w/ { print; bad = 1 } END { exit bad }' "$work/contents.txt" ||
  fail "files not owned by root or writable by all"
for exe in usr/bin/buzzpanel-relay usr/libexec/buzzpanel-relay/certbot-deploy-hook; do
  grep -Eq "^-rwxr-xr-x .* \./$exe\$" "$work/contents.txt" || fail "$exe is not executable"
done

# --- control: the conffile and the scripts --------------------------------
ctrl="$work/control"
dpkg-deb -e "$deb" "$ctrl"
[[ "$(cat "$ctrl/conffiles")" == /etc/buzzpanel-relay/relay.conf ]] ||
  fail "conffiles: $(cat "$ctrl/conffiles" 2>/dev/null)"
for script in postinst prerm postrm; do
  [[ -x "$ctrl/$script" ]] || fail "no executable $script"
  sh -n "$ctrl/$script" || fail "$script does not parse"
done
grep -q 'systemd-sysusers buzzpanel-relay.conf' "$ctrl/postinst" || fail "postinst makes no user"

root="$work/root"
dpkg -x "$deb" "$root"

# --- the manual page ------------------------------------------------------
page="$root/usr/share/man/man8/buzzpanel-relay.8.gz"
out="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" || fail "man -l $page failed"
[[ -z "$out" ]] || fail "man -l $page warns: $out"
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "/etc/buzzpanel-relay/relay.conf" ||
  fail "the manual page does not name the configuration file"

# --- the unit ---------------------------------------------------------------
unit="$root/usr/lib/systemd/system/buzzpanel-relay.service"
value() { sed -n "s/^$1=//p" "$unit"; }
[[ "$(value ExecStart)" == "/usr/bin/buzzpanel-relay --config /etc/buzzpanel-relay/relay.conf" ]] ||
  fail "ExecStart: $(value ExecStart)"
for want in Restart=on-failure NoNewPrivileges=yes ProtectSystem=strict PrivateTmp=yes \
  ProtectHome=yes CapabilityBoundingSet=CAP_NET_BIND_SERVICE \
  AmbientCapabilities=CAP_NET_BIND_SERVICE WantedBy=multi-user.target; do
  grep -qx "$want" "$unit" || fail "the unit lacks $want"
done
# systemd's own reading, with the unpacked program in ExecStart's place.
sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$unit" >"$work/buzzpanel-relay.service"
out="$(systemd-analyze verify --man=no "$work/buzzpanel-relay.service" 2>&1)" ||
  fail "systemd-analyze verify: $out"
[[ -z "$out" ]] || fail "systemd-analyze verify says: $out"
exposure="$(systemd-analyze security --offline=yes "$unit" 2>&1 |
  sed -n 's/.*Overall exposure level for buzzpanel-relay.service: \([0-9.]*\).*/\1/p')"
[[ -n "$exposure" ]] || fail "systemd-analyze security gave no exposure level"
awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' ||
  fail "the unit's exposure is $exposure (above 2.0): $(systemd-analyze security --offline=yes "$unit" 2>&1 | grep '✗')"
# The user it runs as is the one sysusers makes, a system user without a shell.
sysroot="$work/sysroot"
mkdir -p "$sysroot/etc"
: >"$sysroot/etc/passwd"
: >"$sysroot/etc/group"
systemd-sysusers --root="$sysroot" "$root/usr/lib/sysusers.d/buzzpanel-relay.conf" >/dev/null 2>&1 ||
  fail "systemd-sysusers refused the package's file"
user="$(value User)"
entry="$(grep "^$user:" "$sysroot/etc/passwd")" || fail "sysusers made no user $user"
uid="$(cut -d: -f3 <<<"$entry")"
((uid > 0 && uid < 1000)) || fail "$user is not a system user: $entry"
[[ "$(cut -d: -f7 <<<"$entry")" == */nologin ]] || fail "$user has a shell: $entry"
[[ "$(value Group)" == "$user" ]] || fail "Group=$(value Group), the user is $user"

# --- lintian ---------------------------------------------------------------
lintian --tag-display-limit 0 --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian raised errors or warnings"; }
echo "lintian:"
sed 's/^/  /' "$work/lintian.txt"

# --- the installed relay, with the shipped configuration ------------------
exe="$root/usr/bin/buzzpanel-relay"
got="$("$exe" --version)" || fail "--version failed"
[[ "$got" == "buzzpanel-relay $version" ]] || fail "--version printed: $got"
# The shipped file as it is, and with its commented settings taken in (but
# the TLS ones, whose files a club makes); the command line's port wins.
conf="$root/etc/buzzpanel-relay/relay.conf"
sed -E 's/^#(host|grace|max-rooms|rooms-per-address) = /\1 = /' "$conf" >"$work/all.conf"
for config in "$conf" "$work/all.conf"; do
  "$exe" --config "$config" --listen 127.0.0.1:0 >"$work/relay.out" 2>"$work/relay.err" &
  relay_pid=$!
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/relay.out")"
    [[ -n "$port" ]] && break
    kill -0 "$relay_pid" 2>/dev/null || fail "the relay ended with $config: $(cat "$work/relay.err")"
    sleep 0.1
  done
  [[ -n "$port" ]] || fail "the relay did not listen with $config: $(cat "$work/relay.err")"
  host=127.0.0.1
  [[ "$config" == "$work/all.conf" ]] && host="$(sed -n 's/^host = //p' "$config")"
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /healthz HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n' "$host" >&3
  status="$(head -n 1 <&3 | tr -d '\r')"
  exec 3<&-
  [[ "$status" == "HTTP/1.1 200"* ]] || fail "GET /healthz with $config (Host $host): $status"
  kill -TERM "$relay_pid"
  wait "$relay_pid" || fail "the relay's status after SIGTERM: $?"
  relay_pid=""
done
echo "PASS"
