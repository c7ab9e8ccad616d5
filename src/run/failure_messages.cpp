#include "run/failure_messages.h"

#include "run/readings.h"
#include "run/texts.h"

namespace tarnel::run {
namespace {

// Whole seconds as they are, else to a tenth: 30000 is "30", 1500 is "1.5".
ui::Text secondsText(std::int32_t milliseconds)
{
    const std::int32_t tenths = (milliseconds + 50) / 100;
    ui::Text text = decimalText(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += decimalText(tenths % 10);
    }
    return text;
}

ui::Text reasonOf(const ui::EventArgs &failure)
{
    using ui::LoadFailure;
    switch (failure.failure) {
    case LoadFailure::unknownHost:
        return ui::Text(texts::unknownHost);
    case LoadFailure::refused:
        return ui::Text(texts::refused);
    case LoadFailure::unreachable:
        return ui::Text(texts::unreachable);
    case LoadFailure::timedOut:
        if (failure.status <= 0)
            return ui::Text(texts::timedOutByTheEngine);
        return ui::Text(texts::timedOutBefore) + secondsText(failure.status)
            + ui::Text(texts::timedOutAfter);
    case LoadFailure::unresponsive:
        return ui::Text(texts::unresponsive);
    case LoadFailure::httpStatus:
        return ui::Text(texts::httpStatus) + decimalText(failure.status);
    case LoadFailure::certificate:
        return ui::Text(texts::certificate);
    case LoadFailure::crashed:
        return ui::Text(texts::crashed);
    case LoadFailure::outOfMemory:
        return ui::Text(texts::outOfMemory);
    case LoadFailure::none:
    case LoadFailure::network:
    case LoadFailure::offline:
        break;
    }
    return ui::Text(texts::network) + decimalText(failure.status);
}

} // namespace

ui::Text loadFailureMessage(const ui::EventArgs &failure)
{
    // No one address is at fault.
    if (failure.failure == ui::LoadFailure::offline)
        return ui::Text(texts::offline);
    return ui::Text(texts::cannotOpen) + failure.address + ui::Text(texts::reasonSeparator)
        + reasonOf(failure) + ui::Text(texts::sentenceEnd);
}

ui::Text serviceProblemMessage(const ui::BatchService &service)
{
    switch (service.problem) {
    case ui::ServiceProblem::none:
        return {};
    case ui::ServiceProblem::cannotListen:
        return ui::Text(texts::cannotListen);
    case ui::ServiceProblem::noQueryPages:
        return ui::Text(texts::noQueryPages) + service.detail + ui::Text(texts::sentenceEnd);
    }
    return {};
}

} // namespace tarnel::run
