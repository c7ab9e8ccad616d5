// Click of 按钮1: starts a run of the batch query, or cancels the current one;
// the pane's `load failed`, which ends a run that cannot go on; and the
// main window's `closed`.
#pragma once

#include "contract/contract.h"

#include <optional>

namespace tarnel::run {

// The seconds a query page of the speed box's text, as the timer reads it;
// nullopt for a speed that 开始 refuses (empty, or outside 15 to 30).
std::optional<double> speedSeconds(const ui::Text &typed);

void runControllerClick(ui::WindowAccess &window, ui::RunServices &services);

// The main window's `closed`: a run in progress ends as closed.
void mainWindowClosed(ui::WindowAccess &window, ui::RunServices &services);

// Ends the run in progress as a cancel does and says why; idle, it does nothing.
void paneLoadFailed(
    ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &failure);

// Ends the run in progress as failed: the window idle, the end recorded with
// `message`, then the message in the "信息：" box.
void failRun(ui::WindowAccess &window, ui::RunServices &services, const ui::Text &message);

} // namespace tarnel::run
