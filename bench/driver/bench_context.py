"""What every item shares: the stand-in service, how to start the program's
harness and its peer, and the leftovers found so far."""

import os
import time

from standin import host_rules
from subjects import Harness, Peer

REPEATS = 5
# The quick form's tries of the paired items (service, cli): enough for a
# median of two alternations, and the form stays under 8 minutes.
QUICK_REPEATS = 2


class Bench:
    def __init__(self, build_dir, standin, quick, log_dir):
        self.build_dir, self.standin, self.quick, self.log_dir = build_dir, standin, quick, log_dir
        self.repeats = QUICK_REPEATS if quick else REPEATS
        self.rules = host_rules(standin.port)
        env = dict(os.environ)
        # The program appends its own switches to whatever the variable holds.
        flags = env.get("QTWEBENGINE_CHROMIUM_FLAGS", "")
        env["QTWEBENGINE_CHROMIUM_FLAGS"] = (flags + " " if flags else "") + f'"{self.rules}"'
        self.harness_env = env
        self.leftovers = []

    def harness(self, *args, extra_flags=""):
        env = dict(self.harness_env)
        if extra_flags:
            env["QTWEBENGINE_CHROMIUM_FLAGS"] += " " + extra_flags
        return Harness(self.build_dir, list(args), env, self.log_dir).start()

    def peer(self):
        return Peer(self.standin.batch_url(), self.rules, self.log_dir).start()

    def finish(self, subject, item, timeout=30):
        code, left = subject.stop(timeout)
        for entry in left:
            self.leftovers.append({"item": item, "subject": subject.name, **entry})
        return code, left

    def wait_for_batch_page(self, mark, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.standin.requests(mark, "/seo/seo.asp"):
                return self.standin.requests(mark, "/seo/seo.asp")[0][0]
            time.sleep(0.02)
        return None


def sleep_until(ns):
    delay = (ns - time.monotonic_ns()) / 1e9
    if delay > 0:
        time.sleep(delay)
