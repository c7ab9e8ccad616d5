#include "browser/popup_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tarnel::browser {

namespace {

const QSize defaultSize(800, 600);
// Narrower than this, a side is no place for a browser window.
const QSize smallestPlace(240, 180);
constexpr int stepBetweenPopups = 30;

} // namespace

PopupWindow::PopupWindow(QWebEngineProfile &profile, WebPage::OpenPopup openPopup,
    std::shared_ptr<PaneMode> mode, QWidget *anchor)
    : QWebEngineView(static_cast<QWidget *>(nullptr))
    , m_page(
          new WebPage(profile, std::move(openPopup), std::move(mode), WebPage::Seen::shown, this))
    , m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, whatever pop-ups are open.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_page->setAnchorWindow(anchor);
    setPage(m_page);
    resize(defaultSize);

    connect(m_page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    connect(m_page, &QWebEnginePage::geometryChangeRequested, this,
        &PopupWindow::applyRequestedGeometry);
}

QRect PopupWindow::placeBeside(
    const QRect &anchor, const QRect &available, QSize wanted, int index, const QRect &keepClear)
{
    const int step = stepBetweenPopups * index;
    const QRect right(QPoint(anchor.right() + 1, available.top()), available.bottomRight());
    const QRect left(available.topLeft(), QPoint(anchor.left() - 1, available.bottom()));
    const QRect below(QPoint(available.left(), anchor.bottom() + 1), available.bottomRight());
    for (const QRect &side : {right, left, below}) {
        if (side.width() < smallestPlace.width() || side.height() < smallestPlace.height())
            continue;
        const QSize size = wanted.boundedTo(side.size());
        // Next to the anchor, level with its top where the side allows.
        int x = side == left ? side.right() + 1 - size.width() : side.left();
        int y = side == below ? side.top() : anchor.top();
        x += side == left ? -step : step;
        y += step;
        x = std::clamp(x, side.left(), side.right() + 1 - size.width());
        y = std::clamp(y, side.top(), side.bottom() + 1 - size.height());
        return {QPoint(x, y), size};
    }
    if (keepClear.isNull())
        return {};
    // Over the anchor, then, but never over what the user must reach there.
    const QRect underButtons(
        QPoint(available.left(), keepClear.bottom() + 1), available.bottomRight());
    const QRect overButtons(available.topLeft(), QPoint(available.right(), keepClear.top() - 1));
    for (const QRect &side : {underButtons, overButtons}) {
        if (side.height() < smallestPlace.height() / 2 || side.width() < smallestPlace.width())
            continue;
        const QSize size = wanted.boundedTo(side.size());
        const int x
            = std::clamp(anchor.left() + step, side.left(), side.right() + 1 - size.width());
        const int y = std::clamp(side.top() + step, side.top(), side.bottom() + 1 - size.height());
        return {QPoint(x, y), size};
    }
    return {};
}

void PopupWindow::placeBesideAnchor(int index)
{
    if (!m_anchor)
        return;
    const QScreen *screen
        = m_anchor->screen() ? m_anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect anchorFrame = m_anchor->frameGeometry();
    const QRect anchorInside = m_anchor->geometry();
    // Its own frame is not known before it is shown; it will be like the anchor's.
    m_frame = QMargins(anchorInside.left() - anchorFrame.left(),
        anchorInside.top() - anchorFrame.top(), anchorFrame.right() - anchorInside.right(),
        anchorFrame.bottom() - anchorInside.bottom());
    const QSize wanted = defaultSize.grownBy(m_frame);
    QRect buttons;
    for (const QAbstractButton *button : m_anchor->findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            buttons |= QRect(button->mapToGlobal(QPoint()), button->size());
    }
    m_place = placeBeside(anchorFrame, screen->availableGeometry(), wanted, index, buttons);
    if (m_place.isNull())
        return;
    move(m_place.topLeft());
    resize(m_place.size().shrunkBy(m_frame));
}

void PopupWindow::closeEvent(QCloseEvent *event)
{
    // A dialog of the page is still returning into it, which it can do only
    // once dialogs opened after it, in other windows, are answered: out of
    // sight now, and closed once it has returned.
    if (m_page && m_page->closeDialogs()) {
        event->ignore();
        hide();
        if (!m_closeOnceUnwound) {
            m_closeOnceUnwound = connect(
                m_page, &WebPage::dialogsUnwound, this, &QWidget::close, Qt::QueuedConnection);
        }
        return;
    }
    QWebEngineView::closeEvent(event);
}

void PopupWindow::applyRequestedGeometry(const QRect &geometry)
{
    // window.open() sizes are for the page area. A placed window keeps its
    // place beside the anchor; any other stays on the screen.
    QSize size = geometry.size().expandedTo(QSize(100, 100));
    if (!m_place.isNull()) {
        resize(size.boundedTo(m_place.size().shrunkBy(m_frame)));
        return;
    }
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableSize());
    resize(size);
    if (screen && screen->availableGeometry().contains(geometry.topLeft()))
        move(geometry.topLeft());
}

} // namespace tarnel::browser
