// The result box: at a run's end, a box over the main window says what its
// pages came to (run_result_texts.h) without a click, for a completed run
// and for a cancelled one that learned something of a page. A failed run has
// its "信息：" box already, and a run that ends with the program none.
// The box is the main window's own and modal to nothing; it takes the focus
// only when the main window has it, so that a run ending behind the user's
// other work leaves that work where it is. "查看运行记录" opens the history
// window at the run, "确定" closes the box. One box at a time: the next
// run's takes the place of the last.
#pragma once

#include "contract/contract.h"
#include "proof/page_outcome.h"
#include "proof/reason_tally.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tarnel::services {
class ProgramServices;
}

namespace tarnel::app {

class HistoryEntry;

class RunResultBox final : public QObject {
    Q_OBJECT
public:
    // `mainWindow` gives the window the box belongs to; none: no box.
    RunResultBox(services::ProgramServices &services, HistoryEntry &history,
        std::function<QWidget *()> mainWindow, QObject *parent = nullptr);

    // The box in sight, if any.
    QMessageBox *box() const { return m_box; }

private:
    void runEnded(const QString &domain, ui::RunOutcome outcome, const QString &reason,
        const proof::RunCounts &counts, int historyRun, const proof::MainReason &pageReason);

    HistoryEntry &m_history;
    std::function<QWidget *()> m_mainWindow;
    QPointer<QMessageBox> m_box;
};

} // namespace tarnel::app
