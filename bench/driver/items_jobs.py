"""Walks side by side: `tarnel run --jobs 4` against `--jobs 1` over the same
8 domains, in turn in the same run, with the walk and the timer scaled as the
tests' short-period runner scales them (tarnel_bench_cli --scale, the same
`runFromCommandLine` at 10 ms a second). The host spacing is five of the
walk's seconds as that timer counts them (ProgramServices), so it shrinks
with the scale: 50 ms here. The list: 52 lines on 52 hosts of their own
(j01 … j52.tarnel.test, every name on the stand-in at 127.0.0.1 through
the host-resolver rules).

For each run: its wall time (spawn to exit), the tree's CPU seconds (the
driver's reaped children: every process of the tree, also those that ended
inside the run), the pages the summary counts, the tree's peak Pss_Anon
(smaps_rollup, every 0.2 s) with what it is made of by process at that
moment, its CPU by process kind and by thread name (each thread's run time
from schedstat at every sample, as the wait item reads it), and, from the
stand-in's log, the smallest gap between two page requests to one host.

Both in two layouts of the 52 hosts: "one site" (j01.tarnel.test …, every
name one site to Chromium, tarnel.test) and "sites apart" (j01-tarnel.test
…, each its own registrable domain under .test, as real query pages are;
the stand-in's host rules map both to 127.0.0.1)."""

import os
import re
import resource
import shutil
import tempfile
import time
import urllib.parse

import procfs
from items_wait import _by, _thread_run_ns
from standin import SITES_APART_SUFFIX, STAND_IN_DOMAIN
from stats import ratio, summary
from subjects import Subject

SCALE = 10  # ms a walk's second, as the tests' command_line_runner has it
SPEED = 15
SPACING_MS = 5 * SCALE  # HostSpacing::spacingSeconds of the walk's seconds
JOBS = (1, 4)
DOMAINS = [f"site{n}.example" for n in range(1, 9)]
HOSTS = [f"j{n:02}" for n in range(1, 53)]
LAYOUTS = {"one site": f".{STAND_IN_DOMAIN}", "sites apart": SITES_APART_SUFFIX}
PATH = "/query"
SAMPLE_S = 0.2


class _Run(Subject):
    """The command line, its summary on standard output kept apart from its progress."""

    def __init__(self, name, argv, env, log_dir):
        super().__init__(name, argv, env=env, log_dir=log_dir)
        self.out_path = self.log_path.replace(".log", ".out")

    def _stdout(self, log):
        return open(self.out_path, "wb")


def _query_list(folder, suffix):
    path = os.path.join(folder, "tarnel", "query-pages.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        for step, host in enumerate(HOSTS, 1):
            f.write(f"http://{host}{suffix}{PATH}?step={step}&url={{domain}}\n")


def _rollup_kb(pid):
    """(Pss, Pss_Anon) in kB from smaps_rollup alone: cheap enough for 0.2 s samples."""
    found = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("Pss", "Pss_Anon"):
                    found[key] = int(value.split()[0])
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        pass
    return found.get("Pss", 0), found.get("Pss_Anon", 0)


RENDERER_LINE = re.compile(r'renderer of QUrl\("([^"]*)"\) is process (\d+)')


class _Watch:
    """The tree every SAMPLE_S seconds: its peak Pss_Anon, with each member
    then and what each renderer held, as the program's log names a pane's
    renderer (tarnel.browser's debug line): the walk page's on 127.0.0.1, or
    the maker's page at a walk's end. Every other renderer holds query frames
    only (their sites are apart from the walk page's under --site-per-process)."""

    def __init__(self, subject):
        self.subject, self.peak, self.samples = subject, None, 0
        self.kinds, self.panes = {}, {}
        self.most_renderers = 0
        self._read = 0
        self.threads = {}

    def _pane_renderers(self):
        try:
            with open(self.subject.log_path, "rb") as f:
                f.seek(self._read)
                text = f.read()
        except OSError:
            return
        text = text[:text.rfind(b"\n") + 1]
        self._read += len(text)
        for address, pid in RENDERER_LINE.findall(text.decode("utf-8", "replace")):
            host = urllib.parse.urlsplit(address).hostname or ""
            # A pane's renderer is named first on its blank page (no host)
            # when the walk page then keeps it.
            self.panes[int(pid)] = ("walk page" if host in ("127.0.0.1", "")
                                    else "maker's page" if host.startswith("maker.")
                                    else f"a pane at {address[:40]}")

    def take(self):
        self._pane_renderers()
        members = {}
        for pid in procfs.tree(self.subject.roots()):
            if pid not in self.kinds:
                self.kinds[pid] = procfs.kind(pid)
            pss, anon = _rollup_kb(pid)
            members[pid] = {"kind": self.kinds[pid], "pss_kb": pss, "anon_kb": anon}
        self.threads.update(_thread_run_ns(members))
        self.samples += 1
        self.most_renderers = max(self.most_renderers,
                                  sum(m["kind"].endswith("/renderer") for m in members.values()))
        anon = sum(m["anon_kb"] for m in members.values())
        if not self.peak or anon > self.peak["anon_kb"]:
            self.peak = {"ns": time.monotonic_ns(), "anon_kb": anon, "panes": dict(self.panes),
                         "pss_kb": sum(m["pss_kb"] for m in members.values()), "members": members}


def _by_process(peak, root):
    """The peak's Pss_Anon and PSS by what each process is."""
    kinds = {}
    for pid, member in peak["members"].items():
        kind = member["kind"]
        if pid == root:
            group = "browser process"
        elif kind.endswith("/renderer"):
            group = f"renderers: {peak['panes'].get(pid, 'query frames')}"
        else:
            group = kind.split("/", 1)[-1]  # zygote, utility:…, gpu-process
        entry = kinds.setdefault(group, {"count": 0, "anon_mb": 0.0, "pss_mb": 0.0})
        entry["count"] += 1
        entry["anon_mb"] += member["anon_kb"] / 1024
        entry["pss_mb"] += member["pss_kb"] / 1024
    return dict(sorted(((k, {**v, "anon_mb": round(v["anon_mb"], 1), "pss_mb": round(v["pss_mb"], 1)})
                        for k, v in kinds.items()), key=lambda kv: -kv[1]["anon_mb"]))


def _gaps(requests):
    """Gaps between consecutive page requests to one host: the smallest (ms),
    with its host and the domains of its two requests (one domain: a walk's
    frame and the program's second look at it; two: two walks), and how many
    gaps came below the spacing, between two walks and within one."""
    by_host = {}
    for at, host, _, query in requests:
        by_host.setdefault(host, []).append((at, urllib.parse.parse_qs(query).get("url", [""])[0]))
    smallest, below = None, {"two walks": 0, "one walk": 0}
    for host, asked in by_host.items():
        for a, b in zip(asked, asked[1:]):
            if (b[0] - a[0]) / 1e6 < SPACING_MS:
                below["one walk" if a[1] == b[1] else "two walks"] += 1
            if smallest is None or b[0] - a[0] < smallest["ns"]:
                smallest = {"ns": b[0] - a[0], "host": host, "domains": [a[1], b[1]]}
    if smallest:
        smallest["ms"] = smallest.pop("ns") / 1e6
    return smallest, below, len(by_host)


def _pages(out_path):
    """Query pages the summary counts, and the domains it calls completed."""
    with open(out_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    found = re.findall(r"^(\S+) +(\S+) +(\d+)/52 ", text, re.MULTILINE)
    return sum(int(n) for _, _, n in found), sum(1 for _, outcome, _ in found if outcome == "completed")


def _cpu_by(watch):
    """CPU seconds of the run by process kind and by kind and thread name, as
    the samples saw each thread last (a thread's last 0.2 s can go unseen)."""
    def kind(pid, k):
        if pid == watch.subject.pid:
            return "browser process"
        if k.endswith("/renderer"):
            role = watch.panes.get(pid, "query frames")
            return f"renderer: {'a pane' if role.startswith('a pane') else role}"
        return k.split("/", 1)[-1]
    named = {(int(pid), tid): (kind(int(pid), k), name, ran)
             for (pid, tid), (k, name, ran) in watch.threads.items()}
    return (_by(named, {}, lambda k, n: k), _by(named, {}, lambda k, n: f"{k} / {n}"))


def _walk(bench, jobs, suffix):
    home = tempfile.mkdtemp(prefix="tarnel-bench-jobs-")
    env = {key: value for key, value in bench.harness_env.items() if key != "DISPLAY"}
    rules = [r for r in [env.get("QT_LOGGING_RULES")] if r]
    env.update(XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_STATE_HOME=os.path.join(home, "state"),
               QT_LOGGING_RULES=";".join(rules + ["tarnel.browser.debug=true"]))
    _query_list(env["XDG_CONFIG_HOME"], suffix)
    argv = [os.path.join(bench.build_dir, "bench", "tarnel_bench_cli"), f"--scale={SCALE}", "run",
            "--speed", str(SPEED), "--jobs", str(jobs), *DOMAINS]
    mark = bench.standin.mark()
    reaped = resource.getrusage(resource.RUSAGE_CHILDREN)
    subject = _Run(f"jobs{jobs}", argv, env, bench.log_dir).start()
    watch = _Watch(subject)
    try:
        while subject.process.poll() is None:
            watch.take()
            time.sleep(SAMPLE_S)
        wall_s = (time.monotonic_ns() - subject.spawn_mono_ns) / 1e9
    finally:
        code, _ = bench.finish(subject, "jobs")
        shutil.rmtree(home, ignore_errors=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu_s = (after.ru_utime - reaped.ru_utime) + (after.ru_stime - reaped.ru_stime)
    requests = bench.standin.requests(mark, PATH)
    pages, completed = _pages(subject.out_path)
    if not requests or not watch.peak:
        return None
    gap, below, hosts = _gaps(requests)
    by_kind, by_thread = _cpu_by(watch)
    return {"jobs": jobs, "exit_code": code, "wall_s": wall_s, "cpu_s": cpu_s, "pages": pages,
            "domains_completed": completed, "page_requests": len(requests),
            "hosts": hosts, "gaps_below_spacing": below,
            "cpu_s_per_page": cpu_s / pages if pages else None,
            "peak_anon_mb": watch.peak["anon_kb"] / 1024, "peak_pss_mb": watch.peak["pss_kb"] / 1024,
            "peak_at_s": (watch.peak["ns"] - subject.spawn_mono_ns) / 1e9,
            "smallest_gap_ms": gap["ms"] if gap else None, "smallest_gap": gap,
            "first_page_s": (requests[0][0] - subject.spawn_mono_ns) / 1e9,
            "samples": watch.samples, "renderers_max": watch.most_renderers,
            "memory_by_process_at_peak_anon": _by_process(watch.peak, subject.pid),
            "cpu_s_seen": round(sum(by_kind.values()), 2), "cpu_by_kind": by_kind,
            "cpu_by_thread": by_thread}


def _layout(bench, suffix):
    runs = {n: [] for n in JOBS}
    for attempt in range(bench.repeats):
        for n in JOBS if attempt % 2 == 0 else tuple(reversed(JOBS)):
            runs[n].append(_walk(bench, n, suffix))

    def figures(n):
        done = runs[n]
        pick = lambda key: summary([r[key] if r else None for r in done])
        out = {key: pick(key) for key in ("wall_s", "cpu_s", "pages", "cpu_s_per_page", "peak_anon_mb",
                                          "peak_pss_mb", "smallest_gap_ms", "renderers_max")}
        # Each group's median over the walks, for the README's table.
        for group in ("cpu_by_kind", "cpu_by_thread"):
            keys = {k for r in done if r for k in r[group]}
            medians = {k: summary([r[group].get(k, 0.0) for r in done if r])["median"] for k in keys}
            out[group] = dict(sorted(medians.items(), key=lambda kv: -kv[1]))
        out["walks"] = done
        return out

    one, four = (f"jobs_{n}" for n in JOBS)
    result = {f"jobs_{n}": figures(n) for n in JOBS}
    result["ratios"] = {key: ratio(result[four][key], result[one][key])
                        for key in ("wall_s", "peak_anon_mb", "cpu_s_per_page")}
    gaps = [r["smallest_gap_ms"] for r in runs[JOBS[-1]] if r and r["smallest_gap_ms"] is not None]
    result["smallest_gap_ms_with_jobs"] = min(gaps) if gaps else None
    return result


def jobs(bench):
    result = {"scale_ms_per_s": SCALE, "speed": SPEED, "spacing_ms": SPACING_MS, "domains": len(DOMAINS),
              "hosts": len(HOSTS)}
    for name, suffix in LAYOUTS.items():
        result[name] = _layout(bench, suffix)
    return result
