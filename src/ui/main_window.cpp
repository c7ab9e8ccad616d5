#include "ui/main_window.h"

#include "ui/accessibility.h"
#include "ui/assets.h"
#include "ui/controls/control.h"
#include "ui/fonts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace tarnel::ui {

namespace {

// A fixed frame's border and title bar, until the window manager tells.
constexpr QSize estimatedFrame{6, 25};

} // namespace

QPoint centredOrigin(QSize screen, QSize outer)
{
    // A window larger than the screen (a large scale factor on a small
    // screen) keeps its title bar and system menu on it.
    return {std::max(0, (screen.width() - outer.width()) / 2),
        std::max(0, (screen.height() - outer.height()) / 2)};
}

MainWindowWidget::MainWindowWidget(const WindowProperties &properties)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setAccessibleRole(*this, QAccessible::Window);
    auto flags = windowFlags();
    flags.setFlag(Qt::WindowSystemMenuHint, properties.controlBox);
    flags.setFlag(Qt::WindowCloseButtonHint, properties.controlBox);
    flags.setFlag(Qt::WindowMinimizeButtonHint, properties.minimiseButton);
    flags.setFlag(Qt::WindowMaximizeButtonHint, properties.maximiseButton);
    flags.setFlag(Qt::WindowStaysOnTopHint, properties.alwaysOnTop);
    setWindowFlags(flags);
    setAttribute(Qt::WA_QuitOnClose, false); // the frame decides when the program ends
    setFont(resolveFont(properties.font));
    setWindowIcon(programIcon());
    setAutoFillBackground(true);
    auto palette = this->palette();
    palette.setColor(QPalette::Window, resolveColour(properties.backColour, this));
    setPalette(palette);
}

void MainWindowWidget::place(QSize outer)
{
    m_outer = outer;
    const auto *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
    m_origin = centredOrigin(screenSize, outer);
    setFixedSize((outer - estimatedFrame).expandedTo(minimumClientSize));
    move(m_origin);
}

bool MainWindowWidget::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::Expose:
        fitOuterSize();
        break;
    default:
        break;
    }
    return handled;
}

void MainWindowWidget::fitOuterSize()
{
    // The frame is known only once the window manager has framed the window.
    // Its margins are taken on their own: frameGeometry() lags behind a
    // resize, and a size computed from it feeds on itself.
    const auto *handle = windowHandle();
    if (!isVisible() || m_outer.isEmpty() || isMinimized() || handle == nullptr)
        return;
    const auto margins = handle->frameMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const auto client = (m_outer - frame).expandedTo(minimumClientSize);
    // A window placed before its frame was known sits off by the frame.
    if (client != size() || margins != m_frameMargins) {
        m_frameMargins = margins;
        setFixedSize(client);
        // Placed by its client area: the widget's own idea of the frame, which
        // move() goes by, may not have caught up with the window manager yet.
        setGeometry(QRect(m_origin + QPoint(margins.left(), margins.top()), client));
    }
}

void MainWindowWidget::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        m_closed();
}

} // namespace tarnel::ui
