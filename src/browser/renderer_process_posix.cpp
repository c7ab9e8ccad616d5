#include "browser/renderer_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <dirent.h>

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

// The parent of `pid` (field 4 of /proc/<pid>/stat), or 0.
qint64 parentOf(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char line[512];
    const ssize_t got = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    line[got] = '\0';
    const char *rest = std::strrchr(line, ')');
    long long parent = 0;
    if (!rest || std::sscanf(rest + 1, " %*c %lld", &parent) != 1)
        return 0;
    return parent;
}

// Whether the command line of `pid` holds `word` as one of its words.
bool hasArgument(qint64 pid, const char *word)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/cmdline", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string arguments(8192, '\0');
    const ssize_t got = ::read(fd, arguments.data(), arguments.size());
    ::close(fd);
    if (got <= 0)
        return false;
    arguments.resize(std::size_t(got));
    // A zygote's child renames itself: its arguments become one line,
    // separated by spaces.
    for (std::size_t at = 0; at < arguments.size();) {
        const std::size_t end = arguments.find_first_of(std::string_view("\0 ", 2), at);
        if (arguments.compare(at, end - at, word) == 0)
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

bool sameProcess(const Process &process)
{
    return process.pid > 0 && startTime(process.pid) == process.started;
}

// The zygotes stand between: renderer, zygote, zygote, this program.
constexpr int renderersBelow = 4;

// The processes that any thread of `pid` started, from each thread's
// /proc/<pid>/task/<tid>/children.
std::vector<qint64> childrenOf(qint64 pid)
{
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%lld/task", static_cast<long long>(pid));
    std::vector<qint64> children;
    DIR *tasks = ::opendir(path);
    if (!tasks)
        return children;
    while (const dirent *task = ::readdir(tasks)) {
        if (task->d_name[0] < '0' || task->d_name[0] > '9')
            continue;
        std::snprintf(path, sizeof path, "/proc/%lld/task/%s/children", static_cast<long long>(pid),
            task->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::string listed;
        char chunk[512];
        for (ssize_t got = 0; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
            listed.append(chunk, std::size_t(got));
        ::close(fd);
        const char *at = listed.c_str();
        char *after = nullptr;
        for (long long child = std::strtoll(at, &after, 10); after != at;
             child = std::strtoll(at, &after, 10)) {
            children.push_back(child);
            at = after;
        }
    }
    ::closedir(tasks);
    return children;
}

// This program's descendants down to the renderers, without reading every
// process of the system: a scan of /proc reads the status of hundreds of
// processes, milliseconds on the GUI thread each time a page or frame may
// have changed its renderer.
std::vector<qint64> descendantsByChildren(qint64 root)
{
    std::vector<qint64> found;
    std::vector<qint64> level{root};
    for (int depth = 0; depth < renderersBelow && !level.empty(); ++depth) {
        std::vector<qint64> next;
        for (const qint64 pid : level) {
            const std::vector<qint64> children = childrenOf(pid);
            next.insert(next.end(), children.begin(), children.end());
        }
        found.insert(found.end(), next.begin(), next.end());
        level = std::move(next);
    }
    return found;
}

// The same from every process's parent, where the kernel lists no children.
std::vector<qint64> descendantsByScan(qint64 root)
{
    std::unordered_map<qint64, qint64> parents;
    if (DIR *proc = ::opendir("/proc")) {
        while (const dirent *entry = ::readdir(proc)) {
            char *after = nullptr;
            const long long pid = std::strtoll(entry->d_name, &after, 10);
            if (pid > 0 && after && *after == '\0')
                parents.emplace(pid, parentOf(pid));
        }
        ::closedir(proc);
    }
    std::vector<qint64> found;
    for (const auto &[pid, parent] : parents) {
        for (qint64 up = parent, steps = 0; up > 1 && steps < renderersBelow; ++steps) {
            if (up == root) {
                found.push_back(pid);
                break;
            }
            const auto above = parents.find(up);
            up = above == parents.end() ? 0 : above->second;
        }
    }
    return found;
}

// Kernels built without CONFIG_PROC_CHILDREN have no children lists.
bool childrenListed()
{
    static const bool listed = ::access("/proc/thread-self/children", R_OK) == 0;
    return listed;
}

} // namespace

std::vector<qint64> programDescendants()
{
    return childrenListed() ? descendantsByChildren(::getpid()) : descendantsByScan(::getpid());
}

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
    return MemoryReader(process).privateMemory();
}

MemoryReader::MemoryReader(const Process &process)
    : m_process(process)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/statm", static_cast<long long>(process.pid));
    m_handle = ::open(path, O_RDONLY | O_CLOEXEC);
    // Held open, the file stays that process's: checked once, here.
    if (m_handle >= 0 && !sameProcess(process)) {
        ::close(m_handle);
        m_handle = -1;
    }
}

MemoryReader::~MemoryReader()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

MemoryReader::MemoryReader(MemoryReader &&other) noexcept
    : m_process(other.m_process)
    , m_handle(std::exchange(other.m_handle, -1))
{
}

MemoryReader &MemoryReader::operator=(MemoryReader &&other) noexcept
{
    if (this != &other) {
        if (m_handle >= 0)
            ::close(m_handle);
        m_process = other.m_process;
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

std::optional<qint64> MemoryReader::privateMemory() const
{
    if (m_handle < 0)
        return std::nullopt;
    // statm: one short line of page counts, cheap to read at any size.
    char line[128];
    const ssize_t got = ::pread(m_handle, line, sizeof line - 1, 0);
    if (got <= 0)
        return std::nullopt;
    line[got] = '\0';
    long long size = 0;
    long long resident = 0;
    long long shared = 0;
    if (std::sscanf(line, "%lld %lld %lld", &size, &resident, &shared) != 3 || resident < shared)
        return std::nullopt;
    return (resident - shared) * static_cast<qint64>(sysconf(_SC_PAGESIZE));
}

std::vector<Process> programRenderers()
{
    std::vector<Process> renderers;
    for (const qint64 pid : programDescendants()) {
        if (!hasArgument(pid, "--type=renderer"))
            continue;
        if (const std::optional<Process> process = identify(pid))
            renderers.push_back(*process);
    }
    return renderers;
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
