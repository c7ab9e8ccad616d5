// Helpers for tests that drive the browser pane with the real engine: a
// window shaped like the main window (an edit box and a 0x0 pane), script
// evaluation, load waiting and a watcher that answers dialogs.
//
// Header-only; include it from tests that link tarnel::browser.
#pragma once

#include "browser_engine.h"
#include "local_http_server.h"
#include "web_pane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebEnginePage>
#include <QWindow>

#include <functional>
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
    browser::BrowserPane *pane, const QString &address, bool *ok = nullptr, int timeoutMs = 10000)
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
    browser::BrowserPane *pane = nullptr;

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

// What a dialog said when it appeared.
struct SeenDialog {
    QString className;
    QString title;
    QString text;
    bool exposed = false; // really on the screen (mapped), not merely "visible"
};

// The text a page dialog shows: a message box's text, an input dialog's
// label, or the labels of any other dialog joined by new lines.
inline QString dialogText(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        return box->text();
    if (auto *input = qobject_cast<QInputDialog *>(dialog))
        return input->labelText();
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(u'\n');
}

// Looks for visible dialogs from a timer, so that it also runs inside the
// event loop of a dialog that the engine opened from within a call. Each one
// is recorded once it is on the screen (or after a second without getting
// there) and then handed to `answer`.
class DialogWatcher final : public QObject {
public:
    using Answer = std::function<void(QDialog *)>;

    explicit DialogWatcher(Answer answer = {})
        : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogWatcher::look);
        m_timer.start(20);
    }

    const QList<SeenDialog> &seen() const { return m_seen; }

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || !dialog->isVisible() || m_handled.contains(dialog))
                continue;
            const bool exposed = dialog->windowHandle() && dialog->windowHandle()->isExposed();
            int &looks = m_looks[dialog];
            if (!exposed && ++looks < 50)
                continue;
            m_handled.append(dialog);
            m_seen.append({QString::fromLatin1(dialog->metaObject()->className()),
                dialog->windowTitle(), dialogText(dialog), exposed});
            if (m_answer) {
                // Answer from the dialog's own loop, not from inside this scan.
                QTimer::singleShot(0, dialog, [this, dialog] { m_answer(dialog); });
            }
        }
    }

    Answer m_answer;
    QTimer m_timer;
    QList<QPointer<QDialog>> m_handled;
    QHash<QDialog *, int> m_looks;
    QList<SeenDialog> m_seen;
};

// Answers for DialogWatcher.
inline void pressDefault(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog); box && box->defaultButton())
        box->defaultButton()->click();
    else
        dialog->accept();
}

inline void pressEscape(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog); box && box->escapeButton())
        box->escapeButton()->click();
    else
        dialog->reject();
}

// Clicks the message box button with this text.
inline void pressButton(QDialog *dialog, const QString &text)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    dialog->reject();
}

} // namespace tarnel::testing
