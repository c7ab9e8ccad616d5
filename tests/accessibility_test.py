#!/usr/bin/python3
"""Reads and operates the real program through AT-SPI, as a screen reader would.

Run by accessibility_test.sh, which starts the accessibility bus and the program
under the locale it is given: the names are those of the program's language
there, Chinese under C.UTF-8, English under en_US.UTF-8.
"""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'support'))
from desktop import descendants, wait_for  # noqa: E402


# What a screen reader hears, in each language.
WORDS = {
    'zh_CN': {
        'title': 'Tarnel外链添加助手',
        'domain': '网址：http://',
        'speed': '速度： 秒 (请填写15~30之间的数字)',
        'start': '开始',
        'cancel': '取消',
        'maker': 'Tarnel软件',
        'banner': '横幅广告',
        'progress': '进度',
        'explanation': '工作原理：',
    },
    'en': {
        'title': 'Tarnel Link Helper',
        'domain': 'Site: http://',
        'speed': 'Speed: seconds (15 to 30)',
        'start': 'Start',
        'cancel': 'Stop',
        'maker': 'Tarnel',
        'banner': 'Banner',
        'progress': 'Progress',
        'explanation': 'How it works:',
    },
}
words = WORDS[sys.argv[1] if len(sys.argv) > 1 else 'zh_CN']


def find_application(name, timeout=20.0):
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == name:
                frames = [application.getChildAtIndex(i) for i in range(application.childCount)]
                if any(f.name == words['title'] for f in frames if f is not None):
                    return application
        time.sleep(0.1)
    sys.exit(f'FAIL: no application named {name!r} on the accessibility bus')


def main():
    application = find_application('tarnel')
    nodes = list(descendants(application))
    seen = {(node.getRoleName(), node.name) for node in nodes}
    failures = []

    expected = [
        ('frame', words['title']),
        ('text', words['domain']),
        ('text', words['speed']),
        ('push button', words['start']),
        ('check box', words['speed']),
        ('label', words['domain']),
        ('label', '0/52'),
        ('link', words['maker']),
        ('link', words['banner']),
        ('panel', words['progress']),
    ]
    for role_and_name in expected:
        if role_and_name not in seen:
            failures.append(f'missing {role_and_name}')
    if not any(role == 'progress bar' for role, _ in seen):
        failures.append('missing the progress bar')
    if not any(role == 'label' and name.startswith(words['explanation']) for role, name in seen):
        failures.append('missing the explanatory text')
    unnamed = [node.getRoleName() for node in nodes
               if not node.name and node.getRoleName() not in ('document web', 'filler', 'frame')]
    if unnamed:
        failures.append(f'controls without a name: {unnamed}')

    def node(role, name):
        return next(n for n in nodes if n.getRoleName() == role and n.name == name)

    # Operate the window: type a domain, start and cancel a run.
    domain = node('text', words['domain'])
    domain.queryEditableText().setTextContents('example.test')
    text = domain.queryText()
    wait_for(lambda: text.getText(0, -1) == 'example.test', 'typing into the domain box')

    button = node('push button', words['start'])
    actions = button.queryAction()
    press = next(i for i in range(actions.nActions) if actions.getName(i) in ('Press', 'press', 'click'))
    actions.doAction(press)
    wait_for(lambda: button.name == words['cancel'], 'starting a run from the button')
    progress = node('label', '1/52')
    actions.doAction(press)
    wait_for(lambda: button.name == words['start'], 'cancelling the run')
    wait_for(lambda: progress.name == '0/52', 'the progress text after cancelling')

    if failures:
        for failure in failures:
            print('FAIL:', failure)
        sys.exit(1)
    print('accessibility: 1 passed, 0 failed')


if __name__ == '__main__':
    main()
