#!/usr/bin/env bash
# Starts the accessibility bus and the window program at 10 ms a second
# (window_runner), then makes runs through AT-SPI against query pages of a
# local server and reads and operates the result box (result_box_test.py).
# Needs a display and a session bus (x11-session). With --picture first, it
# makes one run and leaves its box up until it is ended (tools/screenshot).
set -euo pipefail
mode=test
if [ "${1:-}" = "--picture" ]; then
    mode=picture
    shift
fi
program=$1
script=$(dirname "$0")/result_box_test.py

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
# Only loopback resolves: the maker's page that follows a run goes nowhere.
export QTWEBENGINE_CHROMIUM_FLAGS='"--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.*, EXCLUDE localhost"'
mkdir -p "$XDG_CONFIG_HOME/tarnel"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >/dev/null 2>&1 &
app=$!
/usr/bin/python3 "$script" "$mode" "$XDG_CONFIG_HOME/tarnel/query-pages.txt" &
driver=$!
trap 'kill "$driver" "$app" "$bus" 2>/dev/null || true; wait "$app" 2>/dev/null || true' EXIT
# In the background, so that a signal (tools/screenshot ending the picture's
# run) ends the wait at once.
trap 'exit 143' TERM
wait "$driver"
