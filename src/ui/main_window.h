// The main window's own top-level widget.
#pragma once

#include "ui/window_definition.h"

#include <QWidget>

#include <functional>

namespace tarnel::ui {

class MainWindowWidget final : public QWidget {
public:
    explicit MainWindowWidget(const WindowProperties &properties);

    // Centres the outer frame on the primary screen and sizes it.
    void place(QSize outer);

    void setClosedCallback(std::function<void()> callback) { m_closed = std::move(callback); }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fitOuterSize();

    QSize m_outer;
    QPoint m_origin;
    QMargins m_frameMargins; // those the window was last placed with
    std::function<void()> m_closed;
};

// The outer frame's top-left corner for a window centred on a screen of the
// given full size, halves truncated toward zero; never left of or above the
// screen's corner.
QPoint centredOrigin(QSize screen, QSize outer);

inline constexpr QSize minimumClientSize{432, 336};

} // namespace tarnel::ui
