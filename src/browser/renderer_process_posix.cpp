#include "browser/renderer_process.h"

#include <csignal>
#include <cstdio>

#include <sys/types.h>
#include <unistd.h>

namespace tarnel::browser::renderer {

std::optional<qint64> privateMemory(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    // statm: one short line of page counts, cheap to read at any size.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/statm", static_cast<long long>(pid));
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

bool end(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace tarnel::browser::renderer
