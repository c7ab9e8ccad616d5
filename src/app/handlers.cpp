#include "app/frame.h"

#include "run/outward_links.h"
#include "run/progress_ticker.h"
#include "run/run_controller.h"
#include "ui/contract/names.h"

namespace tarnel::app {

namespace {

// The main window is shown the moment it is complete.
void showMainWindow(ui::WindowAccess &window, const ui::EventArgs &)
{
    window.write(ui::names::mainWindow, ui::Property::visible, true);
}

} // namespace

Handlers standardHandlers()
{
    using ui::HandlerId;
    return {
        {HandlerId::startUp, showMainWindow},
        {HandlerId::runController,
            [](ui::WindowAccess &window, const ui::EventArgs &) {
                run::runControllerClick(window);
            }},
        {HandlerId::progressTicker,
            [](ui::WindowAccess &window, const ui::EventArgs &) {
                run::progressTickerTick(window);
            }},
        {HandlerId::bannerPress, run::bannerPress},
        {HandlerId::loadFailure, run::paneLoadFailed},
        {HandlerId::speedBoxClick,
            [](ui::WindowAccess &window, const ui::EventArgs &) { run::speedBoxClick(window); }},
    };
}

} // namespace tarnel::app
