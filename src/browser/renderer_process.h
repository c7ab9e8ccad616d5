// The engine's renderer processes as the operating system sees them: how
// much memory one uses, and ending one. Where the system offers neither,
// nothing is known and nothing can be ended.
#pragma once

#include <QtGlobal>

#include <optional>

namespace tarnel::browser::renderer {

// The memory the process holds of its own (resident, not shared with other
// processes), in bytes; nullopt when it cannot be read.
std::optional<qint64> privateMemory(qint64 pid);

// Ends the process at once; false when it could not be ended.
bool end(qint64 pid);

} // namespace tarnel::browser::renderer
