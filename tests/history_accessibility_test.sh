#!/usr/bin/env bash
# Seeds a history, starts `tarnel --history` on it and reads the window
# through AT-SPI. Needs a display and a session bus (x11-session).
set -euo pipefail
program=$1
seeder=$2
script=$(dirname "$0")/history_accessibility_test.py

state=$(mktemp -d)
"$seeder" --seed "$state/tarnel/history.sqlite"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
XDG_STATE_HOME=$state HOME=$state QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" --history >/dev/null 2>&1 &
app=$!
trap 'kill "$app" "$bus" 2>/dev/null || true; wait "$app" 2>/dev/null || true; rm -rf "$state"' EXIT
HISTORY_STATE=$state /usr/bin/python3 "$script"
