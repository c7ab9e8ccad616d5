// What a pane and the pop-ups it opened share: written on the GUI thread,
// read wherever the engine asks (the request blocker may be asked elsewhere).
#pragma once

#include <atomic>

namespace tarnel::browser {

struct PaneMode {
    std::atomic<bool> offline{false};
    std::atomic<bool> silent{false};
};

} // namespace tarnel::browser
