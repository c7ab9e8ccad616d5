"""Process trees: members, PSS, CPU time, identity, through psutil.

A tree is a root process and every descendant. The driver makes itself a
child subreaper, so a helper that outlives its parent (or a daemon that
double-forks, as Chromium's crash handler does) is adopted by the driver
instead of init, and stays in sight.
"""

import ctypes
import os
import signal

import psutil

PR_SET_CHILD_SUBREAPER = 36
_GONE = (psutil.NoSuchProcess, psutil.ZombieProcess, psutil.AccessDenied)


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def children(pid):
    try:
        return [child.pid for child in psutil.Process(pid).children()]
    except _GONE:
        return []


def tree(roots):
    """Every live process under `roots` (a pid or a list), roots included."""
    found = []
    for root in [roots] if isinstance(roots, int) else list(roots):
        try:
            process = psutil.Process(root)
            members = [process, *process.children(recursive=True)]
        except _GONE:
            continue
        found.extend(p.pid for p in members if p.pid not in found)
    return found


def state(pid):
    try:
        return psutil.Process(pid).status()
    except _GONE:
        return None


def identity(pid):
    """(pid, start time): unlike a pid alone, never reused."""
    try:
        return (pid, psutil.Process(pid).create_time())
    except _GONE:
        return (pid, None)


def alive(ident):
    pid, start = ident
    if start is None:
        return False
    try:
        process = psutil.Process(pid)
        return process.create_time() == start and process.status() not in (
            psutil.STATUS_ZOMBIE, psutil.STATUS_DEAD)
    except _GONE:
        return False


def cpu_seconds(pid):
    """User and system time of the process and of the children it has reaped."""
    try:
        times = psutil.Process(pid).cpu_times()
    except _GONE:
        return 0.0
    return times.user + times.system + times.children_user + times.children_system


def run_ns(pid):
    """Time on a CPU of the live threads, in nanoseconds (schedstat), for
    windows too short for the 10 ms steps of utime and stime; psutil has no
    counter this fine."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except (FileNotFoundError, ProcessLookupError):
        return 0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            pass
    return total


def memory_kb(pid):
    """(Pss, Pss_Anon) in kB. Pss_Anon leaves out the file pages (libraries)
    whose share changes whenever another process maps the same files; psutil
    gives PSS but not its anonymous part, which smaps_rollup has."""
    try:
        pss = psutil.Process(pid).memory_full_info().pss // 1024
    except _GONE:
        return 0, 0
    anon = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss_Anon:"):
                    anon = int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        pass
    return pss, anon


ENGINE_NAMES = ("QtWebEngineProcess", "chromium")


def foreign_engines(own):
    """Web engine processes on this machine outside the trees `own`: they
    share library pages with ours and so lower our PSS while they run."""
    count = 0
    for process in psutil.process_iter(["pid", "cmdline"]):
        args = process.info["cmdline"]
        if process.info["pid"] not in own and args and any(n in args[0] for n in ENGINE_NAMES):
            count += 1
    return count


def cmdline(pid):
    try:
        args = psutil.Process(pid).cmdline()
    except _GONE:
        return []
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
    processes = []
    for pid, start in idents:
        if alive((pid, start)):
            try:
                processes.append(psutil.Process(pid))
            except _GONE:
                pass
    _, remaining = psutil.wait_procs(processes, timeout=timeout)
    return [identity(p.pid) for p in remaining if alive(identity(p.pid))]
