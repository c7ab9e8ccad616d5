/*
 * Handles the properties common to all controls, visible and disabled, on whatever widget the
 * derived kind returns, and passes events to the shared sink under a control's name. Derived kinds
 * deal with their own properties first and fall back to these methods.
 */
#include "ui/controls/control.h"

#include <QPalette>

namespace tarnel::ui {

Control::Control(std::string_view name, EventSink &events)
    : m_name(name)
    , m_events(events)
{
}

std::optional<Value> Control::read(Property property)
{
    const auto *own = widget();
    switch (property) {
    case Property::visible:
        // isVisible() is also false while a parent is hidden, so a read may differ from the last
        // write.
        return own != nullptr && own->isVisible();
    case Property::disabled:
        return own != nullptr && !own->isEnabled();
    default:
        return std::nullopt;
    }
}

bool Control::write(Property property, const Value &value)
{
    auto *own = widget();
    const auto *flag = std::get_if<bool>(&value);
    // False means the write was not taken: another property, or a value that is not a bool.
    if (flag == nullptr || (property != Property::visible && property != Property::disabled))
        return false;
    if (own == nullptr)
        return true; // a control without a window has nothing to show or enable
    if (property == Property::visible)
        own->setVisible(*flag);
    else
        own->setEnabled(!*flag);
    return true;
}

void Control::raiseFor(std::string_view control, std::int32_t definitionKey, const EventArgs &args)
{
    // Raises under the name given rather than this control's own.
    m_events.raise(control, definitionKey, args);
}

void Control::raise(std::int32_t definitionKey, const EventArgs &args)
{
    m_events.raise(m_name, definitionKey, args);
}

QColor toQColor(const Rgb &rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QColor resolveColour(const Colour &colour, const QWidget *widget)
{
    if (colour)
        return toQColor(*colour);
    // Without a colour of its own, the widget gets the button colour of its palette's active
    // group, whether or not its window is active.
    return widget->palette().color(QPalette::Active, QPalette::Button);
}

} // namespace tarnel::ui
