#include "run_controller.h"

#include "names.h"
#include "readings.h"
#include "settings.h"
#include "texts.h"

namespace tarnel::run {
namespace {

using namespace ui::names;
using ui::Property;

constexpr std::int32_t slowestSpeed = 15;
constexpr std::int32_t fastestSpeed = 30;

void start(ui::WindowAccess &window)
{
    // Every check comes before the first write, so a refusal leaves the
    // window as it was.
    const ui::Text domain = window.readText(编辑框1, Property::content);
    if (domain.empty()) {
        window.showMessage(ui::Text(texts::enterDomain));
        return;
    }
    const ui::Text speed = window.readText(编辑框2, Property::content);
    if (speed.empty()) {
        window.showMessage(ui::Text(texts::enterSpeed));
        return;
    }
    const std::int32_t wholeSeconds = integerReading(speed);
    if (wholeSeconds < slowestSpeed || wholeSeconds > fastestSpeed) {
        window.showMessage(ui::Text(texts::wrongSpeed));
        return;
    }

    window.write(编辑框1, Property::disabled, true);
    window.write(编辑框2, Property::disabled, true);
    window.write(
        超文本浏览框1, Property::address, queryAddress(settings::batchQueryHost, domain, speed));
    window.write(时钟2, Property::period, periodMilliseconds(decimalReading(speed)));
    window.write(标签2, Property::caption, ui::Text(texts::firstPage));
    window.write(进度条1, Property::position, std::int32_t{1});
    window.write(按钮1, Property::caption, ui::Text(texts::cancel));
}

// The pane keeps whatever page it shows.
void cancel(ui::WindowAccess &window)
{
    window.write(进度条1, Property::position, std::int32_t{0});
    window.write(标签2, Property::caption, ui::Text(texts::noPage));
    window.write(按钮1, Property::caption, ui::Text(texts::start));
    window.write(时钟2, Property::period, std::int32_t{0});
    window.write(编辑框1, Property::disabled, false);
    window.write(编辑框2, Property::disabled, false);
}

} // namespace

void runControllerClick(ui::WindowAccess &window)
{
    const ui::Text caption = window.readText(按钮1, Property::caption);
    if (caption == texts::start || caption == texts::finished)
        start(window);
    else
        cancel(window);
}

} // namespace tarnel::run
