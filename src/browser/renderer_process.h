// The engine's renderer processes as the operating system sees them: which
// process a renderer is, how much memory it uses, and ending it. Where the
// system offers none of this, nothing is known and nothing can be ended.
#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

namespace tarnel::browser::renderer {

// A process as it was when it was first seen: its id and when it started.
// Once it has ended, the system may give its id to another process; the
// start time tells the two apart.
struct Process {
    qint64 pid = 0;
    quint64 started = 0; // in the system's own ticks since boot
    bool operator==(const Process &) const = default;
};

// The process that has `pid` now; nullopt when there is none or it cannot be told.
std::optional<Process> identify(qint64 pid);

// The memory the process holds of its own (resident, not shared with other
// processes), in bytes; nullopt when it cannot be read.
std::optional<qint64> privateMemory(const Process &process);

// A handle held open on one process's memory figures, for reading them
// often: it reads the process it was opened on or nothing, even once the id
// has passed to another process, and a read walks no path.
class MemoryReader final {
public:
    // Nothing can be read when `process` is not, or no longer, the process
    // that has its id.
    explicit MemoryReader(const Process &process);
    ~MemoryReader();
    MemoryReader(MemoryReader &&other) noexcept;
    MemoryReader &operator=(MemoryReader &&other) noexcept;
    MemoryReader(const MemoryReader &) = delete;
    MemoryReader &operator=(const MemoryReader &) = delete;

    const Process &process() const { return m_process; }
    // As privateMemory(); nullopt once the process has ended.
    std::optional<qint64> privateMemory() const;

private:
    Process m_process;
    int m_handle = -1;
};

// The engine's renderer processes that this program started (each a
// QtWebEngineProcess of type renderer below this process): with every site
// in a renderer of its own, a page's frames of other sites are in renderers
// that no page names.
std::vector<Process> programRenderers();
// Every process this program started, their children and theirs, down to
// where the renderers are; read from the kernel's lists of each thread's
// children where it keeps them, which costs a few reads instead of one of
// every process on the system.
std::vector<qint64> programDescendants();

// Ends the process at once, provided its id still names it; false when it
// could not be ended or is no longer there.
bool end(const Process &process);

} // namespace tarnel::browser::renderer
