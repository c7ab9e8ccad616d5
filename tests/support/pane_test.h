// The fixture of the pane tests: one engine for the whole test, started at
// the first case, and a fresh window with a pane for every case. A test
// derives from it and adds its routes in its own initTestCase().
#pragma once

#include "browser/browser_engine.h"
#include "support/browser_test_window.h"
#include "support/local_http_server.h"

#include <QObject>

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
