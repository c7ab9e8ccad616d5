// A window the page asked for (window.open, a link with a target): a plain
// top-level browser window of the same engine, closed by the user at will.
// It opens beside the window it came from rather than over it.
#pragma once

#include "browser/pane_mode.h"
#include "browser/web_page.h"

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWebEngineView>

#include <memory>

namespace tarnel::browser {

class PopupWindow final : public QWebEngineView {
    Q_OBJECT
public:
    // Its page is of `profile` and has its own pop-ups opened by `openPopup`.
    explicit PopupWindow(QWebEngineProfile &profile, WebPage::OpenPopup openPopup,
        std::shared_ptr<PaneMode> mode, QWidget *anchor);

    WebPage *webPage() const { return m_page; }

    // Moves and sizes the window beside its anchor, the `index`-th pop-up
    // open there; where no side has room, off the anchor's buttons.
    void placeBesideAnchor(int index);

    // Where a window of `wanted` outer size goes beside `anchor` (both as
    // frame geometry) within `available`: to the right, else to the left,
    // else below, shrunk to fit and stepped by `index`. Where no side has
    // room (a small screen), below `keepClear` (the anchor's buttons), else
    // above it, shrunk to fit. Null when there is no room for it either.
    static QRect placeBeside(const QRect &anchor, const QRect &available, QSize wanted, int index,
        const QRect &keepClear = {});

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void applyRequestedGeometry(const QRect &geometry);

    QPointer<WebPage> m_page;
    QMetaObject::Connection m_closeOnceUnwound;
    QPointer<QWidget> m_anchor;
    QRect m_place; // the outer geometry chosen for it; null when unplaced
    QMargins m_frame;
};

} // namespace tarnel::browser
