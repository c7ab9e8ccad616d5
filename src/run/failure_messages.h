// What the user is told when a run cannot start or ends early.
#pragma once

#include "contract/contract.h"

#include <initializer_list>

namespace tarnel::run {

// One sentence naming the address and what went wrong with it, in the
// window's words; for LoadFailure::offline, the one sentence that the network
// is down.
ui::Text loadFailureMessage(ui::WindowAccess &window, const ui::EventArgs &failure);

// Empty when the service has no problem.
ui::Text serviceProblemMessage(ui::WindowAccess &window, const ui::BatchService &service);

// The text with "%1" … "%9" replaced by the arguments, in one pass (an
// argument's own "%1" stays as it is). GBK is safe to scan byte by byte
// here: its trailing bytes are never '%' or a digit.
ui::Text withArguments(const ui::Text &text, std::initializer_list<ui::Text> arguments);

} // namespace tarnel::run
