#include "popup_window.h"

#include "web_page.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarnel::browser {

PopupWindow::PopupWindow(Engine &engine, std::shared_ptr<PaneMode> mode)
    : QWebEngineView(static_cast<QWidget *>(nullptr))
    , m_page(new WebPage(engine, std::move(mode), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, whatever pop-ups are open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setPage(m_page);
    resize(800, 600);

    connect(m_page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    connect(m_page, &QWebEnginePage::geometryChangeRequested, this,
        &PopupWindow::applyRequestedGeometry);
}

void PopupWindow::applyRequestedGeometry(const QRect &geometry)
{
    // window.open() sizes are for the page area; keep the window on the screen.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QSize size = geometry.size().expandedTo(QSize(100, 100));
    if (screen)
        size = size.boundedTo(screen->availableSize());
    resize(size);
    if (screen && screen->availableGeometry().contains(geometry.topLeft()))
        move(geometry.topLeft());
}

} // namespace tarnel::browser
