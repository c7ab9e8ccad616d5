#include "browser/renderer_process.h"

namespace tarnel::browser::renderer {

std::optional<qint64> privateMemory(qint64)
{
    return std::nullopt;
}

bool end(qint64)
{
    return false;
}

} // namespace tarnel::browser::renderer
