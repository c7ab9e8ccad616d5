"""A walk of 10 heavy query pages (heavy_page.py), one about every second: the
program's built-in walk, the program as it was before its walk left out what a
visit does not need, and headless Chromium walking the same pages in a frame,
in turn in the same run. For each: the tree's CPU seconds, peak PSS and
Pss_Anon, and the bytes the stand-in sent for the 10 pages."""

import os
import shutil
import tempfile
import time

from items_service import SCALE
from standin import QUERY_HOSTS, STAND_IN_DOMAIN
from stats import ratio, summary
from subjects import Harness, Peer, Sampler

PAGES = 10
# ttime=15 at the service item's scale: the built-in walk steps every 1005 ms.
WALK_MS = 15 * SCALE
DOMAIN = "www.bench-site.test"


def _query_list(folder):
    # As many lines as a run walks, so that pages past the tenth are told
    # apart by their step and left out of the figures.
    path = os.path.join(folder, "tarnel", "query-pages.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        for step in range(1, 53):
            host = QUERY_HOSTS[step % len(QUERY_HOSTS)]
            f.write(f"http://{host}.{STAND_IN_DOMAIN}/heavy?step={step}&url={{domain}}\n")


def _page_requests(bench, since_ns):
    return sorted(e[0] for e in bench.standin.sent_since(since_ns)
                  if e[2] == "/heavy" and e[3] is not None and e[3] <= PAGES)


def _cpu_by_kind(first, last):
    kinds = {}
    for pid, member in last["members"].items():
        before = first["members"].get(pid)
        spent = member["cpu"] - (before["cpu"] if before and before["kind"] == member["kind"] else 0)
        entry = kinds.setdefault(member["kind"], {"count": 0, "cpu_s": 0.0})
        entry["count"] += 1
        entry["cpu_s"] += spent
    # A process that ended inside the window is in no last sample; its parent
    # reaped it, and so counts all its time, also what it spent before.
    gone = sum(m["cpu"] for pid, m in first["members"].items() if pid not in last["members"])
    if gone:
        kinds["ended, less their time before"] = {"count": 0, "cpu_s": -gone}
    return kinds


def _walk(bench, subject, spawned_ns):
    """The figures of one walk, from the first page's request to one step after
    the tenth's; None when the pages did not come."""
    deadline = time.monotonic() + 60
    with Sampler(subject, 0.25) as sampler:
        while time.monotonic() < deadline and not _page_requests(bench, spawned_ns):
            time.sleep(0.01)
        pages = _page_requests(bench, spawned_ns)
        if not pages:
            return None
        first = subject.sample()
        deadline = time.monotonic() + PAGES * WALK_MS / 1000 * 3
        while time.monotonic() < deadline and len(_page_requests(bench, spawned_ns)) < PAGES:
            time.sleep(0.01)
        pages = _page_requests(bench, spawned_ns)
        end_ns = pages[-1] + int(WALK_MS * 1e6)
        while time.monotonic_ns() < end_ns:
            time.sleep(0.01)
        last = subject.sample()
    inside = [s for s in sampler.samples if first["ns"] <= s["ns"] <= last["ns"]] + [first, last]
    sent = [e for e in bench.standin.sent_since(spawned_ns)
            if e[3] is not None and e[3] <= PAGES and e[0] <= end_ns]
    by_host = {}
    for entry in sent:
        kind = "ad frames" if entry[1].startswith("ad") else "query pages"
        by_host[kind] = by_host.get(kind, 0) + entry[4]
    return {"pages": len(pages), "seconds": (last["ns"] - first["ns"]) / 1e9,
            "cpu_s": last["cpu_s"] - first["cpu_s"],
            "peak_pss_mb": max(s["pss_kb"] for s in inside) / 1024,
            "peak_anon_mb": max(s["anon_kb"] for s in inside) / 1024,
            "mb_fetched": sum(e[4] for e in sent) / 1e6,
            "requests": len(sent), "mb_fetched_by_host": {k: v / 1e6 for k, v in by_host.items()},
            "processes": max(s["processes"] for s in inside),
            "cpu_by_kind": _cpu_by_kind(first, last)}


def _start(bench, name, home):
    if name == "peer":
        url = (f"http://batch.{STAND_IN_DOMAIN}/seo/heavy.asp?url={DOMAIN}"
               f"&pages={PAGES}&walk={WALK_MS}")
        return Peer(url, bench.rules, bench.log_dir).start()
    env = dict(bench.harness_env, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_STATE_HOME=os.path.join(home, "state"))
    _query_list(env["XDG_CONFIG_HOME"])
    build = bench.build_dir if name == "program" else bench.before_dir
    args = ["--service=builtin", f"--service-scale={SCALE}", "--scenario=run", "--speed=15",
            "--runs=1"]
    return Harness(build, args, env, bench.log_dir).start()


def heavy(bench):
    pages = bench.standin.heavy.describe()  # made now, not in the first walk
    names = ["program", "peer"]
    before = getattr(bench, "before_dir", None)
    if before and os.path.exists(os.path.join(before, "bench", "tarnel_bench_harness")):
        names.insert(1, "before")
    runs = {name: [] for name in names}
    for attempt in range(bench.repeats):
        shift = attempt % len(names)
        for name in names[shift:] + names[:shift]:
            home = tempfile.mkdtemp(prefix="tarnel-bench-heavy-")
            spawned = time.monotonic_ns()
            subject = _start(bench, name, home)
            try:
                runs[name].append(_walk(bench, subject, spawned))
            finally:
                bench.finish(subject, "heavy")
                shutil.rmtree(home, ignore_errors=True)

    def figures(name):
        pick = lambda key: summary([r[key] if r else None for r in runs[name]])
        out = {key: pick(key) for key in ("cpu_s", "peak_pss_mb", "peak_anon_mb", "mb_fetched",
                                          "requests", "pages", "seconds", "processes")}
        out["walks"] = runs[name]
        return out

    result = {"pages": PAGES, "walk_ms": WALK_MS, "page": pages, "subjects": names,
              **{name: figures(name) for name in names}}
    for name in names[:-1]:
        result[f"{name}_ratios"] = {
            key: ratio(result[name][key], result["peer"][key])
            for key in ("cpu_s", "peak_pss_mb", "peak_anon_mb", "mb_fetched")}
    if "before" in names:
        result["program_to_before"] = {
            key: ratio(result["program"][key], result["before"][key])
            for key in ("cpu_s", "peak_pss_mb", "peak_anon_mb", "mb_fetched")}
    return result
