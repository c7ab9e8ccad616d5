// A window the page asked for (window.open, a link with a target): a plain
// top-level browser window of the same engine, closed by the user at will.
#pragma once

#include "pane_mode.h"

#include <QPointer>
#include <QWebEngineView>

#include <memory>

namespace tarnel::browser {

class Engine;
class WebPage;

class PopupWindow final : public QWebEngineView {
    Q_OBJECT
public:
    explicit PopupWindow(Engine &engine, std::shared_ptr<PaneMode> mode);

    WebPage *webPage() const { return m_page; }

private:
    void applyRequestedGeometry(const QRect &geometry);

    QPointer<WebPage> m_page;
};

} // namespace tarnel::browser
