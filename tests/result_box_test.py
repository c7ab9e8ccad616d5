#!/usr/bin/python3
"""The result box of the real window program, read and operated through AT-SPI.

Run by result_box_test.sh, which starts the accessibility bus and the window
program with its walk and timer at 10 ms a second. The query pages come from
a server of this script's own on 127.0.0.1: a run of shop.example over pages
that link to it, name it, or neither; then, with the history window in front,
a run of other.example over an address that refuses connections.
"""
import http.server
import os
import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'support'))
from desktop import descendants, poll, wait_for as wait_passing  # noqa: E402

failures = []


def fail(what):
    print(f'FAIL: {what}', flush=True)
    failures.append(what)


# A node looked for may not be there yet, or may go as it is read (a table read again).
GONE = (StopIteration, LookupError, RuntimeError, GLib.GError)


def wait_for(condition, what, timeout=30.0):
    return wait_passing(condition, what, timeout, passing=GONE)


class QueryPages(http.server.BaseHTTPRequestHandler):
    """/linked/<domain>, /named/<domain>, /gone/<domain> (404), anything else: a page of neither."""

    def do_GET(self):
        parts = self.path.split('/')
        kind, domain = parts[1], parts[-1]
        body = {'linked': f'<a href="http://{domain}/">{domain}</a>',
                'named': f'<p>{domain} 的排名</p>'}.get(kind, '<p>排名</p>')
        data = (f'<!doctype html><html><head><meta charset="utf-8"><title>{kind}</title>'
                f'</head><body>{body}</body></html>').encode()
        self.send_response(404 if kind == 'gone' else 200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *arguments):
        pass


def start_server():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), QueryPages)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def write_list(path, lines):
    with open(path, 'w', encoding='utf-8') as list_file:
        list_file.write('\n'.join(lines) + '\n')


def find_application(name='tarnel', timeout=30.0):
    def found():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == name and main_window(application):
                return application
        return None
    return wait_for(found, f'no application named {name!r} with its window', timeout)


def main_window(application):
    return next((f for f in (application.getChildAtIndex(i) for i in range(application.childCount))
                 if f is not None and f.name == 'Tarnel外链添加助手'), None)


def top_level(application, prefix):
    return next((f for f in (application.getChildAtIndex(i) for i in range(application.childCount))
                 if f is not None and f.name.startswith(prefix)), None)


def find(root, role, name):
    return wait_for(lambda: next(n for n in descendants(root)
                                 if n.getRoleName() == role and n.name == name), f'the {role} {name!r}')


def press(node):
    actions = node.queryAction()
    actions.doAction(next(i for i in range(actions.nActions)
                          if actions.getName(i) in ('Press', 'press', 'click')))


def is_active(node):
    return node.getState().contains(pyatspi.STATE_ACTIVE)


def controls(frame):
    """The main window's controls as AT-SPI shows them: role, name and place in
    the window, the pane's own document left out."""
    found = []

    def walk(node):
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is None or child.getRoleName() == 'document web':
                continue
            extents = child.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            found.append((child.getRoleName(), child.name,
                          (extents.x, extents.y, extents.width, extents.height)))
            walk(child)
    walk(frame)
    return found


def start_run(frame, domain):
    domain_box = find(frame, 'text', '网址：http://')
    domain_box.queryEditableText().setTextContents(domain)
    wait_for(lambda: domain_box.queryText().getText(0, -1) == domain, f'typing {domain}')
    button = next(n for n in descendants(frame)
                  if n.getRoleName() == 'push button' and n.name in ('开始', '完成'))
    press(button)
    wait_for(lambda: button.name == '取消', f'starting the run of {domain}')


def result_box(application, timeout=60.0):
    return wait_for(lambda: top_level(application, '运行结果'), 'the result box', timeout)


def box_texts(box):
    return [n.name for n in descendants(box) if n.getRoleName() == 'label']


def active_window_title():
    window = subprocess.run(['xdotool', 'getactivewindow'], capture_output=True, text=True).stdout.strip()
    line = subprocess.run(['xprop', '-id', window, '_NET_WM_NAME'],
                          capture_output=True, text=True).stdout.strip()
    return line.partition(' = ')[2].strip('"')


def linked_run(application, list_path, port, domain):
    """A completed run over 52 pages, a quarter of them linking, a quarter naming the domain."""
    write_list(list_path, [f'http://127.0.0.1:{port}/linked/{{domain}}',
                           f'http://127.0.0.1:{port}/named/{{domain}}',
                           f'http://127.0.0.1:{port}/plain/{{domain}}',
                           f'http://127.0.0.1:{port}/plain/more/{{domain}}'])
    start_run(main_window(application), domain)
    return result_box(application)


def main():
    mode, list_path = sys.argv[1], sys.argv[2]
    port = start_server()
    application = find_application()
    frame = main_window(application)
    wait_for(lambda: is_active(frame), 'the main window in front')

    if mode == 'picture':
        linked_run(application, list_path, port, 'example.com')
        while True:
            time.sleep(60)

    before = wait_for(lambda: controls(frame), 'the main window\'s controls')

    # A run that ends with the window in front: its box comes in front, with the counts.
    box = linked_run(application, list_path, port, 'shop.example')
    texts = wait_for(lambda: box_texts(box), 'the texts of the box')
    if '完成：shop.example' not in texts:
        fail(f'the box does not say the run completed: {texts}')
    details = next((t for t in texts if t.startswith('52 个查询页中')), '')
    for line in ('链接到你的网站：13 个', '提到网址：13 个', '显示了：52 个', '未显示：0 个'):
        if line not in details.split('\n'):
            fail(f'the box lacks {line!r}: {details!r}')
    if '主要原因' in details:
        fail(f'a run that linked gives a reason: {details!r}')
    if not any(line.startswith('其中跟随 ') and '可收录' in line for line in details.split('\n')):
        fail(f'the box lacks the ladder of the linked pages: {details!r}')
    buttons = wait_for(lambda: sorted(n.name for n in descendants(box) if n.getRoleName() == 'push button'),
                       'the buttons of the box')
    if buttons != sorted(['查看运行记录', '确定']):
        fail(f'the box has the buttons {buttons}')
    if not poll(lambda: is_active(box), timeout=5):
        fail('the box of a run that ended in front of the user is not in front')

    # The window's controls kept their places and texts; the run itself
    # leaves 完成 on its button and 52/52 below the bar.
    after = wait_for(lambda: controls(frame), 'the main window\'s controls')
    changed = {'开始': '完成', '0/52': '52/52'}
    expected = [(role, changed.get(name, name), place) for role, name, place in before]
    if after != expected:
        fail(f'the window changed under the box: {sorted(set(after) ^ set(expected))}')

    press(find(box, 'push button', '确定'))
    wait_for(lambda: top_level(application, '运行结果') is None, '确定 closing the box')

    # The history window in front of the main window, opened by its shortcut.
    wait_for(lambda: is_active(frame), 'the main window in front again')
    subprocess.run(['xdotool', 'key', 'ctrl+h'], check=True)
    history = wait_for(lambda: top_level(application, '运行记录'), 'the history window')
    wait_for(lambda: is_active(history) and not is_active(frame), 'the history window in front')

    # A run that links nowhere ends behind it: the box comes without the focus.
    # Its pages answer, with an error of their own (a run that reaches no
    # server at all fails instead, with its 信息： box).
    write_list(list_path, [f'http://127.0.0.1:{port}/gone/a/{{domain}}',
                           f'http://127.0.0.1:{port}/gone/b/{{domain}}'])
    start_run(frame, 'other.example')
    box = result_box(application)
    time.sleep(1)  # what a window manager would do with a box shown in front, it has done
    if is_active(box) or any(n.getState().contains(pyatspi.STATE_FOCUSED) for n in descendants(box)):
        fail('the box took the focus from the history window')
    if not is_active(history):
        fail('the history window is no longer in front')
    if not active_window_title().startswith('运行记录'):
        fail(f'the window manager gave {active_window_title()!r} the focus')
    details = wait_for(lambda: next(t for t in box_texts(box) if t.startswith('52 个查询页中')),
                       'the counts in the box')
    if '链接到你的网站：0 个' not in details or '主要原因：HTTP 错误页（404）（52 个查询页）' not in details:
        fail(f'the box of a run that linked nowhere reads {details!r}')

    # The history window on another run; 查看运行记录 brings it to this one.
    runs = find(history, 'table', '运行列表')
    wait_for(lambda: runs.queryTable().nRows == 2, 'both runs in the history')
    table = runs.queryTable()
    domain_column = wait_for(lambda: next(
        c for c in range(table.nColumns)
        if (table.getColumnDescription(c) or table.getColumnHeader(c).name) == '网址'), 'the domain column')
    extents = wait_for(lambda: runs.queryTable().getAccessibleAt(1, domain_column).queryComponent()
                       .getExtents(pyatspi.DESKTOP_COORDS), 'the older run\'s place')
    subprocess.run(['xdotool', 'mousemove', str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), 'click', '1'], check=True)
    wait_for(lambda: list(runs.queryTable().getSelectedRows()) == [1], 'the older run selected by hand')
    press(find(box, 'push button', '查看运行记录'))
    wait_for(lambda: top_level(application, '运行结果') is None, '查看运行记录 closing the box')
    wait_for(lambda: list(runs.queryTable().getSelectedRows()) == [0], 'the run of the box selected')
    selected = wait_for(lambda: runs.queryTable().getAccessibleAt(0, domain_column).name, 'the selected run')
    if selected != 'other.example':
        fail(f'the history window selected the run of {selected!r}')

    if failures:
        sys.exit(1)
    print('result box: 1 passed, 0 failed')


if __name__ == '__main__':
    main()
