#include "run/progress_ticker.h"

#include "contract/batch_query.h"
#include "contract/names.h"
#include "contract/settings.h"
#include "run/readings.h"
#include "run/run_controller.h"
#include "run/texts.h"

namespace tarnel::run {
namespace {

using namespace ui::names;
using ui::Property;

} // namespace

void progressTickerTick(ui::WindowAccess &window, ui::RunServices &services)
{
    // The bar is read back after each write: it clamps, and it is the count.
    window.write(
        progressBar, Property::position, window.readInteger(progressBar, Property::position) + 1);
    const std::int32_t page = window.readInteger(progressBar, Property::position);
    window.write(progressText, Property::caption,
        decimalText(page) + ui::Text(batch_query::pageCountSuffix));
    services.notePageShown(page, batch_query::pageCount);
    if (page != batch_query::pageCount)
        return;
    // A run whose pages all failed before any answer reached nothing: offline
    // is no completion.
    if (services.reachedNothing()) {
        failRun(window, services, window.say(texts::offline));
        return;
    }

    window.write(runTimer, Property::period, std::int32_t{0});
    window.write(progressBar, Property::position, std::int32_t{0});
    window.write(progressText, Property::caption, ui::Text(batch_query::lastPage));
    window.write(runButton, Property::caption, window.say(texts::finished));
    window.write(domainBox, Property::disabled, false);
    window.write(speedBox, Property::disabled, false);
    window.write(pane, Property::address, ui::Text(settings::makersPage));
    services.recordRunEnd(ui::RunOutcome::completed, {});
}

} // namespace tarnel::run
