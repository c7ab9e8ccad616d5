#!/usr/bin/python3
"""The real program on a small screen at a large scale: QT_SCALE_FACTOR=2 on
an 800x600 screen makes the window larger than the screen, and its frame's
title bar must still be on it, where the user can take it and move it. Runs
in an X session of that size (x11-session with X11_SESSION_SCREEN=800x600x24);
the frame is the window manager's, read with xwininfo and xprop.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'support'))
from desktop import poll  # noqa: E402

PROGRAM = sys.argv[1]


def output(*command):
    return subprocess.run(command, capture_output=True, text=True).stdout


def main_windows(process):
    return output('xdotool', 'search', '--onlyvisible', '--pid', str(process.pid),
                  '--name', 'Tarnel').split()


def framed_main_window(process):
    """The program's window that openbox has framed: the search may also name
    one of the toolkit's own before the main window is mapped."""
    for window in main_windows(process):
        if frame_of(window):
            return window
    return None


def frame_of(window):
    """The outer frame (left, top, width, height) once openbox has framed it."""
    extents = output('xprop', '-id', window, '_NET_FRAME_EXTENTS')
    if '=' not in extents:
        return None
    left, right, top, bottom = (int(value) for value in extents.split('=')[1].split(','))
    if top == 0:
        return None
    info = {}
    for line in output('xwininfo', '-id', window).splitlines():
        key, _, value = line.strip().partition(':')
        info[key] = value.strip()
    x, y = int(info['Absolute upper-left X']), int(info['Absolute upper-left Y'])
    return (x - left, y - top, int(info['Width']) + left + right,
            int(info['Height']) + top + bottom, top)


def main():
    screen = output('xdpyinfo')
    if 'dimensions:    800x600 pixels' not in screen:
        print('FAIL: the screen is not 800x600')
        sys.exit(1)
    with tempfile.TemporaryDirectory() as home:
        environment = {**os.environ, 'QT_SCALE_FACTOR': '2', 'HOME': home,
                       'XDG_CONFIG_HOME': f'{home}/.config', 'XDG_STATE_HOME': f'{home}/.state'}
        errors = open(f'{home}/stderr', 'w+')
        process = subprocess.Popen([PROGRAM], env=environment,
                                   stdout=subprocess.DEVNULL, stderr=errors)
        try:
            # Placed, framed, and settled where the program put it.
            window = poll(lambda: framed_main_window(process), timeout=60.0)
            time.sleep(1)
            frame = window and frame_of(window)
        finally:
            process.terminate()
            code = process.wait(timeout=30)
            errors.seek(0)
            said = errors.read()
    if frame is None:
        print(f'FAIL: no framed main window; the program ended with {code} and said:\n{said}')
        sys.exit(1)
    left, top, width, height, title_height = frame
    print(f'frame at ({left}, {top}), {width}x{height}, title bar {title_height} high')
    if width <= 800 or height <= 600:
        print('FAIL: the window is not larger than the screen; the scale did not take')
        sys.exit(1)
    if top < 0 or top + title_height > 600 or left < 0 or left >= 800:
        print('FAIL: the title bar is off the screen')
        sys.exit(1)
    print('1 passed, 0 failed')


main()
