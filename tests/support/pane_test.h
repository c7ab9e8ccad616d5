// The fixture of the pane tests: one engine for the whole test, started at
// the first case, and a fresh window with a pane for every case. A test
// derives from it and adds its routes in its own initTestCase().
#pragma once

#include "browser/browser_engine.h"
#include "support/browser_test_window.h"
#include "support/local_http_server.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <memory>

namespace tarnel::testing {

class PaneTest : public QObject {
    Q_OBJECT
public:
    explicit PaneTest(LocalHttpServer &server)
        : m_server(server)
    {
    }

protected:
    browser::WebPane *pane() const { return m_window->pane; }

    // The page of a new pop-up that the pane opens from the server's /opener
    // page (which the test routes), or nullptr.
    QWebEnginePage *openPopup()
    {
        if (!loadAndWait(pane(), m_server.origin() + QStringLiteral("/opener")))
            return nullptr;
        QSignalSpy opened(m_engine.get(), &browser::Engine::popupOpened);
        evaluate(pane()->page(), QStringLiteral("window.open(''); true"));
        if (!QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000))
            return nullptr;
        auto *view = qobject_cast<QWebEngineView *>(opened.at(0).at(0).value<QWidget *>());
        return view ? view->page() : nullptr;
    }

    LocalHttpServer &m_server;
    std::unique_ptr<browser::Engine> m_engine;
    std::unique_ptr<PaneWindow> m_window;

private Q_SLOTS:
    void init()
    {
        if (!m_engine)
            m_engine = std::make_unique<browser::Engine>();
        m_server.clearLog();
        m_window = std::make_unique<PaneWindow>(*m_engine);
    }
    void cleanup()
    {
        // Pop-ups are few at a time; each case starts with none.
        qDeleteAll(m_engine->popups());
        m_window.reset();
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }
};

} // namespace tarnel::testing
