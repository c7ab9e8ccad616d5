/*
 * Turns left presses on watched widgets into events raised under the control's name: watch()
 * records the name and installs the filter, and eventFilter() looks it up and lets the press go on
 * to the widget.
 */
#include "ui/left_button_watcher.h"

#include <QMouseEvent>
#include <QWidget>

namespace tarnel::ui {

LeftButtonWatcher::LeftButtonWatcher(EventSink &events, QObject *parent)
    : QObject(parent)
    , m_events(events)
{
}

void LeftButtonWatcher::watch(QWidget *widget, std::string_view control)
{
    m_names.emplace(widget, std::string(control));
    widget->installEventFilter(this);
}

bool LeftButtonWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *press = static_cast<QMouseEvent *>(event);
    const auto name = m_names.find(watched);
    if (press->button() != Qt::LeftButton || name == m_names.end())
        return false;
    // A press that a child ignored travels on to its parent; it was
    // raised for the child already.
    const auto identity = std::make_pair(press->timestamp(), press->globalPosition());
    // Timestamp and global position identify one physical press, as neither changes when it passes
    // from child to parent.
    if (identity == m_lastPress)
        return false;
    m_lastPress = identity;

    const auto position = press->position().toPoint();
    EventArgs args;
    // The cast wraps a coordinate into 0 to 65535, so a position of -1 is passed on as 65535.
    args.x = std::int32_t(std::uint16_t(position.x()));
    args.y = std::int32_t(std::uint16_t(position.y()));
    const auto modifiers = press->modifiers();
    args.keyState = (modifiers.testFlag(Qt::ControlModifier) ? keyStateCtrl : 0)
        | (modifiers.testFlag(Qt::ShiftModifier) ? keyStateShift : 0)
        | (modifiers.testFlag(Qt::AltModifier) ? keyStateAlt : 0);
    m_events.raise(name->second, leftButtonPressedKey, args);
    return false;
}

} // namespace tarnel::ui
