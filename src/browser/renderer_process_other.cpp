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

bool end(const Process &)
{
    return false;
}

} // namespace tarnel::browser::renderer
