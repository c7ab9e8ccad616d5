// The ways into the history window: a context menu of the main window and
// its shortcut (the window's controls stay as they are), and `tarnel
// --history`, which opens the history window alone. A history that cannot be
// kept is told to the user once, in a box over the main window, as soon as
// that window is offered.
#pragma once

#include "history_window/history_window.h"

#include <QObject>
#include <QPointer>

namespace tarnel::history {
class HistoryStore;
}

namespace tarnel::app {

class HistoryEntry final : public QObject {
    Q_OBJECT
public:
    explicit HistoryEntry(history::HistoryStore &store, QObject *parent = nullptr);
    ~HistoryEntry() override;

    // Adds "运行记录…" (Ctrl+H) to the window's context menu; a problem told
    // before shows now, over it.
    void offerOn(QWidget *mainWindow);
    // Shows the one history window, raised.
    void open();
    // Shows it at run `run` of the history (HistoryStore::startRun's number), selected.
    void openAtRun(int run);
    history_window::HistoryWindow *window() const { return m_window; }

private:
    void tell(const QString &message);
    void showProblem(const QString &message);

    history::HistoryStore &m_store;
    QPointer<history_window::HistoryWindow> m_window;
    QPointer<QWidget> m_mainWindow;
    QString m_untold; // a problem that came before the main window
    bool m_told = false;
};

// `tarnel --history`: the history window alone, until it is closed. A
// QApplication must exist.
int runHistoryWindow();

} // namespace tarnel::app
