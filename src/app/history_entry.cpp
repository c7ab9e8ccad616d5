#include "app/history_entry.h"

#include "app/message_box.h"
#include "services/signals.h"

#include "history/history_store.h"
#include "history_window/history_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

namespace tarnel::app {

using namespace Qt::StringLiterals;

HistoryEntry::HistoryEntry(history::HistoryStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&m_store, &history::HistoryStore::problem, this, &HistoryEntry::tell);
}

HistoryEntry::~HistoryEntry()
{
    // The window has no parent to delete it. If it was closed and deleted before, the QPointer is
    // null and this does nothing.
    delete m_window;
}

void HistoryEntry::offerOn(QWidget *mainWindow)
{
    if (mainWindow == nullptr)
        return;
    m_mainWindow = mainWindow;
    auto *action
        = new QAction(QCoreApplication::translate("HistoryEntry", "运行记录…"), mainWindow);
    action->setObjectName(u"openHistory"_s);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, &HistoryEntry::open);
    mainWindow->addAction(action);
    mainWindow->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (!m_untold.isEmpty())
        showProblem(std::exchange(m_untold, {}));
}

void HistoryEntry::open()
{
    // Closing deletes the window and clears the QPointer, so the next call builds a new one.
    if (!m_window) {
        m_window = new history_window::HistoryWindow(m_store);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void HistoryEntry::openAtRun(int run)
{
    open();
    m_window->selectRun(run);
}

void HistoryEntry::tell(const QString &message)
{
    if (m_told)
        return;
    m_told = true;
    // The history opens before the main window is up: the box waits for it,
    // or it would open behind the window and a Return meant for it would
    // start a run.
    if (m_mainWindow == nullptr)
        m_untold = message;
    else
        showProblem(message);
}

void HistoryEntry::showProblem(const QString &message)
{
    // The main window's own (the window manager keeps it above that window),
    // and modal to nothing: a run goes on while the box is up.
    auto *box = new QMessageBox(QMessageBox::Warning,
        QCoreApplication::translate("HistoryEntry", "运行记录"), message, QMessageBox::Ok,
        m_mainWindow);
    box->setObjectName(u"historyProblem"_s);
    dressMessageBox(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}

int runHistoryWindow()
{
    // Before the history opens its file: asked to end, it ends as when
    // closed, and the history's connection closes and takes its journal
    // files with it. quit() ends a dialog's own loop too.
    services::onTerminationRequest(
        qApp, [](services::TerminationRequest) { QCoreApplication::quit(); });
    history::HistoryStore store;
    history_window::HistoryWindow window(store);
    window.show();
    return QApplication::exec();
}

} // namespace tarnel::app
