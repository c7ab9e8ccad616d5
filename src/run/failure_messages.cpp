#include "run/failure_messages.h"

#include "run/readings.h"
#include "run/texts.h"

namespace tarnel::run {
namespace {

// Whole seconds as they are, else to a tenth: 30000 is "30", 1500 is "1.5".
ui::Text secondsText(std::int32_t milliseconds)
{
    // Adding 50 rounds to the nearest tenth: 1960 gives 20 tenths, so "2", and 1549 gives 15, so
    // "1.5".
    const std::int32_t tenths = (milliseconds + 50) / 100;
    ui::Text text = decimalText(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += decimalText(tenths % 10);
    }
    return text;
}

ui::Text reasonOf(ui::WindowAccess &window, const ui::EventArgs &failure)
{
    using ui::LoadFailure;
    switch (failure.failure) {
    case LoadFailure::unknownHost:
        return window.say(texts::unknownHost);
    case LoadFailure::refused:
        return window.say(texts::refused);
    case LoadFailure::unreachable:
        return window.say(texts::unreachable);
    case LoadFailure::timedOut:
        if (failure.status <= 0)
            return window.say(texts::timedOutByTheEngine);
        return withArguments(window.say(texts::timedOut), {secondsText(failure.status)});
    case LoadFailure::unresponsive:
        return window.say(texts::unresponsive);
    case LoadFailure::httpStatus:
        return withArguments(window.say(texts::httpStatus), {decimalText(failure.status)});
    case LoadFailure::certificate:
        return window.say(texts::certificate);
    case LoadFailure::crashed:
        return window.say(texts::crashed);
    case LoadFailure::outOfMemory:
        return window.say(texts::outOfMemory);
    case LoadFailure::none:
    case LoadFailure::network:
    case LoadFailure::offline:
        break;
    }
    return withArguments(window.say(texts::network), {decimalText(failure.status)});
}

} // namespace

ui::Text loadFailureMessage(ui::WindowAccess &window, const ui::EventArgs &failure)
{
    // No one address is at fault.
    if (failure.failure == ui::LoadFailure::offline)
        return window.say(texts::offline);
    return withArguments(
        window.say(texts::cannotOpen), {failure.address, reasonOf(window, failure)});
}

ui::Text serviceProblemMessage(ui::WindowAccess &window, const ui::BatchService &service)
{
    switch (service.problem) {
    case ui::ServiceProblem::none:
        return {};
    case ui::ServiceProblem::cannotListen:
        return window.say(texts::cannotListen);
    case ui::ServiceProblem::noQueryPages:
        return withArguments(window.say(texts::noQueryPages), {service.detail});
    }
    return {};
}

ui::Text withArguments(const ui::Text &text, std::initializer_list<ui::Text> arguments)
{
    ui::Text result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool marker
            = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
        const auto index = marker ? static_cast<std::size_t>(text[i + 1] - '1') : arguments.size();
        if (index < arguments.size()) {
            result += *(arguments.begin() + index);
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace tarnel::run
