#!/usr/bin/env bash
# How the real program ends when it cannot run or is asked to stop: no display,
# a broken engine installation (the "错误" box, under exactly that title, and
# exit code 255), SIGTERM and SIGINT (exit code 0, no engine process left).
# Needs a display and a window manager (x11-session).
set -uo pipefail
program=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# No display: one line on standard error, exit code 1.
errors=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>&1 >/dev/null); status=$?
[ "$status" -eq 1 ] || fail "no display: exit code $status"
[ "$(printf '%s\n' "$errors" | wc -l)" -eq 1 ] || fail "no display: said $errors"

# The title the window manager shows for the window with that id.
title_of() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

for variable in QTWEBENGINEPROCESS_PATH QTWEBENGINE_RESOURCES_PATH; do
    env "$variable=/nonexistent" "$program" >/dev/null 2>&1 &
    pid=$!
    box=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name . | head -n1)
    if [ -z "$box" ]; then
        fail "$variable: no box"
        kill "$pid"
    else
        [ "$(title_of "$box")" = "错误" ] || fail "$variable: box titled '$(title_of "$box")'"
        xdotool windowactivate --sync "$box" key Return
    fi
    wait "$pid"; status=$?
    [ "$status" -eq 255 ] || fail "$variable: exit code $status"
done

for signal in TERM INT; do
    "$program" >/dev/null 2>&1 &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name . | head -n1)
    [ "$(title_of "$window")" = "Tarnel外链添加助手" ] || fail "main window titled '$(title_of "$window")'"
    helpers=""
    for _ in $(seq 200); do
        helpers=$(pgrep -P "$pid" -f QtWebEngineProcess | tr '\n' ' ')
        [ -n "$helpers" ] && break
        sleep 0.05
    done
    [ -n "$helpers" ] || fail "SIG$signal: no engine process to begin with"
    kill -"$signal" "$pid"
    wait "$pid"; status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal: exit code $status"
    for helper in $helpers; do
        # Ended, whether or not its new parent has reaped it yet.
        for _ in $(seq 100); do
            state=$(awk '{print $3}' "/proc/$helper/stat" 2>/dev/null)
            [ -z "$state" ] || [ "$state" = Z ] && break
            sleep 0.05
        done
        [ -z "$state" ] || [ "$state" = Z ] || fail "SIG$signal: engine process $helper left ($state)"
    done
done

[ "$failures" -eq 0 ] && echo "1 passed, 0 failed" && exit 0
echo "0 passed, 1 failed"; exit 1
