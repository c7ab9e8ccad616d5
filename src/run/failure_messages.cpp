#include "run/failure_messages.h"

#include "run/readings.h"
#include "run/texts.h"

namespace tarnel::run {
namespace {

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
        return ui::Text(texts::timedOut);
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
        break;
    }
    return ui::Text(texts::network) + decimalText(failure.status);
}

} // namespace

ui::Text loadFailureMessage(const ui::EventArgs &failure)
{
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
