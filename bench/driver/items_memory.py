"""Memory and CPU of the whole tree during a run, against the peer, and memory
after many consecutive runs."""

import time

from bench_context import REPEATS, sleep_until
from stats import cpu_per_minute, ratio, summary


def _measure_tree(subject, zero_ns, settle_s, window_s):
    """PSS (median of 1 s samples) and CPU s/min over [zero+settle, zero+settle+window]."""
    sleep_until(zero_ns + int(settle_s * 1e9))
    first = subject.sample()
    samples = [first]
    for second in range(1, int(window_s) + 1):
        sleep_until(first["ns"] + int(second * 1e9))
        samples.append(subject.sample())
    last = samples[-1]
    by_kind = {}
    for member in last["members"].values():
        entry = by_kind.setdefault(member["kind"], {"count": 0, "pss_kb": 0, "anon_kb": 0})
        entry["count"] += 1
        entry["pss_kb"] += member["pss_kb"]
        entry["anon_kb"] += member["anon_kb"]
    middle = lambda key: sorted(s[key] for s in samples)[len(samples) // 2] / 1024
    return {"pss_mb": middle("pss_kb"), "anon_mb": middle("anon_kb"),
            "cpu_s_per_min": cpu_per_minute(first, last), "processes": last["processes"],
            "foreign_engines": max(s["foreign"] for s in samples), "by_kind": by_kind,
            "window": (first["ns"], last["ns"])}


def memory_and_cpu(bench):
    """PSS and CPU of the whole tree while a run is under way, program vs peer."""
    walk_ms = 1000
    bench.standin.configure(walk_ms, "frame")
    settle, window = (3, 5) if bench.quick else (10, 30)
    runs = {"program": [], "peer": []}
    peer_command = None
    for attempt in range(REPEATS):
        order = ("program", "peer") if attempt % 2 == 0 else ("peer", "program")
        for name in order:
            mark = bench.standin.mark()
            subject = bench.harness("--scenario=run", "--speed=15") if name == "program" else bench.peer()
            if name == "peer":
                peer_command = subject.argv
            zero = bench.wait_for_batch_page(mark)
            if zero is None:
                bench.finish(subject, "memory")
                runs[name].append(None)
                continue
            measured = _measure_tree(subject, zero, settle, window)
            start, end = measured.pop("window")
            measured["query_pages"] = len([r for r in bench.standin.requests(mark, "/query")
                                           if start <= r[0] <= end])
            bench.finish(subject, "memory")
            runs[name].append(measured)

    def figure(name, key):
        return summary([r[key] if r else None for r in runs[name]])

    memory = {"walk_ms": walk_ms, "settle_s": settle, "window_s": window,
              "program_pss_mb": figure("program", "pss_mb"), "peer_pss_mb": figure("peer", "pss_mb"),
              "program_anon_mb": figure("program", "anon_mb"), "peer_anon_mb": figure("peer", "anon_mb"),
              "foreign_engine_processes": max((r["foreign_engines"] for v in runs.values()
                                               for r in v if r), default=0),
              "program_processes": figure("program", "processes"),
              "peer_processes": figure("peer", "processes"),
              "program_by_kind": next((r["by_kind"] for r in runs["program"] if r), {}),
              "peer_by_kind": next((r["by_kind"] for r in runs["peer"] if r), {}),
              "peer_command": peer_command}
    memory["ratio"] = ratio(memory["program_pss_mb"], memory["peer_pss_mb"])
    memory["anon_ratio"] = ratio(memory["program_anon_mb"], memory["peer_anon_mb"])
    cpu = {"walk_ms": walk_ms, "window_s": window,
           "program_cpu_s_per_min": figure("program", "cpu_s_per_min"),
           "peer_cpu_s_per_min": figure("peer", "cpu_s_per_min"),
           "program_query_pages": figure("program", "query_pages"),
           "peer_query_pages": figure("peer", "query_pages")}
    cpu["ratio"] = ratio(cpu["program_cpu_s_per_min"], cpu["peer_cpu_s_per_min"])
    return memory, cpu


def growth(bench):
    """Memory after 1, 10 and 50 consecutive quick runs (each run ~52 navigations)."""
    checkpoints = [1, 3, 6] if bench.quick else [1, 10, 20, 30, 40, 50]
    variants = [("as built", [])] + ([] if bench.quick else [("history cleared", ["--clear-history"])])
    # At 50 ms a tick a run takes 2.6 s, about what the page needs for its 52
    # steps: the maker's page is often asked for while a step still loads, and
    # then loads with no loadFinished of its own. The harness asks the page
    # what it shows.
    result = {"checkpoints": checkpoints, "walk_ms": 10, "walk_mode": "top", "period_ms": 50}
    for label, extra in variants:
        bench.standin.configure(10, "top")
        curves = []
        # The quick form's tries are the paired items' few: its six runs can
        # say whether memory comes back, not whether it is bounded.
        for _ in range(bench.repeats):
            harness = bench.harness("--scenario=run", "--speed=15", "--period=50",
                                    f"--runs={checkpoints[-1]}",
                                    "--checkpoints=" + ",".join(map(str, checkpoints)),
                                    "--collect-garbage", *extra, extra_flags="--js-flags=--expose-gc")
            curve = []
            for runs in checkpoints:
                point = harness.wait("checkpoint", 300, lambda e, n=runs: e["runs"] == n)
                if not point:
                    break
                time.sleep(1.5)  # let the maker's page settle
                samples = [harness.sample() for _ in range(5) if not time.sleep(0.3)]
                middle = lambda key: sorted(s[key] for s in samples)[2] / 1024
                curve.append({"runs": runs, "pss_mb": middle("pss_kb"), "anon_mb": middle("anon_kb"),
                              "gc": point["gc"],
                              "history": point["history"], "processes": samples[-1]["processes"],
                              "foreign_engines": max(s["foreign"] for s in samples)})
                harness.send("continue")
            ends = harness.of("run-end")
            bench.finish(harness, "growth")
            curves.append({"points": curve, "completed": sum(e["outcome"] == "completed" for e in ends),
                           "makers_page": sum(e["makers_page"] for e in ends), "runs": len(ends)})
        def after(key):
            return {str(runs): summary([c["points"][i][key] for c in curves if len(c["points"]) > i])
                    for i, runs in enumerate(checkpoints)}

        figures, anon = after("pss_mb"), after("anon_mb")
        first, mid, last = checkpoints[0], checkpoints[-2], checkpoints[-1]
        # Judged on the tree's anonymous memory: the PSS of library pages moves
        # with whatever else on the machine maps the same libraries.
        early = (anon[str(mid)]["median"] - anon[str(first)]["median"]) / (mid - first)
        late = (anon[str(last)]["median"] - anon[str(mid)]["median"]) / (last - mid)
        history = [c["points"][-1]["history"] for c in curves if c["points"]]
        result[label] = {
            "pss_mb_after_runs": figures, "anon_mb_after_runs": anon, "curves": curves,
            "early_mb_per_run": early, "late_mb_per_run": late,
            "history_entries_at_end": summary(history),
            # Bounded: the late runs add less than 0.1 MB each, or a third of
            # what the early ones did. Six runs are too few to tell (None).
            "grows_without_bound": None if bench.quick else late > 0.1 and late > early / 3}
    return result
