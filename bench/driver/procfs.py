"""Process trees as /proc shows them: members, PSS, CPU time, identity.

A tree is a root process and every descendant, found through
/proc/<pid>/task/*/children. The driver makes itself a child subreaper, so a
helper that outlives its parent (or a daemon that double-forks, as Chromium's
crash handler does) is adopted by the driver instead of init, and stays in
sight.
"""

import ctypes
import os
import signal
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def _read(path, mode="r"):
    try:
        with open(path, mode) as f:
            return f.read()
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None


def children(pid):
    found = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except (FileNotFoundError, ProcessLookupError):
        return found
    for task in tasks:
        text = _read(f"/proc/{pid}/task/{task}/children")
        if text:
            found.extend(int(child) for child in text.split())
    return found


def tree(roots):
    """Every live process under `roots` (a pid or a list), roots included."""
    pending = [roots] if isinstance(roots, int) else list(roots)
    seen = []
    while pending:
        pid = pending.pop()
        if pid in seen or not os.path.exists(f"/proc/{pid}"):
            continue
        seen.append(pid)
        pending.extend(children(pid))
    return seen


def _stat_fields(pid):
    text = _read(f"/proc/{pid}/stat")
    if text is None:
        return None
    # Fields after the command name, which may hold spaces and parentheses.
    return text[text.rindex(")") + 2:].split()


def state(pid):
    fields = _stat_fields(pid)
    return fields[0] if fields else None


def start_ticks(pid):
    fields = _stat_fields(pid)
    return int(fields[19]) if fields else None


def identity(pid):
    """(pid, start time): unlike a pid alone, never reused."""
    return (pid, start_ticks(pid))


def alive(ident):
    pid, start = ident
    return start is not None and start_ticks(pid) == start and state(pid) not in (None, "Z", "X")


def cpu_seconds(pid):
    """utime + stime of the process and of its children that it has reaped."""
    fields = _stat_fields(pid)
    if not fields:
        return 0.0
    return sum(int(fields[i]) for i in (11, 12, 13, 14)) / CLOCK_TICKS


def run_ns(pid):
    """Time on a CPU of the live threads, in nanoseconds (schedstat), for
    windows too short for the 10 ms steps of utime and stime."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except (FileNotFoundError, ProcessLookupError):
        return 0
    for task in tasks:
        text = _read(f"/proc/{pid}/task/{task}/schedstat")
        if text:
            total += int(text.split()[0])
    return total


def memory_kb(pid):
    """(Pss, Pss_Anon) in kB. Pss_Anon leaves out the file pages (libraries)
    whose share changes whenever another process maps the same files."""
    text = _read(f"/proc/{pid}/smaps_rollup")
    found = {}
    for line in (text or "").splitlines():
        key, _, rest = line.partition(":")
        if key in ("Pss", "Pss_Anon"):
            found[key] = int(rest.split()[0])
    return found.get("Pss", 0), found.get("Pss_Anon", 0)


ENGINE_NAMES = ("QtWebEngineProcess", "chromium")


def foreign_engines(own):
    """Web engine processes on this machine outside the trees `own`: they
    share library pages with ours and so lower our PSS while they run."""
    count = 0
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) not in own:
            args = cmdline(int(entry))
            if args and any(name in args[0] for name in ENGINE_NAMES):
                count += 1
    return count


def cmdline(pid):
    raw = _read(f"/proc/{pid}/cmdline", "rb")
    if not raw:
        return []
    args = [part.decode(errors="replace") for part in raw.split(b"\0") if part]
    # Chromium's helpers rewrite their command line as one string with spaces.
    return args[0].split() if len(args) == 1 else args


def kind(pid):
    """A short name for a process: the program, a helper's --type, or its command."""
    args = cmdline(pid)
    if not args:
        return "?"
    name = os.path.basename(args[0])
    for arg in args[1:]:
        if arg.startswith("--type="):
            sub = arg[7:]
            for other in args[1:]:
                if other.startswith("--utility-sub-type="):
                    sub += ":" + other.split("=", 1)[1].split(".")[0]
            return f"{name}/{sub}"
    return name


def snapshot(roots, with_pss=True):
    """{pid: {"kind", "cpu", "pss_kb"}} for the whole tree at this moment."""
    members = {}
    for pid in tree(roots):
        pss, anon = memory_kb(pid) if with_pss else (0, 0)
        members[pid] = {"kind": kind(pid), "cpu": cpu_seconds(pid), "run_ns": run_ns(pid),
                        "pss_kb": pss, "anon_kb": anon}
    return members


def totals(members):
    return {key: sum(m[key] for m in members.values())
            for key in ("pss_kb", "anon_kb", "cpu", "run_ns")}


def adopted(managed):
    """The driver's own children that it did not start: adopted orphans."""
    return [pid for pid in children(os.getpid()) if pid not in managed]


def reap(pids):
    for pid in pids:
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass


def kill_all(idents, sig=signal.SIGKILL):
    for ident in idents:
        if alive(ident):
            try:
                os.kill(ident[0], sig)
            except ProcessLookupError:
                pass


def wait_gone(idents, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not any(alive(i) for i in idents):
            return []
        time.sleep(0.05)
    return [i for i in idents if alive(i)]
