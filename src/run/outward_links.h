// The window's links outward: the sponsor banner, and the speed check box.
#pragma once

#include "contract/contract.h"

namespace tarnel::run {

// Left button pressed on 图片框1; where and with which keys does not matter.
void bannerPress(ui::WindowAccess &window, const ui::EventArgs &arguments);

// Click of 选择框1: it stays checked.
void speedBoxClick(ui::WindowAccess &window);

} // namespace tarnel::run
