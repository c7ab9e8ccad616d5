#include "run_controller.h"

#include "failure_messages.h"
#include "names.h"
#include "readings.h"
#include "texts.h"

namespace tarnel::run {
namespace {

using namespace ui::names;
using ui::Property;

constexpr std::int32_t slowestSpeed = 15;
constexpr std::int32_t fastestSpeed = 30;

// The timer reads the speed as a decimal number, exponent included, and keeps
// only the low 32 bits of its milliseconds. It must run at the speed the
// whole seconds were checked for: 15 to 30 and any fraction, before any wrap.
bool periodAgrees(double seconds)
{
    return seconds >= slowestSpeed && seconds < fastestSpeed + 1;
}

bool isRunning(ui::WindowAccess &window)
{
    return window.readText(按钮1, Property::caption) == texts::cancel;
}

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
    const double seconds = decimalReading(speed);
    if (wholeSeconds < slowestSpeed || wholeSeconds > fastestSpeed || !periodAgrees(seconds)) {
        window.showMessage(ui::Text(texts::wrongSpeed));
        return;
    }
    const ui::BatchService service = window.batchQueryService();
    if (service.problem != ui::ServiceProblem::none) {
        window.showMessage(serviceProblemMessage(service));
        return;
    }

    const ui::Text address = queryAddress(service.host, domain, speed);
    window.write(编辑框1, Property::disabled, true);
    window.write(编辑框2, Property::disabled, true);
    window.write(超文本浏览框1, Property::address, address);
    window.write(时钟2, Property::period, periodMilliseconds(seconds));
    window.write(标签2, Property::caption, ui::Text(texts::firstPage));
    window.write(进度条1, Property::position, std::int32_t{1});
    window.write(按钮1, Property::caption, ui::Text(texts::cancel));
    window.recordRunStart(domain, address);
}

// Back to idle; the pane leaves the service page, so no further query page
// is requested.
void stop(ui::WindowAccess &window)
{
    window.write(进度条1, Property::position, std::int32_t{0});
    window.write(标签2, Property::caption, ui::Text(texts::noPage));
    window.write(按钮1, Property::caption, ui::Text(texts::start));
    window.write(时钟2, Property::period, std::int32_t{0});
    window.write(编辑框1, Property::disabled, false);
    window.write(编辑框2, Property::disabled, false);
    window.write(超文本浏览框1, Property::address, ui::Text(texts::blankPage));
}

} // namespace

void runControllerClick(ui::WindowAccess &window)
{
    const ui::Text caption = window.readText(按钮1, Property::caption);
    if (caption == texts::start || caption == texts::finished) {
        start(window);
        return;
    }
    stop(window);
    window.recordRunEnd(ui::RunOutcome::cancelled, {});
}

void paneLoadFailed(ui::WindowAccess &window, const ui::EventArgs &failure)
{
    // The maker's page after a run, or a page left over from one, ends nothing.
    if (!isRunning(window))
        return;
    const ui::Text message = loadFailureMessage(failure);
    stop(window);
    window.recordRunEnd(ui::RunOutcome::failed, message);
    // Shown only now, with the timer stopped.
    window.showMessage(message);
}

} // namespace tarnel::run
