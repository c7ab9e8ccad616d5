// A template's state as the rest rule (proof/line_rest.h) reads it: the
// writer sets each template's resting time by it in the transaction that
// records the visit, and the list's selection weighs the same state.
#pragma once

#include "history/history_types.h"
#include "proof/line_rest.h"

#include <QDateTime>

#include <optional>

namespace tarnel::history {

// None for an invalid time.
std::optional<proof::Moment> momentOf(const QDateTime &time);
// In UTC; invalid for none.
QDateTime dateTimeOf(const std::optional<proof::Moment> &moment);

// A template's visits as the list's selection weighs them: a visit whose
// outcome is not known counts neither way, neither toward a rest nor
// against a streak of "not shown" around it.
proof::LineState lineStateOf(const TemplateState &state);
// Invalid when the template does not rest.
QDateTime restingUntil(const TemplateState &state);

} // namespace tarnel::history
