#!/usr/bin/env bash
# Starts the accessibility bus and the real program, then reads and operates
# the window through AT-SPI. Needs a display and a session bus (x11-session).
# Usage: accessibility_test.sh PROGRAM [LOCALE]: C.UTF-8 (Chinese) by default,
# en_US.UTF-8 for the English names.
set -euo pipefail
program=$1
locale=${2:-C.UTF-8}
unset LC_ALL LC_MESSAGES LANGUAGE TARNEL_LANGUAGE
export LANG=$locale
language=zh_CN
[[ $locale == en* ]] && language=en
script=$(dirname "$0")/accessibility_test.py

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >/dev/null 2>&1 &
app=$!
trap 'kill "$app" "$bus" 2>/dev/null || true; wait "$app" 2>/dev/null || true' EXIT
/usr/bin/python3 "$script" "$language"
