"""A walk that waits: the built-in walk at the real speed (a query page every
15 s) over query pages that do nothing (site_pages.py's /still), so that
nearly all of a minute is the walk waiting between pages. In turn in the
same run: the program's window, its command line (`tarnel run`), both as
they were before the waiting walk was trimmed (bench/run builds them from
the commit it names), and headless Chromium walking the same pages in
frames of /seo/sites.asp at the same step. For each: the tree's CPU
seconds a minute, and what they are made of, by process kind and by thread
name (each thread's run time from schedstat, sampled every 0.5 s, so that
the threads of a frame's renderer that ends inside the minute count too)."""

import os
import re
import shutil
import tempfile
import time

import procfs
from bench_context import sleep_until
from site_pages import addresses
from standin import QUERY_HOSTS, STAND_IN_DOMAIN
from stats import ratio, summary
from subjects import Harness, Peer, Subject

WALK_MS = 15000  # ttime=15 at the real speed
PATH = "still"
DOMAIN = "www.bench-site.test"
SITES = [f"{host}.{STAND_IN_DOMAIN}" for host in QUERY_HOSTS]
SAMPLE_S = 0.5


def _thread_run_ns(members):
    """{(pid, tid): (kind, thread name, ns on a CPU)} of the tree's live threads;
    digits are taken off the names, so that a pool's workers add up."""
    found = {}
    for pid, member in members.items():
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/comm") as f:
                    name = re.sub(r"[0-9]+$", "", f.read().strip())
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    ran = int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
            found[(pid, task)] = (member["kind"], name, ran)
    return found


def _by(threads, first, pick):
    """CPU seconds over the window grouped by `pick(kind, name)`, the most first."""
    spent = {}
    for key, (kind, name, ran) in threads.items():
        before = first.get(key)
        group = pick(kind, name)
        spent[group] = spent.get(group, 0) + (ran - (before[2] if before else 0)) / 1e9
    return dict(sorted(((k, round(v, 4)) for k, v in spent.items() if v > 0), key=lambda kv: -kv[1]))


def _measure(subject, zero_ns, settle_s, window_s):
    """The tree's CPU over [zero + settle, + window]: in all, by kind, by thread."""
    sleep_until(zero_ns + int(settle_s * 1e9))
    first = subject.sample(with_pss=False)
    first_threads = _thread_run_ns(first["members"])
    seen = dict(first_threads)
    end_ns = first["ns"] + int(window_s * 1e9)
    while time.monotonic_ns() < end_ns - SAMPLE_S * 1e9:
        time.sleep(SAMPLE_S)
        seen.update(_thread_run_ns(procfs.snapshot(subject.roots(), with_pss=False)))
    sleep_until(end_ns)
    last = subject.sample(with_pss=False)
    seen.update(_thread_run_ns(last["members"]))
    minutes = (last["ns"] - first["ns"]) / 60e9
    per_minute = lambda grouped: {k: round(v / minutes, 4) for k, v in grouped.items()}
    return {"cpu_s_per_min": (last["cpu_s"] - first["cpu_s"]) / minutes,
            "threads_s_per_min": sum(per_minute(_by(seen, first_threads, lambda k, n: "all")).values()),
            "processes": last["processes"],
            "by_kind": per_minute(_by(seen, first_threads, lambda k, n: k)),
            "by_thread": per_minute(_by(seen, first_threads, lambda k, n: f"{k} / {n}")),
            "seconds": (last["ns"] - first["ns"]) / 1e9}


def _query_list(folder):
    path = os.path.join(folder, "tarnel", "query-pages.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.writelines(line + "\n" for line in addresses(SITES, 52, path=PATH))


def _start(bench, name, home):
    if name == "peer":
        url = (f"http://batch.{STAND_IN_DOMAIN}/seo/sites.asp?url={DOMAIN}&walk={WALK_MS}"
               f"&pages=52&sites={','.join(SITES)}&path={PATH}")
        return Peer(url, bench.rules, bench.log_dir).start()
    env = dict(bench.harness_env, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_STATE_HOME=os.path.join(home, "state"))
    _query_list(env["XDG_CONFIG_HOME"])
    build = bench.wait_before_dir if name.startswith("before") else bench.build_dir
    if name.endswith("cli"):
        env.pop("DISPLAY", None)  # the command line needs none
        argv = [os.path.join(build, "bench", "tarnel_bench_cli"), "run", "--speed", "15", DOMAIN]
        return Subject(name, argv, env=env, log_dir=bench.log_dir).start()
    return Harness(build, ["--service=builtin", "--scenario=run", "--speed=15", "--runs=1"], env,
                   bench.log_dir).start()


def _first_page(bench, mark, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = bench.standin.requests(mark, f"/{PATH}")
        if found:
            return found[0][0]
        time.sleep(0.02)
    return None


def _names(bench):
    before = getattr(bench, "wait_before_dir", None)
    built = before and all(os.path.exists(os.path.join(before, "bench", t))
                           for t in ("tarnel_bench_harness", "tarnel_bench_cli"))
    return ["program", "cli", "before", "before cli", "peer"] if built else ["program", "cli", "peer"]


def wait(bench):
    settle, window = (10, 60) if bench.quick else (20, 60)
    names = _names(bench)
    runs = {name: [] for name in names}
    for attempt in range(bench.repeats):
        shift = attempt % len(names)
        for name in names[shift:] + names[:shift]:
            home = tempfile.mkdtemp(prefix="tarnel-bench-wait-")
            mark = bench.standin.mark()
            subject = _start(bench, name, home)
            try:
                zero = _first_page(bench, mark)
                measured = _measure(subject, zero, settle, window) if zero else None
                if measured:
                    measured["pages"] = len(bench.standin.requests(mark, f"/{PATH}"))
                runs[name].append(measured)
            finally:
                bench.finish(subject, "wait")
                shutil.rmtree(home, ignore_errors=True)

    def figures(name):
        done = [r for r in runs[name] if r]
        out = {key: summary([r[key] for r in done])
               for key in ("cpu_s_per_min", "threads_s_per_min", "processes")}
        # Each group's median over the walks, for the README's table.
        for group in ("by_kind", "by_thread"):
            keys = {k for r in done for k in r[group]}
            medians = {k: summary([r[group].get(k, 0.0) for r in done])["median"] for k in keys}
            out[group] = dict(sorted(medians.items(), key=lambda kv: -kv[1]))
        out["walks"] = runs[name]
        return out

    result = {"walk_ms": WALK_MS, "settle_s": settle, "window_s": window, "page": f"/{PATH}",
              "subjects": names, **{name: figures(name) for name in names}}
    for name in names[:-1]:
        result[f"{name.replace(' ', '_')}_ratio"] = ratio(result[name]["cpu_s_per_min"],
                                                         result["peer"]["cpu_s_per_min"])
    return result
