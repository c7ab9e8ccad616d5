// What the user is told when a run cannot start or ends early.
#pragma once

#include "contract/contract.h"

namespace tarnel::run {

// One sentence naming the address and what went wrong with it; for
// LoadFailure::offline, the one sentence that the network is down.
ui::Text loadFailureMessage(const ui::EventArgs &failure);

// Empty when the service has no problem.
ui::Text serviceProblemMessage(const ui::BatchService &service);

} // namespace tarnel::run
