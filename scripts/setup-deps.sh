#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing, so a second run costs a dpkg query and nothing more.
# Usage: scripts/setup-deps.sh [--no-gui] [--package] [--screenshots]
set -euo pipefail

# libevdev-dev: gamepads and Buzz! handsets on Linux (src/evdev).
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libevdev-dev)
# libnats-dev, nats-server: the relay's replicas (--nats) and their test.
if [[ " $* " != *" --no-gui "* ]]; then
  packages+=(qt6-base-dev qt6-serialport-dev qt6-multimedia-dev
             qt6-websockets-dev libqrencode-dev
             libnats-dev nats-server
             qt6-qpa-plugins
             qt6-l10n-tools qt6-translations-l10n
             fonts-liberation fonts-dejavu-core
             librsvg2-bin
             xvfb xauth)
fi
# CPack's Debian package: dpkg-shlibdeps finds its dependencies, file its programs.
if [[ " $* " == *" --package "* ]]; then
  packages+=(dpkg-dev file)
fi
# The screenshot scripts (scripts/*_screenshots.sh): ImageMagick's import and
# convert, and xdotool for the keys they press.
if [[ " $* " == *" --screenshots "* ]]; then
  packages+=(imagemagick xdotool)
fi
# Extra packages named by the caller (tests, fuzzers, screenshots).
packages+=(${BUZZPANEL_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
