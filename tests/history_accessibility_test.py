#!/usr/bin/python3
"""Reads and operates the history window of `tarnel --history` through AT-SPI.

Run by history_accessibility_test.sh, which seeds the history (three runs of
example.com and =other.test) and starts the accessibility bus and the program.
"""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'support'))
from desktop import descendants, wait_for as wait_passing  # noqa: E402


def wait_for(condition, what, timeout=10.0):
    # A table or button looked for may not be there yet.
    wait_passing(condition, what, timeout, passing=(StopIteration, LookupError))


def find_frame(title, timeout=20.0):
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is None or application.name != 'tarnel':
                continue
            for i in range(application.childCount):
                frame = application.getChildAtIndex(i)
                if frame is not None and frame.name == title:
                    return application, frame
        time.sleep(0.1)
    sys.exit(f'FAIL: no window {title!r} of tarnel on the accessibility bus')


def find(root, role, name):
    return next(n for n in descendants(root) if n.getRoleName() == role and n.name == name)


def labels_of(node):
    return [r.getTarget(i).name for r in node.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY for i in range(r.getNTargets())]


def combo_labelled(root, label):
    return next((n for n in descendants(root)
                 if n.getRoleName() == 'combo box' and label in labels_of(n)), None)


def press(node):
    actions = node.queryAction()
    index = next(i for i in range(actions.nActions)
                 if actions.getName(i) in ('Press', 'press', 'click', 'SetFocus'))
    actions.doAction(index)


def main():
    application, frame = find_frame('运行记录')
    failures = []

    wait_for(lambda: find(frame, 'table', '运行列表').queryTable().nRows == 3,
             'the runs table with three rows')
    runs = find(frame, 'table', '运行列表').queryTable()
    headers = [runs.getColumnDescription(c) or runs.getColumnHeader(c).name for c in range(runs.nColumns)]
    for wanted in ('时间', '网址', '速度（秒）', '结果', '显示', '提及', '链接'):
        if wanted not in headers:
            failures.append(f'runs table lacks the column {wanted!r}: {headers}')
    newest = [runs.getAccessibleAt(0, c).name for c in range(runs.nColumns)]
    if 'example.com' not in newest or '关闭窗口' not in newest:
        failures.append(f'the newest run reads {newest}')

    pages = find(frame, 'table', '选中的运行中的查询页').queryTable()
    if pages.nRows != 30:
        failures.append(f'the newest run shows {pages.nRows} pages, not 30')
    elif pages.getAccessibleAt(6, 1).name != '已链接':
        failures.append(f'page 7 reads {pages.getAccessibleAt(6, 1).name!r}, not 已链接')
    elif pages.getAccessibleAt(2, 2).name != '禁止嵌入':
        failures.append(f'page 3 gives the reason {pages.getAccessibleAt(2, 2).name!r}, not 禁止嵌入')

    # The runs' domain filter reads as its choice, labelled by 只看网址：.
    run_filter = combo_labelled(frame, '只看网址：')
    if run_filter is None or run_filter.name != '全部':
        failures.append(f'the runs\' domain filter reads {run_filter.name if run_filter else None!r}')

    tabs = [n.name for n in descendants(frame) if n.getRoleName() == 'page tab']
    if tabs != ['运行', '外链页面', '查询页']:
        failures.append(f'the tabs are {tabs}')
    for role, name in (('push button', '复制'), ('push button', '导出 CSV…')):
        if not any(n.getRoleName() == role and n.name == name for n in descendants(frame)):
            failures.append(f'missing {(role, name)}')

    # Operate it: the domain tab, then the export box.
    press(find(frame, 'page tab', '外链页面'))
    wait_for(lambda: find(frame, 'table', '链接到或提及这个网址的查询页').queryTable().nRows > 0,
             'the pages that link to example.com')
    # The domain box reads as its domain, labelled by 网址：.
    combo = combo_labelled(frame, '网址：')
    if combo is None or combo.name != 'example.com':
        failures.append(f'the domain box reads {combo.name if combo else None!r}')
    chart = next((n for n in descendants(frame) if n.name == '每次运行中链接和提及网站的查询页数'), None)
    if chart is None or '链接 7' not in chart.description:
        failures.append(f'the chart reads {chart.description if chart else None!r}')

    press(find(frame, 'push button', '导出 CSV…'))
    wait_for(lambda: any(f.name == '导出 CSV' for f in descendants(application)), 'the export box')
    dialog = next(f for f in descendants(application) if f.name == '导出 CSV')
    if not any(n.getRoleName() == 'text' and n.name == '文件' for n in descendants(dialog)):
        failures.append('the export box has no field named 文件')
    press(find(dialog, 'push button', '取消'))

    unnamed = [n.getRoleName() for n in descendants(frame)
               if not n.name and n.getRoleName() in ('push button', 'table', 'combo box', 'text', 'page tab')]
    if unnamed:
        failures.append(f'controls without a name: {unnamed}')

    if failures:
        for failure in failures:
            print('FAIL:', failure)
        sys.exit(1)
    print('history accessibility: 1 passed, 0 failed')


if __name__ == '__main__':
    main()
