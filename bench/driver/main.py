"""Runs the bench items inside an X session, prints the table and writes
results.json and bench.svg. Started by bench/run."""

import argparse
import datetime
import json
import os
import platform
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import items_cli  # noqa: E402
import items_heavy  # noqa: E402
import items_jobs  # noqa: E402
import items_memory  # noqa: E402
import items_service  # noqa: E402
import items_sites  # noqa: E402
import items_soak  # noqa: E402
import items_speed  # noqa: E402
import items_wait  # noqa: E402
import procfs  # noqa: E402
import report  # noqa: E402
from bench_context import Bench  # noqa: E402
from standin import StandIn  # noqa: E402

ITEMS = {"startup": items_speed.startup, "ticks": items_speed.ticks,
         "growth": items_memory.growth, "soak": items_soak.soak,
         "service": items_service.service, "cli": items_cli.cli, "heavy": items_heavy.heavy,
         "isolation": items_sites.isolation, "spin": items_sites.spin, "wait": items_wait.wait,
         "jobs": items_jobs.jobs}

ORDER = ["startup", "memory", "ticks", "growth", "soak", "service", "cli", "heavy", "isolation", "spin", "wait",
         "jobs"]


def package_version(name):
    found = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return found.stdout.strip() or None


def machine():
    with open("/proc/meminfo") as f:
        mem_kb = int(f.readline().split()[1])
    return {"cores": os.cpu_count(), "memory_gb": round(mem_kb / 1024 / 1024, 1),
            "kernel": platform.release(), "euid": os.geteuid(),
            "qt_webengine": package_version("libqt6webenginecore6"),
            "chromium": package_version("chromium")}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quick", action="store_true", help="a short form of every item")
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--only", help="comma-separated items: " + ",".join(ORDER))
    parser.add_argument("--before-build-dir", help="the program before its walk was trimmed (heavy)")
    parser.add_argument("--shared-build-dir",
                        help="the program without --site-per-process (isolation, spin)")
    parser.add_argument("--wait-before-build-dir",
                        help="the program before its waiting walk was trimmed (wait)")
    options = parser.parse_args()
    chosen = options.only.split(",") if options.only else ORDER

    procfs.become_subreaper()
    log_dir = tempfile.mkdtemp(prefix="tarnel-bench-logs-")
    results = {"form": "quick" if options.quick else "full",
               "started": datetime.datetime.now().isoformat(timespec="seconds"),
               "machine": machine(), "logs": log_dir, "items": {}, "seconds": {}}
    run_began = time.monotonic()
    with StandIn() as standin:
        bench = Bench(options.build_dir, standin, options.quick, log_dir)
        bench.before_dir = options.before_build_dir
        bench.shared_dir = options.shared_build_dir
        bench.wait_before_dir = options.wait_before_build_dir
        for name in chosen:
            began = time.monotonic()
            print(f"[bench] {name} …", flush=True)
            if name == "memory":
                results["items"]["memory"], results["items"]["cpu"] = items_memory.memory_and_cpu(bench)
            else:
                results["items"][name] = ITEMS[name](bench)
            results["seconds"][name] = round(time.monotonic() - began, 1)
            print(f"[bench] {name}: {results['seconds'][name]} s "
                  f"({round(time.monotonic() - run_began)} s so far)", flush=True)
        results["leftovers"] = bench.leftovers

    json_path = os.path.join(options.out_dir, "results.json")
    with open(json_path, "w") as f:
        json.dump(results, f, indent=1, ensure_ascii=False)
    svg_path = os.path.join(options.out_dir, "bench.svg")
    with open(svg_path, "w") as f:
        f.write(report.svg(results))
    print()
    print(report.table(results))
    print(f"\n{json_path}\n{svg_path}\nlogs: {log_dir}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
