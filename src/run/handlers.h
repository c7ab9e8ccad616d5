// The program's handlers, by the ids the window definition binds: what the
// frame and the window without widgets deliver each bound event to.
#pragma once

#include "contract/contract.h"
#include "contract/handler_id.h"

#include <functional>
#include <map>

namespace tarnel::run {

using Handler = std::function<void(ui::WindowAccess &, ui::RunServices &, const ui::EventArgs &)>;
using Handlers = std::map<ui::HandlerId, Handler>;

// The program's own handlers for the ids the definition binds.
Handlers standardHandlers();

} // namespace tarnel::run
