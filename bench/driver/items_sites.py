"""Query frames in renderers of their own (`--site-per-process`, which the
program appends to its Chromium switches), in turn in the same run with the
program built without that switch (bench/run builds it from the same files
with the switch's name changed into one Chromium does not know) and headless
Chromium walking the same pages in frames:

- isolation: a walk over query pages on sites of their own (site_pages.py);
  the tree's peak PSS and Pss_Anon and its renderers.
- spin: the same walk with one page that spins for ever; whether the pages
  after it are still asked for on time, and the CPU the spinning renderer
  costs until the walk removes its frame and after."""

import os
import shutil
import tempfile
import time

from items_heavy import _Watch, _memory_by_kind
from items_service import SCALE
from site_pages import addresses, site_addresses, step_of
from standin import STAND_IN_DOMAIN
from stats import intervals_ms, ratio, summary
from subjects import Harness, Peer

SITES = 4
PAGES = 8  # each site twice
SPIN_STEP = 3
# ttime=15 at the service item's scale: the built-in walk steps about every second.
WALK_MS = 15 * SCALE
DOMAIN = "www.bench-site.test"
# How long the spinning renderer is watched once the walk has moved on.
LINGER_S = 10


def _sites(bench):
    """The query sites and the spinning page's own, as "address:port"."""
    found = [bench.standin.site(address) for address in site_addresses(SITES + 1)]
    return found[:SITES], found[SITES]


def _start(bench, name, home, spin):
    sites, spin_site = _sites(bench)
    spin_step = SPIN_STEP if spin else None
    if name == "peer":
        url = (f"http://batch.{STAND_IN_DOMAIN}/seo/sites.asp?url={DOMAIN}&walk={WALK_MS}"
               f"&pages={PAGES}&sites={','.join(sites)}&spin={spin_step or 0}&spin_site={spin_site}")
        return Peer(url, bench.rules, bench.log_dir).start()
    env = dict(bench.harness_env, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_STATE_HOME=os.path.join(home, "state"))
    path = os.path.join(env["XDG_CONFIG_HOME"], "tarnel", "query-pages.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        # As many lines as a run walks; the pages past PAGES are left out of the figures.
        f.writelines(line + "\n" for line in addresses(sites, 52, spin_step, spin_site))
    args = ["--service=builtin", f"--service-scale={SCALE}", "--scenario=run", "--speed=15", "--runs=1"]
    build = bench.shared_dir if name == "shared" else bench.build_dir
    return Harness(build, args, env, bench.log_dir).start()


def _steps(bench, mark):
    """{step: monotonic ns of its first request} of the walk's query pages."""
    steps = {}
    for at, host, path, query in bench.standin.requests(mark):
        if host.startswith("127.0.0.") and path in ("/query", "/spin"):
            step = step_of(query)
            if step is not None and step <= PAGES:
                steps.setdefault(step, at)
    return steps


def _renderers(sample):
    return [pid for pid, m in sample["members"].items() if m["kind"].endswith("/renderer")]


def _names(bench):
    shared = getattr(bench, "shared_dir", None)
    built = shared and os.path.exists(os.path.join(shared, "bench", "tarnel_bench_harness"))
    return ["program", "shared", "peer"] if built else ["program", "peer"]


def _each(bench, names, measure, item, spin):
    runs = {name: [] for name in names}
    for attempt in range(bench.repeats):
        shift = attempt % len(names)
        for name in names[shift:] + names[:shift]:
            home = tempfile.mkdtemp(prefix=f"tarnel-bench-{item}-")
            mark = bench.standin.mark()
            subject = _start(bench, name, home, spin)
            try:
                runs[name].append(measure(bench, subject, mark))
            finally:
                bench.finish(subject, item)
                shutil.rmtree(home, ignore_errors=True)
    return runs


def _figures(runs, keys):
    out = {key: summary([r[key] if r else None for r in runs]) for key in keys}
    out["walks"] = runs
    return out


def _first_page(bench, subject, mark):
    waiting = _Watch(subject)  # start-up: not counted
    waiting.until(lambda: _steps(bench, mark), time.monotonic_ns() + int(60e9))
    return bool(_steps(bench, mark))


def _memory_walk(bench, subject, mark):
    """Peaks from the first page's request to one step after the last's."""
    if not _first_page(bench, subject, mark):
        return None
    watch = _Watch(subject)
    renderers, foreign = [], []
    done = lambda: len(_steps(bench, mark)) >= PAGES
    deadline = time.monotonic_ns() + int(PAGES * WALK_MS * 3e6)
    def take():
        sample = watch.take()
        renderers.append(len(_renderers(sample)))
        foreign.append(sample["foreign"])

    while not done() and time.monotonic_ns() < deadline:
        take()
        time.sleep(0.25)
    steps = _steps(bench, mark)
    end_ns = steps[max(steps)] + int(WALK_MS * 1e6)
    while time.monotonic_ns() < end_ns:
        take()
        time.sleep(0.25)
    return {"pages": len(steps), "peak_pss_mb": watch.peak_pss["pss_kb"] / 1024,
            "peak_anon_mb": watch.peak_anon["anon_kb"] / 1024,
            "renderers_max": max(renderers), "renderers_median": sorted(renderers)[len(renderers) // 2],
            "processes": watch.processes, "foreign_engine_processes": max(foreign),
            "memory_by_kind_at_peak_anon": _memory_by_kind(watch.peak_anon)}


def isolation(bench):
    names = _names(bench)
    runs = _each(bench, names, _memory_walk, "isolation", spin=False)
    keys = ("peak_pss_mb", "peak_anon_mb", "renderers_max", "renderers_median", "processes", "pages",
            "foreign_engine_processes")
    result = {"pages": PAGES, "sites": SITES, "walk_ms": WALK_MS, "subjects": names,
              **{name: _figures(runs[name], keys) for name in names}}
    for name in names[:-1]:
        result[f"{name}_ratios"] = {key: ratio(result[name][key], result["peer"][key])
                                    for key in ("peak_pss_mb", "peak_anon_mb")}
    if "shared" in names:
        result["program_to_shared"] = {key: ratio(result["program"][key], result["shared"][key])
                                       for key in ("peak_pss_mb", "peak_anon_mb")}
    return result


def _spin_walk(bench, subject, mark):
    """The pages' request times and the spinning renderer's CPU: from the
    spinning page's request to the next page's (when the walk removes its
    frame), and from then until the renderer is gone (at most LINGER_S)."""
    if not _first_page(bench, subject, mark):
        return None
    history = {}  # renderer pid → [(ns, CPU s)]
    sampled = []

    def take():
        sample = subject.sample(with_pss=False)
        sampled.append(sample["ns"])
        for pid in _renderers(sample):
            history.setdefault(pid, []).append((sample["ns"], sample["members"][pid]["cpu"]))
        return sample

    first_ns = min(_steps(bench, mark).values())
    deadline = first_ns + int((PAGES + 2) * WALK_MS * 1e6)
    while time.monotonic_ns() < deadline:
        take()
        steps = _steps(bench, mark)
        if len(steps) >= PAGES and time.monotonic_ns() > steps[max(steps)] + WALK_MS * 1e6:
            break
        time.sleep(0.1)
    steps = _steps(bench, mark)
    spin_ns = steps.get(SPIN_STEP)
    if spin_ns is None:
        return None
    removed_ns = steps.get(SPIN_STEP + 1)

    def cpu_at(points, ns):
        before = [cpu for at, cpu in points if at <= ns]
        return before[-1] if before else 0.0

    # The spinning renderer: the one that gained the most CPU since the page was asked for.
    gained = lambda pid: history[pid][-1][1] - cpu_at(history[pid], spin_ns)
    spinner = max(history, key=gained) if history else None
    linger_end = (removed_ns or time.monotonic_ns()) + int(LINGER_S * 1e9)
    while spinner and time.monotonic_ns() < linger_end:
        sample = take()
        if spinner not in sample["members"]:
            break
        time.sleep(0.1)
    points = history.get(spinner, [])
    last_ns = points[-1][0] if points else None
    gone_ns = next((ns for ns in sampled if last_ns is not None and ns > last_ns), None)

    ordered = [steps[s] for s in sorted(steps)]
    gaps = intervals_ms(ordered)
    turn = sorted(gaps)[len(gaps) // 2] if gaps else WALK_MS
    late = {s: (steps[s] - steps[1] - (s - 1) * turn * 1e6) / 1e6 for s in sorted(steps) if 1 in steps}
    baseline = cpu_at(points, spin_ns)
    return {
        "pages": len(steps), "pages_after_spin": len([s for s in steps if s > SPIN_STEP]),
        "intervals_ms": [round(g, 1) for g in gaps], "turn_ms": turn,
        "max_late_ms_after_spin": max((v for s, v in late.items() if s > SPIN_STEP), default=None),
        "spin_to_next_ms": (removed_ns - spin_ns) / 1e6 if removed_ns else None,
        "spinner_cpu_until_removed_s": (cpu_at(points, removed_ns) - baseline) if removed_ns else None,
        "spinner_cpu_s": points[-1][1] - baseline if points else None,
        "spinner_watched_s": (last_ns - spin_ns) / 1e9 if points else None,
        # Seen gone in the first sample without it (0.1 s apart); below 0 when
        # gone before the next page was asked for.
        "spinner_gone_after_next_s": ((gone_ns - removed_ns) / 1e9 if gone_ns and removed_ns
                                      else None),
        "spinner_gone": gone_ns is not None,
    }


def spin(bench):
    names = _names(bench)
    runs = _each(bench, names, _spin_walk, "spin", spin=True)
    keys = ("pages_after_spin", "max_late_ms_after_spin", "spin_to_next_ms", "spinner_cpu_until_removed_s",
            "spinner_cpu_s", "spinner_watched_s", "spinner_gone_after_next_s")
    return {"pages": PAGES, "spin_step": SPIN_STEP, "walk_ms": WALK_MS, "linger_s": LINGER_S,
            "subjects": names, **{name: _figures(runs[name], keys) for name in names}}
