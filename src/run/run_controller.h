// Click of 按钮1: starts a run of the batch query, or cancels the current one.
#pragma once

#include "contract.h"

namespace tarnel::run {

void runControllerClick(ui::WindowAccess &window);

} // namespace tarnel::run
