#include "progress_ticker.h"

#include "names.h"
#include "readings.h"
#include "settings.h"
#include "texts.h"

namespace tarnel::run {
namespace {

using namespace ui::names;
using ui::Property;

constexpr std::int32_t pageCount = 52;

} // namespace

void progressTickerTick(ui::WindowAccess &window)
{
    // The bar is read back after each write: it clamps, and it is the count.
    window.write(进度条1, Property::position, window.readInteger(进度条1, Property::position) + 1);
    window.write(标签2, Property::caption,
        decimalText(window.readInteger(进度条1, Property::position))
            + ui::Text(texts::pageCountSuffix));
    if (window.readInteger(进度条1, Property::position) != pageCount)
        return;

    window.write(时钟2, Property::period, std::int32_t{0});
    window.write(进度条1, Property::position, std::int32_t{0});
    window.write(标签2, Property::caption, ui::Text(texts::lastPage));
    window.write(按钮1, Property::caption, ui::Text(texts::finished));
    window.write(编辑框1, Property::disabled, false);
    window.write(编辑框2, Property::disabled, false);
    window.write(超文本浏览框1, Property::address, ui::Text(settings::makersPage));
    window.recordRunEnd(ui::RunOutcome::completed, {});
}

} // namespace tarnel::run
