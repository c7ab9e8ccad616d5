"""A walk of 10 heavy query pages (heavy_page.py), one about every second: the
program's built-in walk, the program as it was before its walk left out what a
visit does not need, and headless Chromium walking the same pages in a frame,
in turn in the same run. For each: the tree's CPU seconds, peak PSS and
Pss_Anon, and the bytes the stand-in sent for the 10 pages."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import procfs
import items_service
from items_service import SCALE
from standin import STAND_IN_DOMAIN
from stats import ratio, summary
from subjects import Harness, Peer

PAGES = 10
# ttime=15 at the service item's scale: the built-in walk steps every 1005 ms.
WALK_MS = 15 * SCALE
DOMAIN = "www.bench-site.test"
# By hand, to tell what the cost is made of: e.g. "&ads=0" or "&scripts=0"
# (see heavy_page.py) for every subject's pages.
VARIANT = os.environ.get("TARNEL_BENCH_HEAVY_PAGE", "")


def _query_list(folder):
    # As many lines as a run walks, so that pages past the tenth are told
    # apart by their step and left out of the figures.
    items_service._query_list(folder, f"heavy?{VARIANT.lstrip('&')}&" if VARIANT else "heavy?")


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


def _thread_ticks(members):
    """{"kind / thread name": clock ticks of user and system time} of the
    tree's live threads; digits are taken off the names, so that a pool's
    workers add up."""
    found = {}
    for pid, member in members.items():
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            name = re.sub(r"[0-9]+$", "", stat[stat.index("(") + 1:stat.rindex(")")])
            fields = stat[stat.rindex(")") + 2:].split()
            key = (pid, task, f"{member['kind']} / {name}")
            found[key] = int(fields[11]) + int(fields[12])
    return found


def _cpu_by_thread(first, last, top=12):
    """CPU seconds by process kind and thread name over the window, the most first."""
    hz = os.sysconf("SC_CLK_TCK")
    spent = {}
    for key, ticks in last.items():
        spent[key[2]] = spent.get(key[2], 0) + (ticks - first.get(key, 0)) / hz
    return dict(sorted(spent.items(), key=lambda kv: -kv[1])[:top])


def _memory_by_kind(sample):
    kinds = {}
    for member in sample["members"].values():
        entry = kinds.setdefault(member["kind"], {"count": 0, "pss_mb": 0.0, "anon_mb": 0.0})
        entry["count"] += 1
        entry["pss_mb"] += member["pss_kb"] / 1024
        entry["anon_mb"] += member["anon_kb"] / 1024
    return kinds


class _Watch:
    """Samples the tree every 0.25 s while the driver waits, keeping the peaks."""

    def __init__(self, subject):
        self.subject, self.peak_pss, self.peak_anon = subject, None, None
        self.processes = 0

    def take(self):
        sample = self.subject.sample()
        self.processes = max(self.processes, sample["processes"])
        if not self.peak_pss or sample["pss_kb"] > self.peak_pss["pss_kb"]:
            self.peak_pss = sample
        if not self.peak_anon or sample["anon_kb"] > self.peak_anon["anon_kb"]:
            self.peak_anon = sample
        return sample

    def until(self, done, deadline_ns):
        while not done() and time.monotonic_ns() < deadline_ns:
            self.take()
            time.sleep(0.25)


def _walk(bench, subject, spawned_ns):
    """The figures of one walk, from the first page's request to one step after
    the tenth's; None when the pages did not come."""
    pages = lambda: _page_requests(bench, spawned_ns)
    waiting = _Watch(subject)  # start-up: not counted
    waiting.until(pages, time.monotonic_ns() + int(60e9))
    if not pages():
        return None
    watch = _Watch(subject)
    first = watch.take()
    first_threads = _thread_ticks(first["members"])
    watch.until(lambda: len(pages()) >= PAGES, time.monotonic_ns() + int(PAGES * WALK_MS * 3e6))
    end_ns = pages()[-1] + int(WALK_MS * 1e6)
    watch.until(lambda: False, end_ns)
    last = watch.take()
    last_threads = _thread_ticks(last["members"])
    sent = [e for e in bench.standin.sent_since(spawned_ns)
            if e[3] is not None and e[3] <= PAGES and e[0] <= end_ns]
    by_host = {}
    for entry in sent:
        kind = "ad frames" if entry[1].startswith("ad") else "query pages"
        by_host[kind] = by_host.get(kind, 0) + entry[4] / 1e6
    return {"pages": len(pages()), "seconds": (last["ns"] - first["ns"]) / 1e9,
            "cpu_s": last["cpu_s"] - first["cpu_s"],
            "peak_pss_mb": watch.peak_pss["pss_kb"] / 1024,
            "peak_anon_mb": watch.peak_anon["anon_kb"] / 1024,
            "mb_fetched": sum(e[4] for e in sent) / 1e6,
            "requests": len(sent), "mb_fetched_by_host": by_host, "processes": watch.processes,
            "cpu_by_kind": _cpu_by_kind(first, last),
            "cpu_by_thread": _cpu_by_thread(first_threads, last_threads),
            "memory_by_kind_at_peak_anon": _memory_by_kind(watch.peak_anon)}


def _start(bench, name, home, profile=None):
    """The subject, started; with `profile`, under perf record writing there."""
    if name == "peer":
        url = (f"http://batch.{STAND_IN_DOMAIN}/seo/heavy.asp?url={DOMAIN}"
               f"&pages={PAGES}&walk={WALK_MS}{VARIANT}")
        subject = Peer(url, bench.rules, bench.log_dir)
    else:
        env = dict(bench.harness_env, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_STATE_HOME=os.path.join(home, "state"))
        _query_list(env["XDG_CONFIG_HOME"])
        build = bench.build_dir if name == "program" else bench.before_dir
        args = ["--service=builtin", f"--service-scale={SCALE}", "--scenario=run", "--speed=15",
                "--runs=1"]
        subject = Harness(build, args, env, bench.log_dir)
    if profile:
        subject.argv = ["perf", "record", "-q", "-F", "250", "-o", profile, "--", *subject.argv]
    return subject.start()


def _profile(bench, name):
    """One more walk of `name` under perf record (not counted in the figures):
    the share of its samples by thread name and library, the most first."""
    data = os.path.join(bench.log_dir, f"heavy-{name}.perf.data")
    home = tempfile.mkdtemp(prefix="tarnel-bench-heavy-")
    subject = _start(bench, name, home, profile=data)
    try:
        _walk(bench, subject, subject.spawn_mono_ns)
    finally:
        # perf outlives a signal of its own; ended with its workload, it writes its data.
        if name == "peer":
            for pid in procfs.children(subject.pid):
                os.kill(pid, signal.SIGTERM)
        bench.finish(subject, "heavy")
        shutil.rmtree(home, ignore_errors=True)
    found = subprocess.run(["perf", "report", "-i", data, "--stdio", "--no-children", "--sort", "comm,dso",
                            "--percent-limit", "1"],
                           capture_output=True, text=True, check=False)
    shares = []
    for line in found.stdout.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0].endswith("%") and not line.startswith("#"):
            shares.append({"percent": float(parts[0][:-1]), "thread": parts[1], "dso": " ".join(parts[2:])})
    return {"data": data, "samples_by_thread_and_library": shares}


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
    # By hand: TARNEL_BENCH_PROFILE=1 bench/run --only=heavy adds a profiled walk of each.
    profiles = ({name: _profile(bench, name) for name in names}
                if os.environ.get("TARNEL_BENCH_PROFILE") and shutil.which("perf") else None)

    def figures(name):
        pick = lambda key: summary([r[key] if r else None for r in runs[name]])
        out = {key: pick(key) for key in ("cpu_s", "peak_pss_mb", "peak_anon_mb", "mb_fetched",
                                          "requests", "pages", "seconds", "processes")}
        out["walks"] = runs[name]
        return out

    result = {"pages": PAGES, "walk_ms": WALK_MS, "page": pages, "variant": VARIANT, "subjects": names,
              **{name: figures(name) for name in names}}
    if profiles:
        result["profiles"] = profiles
    for name in names[:-1]:
        result[f"{name}_ratios"] = {
            key: ratio(result[name][key], result["peer"][key])
            for key in ("cpu_s", "peak_pss_mb", "peak_anon_mb", "mb_fetched")}
    if "before" in names:
        result["program_to_before"] = {
            key: ratio(result["program"][key], result["before"][key])
            for key in ("cpu_s", "peak_pss_mb", "peak_anon_mb", "mb_fetched")}
    return result
