#!/usr/bin/python3
"""How the real program ends, seen from outside as a user or a session sees it.

No display: one line on standard error, exit code 1. A broken engine
installation: the "错误" box, under exactly that title in the window manager,
saying the start window failed to load, then exit code 255, also when
SIGTERM or SIGINT comes while that box is up. The "信息：" box keeps its own
title too, and its button reads 确定 under LANG=C. SIGTERM and SIGINT, even
while that box waits for its answer: exit code 0, and no engine process is
left, and nothing of the engine's own lines reaches stderr. Needs a display, a window manager and a session bus
(x11-session); keys are real key presses through the X server.
"""
import os
import re
import signal
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'support'))
from desktop import descendants, poll as wait_for  # noqa: E402

PROGRAM = sys.argv[1]
CHROMIUM_LOG_LINE = re.compile(r'^\[\d+:\d+:\d{4}/\d{6}\.\d+:[A-Z]+:[^\]]*\] ')
failures = []


def fail(what):
    print(f'FAIL: {what}', flush=True)
    failures.append(what)


def xdotool(*arguments):
    return subprocess.run(['xdotool', *arguments], capture_output=True, text=True).stdout.split()


def title_of(window):
    """The title that the window manager shows (_NET_WM_NAME), not Qt's own idea."""
    line = subprocess.run(['xprop', '-id', window, '_NET_WM_NAME'],
                          capture_output=True, text=True).stdout.strip()
    prefix = '_NET_WM_NAME(UTF8_STRING) = "'
    return line[len(prefix):-1] if line.startswith(prefix) else None


def window_titled_now(process, title):
    for window in xdotool('search', '--onlyvisible', '--pid', str(process.pid), '--name', '.'):
        if title_of(window) == title:
            return window
    return None


def window_titled(process, title):
    return wait_for(lambda: window_titled_now(process, title))


def applications_of(process):
    """The process's applications on the accessibility bus (one, once it is up)."""
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.get_process_id() == process.pid:
            yield application


def box_texts(process, title):
    """The texts of the program's box of that title, read through AT-SPI."""
    def find():
        for application in applications_of(process):
            for frame_index in range(application.childCount):
                frame = application.getChildAtIndex(frame_index)
                if frame is not None and frame.name == title:
                    return [node.name for node in descendants(frame) if node.name]
        return None
    return wait_for(find) or []


def control(process, role, name):
    """A control of the program's main window, read through AT-SPI."""
    def find():
        for application in applications_of(process):
            for node in descendants(application):
                if node.getRoleName() == role and node.name == name:
                    return node
        return None
    return wait_for(find, 10.0)


def start_through_the_button(process):
    """An empty domain box, and 开始 pressed as a screen reader presses it."""
    domain = control(process, 'text', '网址：http://')
    button = control(process, 'push button', '开始')
    if domain is None or button is None:
        return
    domain.queryEditableText().setTextContents('')
    actions = button.queryAction()
    actions.doAction(next(i for i in range(actions.nActions)
                          if actions.getName(i) in ('Press', 'press', 'click')))


def engine_processes(process):
    children = subprocess.run(['pgrep', '-P', str(process.pid), '-f', 'QtWebEngineProcess'],
                              capture_output=True, text=True).stdout.split()
    return [int(pid) for pid in children]


def ended(pid):
    """Gone, or a zombie that its new parent has not reaped yet."""
    try:
        with open(f'/proc/{pid}/stat') as stat:
            return stat.read().rsplit(')', 1)[1].split()[0] == 'Z'
    except FileNotFoundError:
        return True


def start(**environment):
    return subprocess.Popen([PROGRAM], env={**os.environ, **environment},
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def finish(process, what, expected):
    try:
        code = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
    if code != expected:
        fail(f'{what}: exit code {code}, not {expected}')


def no_display():
    environment = {key: value for key, value in os.environ.items()
                   if key not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    result = subprocess.run([PROGRAM], env=environment, capture_output=True, text=True, timeout=30)
    if result.returncode != 1:
        fail(f'no display: exit code {result.returncode}')
    if len(result.stderr.splitlines()) != 1:
        fail(f'no display: said {result.stderr!r}')


def broken_installation(variable):
    process = start(**{variable: '/nonexistent', 'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'})
    box = window_titled(process, '错误')
    if box is None:
        fail(f'{variable}: no box titled 错误')
    else:
        if not any('载入启动窗口失败' in text for text in box_texts(process, '错误')):
            fail(f'{variable}: the box does not name the start window')
        xdotool('windowactivate', '--sync', box, 'key', 'Return')
    finish(process, variable, 255)


def signal_during_fatal_box(signal_number):
    name = signal.Signals(signal_number).name
    process = start(QTWEBENGINEPROCESS_PATH='/nonexistent')
    if window_titled(process, '错误') is None:
        fail(f'{name} during the 错误 box: no box')
    process.send_signal(signal_number)
    finish(process, f'{name} during the 错误 box', 255)


def message_box_then_signal(signal_number):
    # Under the C locale: the box's button still reads 确定.
    process = start(LANG='C', LC_ALL='C', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
    window = window_titled(process, 'Tarnel外链添加助手')
    if window is None:
        fail('no main window titled Tarnel外链添加助手')
        process.kill()
        return
    name = signal.Signals(signal_number).name
    if signal_number == signal.SIGTERM:
        # An empty domain, then Enter, which starts as 开始 does: the focus
        # starts in the domain box. A loaded machine may lose keys sent while
        # the window takes the focus; then 开始 is pressed through AT-SPI,
        # which needs no focus.
        xdotool('windowactivate', '--sync', window, 'key', '--delay', '50',
                'ctrl+a', 'BackSpace', 'Return')
        box = wait_for(lambda: window_titled_now(process, '信息：'), timeout=10.0)
        for _ in range(2):
            if box is not None:
                break
            print('the keys got lost; pressing 开始 through AT-SPI', flush=True)
            start_through_the_button(process)
            box = wait_for(lambda: window_titled_now(process, '信息：'), timeout=15.0)
        # The signal comes while the box waits for its answer.
        if box is None:
            fail('no box titled exactly 信息：')
        elif '确定' not in box_texts(process, '信息：'):
            fail(f'under LANG=C the 信息： box says {box_texts(process, "信息：")}')
    helpers = wait_for(lambda: engine_processes(process))
    if not helpers:
        fail(f'{name}: no engine process to begin with')
    process.send_signal(signal_number)
    finish(process, name, 0)
    # The engine's own lines (its sandbox, graphics and console notes) stay
    # off stderr; a run that went well has nothing to say there. Chromium's
    # own log lines ("[pid:tid:date:ERROR:file(line)] ...", such as a GPU
    # command buffer lost at the end) are written past Qt's handler.
    said = ''.join(line for line in process.stderr.read().decode(errors='replace')
                   .splitlines(keepends=True) if not CHROMIUM_LOG_LINE.match(line))
    if said:
        fail(f'{name}: the window program said {said!r}')
    for pid in helpers or []:
        if not wait_for(lambda: ended(pid), 10):
            fail(f'{name}: engine process {pid} left running')


def main():
    bus = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        no_display()
        broken_installation('QTWEBENGINEPROCESS_PATH')
        broken_installation('QTWEBENGINE_RESOURCES_PATH')
        signal_during_fatal_box(signal.SIGTERM)
        signal_during_fatal_box(signal.SIGINT)
        message_box_then_signal(signal.SIGTERM)
        message_box_then_signal(signal.SIGINT)
    finally:
        bus.terminate()
        bus.wait()
    if failures:
        print('0 passed, 1 failed')
        sys.exit(1)
    print('1 passed, 0 failed')


main()
