"""What the bench measures: the harness (the program's frame and engine), its
peer (Debian's headless Chromium) and the floor window, each a process tree
that is sampled from outside and checked for leftovers when it ends."""

import json
import os
import signal
import subprocess
import tempfile
import threading
import time

import procfs

MANAGED = set()  # pids this driver started itself; any other child of it is an adopted orphan


class Subject:
    def __init__(self, name, argv, env=None, log_dir="/tmp", stdin=subprocess.DEVNULL):
        self.name, self.argv, self.env = name, argv, env
        self.log_path = os.path.join(log_dir, f"{name}-{time.monotonic_ns()}.log")
        self._stdin = stdin
        self.process = None
        self.seen = set()  # identities of every process seen in the tree
        self.spawn_boot_ns = self.spawn_mono_ns = None

    def start(self):
        log = open(self.log_path, "ab")
        self.spawn_boot_ns = time.clock_gettime_ns(time.CLOCK_BOOTTIME)
        self.spawn_mono_ns = time.monotonic_ns()
        self.process = subprocess.Popen(self.argv, env=self.env, stdin=self._stdin,
                                        stdout=self._stdout(log), stderr=log)
        log.close()
        MANAGED.add(self.process.pid)
        self.seen.add(procfs.identity(self.process.pid))
        return self

    def _stdout(self, log):
        return log

    @property
    def pid(self):
        return self.process.pid

    def roots(self):
        return [self.pid] + procfs.adopted(MANAGED)

    def sample(self, with_pss=True):
        members = procfs.snapshot(self.roots(), with_pss)
        for pid in members:
            self.seen.add(procfs.identity(pid))
        total = procfs.totals(members)
        return {"ns": time.monotonic_ns(), "pss_kb": total["pss_kb"], "anon_kb": total["anon_kb"],
                "cpu_s": total["cpu"], "run_ns": total["run_ns"], "processes": len(members),
                "foreign": procfs.foreign_engines(set(members)) if with_pss else 0,
                "members": members}

    def renderers(self):
        return [pid for pid in procfs.tree(self.roots()) if "--type=renderer" in procfs.cmdline(pid)]

    def stop(self, timeout=20):
        """Asks the subject to end, then waits; returns (exit code, leftovers)."""
        if self.process.poll() is None:
            self.request_stop()
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.send_signal(signal.SIGTERM)
            try:
                code = self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                code = self.process.wait()
        return code, self.leftovers()

    def request_stop(self):
        self.process.send_signal(signal.SIGTERM)

    def leftovers(self, grace=5):
        """Processes of this tree still alive `grace` seconds after the root
        exited; they are killed (they are ours) and described."""
        MANAGED.discard(self.pid)
        orphans = procfs.tree(procfs.adopted(MANAGED))
        for pid in orphans:
            self.seen.add(procfs.identity(pid))
        remaining = procfs.wait_gone([i for i in self.seen if i[0] != self.pid], grace)
        described = [{"pid": pid, "kind": procfs.kind(pid)} for pid, _ in remaining]
        procfs.kill_all(remaining)
        procfs.wait_gone(remaining, 5)
        procfs.reap(procfs.adopted(MANAGED))
        return described


class Talker(Subject):
    """A bench executable that reports in "BENCH {json}" lines and takes command lines."""

    def __init__(self, name, argv, env, log_dir):
        super().__init__(name, argv, env=env, log_dir=log_dir, stdin=subprocess.PIPE)
        self.events = []
        self._cond = threading.Condition()
        self._reader = None

    def _stdout(self, log):
        return subprocess.PIPE

    def start(self):
        super().start()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        return self

    def _read(self):
        with open(self.log_path, "ab") as log:
            for raw in self.process.stdout:
                if raw.startswith(b"BENCH "):
                    event = json.loads(raw[6:])
                    with self._cond:
                        self.events.append(event)
                        self._cond.notify_all()
                else:
                    log.write(raw)
        with self._cond:
            self._cond.notify_all()

    def wait(self, name, timeout, where=lambda e: True, after=0):
        """The first event `name` (at index >= after) that `where` accepts, or None."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for event in self.events[after:]:
                    if event["event"] == name and where(event):
                        return event
                left = deadline - time.monotonic()
                if left <= 0 or (self.process.poll() is not None and not self._reader.is_alive()):
                    return None
                self._cond.wait(min(left, 0.5))

    def of(self, name):
        with self._cond:
            return [e for e in self.events if e["event"] == name]

    def send(self, line):
        try:
            self.process.stdin.write((line + "\n").encode())
            self.process.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass

    def request_stop(self):
        self.send("quit")

    def leftovers(self, grace=5):
        with self._cond, open(self.log_path.replace(".log", ".events.jsonl"), "a") as f:
            f.writelines(json.dumps(e, ensure_ascii=False) + "\n" for e in self.events)
        return super().leftovers(grace)


class Harness(Talker):
    """The bench harness: the program's frame, handlers and engine."""

    def __init__(self, build_dir, args, chromium_env, log_dir):
        super().__init__("harness", [os.path.join(build_dir, "bench", "tarnel_bench_harness"), *args],
                         chromium_env, log_dir)


class Floor(Talker):
    """The bare window; with ticks=N also a bare precise timer. With web_view,
    the bare window holding a 0x0 web view, under the program's engine flags."""

    def __init__(self, build_dir, size, log_dir, *args, web_view=False, env=None):
        name = "tarnel_bench_web_floor" if web_view else "tarnel_bench_floor"
        super().__init__("web-floor" if web_view else "floor",
                         [os.path.join(build_dir, "bench", name), f"--size={size[0]}x{size[1]}", *args],
                         env, log_dir)

    def request_stop(self):
        self.process.send_signal(signal.SIGTERM)


class Peer(Subject):
    """Debian's Chromium, headless, showing the same stand-in page."""

    FLAGS = ["--headless", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-gpu"]

    def __init__(self, url, rules, log_dir):
        self.profile = tempfile.mkdtemp(prefix="tarnel-bench-peer-")
        argv = ["chromium", *self.FLAGS, f"--user-data-dir={self.profile}"]
        if os.geteuid() == 0:
            argv.append("--no-sandbox")  # Chromium's sandbox cannot start as root
        argv += [rules, url]
        super().__init__("peer", argv, log_dir=log_dir)

    def stop(self, timeout=20):
        result = super().stop(timeout)
        subprocess.run(["rm", "-rf", self.profile], check=False)
        return result


class Sampler:
    """Samples a subject's tree in the background every `interval` seconds."""

    def __init__(self, subject, interval, with_pss=True):
        self.subject, self.interval, self.with_pss = subject, interval, with_pss
        self.samples = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def _run(self):
        while not self._stop.is_set() and self.subject.process.poll() is None:
            sample = self.subject.sample(self.with_pss)
            sample.pop("members")
            self.samples.append(sample)
            self._stop.wait(self.interval)
