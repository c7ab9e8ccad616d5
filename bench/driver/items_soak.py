"""Start/cancel cycles and renderer kills: a killed renderer fails its run
with a box and leaves the window idle, the next run completes, and nothing
of the program is left behind."""

import os
import signal
import time

from stats import summary
from subjects import Sampler


def soak(bench):
    """Start/cancel cycles, and renderer kills mid-run each followed by a run left alone."""
    cycles, kills = (20, 2) if bench.quick else (200, 5)
    bench.standin.configure(100, "frame")
    mark = bench.standin.mark()
    harness = bench.harness("--scenario=soak", "--speed=15", f"--cycles={cycles}", f"--kills={kills}",
                            "--period=100")
    killed_at = []
    with Sampler(harness, 0.5) as sampler:
        for run in range(1, kills + 1):
            # The cycles come first (a few seconds, minutes in the full form);
            # after that each killed run and the run after it take seconds.
            if not harness.wait("kill-now", 120 if run == 1 else 60, lambda e, n=run: e["run"] == n):
                break
            renderers = harness.renderers()
            for pid in renderers:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            killed_at.append(time.monotonic_ns())
            harness.send(f"killed {len(renderers)}")
        # The harness ends by itself; a stop from finish() means it hung.
        exited = harness.wait("exiting", 60) is not None
    code, left = bench.finish(harness, "soak")
    cycle_report = (harness.of("cycles") or [{}])[0]
    kill_runs = harness.of("kill-run")
    zero = harness.spawn_mono_ns
    return {
        "cycles": cycle_report.get("cycles", 0), "cycle_failures": cycle_report.get("failures", []),
        "start_click_ms": summary(cycle_report.get("start_click_ms", [])),
        "cancel_click_ms": summary(cycle_report.get("cancel_click_ms", [])),
        "kill_runs": kill_runs,
        "kill_failures_reported": sum(k["failure_reported"] and k["boxes"] == 1 for k in kill_runs),
        "kill_runs_idle": sum(k["idle"] for k in kill_runs),
        "next_runs_completed": sum(k["next_completed"] and k["next_label"] == "52/52"
                                   and k["next_makers_page"] for k in kill_runs),
        "kills_requested": kills, "exited_by_itself": exited, "exit_code": code,
        "leftover_processes": left,
        "batch_requests": len(bench.standin.requests(mark, "/seo/seo.asp")),
        "pss_mb_over_soak": [((s["ns"] - zero) / 1e9, s["pss_kb"] / 1024, s["processes"],
                              s["anon_kb"] / 1024) for s in sampler.samples],
        "kills_at_s": [(k - zero) / 1e9 for k in killed_at]}
