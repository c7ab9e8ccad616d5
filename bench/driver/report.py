"""The printed table and the SVG plot of a bench run."""

import io


def fmt(figure, digits=1):
    if not figure or figure.get("median") is None:
        return "n/a"
    m, lo, hi = figure["median"], figure["min"], figure["max"]
    return f"{m:.{digits}f} [{lo:.{digits}f}–{hi:.{digits}f}] n={figure['n']}"


def ratio_of(a, b):
    return a["median"] / b["median"] if a.get("median") and b.get("median") else None


def num(value, digits=2, suffix=""):
    return "n/a" if value is None else f"{value:.{digits}f}{suffix}"


def rows(results):
    items = results["items"]
    out = []
    s = items.get("startup")
    if s:
        out.append(("start-up", "process start → first paint, ms", fmt(s["program_ms"]),
                    "floor " + fmt(s["floor_ms"]), num(s["ratio"], 2, "×")))
        if "web_floor_ms" in s:
            out.append(("start-up", "the same against a bare window with a 0x0 web view, ms",
                        fmt(s["program_ms"]), "web floor " + fmt(s["web_floor_ms"]),
                        num(s["web_view_ratio"], 2, "×")))
    m = items.get("memory")
    if m:
        out.append(("memory", f"PSS of the tree in a run, MB (walk {m['walk_ms']} ms)",
                    fmt(m["program_pss_mb"]), "peer " + fmt(m["peer_pss_mb"]), num(m["ratio"], 2, "×")))
        out.append(("memory", "of it anonymous (Pss_Anon), MB", fmt(m["program_anon_mb"]),
                    "peer " + fmt(m["peer_anon_mb"]), num(m["anon_ratio"], 2, "×")))
        out.append(("memory", "processes in the tree", fmt(m["program_processes"], 0),
                    "peer " + fmt(m["peer_processes"], 0), ""))
    v = items.get("service")
    if v:
        for state in ("idle", "run"):
            b, r = v["builtin"][state], v["remote"][state]
            out.append(("service", f"built-in, {state}: PSS MB", fmt(b["pss_mb"]),
                        "remote " + fmt(r["pss_mb"]), num(ratio_of(b["pss_mb"], r["pss_mb"]), 2, "×")))
            out.append(("service", f"built-in, {state}: anonymous MB", fmt(b["anon_mb"]),
                        "remote " + fmt(r["anon_mb"]), num(ratio_of(b["anon_mb"], r["anon_mb"]), 2, "×")))
            out.append(("service", f"built-in, {state}: CPU s/min", fmt(b["cpu_s_per_min"], 2),
                        "remote " + fmt(r["cpu_s_per_min"], 2), ""))
    k = items.get("cli")
    if k:
        w, line = k["window"], k["cli"]
        out.append(("cli", "command line, run: PSS MB", fmt(line["pss_mb"]),
                    "window " + fmt(w["pss_mb"]), num(ratio_of(line["pss_mb"], w["pss_mb"]), 2, "×")))
        out.append(("cli", "command line, run: anonymous MB", fmt(line["anon_mb"]),
                    "window " + fmt(w["anon_mb"]), num(ratio_of(line["anon_mb"], w["anon_mb"]), 2, "×")))
        out.append(("cli", "command line, run: CPU s/min", fmt(line["cpu_s_per_min"], 2),
                    "window " + fmt(w["cpu_s_per_min"], 2),
                    num(ratio_of(line["cpu_s_per_min"], w["cpu_s_per_min"]), 2, "×")))
    c = items.get("cpu")
    if c:
        out.append(("cpu", "CPU s per minute of run", fmt(c["program_cpu_s_per_min"], 2),
                    "peer " + fmt(c["peer_cpu_s_per_min"], 2), num(c["ratio"], 2, "×")))
    t = items.get("ticks")
    if t:
        r = t["real_speed"]
        out.append(("ticks", f"15 s period, error per tick, ms{' (minimised)' if r['minimised'] else ''}",
                    fmt(r["error_ms"], 2), "floor " + fmt(r["floor"]["error_ms"], 2), ""))
        if r["ticks"] >= 10:  # a slope through a few ticks is their jitter, not drift
            out.append(("ticks", "15 s period, drift of the error, ms per tick",
                        num(r["drift_ms_per_tick"], 4), "floor " + num(r["floor"]["drift_ms_per_tick"], 4), ""))
        out.append(("ticks", f"15 s period, last tick ({r['ticks']}) after the click, s",
                    num(r.get("last_tick_s"), 4), f"ideal {15 * r['ticks']}", ""))
        sp = t["short_period"]
        out.append(("ticks", f"{sp['period_ms']} ms period, max |error| per run, ms",
                    fmt(sp["max_abs_ms"], 2), "floor " + fmt(sp["floor_max_abs_ms"], 2),
                    num(ratio_of(sp["max_abs_ms"], sp["floor_max_abs_ms"]), 2, "×")))
        out.append(("ticks", f"{sp['period_ms']} ms period, drift per run, ms per tick",
                    fmt(sp["drift_ms_per_tick"], 4), "", ""))
        out.append(("ticks", "idle CPU between ticks, ms CPU per s", fmt(r["idle_cpu_ms_per_s"], 2),
                    "ideal ≈ 0", ""))
        mc = t["minimised_page_cadence_ms"]
        out.append(("ticks", f"minimised: page step interval, ms (walk {mc['walk_ms']})", fmt(mc, 0),
                    "throttled would be ≥ 1000", ""))
        if "page_cadence_past_5_min_ms" in r:
            out.append(("ticks", "minimised past 5 min: page step interval, ms (walk 15000)",
                        fmt(r["page_cadence_past_5_min_ms"], 0), "throttled would be 60000", ""))
    g = items.get("growth")
    if g:
        for label in ("as built", "history cleared"):
            if label not in g:
                continue
            v = g[label]
            for runs, figure in v["pss_mb_after_runs"].items():
                out.append(("growth", f"after {runs} runs: PSS / anonymous, MB ({label})", fmt(figure),
                            fmt(v["anon_mb_after_runs"][runs]), ""))
            out.append(("growth", f"anonymous MB per run, early / late ({label})",
                        f"{num(v['early_mb_per_run'], 3)} / {num(v['late_mb_per_run'], 3)}",
                        "history " + fmt(v["history_entries_at_end"], 0),
                        "too few runs to tell" if v["grows_without_bound"] is None
                        else "UNBOUNDED" if v["grows_without_bound"] else "bounded"))
            runs = sum(c["runs"] for c in v["curves"])
            out.append(("growth", f"runs completed / reached the maker's page ({label})",
                        f"{sum(c['completed'] for c in v['curves'])}/{runs}",
                        f"{sum(c['makers_page'] for c in v['curves'])}/{runs}", ""))
    k = items.get("soak")
    if k:
        out.append(("soak", "start/cancel cycles right", f"{k['cycles'] - len(k['cycle_failures'])}/{k['cycles']}",
                    f"click ms {fmt(k['cancel_click_ms'], 2)}", ""))
        n = k["kills_requested"]
        out.append(("soak", "renderer kills: failure shown / window idle after",
                    f"{k['kill_failures_reported']}/{n}", f"{k['kill_runs_idle']}/{n}", ""))
        out.append(("soak", "next run completed and on the maker's page",
                    f"{k['next_runs_completed']}/{n}",
                    f"exit code {k['exit_code']}" + ("" if k["exited_by_itself"] else ", stopped"), ""))
    if items.get("heavy"):
        out += heavy_rows(items["heavy"])
    if items.get("isolation"):
        out += isolation_rows(items["isolation"])
    if items.get("spin"):
        out += spin_rows(items["spin"])
    if items.get("wait"):
        out += wait_rows(items["wait"])
    if items.get("jobs"):
        out += jobs_rows(items["jobs"])
    out.append(("all", "helper processes left after exit", str(len(results["leftovers"])), "", ""))
    foreign = (items.get("memory") or {}).get("foreign_engine_processes")
    if foreign:
        out.append(("note", "other web engine processes on the machine during memory", str(foreign),
                    "PSS of shared libraries is lower then", ""))
    return out


def heavy_rows(h):
    out = []
    figures = (("cpu_s", "CPU s of the tree over the walk", 2), ("peak_pss_mb", "peak PSS, MB", 1),
               ("peak_anon_mb", "peak Pss_Anon, MB", 1), ("mb_fetched", "MB the stand-in sent", 2),
               ("requests", "requests", 0))
    title = f"{h['pages']} heavy pages, one every {h['walk_ms']} ms"
    if h.get("variant"):
        title += f", pages with {h['variant'].lstrip('&')}"
    for key, label, digits in figures:
        ratios = lambda name: num(h[f"{name}_ratios"][key], 2, "×") if key in h[f"{name}_ratios"] else ""
        out.append(("heavy", f"{label} ({title})", fmt(h["program"][key], digits),
                    "peer " + fmt(h["peer"][key], digits), ratios("program")))
        if "before" in h:
            out.append(("heavy", "  the same, the program before its walk was trimmed",
                        fmt(h["before"][key], digits), "peer " + fmt(h["peer"][key], digits),
                        ratios("before")))
    return out


SHARED = "  the same, the program without --site-per-process"


def isolation_rows(i):
    out = []
    title = f"{i['pages']} query pages on {i['sites']} sites, one every {i['walk_ms']} ms"
    for key, label, digits in (("peak_pss_mb", "peak PSS, MB", 1), ("peak_anon_mb", "peak Pss_Anon, MB", 1),
                               ("renderers_max", "renderers at most", 0),
                               ("renderers_median", "renderers, median of the samples", 0)):
        ratios = lambda name: num(i[f"{name}_ratios"].get(key), 2, "×") if f"{name}_ratios" in i else ""
        out.append(("isolation", f"{label} ({title})", fmt(i["program"][key], digits),
                    "peer " + fmt(i["peer"][key], digits), ratios("program")))
        if "shared" in i:
            out.append(("isolation", SHARED, fmt(i["shared"][key], digits),
                        "peer " + fmt(i["peer"][key], digits), ratios("shared")))
    return out


def spin_rows(p):
    out = []
    after = p["pages"] - p["spin_step"]
    for key, label, digits in (
            ("pages_after_spin", f"pages asked for after the spinning one (of {after})", 0),
            ("max_late_ms_after_spin", "latest of them against the walk's step, ms", 0),
            ("spinner_cpu_until_removed_s", "spinning renderer's CPU until the next page, s", 2),
            ("spinner_cpu_s", f"its CPU until gone (watched up to {p['linger_s']} s more), s", 2),
            ("spinner_gone_after_next_s", "gone after the next page was asked for, s", 2)):
        out.append(("spin", label, fmt(p["program"][key], digits),
                    "peer " + fmt(p["peer"][key], digits), ""))
        if "shared" in p:
            out.append(("spin", SHARED, fmt(p["shared"][key], digits), "", ""))
    return out


def wait_rows(w):
    out = []
    title = f"CPU s a minute, a walk waiting {w['walk_ms'] // 1000} s a page on {w['page']}"
    for name in w["subjects"][:-1]:
        label = title if name == "program" else f"  the same, {name}"
        out.append(("wait", label, fmt(w[name]["cpu_s_per_min"], 3),
                    "peer " + fmt(w["peer"]["cpu_s_per_min"], 3),
                    num(w.get(f"{name.replace(' ', '_')}_ratio"), 2, "×")))
    return out


def jobs_rows(j):
    out = []
    title = (f"{j['domains']} domains, 52 pages each on {j['hosts']} hosts, "
             f"{j['speed']} s a page at {j['scale_ms_per_s']} ms a second")
    for layout in JOB_LAYOUTS:
        if layout in j:
            out += _jobs_layout_rows(j, j[layout], f"{layout}: ", title)
    return out


JOB_LAYOUTS = ("one site", "sites apart")  # items_jobs.LAYOUTS: the query hosts one site, or each its own


def _jobs_layout_rows(j, lay, prefix, title):
    out = []
    one, four = lay["jobs_1"], lay["jobs_4"]
    for key, label, digits in (("wall_s", f"wall time, s ({title})", 1),
                               ("peak_anon_mb", "peak Pss_Anon of the tree, MB", 1),
                               ("cpu_s_per_page", "CPU s of the tree a page", 3),
                               ("pages", "pages the summaries count", 0),
                               ("smallest_gap_ms", f"smallest gap between two page requests to one host, "
                                                   f"ms (spacing {j['spacing_ms']})", 1)):
        out.append(("jobs", f"{prefix}--jobs 4: {label}", fmt(four[key], digits),
                    "--jobs 1 " + fmt(one[key], digits), num(lay["ratios"].get(key), 2, "×")))
    return out


def _spin_on_time(p):
    """The latest page after the spinning one, in walk steps late; None where
    one of them never came."""
    walks = [w for w in p["program"]["walks"] if w]
    if not walks or any(w["pages_after_spin"] < p["pages"] - p["spin_step"] for w in walks):
        return None
    return max(w["max_late_ms_after_spin"] for w in walks) / p["walk_ms"]


def _growth_ratio(g):
    anon = (g or {}).get("as built", {}).get("anon_mb_after_runs")
    if not anon:
        return None, None
    runs = sorted(anon, key=int)
    return ratio_of(anon[runs[-1]], anon[runs[0]]), runs[-1]


AT_LEAST = "at least"  # a goal's mark: the figure must reach its limit, not stay under it


def goals(results):
    """(goal, measured ratio, met / missed) for each goal whose item ran."""
    items = results["items"]
    found = []
    h = items.get("heavy")
    if h:
        r = h["program_ratios"]
        found += [("heavy walk: CPU ≤ 0.4× headless Chromium", r["cpu_s"], 0.4),
                  ("heavy walk: bytes fetched ≤ 0.3× headless Chromium", r["mb_fetched"], 0.3),
                  ("heavy walk: peak Pss_Anon ≤ 0.5× headless Chromium", r["peak_anon_mb"], 0.5)]
    if items.get("cpu"):
        found.append(("beacon page: CPU ≤ 0.8× headless Chromium", items["cpu"]["ratio"], 0.8))
    if items.get("spin"):
        found.append(("spin page: every later page asked for, ≤ 0.25 step late",
                      _spin_on_time(items["spin"]), 0.25, " steps"))
    if items.get("wait"):
        found.append(("waiting walk: CPU ≤ 0.8× headless Chromium", items["wait"].get("program_ratio"), 0.8))
        if "cli_ratio" in items["wait"]:
            found.append(("waiting walk, command line: CPU ≤ 0.8× headless Chromium",
                          items["wait"]["cli_ratio"], 0.8))
    j = items.get("jobs")
    for layout in JOB_LAYOUTS if j else ():
        if layout not in j:
            continue
        r, at = j[layout]["ratios"], f"jobs ({layout})"
        found += [(f"{at}: --jobs 4 wall time ≤ 0.3× --jobs 1", r["wall_s"], 0.3),
                  (f"{at}: peak Pss_Anon ≤ 2.5× --jobs 1", r["peak_anon_mb"], 2.5),
                  (f"{at}: CPU a page ≤ 1.1× --jobs 1", r["cpu_s_per_page"], 1.1),
                  # Not a ratio: the smallest gap itself, which must not fall below the spacing.
                  (f"{at}: no host asked twice within the spacing ({j['spacing_ms']} ms scaled)",
                   j[layout]["smallest_gap_ms_with_jobs"], j["spacing_ms"], " ms", AT_LEAST)]
    if items.get("startup"):
        found.append(("start-up ≤ 1.05× the web-view floor", items["startup"].get("web_view_ratio"), 1.05))
    if items.get("growth"):
        measured, last = _growth_ratio(items["growth"])
        found.append((f"Pss_Anon after {last} runs ≤ 1.1× after 1", measured, 1.1))
    def verdict(measured, limit, at_least):
        if measured is None:
            return "n/a"
        return "met" if (measured >= limit if at_least else measured <= limit) else "MISSED"

    return [(goal, measured, verdict(measured, limit, AT_LEAST in rest), *rest[:1])
            for goal, measured, limit, *rest in found]


def _columns(header, body):
    widths = [max(len(str(r[i])) for r in [header, *body]) for i in range(len(header))]
    line = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
    return [line(header), line(["-" * w for w in widths]), *map(line, body)]


def table(results):
    header = ("item", "figure (median [min–max])", "program", "peer / floor", "ratio")
    lines = _columns(header, rows(results))
    found = goals(results)
    if found:
        lines += ["", *_columns(("goal", "measured ratio", "verdict"),
                                [(goal, num(measured, 2, unit[0] if unit else "×"), verdict)
                                 for goal, measured, verdict, *unit in found])]
    return "\n".join(lines)


def _panel(axes, title, xlabel, ylabel, series, markers=()):
    axes.set_title(title, loc="left", fontsize=10, fontweight="bold")
    axes.set_xlabel(xlabel)
    axes.set_ylabel(ylabel)
    if not any(points for _, points in series):
        axes.text(0.5, 0.5, "no data", transform=axes.transAxes, ha="center")
        return
    for label, points in series:
        axes.plot([p[0] for p in points], [p[1] for p in points], label=label, linewidth=1.2)
    for marker in markers:
        axes.axvline(marker, color="#d62728", linestyle="--", linewidth=0.8)
    axes.grid(True, color="#eee")
    axes.legend(fontsize=8, loc="upper right")


def svg(results):
    items = results["items"]
    panels = []
    t = items.get("ticks")
    if t:
        series = [(f"15 s period ({'minimised' if t['real_speed']['minimised'] else 'shown'})",
                   list(enumerate(t["real_speed"]["errors_ms"], 1)))]
        for run, errors in t["short_period"]["errors_ms"].items():
            series.append((f"100 ms period, run {run}", list(enumerate(errors, 1))))
        panels.append(("Tick error against start + k × period", "tick k", "error, ms", series, ()))
    k = items.get("soak")
    if k:
        panels.append(("Memory of the program's tree over the soak (dashed: renderer killed)", "time, s",
                       "MB", [("PSS", [(p[0], p[1]) for p in k["pss_mb_over_soak"]]),
                              ("anonymous", [(p[0], p[3]) for p in k["pss_mb_over_soak"]])],
                       k["kills_at_s"]))
    g = items.get("growth")
    if g:
        series = []
        for label in ("as built", "history cleared"):
            for i, curve in enumerate(g.get(label, {}).get("curves", [])):
                series.append((f"{label}, try {i + 1}", [(p["runs"], p["anon_mb"]) for p in curve["points"]]))
        panels.append(("Anonymous memory of the tree after consecutive runs", "runs", "MB", series, ()))
    r = t["real_speed"] if t else None
    if r and r["pss_mb_over_run"]:
        panels.append(("Memory of the tree during the 15 s-period run", "time since start, s", "MB",
                       [("PSS", [(p[0], p[1]) for p in r["pss_mb_over_run"] if p[0] >= 0]),
                        ("anonymous", [(p[0], p[2]) for p in r["pss_mb_over_run"] if p[0] >= 0])], ()))
    # Imported here: the table needs no plotting library.
    import matplotlib
    matplotlib.use("svg")
    from matplotlib import pyplot

    figure, axes = pyplot.subplots(max(len(panels), 1), 1, figsize=(9, 2.6 * max(len(panels), 1)),
                                   squeeze=False)
    for row, (title, xl, yl, series, markers) in zip(axes[:, 0], panels):
        _panel(row, title, xl, yl, series, markers)
    if not panels:
        axes[0, 0].set_axis_off()
    figure.tight_layout()
    out = io.StringIO()
    figure.savefig(out, format="svg")
    pyplot.close(figure)
    return out.getvalue()
