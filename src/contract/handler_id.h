// The handlers that the window definition can bind, named by id: the
// definition says which control's event goes to which, the program supplies
// them (run/handlers.h).
#pragma once

namespace tarnel::ui {

enum class HandlerId {
    startUp,
    runController,
    progressTicker,
    bannerPress,
    speedBoxClick,
    loadFailure,
    windowClosed,
};

} // namespace tarnel::ui
