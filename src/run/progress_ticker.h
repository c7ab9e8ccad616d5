// Tick of 时钟2: one more page of the 52 counted; the last one ends the run.
#pragma once

#include "contract/contract.h"

namespace tarnel::run {

void progressTickerTick(ui::WindowAccess &window, ui::RunServices &services);

} // namespace tarnel::run
