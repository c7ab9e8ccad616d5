"""Start-up, and the run timer's accuracy: each repeated figure comes as a
summary (median, min, max, values)."""

import time

from bench_context import REPEATS, sleep_until
from stats import intervals_ms, ratio, slope, summary
from subjects import Floor, Sampler


def _floor_start(bench, size, web_view):
    """(ms from spawn, ms from /proc start) to a floor window's first paint, or None."""
    window = Floor(bench.build_dir, size, bench.log_dir, web_view=web_view,
                   env=bench.harness_env if web_view else None).start()
    painted = window.wait("painted", 30)
    bench.finish(window, "startup")
    if not painted:
        return None
    return ((painted["paint_boot_ns"] - window.spawn_boot_ns) / 1e6,
            (painted["paint_boot_ns"] - painted["process_start_boot_ns"]) / 1e6)


def startup(bench):
    """Process start to the main window's first paint. Floors: a bare window of
    that size, and the same window holding a 0x0 web view (the engine's own
    share), started in turn with the program."""
    repeats = REPEATS if bench.quick else 2 * REPEATS
    program, program_proc, shown, floor, floor_proc = [], [], [], [], []
    web, web_proc = [], []
    size = (442, 373)
    for attempt in range(repeats + 1):  # the first of each is a warm-up, not counted
        # As the program starts: with its built-in service listening.
        harness = bench.harness("--scenario=startup", "--service=builtin")
        painted = harness.wait("painted", 60)
        bench.finish(harness, "startup")
        if painted and attempt:
            program.append((painted["paint_boot_ns"] - harness.spawn_boot_ns) / 1e6)
            program_proc.append((painted["paint_boot_ns"] - painted["process_start_boot_ns"]) / 1e6)
            shown.append((painted["shown_mono_ns"] - harness.spawn_mono_ns) / 1e6)
        if painted:
            size = (painted["width"], painted["height"])
        for web_view, spawned, started in ((False, floor, floor_proc), (True, web, web_proc)):
            times = _floor_start(bench, size, web_view)
            if times and attempt:
                spawned.append(times[0])
                started.append(times[1])
    result = {"window_size": size, "program_ms": summary(program), "floor_ms": summary(floor),
              "web_floor_ms": summary(web), "program_ms_by_proc_stat": summary(program_proc),
              "floor_ms_by_proc_stat": summary(floor_proc),
              "web_floor_ms_by_proc_stat": summary(web_proc), "program_shown_ms": summary(shown)}
    result["ratio"] = ratio(result["program_ms"], result["floor_ms"])
    result["web_view_ratio"] = ratio(result["program_ms"], result["web_floor_ms"])
    return result


def _tick_errors(harness):
    """{run: [(k, error ms)]} against base + k × period."""
    starts = {e["run"]: e for e in harness.of("run-start")}
    errors = {}
    for tick in harness.of("tick"):
        start = starts.get(tick["run"])
        if start:
            ideal = start["base_ns"] + tick["k"] * start["period_ms"] * 1e6
            errors.setdefault(tick["run"], []).append((tick["k"], (tick["ns"] - ideal) / 1e6))
    return errors


def _run_figures(errors):
    ks = [k for k, _ in errors]
    es = [e for _, e in errors]
    return {"ticks": len(es), "error_ms": summary(es), "median_abs_ms": sorted(abs(e) for e in es)[len(es) // 2] if es else None,
            "max_abs_ms": max((abs(e) for e in es), default=None),
            "last_ms": es[-1] if es else None, "drift_ms_per_tick": slope(ks, es)}


def _idle_cpu(samples, tick_times_ns):
    """CPU ms per second of the tree in 2 s windows from 3 s to 13 s after each tick."""
    rates = []
    for at in tick_times_ns:
        inside = [s for s in samples if at + 3e9 <= s["ns"] <= at + 13.5e9]
        for a, b in zip(inside[::2], inside[2::2]):
            # Thread run times: a thread that ends inside a window takes its share along.
            if b["processes"] == a["processes"] and b["run_ns"] >= a["run_ns"]:
                rates.append((b["run_ns"] - a["run_ns"]) / 1e6 / ((b["ns"] - a["ns"]) / 1e9))
    return rates


def ticks(bench):
    """Tick error against start + k × period, idle CPU between ticks, hidden-page cadence."""
    result = {}
    # At the real speed: 15 s a page. The full form waits out the whole run,
    # minimised, and watches the page's cadence past Chromium's 5-minute mark.
    walk_ms = 15000
    bench.standin.configure(walk_ms, "frame")
    args = ["--scenario=run", "--speed=15"]
    args += ["--tick-limit=3"] if bench.quick else ["--minimise"]
    mark = bench.standin.mark()
    harness = bench.harness(*args)
    # The floor's bare timer runs alongside; both sleep between ticks.
    floor = Floor(bench.build_dir, (442, 373), bench.log_dir, f"--ticks={3 if bench.quick else 51}",
                  "--period=15000").start()
    with Sampler(harness, 1.0) as sampler:
        harness.wait("run-end", 900)
    floor.wait("exiting", 120)
    bench.finish(harness, "ticks")
    bench.finish(floor, "ticks")
    errors = _tick_errors(harness).get(1, [])
    floor_errors = _tick_errors(floor).get(1, [])
    start = (harness.of("run-start") or [{}])[0]
    tick_times = [start.get("base_ns", 0)] + [t["ns"] for t in harness.of("tick")]
    real = {"speed_s": 15, "minimised": not bench.quick, "errors_ms": [e for _, e in errors],
            **_run_figures(errors), "outcome": (harness.of("run-end") or [{}])[0].get("outcome"),
            "interval_errors_ms": [b - a for a, b in zip([0] + [e for _, e in errors], [e for _, e in errors])],
            "start_click_ms": start.get("click_ms"),
            # When the last tick came, from the click: 765 s for a whole run at 15 s.
            "last_tick_s": (tick_times[-1] - tick_times[0]) / 1e9 if len(tick_times) > 1 else None,
            "floor": {"errors_ms": [e for _, e in floor_errors], **_run_figures(floor_errors)}}
    real["idle_cpu_ms_per_s"] = summary(_idle_cpu(sampler.samples, tick_times))
    real["pss_mb_over_run"] = [((s["ns"] - tick_times[0]) / 1e9, s["pss_kb"] / 1024,
                                s["anon_kb"] / 1024) for s in sampler.samples]
    queries = [r[0] for r in bench.standin.requests(mark, "/query")]
    if not bench.quick and queries:
        hidden_at = (harness.of("minimised") or [{"ns": tick_times[0]}])[0]["ns"]
        late = [b - a for a, b in zip(queries, queries[1:]) if a - hidden_at > 300e9]
        real["page_cadence_past_5_min_ms"] = summary([d / 1e6 for d in late])
    result["real_speed"] = real

    # Short periods written to the timer; the page walks every 100 ms meanwhile.
    bench.standin.configure(100, "frame")
    harness = bench.harness("--scenario=run", "--speed=15", "--period=100", f"--runs={REPEATS}")
    harness.wait("exiting", 120)
    bench.finish(harness, "ticks")
    per_run = {run: _run_figures(errs) for run, errs in _tick_errors(harness).items()}
    floor = Floor(bench.build_dir, (442, 373), bench.log_dir, "--ticks=51", f"--runs={REPEATS}",
                  "--period=100").start()
    floor.wait("exiting", 120)
    bench.finish(floor, "ticks")
    floor_runs = [_run_figures(errs) for errs in _tick_errors(floor).values()]
    result["short_period"] = {
        "period_ms": 100, "runs": len(per_run),
        "completed": sum(e["outcome"] == "completed" for e in harness.of("run-end")),
        "median_abs_ms": summary([f["median_abs_ms"] for f in per_run.values()]),
        "max_abs_ms": summary([f["max_abs_ms"] for f in per_run.values()]),
        "drift_ms_per_tick": summary([f["drift_ms_per_tick"] for f in per_run.values()]),
        "errors_ms": {run: [e for _, e in errs] for run, errs in _tick_errors(harness).items()},
        "floor_max_abs_ms": summary([f["max_abs_ms"] for f in floor_runs]),
        "floor_median_abs_ms": summary([f["median_abs_ms"] for f in floor_runs])}

    # A minimised window: the page's own timers must keep their cadence.
    bench.standin.configure(100, "frame")
    harness = bench.harness("--scenario=run", "--speed=15", "--minimise")
    minimised = harness.wait("minimised", 60)
    cadence = []
    if minimised:
        sleep_until(minimised["ns"] + int(1.5e9))
        mark = bench.standin.mark()
        time.sleep(5 if bench.quick else 20)
        cadence = intervals_ms([r[0] for r in bench.standin.requests(mark, "/query")])
    bench.finish(harness, "ticks")
    result["minimised_page_cadence_ms"] = {"walk_ms": 100, **summary(cadence)}
    return result
