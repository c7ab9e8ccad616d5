#include "browser/renderer_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace tarnel::browser::renderer {

namespace {

// Field 22 of /proc/<pid>/stat.
std::optional<quint64> startTime(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char line[1024];
    const ssize_t got = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    line[got] = '\0';
    // pid (comm) state ...: the name may hold anything, so go by its last ')'.
    const char *rest = std::strrchr(line, ')');
    if (!rest)
        return std::nullopt;
    unsigned long long started = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
    // utime stime cutime cstime priority nice threads itrealvalue starttime
    if (std::sscanf(rest + 1,
            " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
            &started)
        != 1)
        return std::nullopt;
    return quint64(started);
}

bool sameProcess(const Process &process)
{
    return process.pid > 0 && startTime(process.pid) == process.started;
}

} // namespace

std::optional<Process> identify(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const std::optional<quint64> started = startTime(pid);
    if (!started)
        return std::nullopt;
    return Process{pid, *started};
}

std::optional<qint64> privateMemory(const Process &process)
{
    if (!sameProcess(process))
        return std::nullopt;
    // statm: one short line of page counts, cheap to read at any size.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/statm", static_cast<long long>(process.pid));
    std::FILE *file = std::fopen(path, "re");
    if (!file)
        return std::nullopt;
    long long size = 0;
    long long resident = 0;
    long long shared = 0;
    const int read = std::fscanf(file, "%lld %lld %lld", &size, &resident, &shared);
    std::fclose(file);
    if (read != 3 || resident < shared)
        return std::nullopt;
    return (resident - shared) * static_cast<qint64>(sysconf(_SC_PAGESIZE));
}

bool end(const Process &process)
{
    if (process.pid <= 0)
        return false;
        // A handle on the process that has the id now. If that id still names
        // the process once the handle is held, the handle is on that process,
        // and the signal cannot reach another one that got the id meanwhile.
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    const int handle = int(::syscall(SYS_pidfd_open, pid_t(process.pid), 0));
    if (handle >= 0) {
        const bool ended = sameProcess(process)
            && ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0;
        ::close(handle);
        return ended;
    }
    if (errno != ENOSYS)
        return false;
#endif
    return sameProcess(process) && ::kill(static_cast<pid_t>(process.pid), SIGKILL) == 0;
}

} // namespace tarnel::browser::renderer
