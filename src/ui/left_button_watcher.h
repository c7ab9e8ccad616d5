// The `left button pressed` event of every control that has a window.
#pragma once

#include "ui/controls/control.h"

#include <QObject>
#include <QPointF>

#include <map>
#include <string>
#include <string_view>
#include <utility>

class QWidget;

namespace tarnel::ui {

// Raises `left button pressed` for the control whose own window the press
// lands on, before that control handles the press itself.
class LeftButtonWatcher final : public QObject {
public:
    explicit LeftButtonWatcher(EventSink &events, QObject *parent);

    void watch(QWidget *widget, std::string_view control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EventSink &m_events;
    std::map<QObject *, std::string> m_names;
    std::pair<quint64, QPointF> m_lastPress{0, {-1e9, -1e9}};
};

} // namespace tarnel::ui
