// Helpers for tests that drive the browser pane with the real engine: a
// window shaped like the main window (an edit box and a 0x0 pane), script
// evaluation and load waiting. Dialogs are answered with dialog_watcher.h.
//
// Header-only; include it from tests that link tarnel::browser.
#pragma once

#include "browser/browser_engine.h"
#include "browser/web_pane.h"
#include "support/dialog_watcher.h"
#include "support/local_http_server.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>

namespace tarnel::testing {

// Runs `script` in the page's main world and returns its value.
inline QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 5000)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, timeoutMs);
    return result;
}

// Runs `promise`, a script whose value is a promise, and returns what it
// settles to as text ("rejected: ..." when it is rejected), or a null string
// when it does not settle in time.
inline QString settle(QWebEnginePage *page, const QString &promise, int timeoutMs = 5000)
{
    page->runJavaScript(QStringLiteral("delete window.tarnelSettled; Promise.resolve(%1).then("
                                       "v => { window.tarnelSettled = String(v); },"
                                       "e => { window.tarnelSettled = 'rejected: ' + e; }); 0")
                            .arg(promise));
    QString settled;
    (void)QTest::qWaitFor(
        [&] {
            const QVariant value = evaluate(page, QStringLiteral("window.tarnelSettled"));
            settled = value.isValid() && !value.isNull() ? value.toString() : QString();
            return !settled.isNull();
        },
        timeoutMs);
    return settled;
}

// Writes the address and waits for the load it starts to finish; returns
// whether it finished at all and stores its success in `ok`.
inline bool loadAndWait(
    browser::WebPane *pane, const QString &address, bool *ok = nullptr, int timeoutMs = 10000)
{
    QSignalSpy finished(pane, &QWebEngineView::loadFinished);
    pane->setAddress(address);
    if (!finished.wait(timeoutMs))
        return false;
    if (ok)
        *ok = finished.last().at(0).toBool();
    return true;
}

// A window like the program's: an edit box the user types in, and the pane
// at 0x0, shown and enabled.
struct PaneWindow {
    std::unique_ptr<QWidget> window;
    QLineEdit *edit = nullptr;
    browser::WebPane *pane = nullptr;

    explicit PaneWindow(browser::Engine &engine)
        : window(std::make_unique<QWidget>())
    {
        window->resize(320, 200);
        auto *layout = new QVBoxLayout(window.get());
        edit = new QLineEdit(window.get());
        layout->addWidget(edit);
        pane = engine.createPane(window.get());
        pane->setGeometry(0, 0, 0, 0);
        window->show();
        (void)QTest::qWaitFor([&] { return window->isActiveWindow(); }, 3000);
        edit->setFocus();
    }
};

} // namespace tarnel::testing
