/*
 * Stands in where processes cannot be inspected: lookups come back empty and ending one fails,
 * without a system call.
 */
#include "browser/renderer_process.h"

namespace tarnel::browser::renderer {

std::optional<Process> identify(qint64)
{
    return std::nullopt;
}

std::optional<qint64> privateMemory(const Process &)
{
    return std::nullopt;
}

// Keeps the identity for process(), but opens nothing, so m_handle stays -1.
MemoryReader::MemoryReader(const Process &process)
    : m_process(process)
{
}

MemoryReader::~MemoryReader() = default;
// Copying m_handle is enough here, since no descriptor is owned.
MemoryReader::MemoryReader(MemoryReader &&other) noexcept = default;
MemoryReader &MemoryReader::operator=(MemoryReader &&other) noexcept = default;

std::optional<qint64> MemoryReader::privateMemory() const
{
    return std::nullopt;
}

std::vector<Process> programRenderers()
{
    return {};
}

std::vector<qint64> programDescendants()
{
    return {};
}

bool end(const Process &)
{
    return false;
}

} // namespace tarnel::browser::renderer
