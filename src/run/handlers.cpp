#include "run/handlers.h"

#include "contract/names.h"
#include "run/outward_links.h"
#include "run/progress_ticker.h"
#include "run/run_controller.h"

namespace tarnel::run {

namespace {

// The main window is shown the moment it is complete.
void showMainWindow(ui::WindowAccess &window, ui::RunServices &, const ui::EventArgs &)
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
            [](ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &) {
                run::runControllerClick(window, services);
            }},
        {HandlerId::progressTicker,
            [](ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &) {
                run::progressTickerTick(window, services);
            }},
        {HandlerId::bannerPress,
            [](ui::WindowAccess &window, ui::RunServices &, const ui::EventArgs &arguments) {
                run::bannerPress(window, arguments);
            }},
        {HandlerId::loadFailure, run::paneLoadFailed},
        {HandlerId::windowClosed,
            [](ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &) {
                run::mainWindowClosed(window, services);
            }},
        {HandlerId::speedBoxClick,
            [](ui::WindowAccess &window, ui::RunServices &, const ui::EventArgs &) {
                run::speedBoxClick(window);
            }},
    };
}

} // namespace tarnel::run
