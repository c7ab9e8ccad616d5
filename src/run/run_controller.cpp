#include "run/run_controller.h"

#include "contract/batch_query.h"
#include "contract/names.h"
#include "contract/run_domain.h"
#include "run/failure_messages.h"
#include "run/readings.h"
#include "run/texts.h"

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
    return window.readText(runButton, Property::caption) == window.say(texts::cancel);
}

void start(ui::WindowAccess &window, ui::RunServices &services)
{
    // Every check comes before the first write, so a refusal leaves the
    // window as it was.
    const ui::Text typed = window.readText(domainBox, Property::content);
    const ui::DomainCheck checked = services.checkDomain(typed);
    if (!checked.domain) {
        const bool empty = checked.refusal == ui::DomainRefusal::empty;
        services.noteStartRefused(
            empty ? ui::StartRefusal::emptyDomain : ui::StartRefusal::wrongDomain);
        window.showMessage(window.say(empty ? texts::enterDomain : texts::notADomain));
        return;
    }
    const ui::RunDomain &domain = *checked.domain;
    const ui::Text speed = window.readText(speedBox, Property::content);
    if (speed.empty()) {
        services.noteStartRefused(ui::StartRefusal::emptySpeed);
        window.showMessage(window.say(texts::enterSpeed));
        return;
    }
    const std::optional<double> seconds = speedSeconds(speed);
    if (!seconds) {
        services.noteStartRefused(ui::StartRefusal::wrongSpeed);
        window.showMessage(window.say(texts::wrongSpeed));
        return;
    }
    const ui::BatchService service = services.batchQueryService();
    if (service.problem != ui::ServiceProblem::none) {
        services.noteStartRefused(ui::StartRefusal::serviceProblem);
        window.showMessage(serviceProblemMessage(window, service));
        return;
    }
    if (!services.claimDomain(domain)) {
        services.noteStartRefused(ui::StartRefusal::domainBusy);
        window.showMessage(window.say(texts::domainInUse));
        return;
    }

    // The box shows what the run takes; the address carries its ASCII form.
    const ui::Text address = queryAddress(service.host, domain.ascii(), speed);
    if (domain.host() != typed)
        window.write(domainBox, Property::content, domain.host());
    window.write(domainBox, Property::disabled, true);
    window.write(speedBox, Property::disabled, true);
    window.write(pane, Property::address, address);
    window.write(runTimer, Property::period, periodMilliseconds(*seconds));
    window.write(progressText, Property::caption, ui::Text(batch_query::firstPage));
    window.write(progressBar, Property::position, std::int32_t{1});
    window.write(runButton, Property::caption, window.say(texts::cancel));
    services.recordRunStart(domain, address);
    services.notePageShown(1, batch_query::pageCount);
}

// Back to idle; the pane leaves the service page, so no further query page
// is requested.
void stop(ui::WindowAccess &window)
{
    window.write(progressBar, Property::position, std::int32_t{0});
    window.write(progressText, Property::caption, ui::Text(batch_query::noPage));
    window.write(runButton, Property::caption, window.say(texts::start));
    window.write(runTimer, Property::period, std::int32_t{0});
    window.write(domainBox, Property::disabled, false);
    window.write(speedBox, Property::disabled, false);
    window.write(pane, Property::address, ui::Text(texts::blankPage));
}

} // namespace

std::optional<double> speedSeconds(const ui::Text &typed)
{
    const std::int32_t wholeSeconds = integerReading(typed);
    const double seconds = decimalReading(typed);
    if (typed.empty() || wholeSeconds < slowestSpeed || wholeSeconds > fastestSpeed
        || !periodAgrees(seconds))
        return std::nullopt;
    return seconds;
}

void runControllerClick(ui::WindowAccess &window, ui::RunServices &services)
{
    const ui::Text caption = window.readText(runButton, Property::caption);
    if (caption == window.say(texts::start) || caption == window.say(texts::finished)) {
        start(window, services);
        return;
    }
    stop(window);
    services.recordRunEnd(ui::RunOutcome::cancelled, {});
}

void mainWindowClosed(ui::WindowAccess &window, ui::RunServices &services)
{
    // The program ends with the window; the record still gets the run's end.
    if (isRunning(window))
        services.recordRunEnd(ui::RunOutcome::closed, {});
}

void paneLoadFailed(
    ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &failure)
{
    // The maker's page after a run, or a page left over from one, ends nothing.
    if (!isRunning(window))
        return;
    failRun(window, services, loadFailureMessage(window, failure));
}

void failRun(ui::WindowAccess &window, ui::RunServices &services, const ui::Text &message)
{
    stop(window);
    services.recordRunEnd(ui::RunOutcome::failed, message);
    // Shown only now, with the timer stopped.
    window.showMessage(message);
}

} // namespace tarnel::run
