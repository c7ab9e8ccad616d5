#include "run/progress_ticker.h"

#include "run/readings.h"
#include "run/texts.h"
#include "ui/contract/names.h"
#include "ui/contract/settings.h"

namespace tarnel::run {
namespace {

using namespace ui::names;
using ui::Property;

constexpr std::int32_t pageCount = 52;

} // namespace

void progressTickerTick(ui::WindowAccess &window)
{
    // The bar is read back after each write: it clamps, and it is the count.
    window.write(
        progressBar, Property::position, window.readInteger(progressBar, Property::position) + 1);
    window.write(progressText, Property::caption,
        decimalText(window.readInteger(progressBar, Property::position))
            + ui::Text(texts::pageCountSuffix));
    if (window.readInteger(progressBar, Property::position) != pageCount)
        return;

    window.write(runTimer, Property::period, std::int32_t{0});
    window.write(progressBar, Property::position, std::int32_t{0});
    window.write(progressText, Property::caption, ui::Text(texts::lastPage));
    window.write(runButton, Property::caption, ui::Text(texts::finished));
    window.write(domainBox, Property::disabled, false);
    window.write(speedBox, Property::disabled, false);
    window.write(pane, Property::address, ui::Text(settings::makersPage));
    window.recordRunEnd(ui::RunOutcome::completed, {});
}

} // namespace tarnel::run
