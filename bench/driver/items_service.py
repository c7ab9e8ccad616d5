"""The built-in batch-query service next to the remote one: memory and CPU of
the program's tree while idle (the built-in server listening, or no server)
and while a run walks a query page a second."""

import contextlib
import os
import shutil
import tempfile
import time

from items_memory import _measure_tree
from standin import QUERY_HOSTS, STAND_IN_DOMAIN
from stats import summary

# ttime=15 at 67 ms a second: a query page about every second, as the remote
# stand-in walks with walk_ms=1000.
SCALE = 67


@contextlib.contextmanager
def builtin_home(bench, prefix):
    """A temporary home for the built-in service's list and the run record,
    the harness's environment while it lasts; the home's path."""
    home = tempfile.mkdtemp(prefix=prefix)
    _query_list(os.path.join(home, "config"))
    saved = dict(bench.harness_env)
    bench.harness_env.update(XDG_CONFIG_HOME=os.path.join(home, "config"),
                             XDG_STATE_HOME=os.path.join(home, "state"))
    try:
        yield home
    finally:
        bench.harness_env.clear()
        bench.harness_env.update(saved)
        shutil.rmtree(home, ignore_errors=True)


def _query_list(folder, page="query?"):
    """The built-in list under `folder`: 52 lines, one a step, on the stand-in's query hosts."""
    path = os.path.join(folder, "tarnel", "query-pages.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        for step in range(1, 53):
            host = QUERY_HOSTS[step % len(QUERY_HOSTS)]
            f.write(f"http://{host}.{STAND_IN_DOMAIN}/{page}step={step}&url={{domain}}\n")


def _first_query_page(bench, mark, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = bench.standin.requests(mark, "/query")
        if found:
            return found[0][0]
        time.sleep(0.02)
    return None


def service(bench):
    bench.standin.configure(1000, "frame")
    settle, window = (3, 5) if bench.quick else (10, 30)
    found = {mode: {"idle": [], "run": []} for mode in ("builtin", "remote")}
    with builtin_home(bench, "tarnel-bench-service-"):
        for attempt in range(bench.repeats):
            for mode in ("builtin", "remote") if attempt % 2 == 0 else ("remote", "builtin"):
                common = (f"--service={mode}", f"--service-scale={SCALE}", "--scenario=run")
                idle = bench.harness(*common, "--runs=0", "--hold")
                ready = idle.wait("holding", 60)
                found[mode]["idle"].append(
                    _measure_tree(idle, time.monotonic_ns(), settle, window) if ready else None)
                bench.finish(idle, "service")

                mark = bench.standin.mark()
                running = bench.harness(*common, "--speed=15", "--runs=1")
                zero = _first_query_page(bench, mark)
                measured = _measure_tree(running, zero, settle, window) if zero else None
                if measured:
                    start, end = measured["window"]
                    measured["query_pages"] = len([r for r in bench.standin.requests(mark, "/query")
                                                   if start <= r[0] <= end])
                found[mode]["run"].append(measured)
                bench.finish(running, "service")

    def figures(runs):
        pick = lambda key: summary([r[key] if r else None for r in runs])
        out = {key: pick(key) for key in ("pss_mb", "anon_mb", "cpu_s_per_min", "processes")}
        if any(r and "query_pages" in r for r in runs):
            out["query_pages"] = pick("query_pages")
        return out

    return {"scale_ms_per_s": SCALE, "settle_s": settle, "window_s": window,
            **{mode: {state: figures(runs) for state, runs in states.items()}
               for mode, states in found.items()}}
