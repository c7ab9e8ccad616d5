"""A run from the command line (`tarnel run`, no window, Qt's offscreen
platform) next to the same run in the window: memory and CPU of each tree
while the built-in service walks a query page a second."""

import os

from items_memory import _measure_tree
from items_service import SCALE, _first_query_page, builtin_home
from stats import summary
from subjects import Subject


def _cli(bench, env):
    argv = [os.path.join(bench.build_dir, "bench", "tarnel_bench_cli"), f"--scale={SCALE}",
            "run", "--speed", "15", "bench.tarnel.test"]
    return Subject("cli", argv, env=env, log_dir=bench.log_dir).start()


def cli(bench):
    bench.standin.configure(1000, "frame")
    settle, window = (3, 5) if bench.quick else (10, 30)
    found = {"window": [], "cli": []}
    with builtin_home(bench, "tarnel-bench-cli-"):
        # No display for the command line: it needs none.
        cli_env = {key: value for key, value in bench.harness_env.items() if key != "DISPLAY"}
        for attempt in range(bench.repeats):
            for mode in ("window", "cli") if attempt % 2 == 0 else ("cli", "window"):
                mark = bench.standin.mark()
                if mode == "window":
                    subject = bench.harness("--service=builtin", f"--service-scale={SCALE}",
                                            "--scenario=run", "--speed=15", "--runs=1")
                else:
                    subject = _cli(bench, cli_env)
                zero = _first_query_page(bench, mark)
                measured = _measure_tree(subject, zero, settle, window) if zero else None
                if measured:
                    start, end = measured["window"]
                    measured["query_pages"] = len([r for r in bench.standin.requests(mark, "/query")
                                                   if start <= r[0] <= end])
                found[mode].append(measured)
                bench.finish(subject, "cli")

    def figures(runs):
        pick = lambda key: summary([r[key] if r else None for r in runs])
        return {key: pick(key)
                for key in ("pss_mb", "anon_mb", "cpu_s_per_min", "processes", "query_pages")}

    return {"scale_ms_per_s": SCALE, "settle_s": settle, "window_s": window,
            **{mode: figures(runs) for mode, runs in found.items()}}
