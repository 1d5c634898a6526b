#!/usr/bin/env bash
# Without any display the console says so in one line and exits 1, instead of
# aborting inside Qt. Usage: no_display.sh BUZZPANEL
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" con 2>&1)"
rc=$?
echo "$out"
[[ $rc -eq 1 && "$out" == "buzzpanel: no display found; set DISPLAY or run under Xvfb" ]]
