#include "app/run_result_box.h"

#include "app/history_entry.h"
#include "app/message_box.h"
#include "app/run_result_texts.h"
#include "services/program_services.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace tarnel::app {

namespace {

using namespace Qt::StringLiterals;

// A cancelled run tells its result once a page of it came to something.
bool hasResult(ui::RunOutcome outcome, const proof::RunCounts &counts)
{
    switch (outcome) {
    case ui::RunOutcome::completed:
        return true;
    case ui::RunOutcome::cancelled:
        return counts.requested > counts.unknown;
    case ui::RunOutcome::failed:
    case ui::RunOutcome::closed:
        break;
    }
    return false;
}

} // namespace

RunResultBox::RunResultBox(services::ProgramServices &services, HistoryEntry &history,
    std::function<QWidget *()> mainWindow, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_mainWindow(std::move(mainWindow))
{
    connect(&services, &services::ProgramServices::runEnded, this, &RunResultBox::runEnded);
}

void RunResultBox::runEnded(const QString &domain, ui::RunOutcome outcome, const QString &,
    const proof::RunCounts &counts, int historyRun, const proof::MainReason &pageReason)
{
    QWidget *window = m_mainWindow ? m_mainWindow() : nullptr;
    if (window == nullptr || !hasResult(outcome, counts))
        return;
    if (m_box)
        m_box->close();
    auto *box = new QMessageBox(QMessageBox::Information,
        QCoreApplication::translate("RunResult", "运行结果"), runResultTitle(domain, outcome),
        QMessageBox::Ok, window);
    box->setObjectName(u"runResult"_s);
    box->setTextFormat(Qt::PlainText); // the domain is as the user typed it
    box->setInformativeText(runResultDetails(counts, pageReason));
    // A page's reason may quote the engine's or a server's words.
    if (auto *details = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        details->setTextFormat(Qt::PlainText);
    QPushButton *history = box->addButton(
        QCoreApplication::translate("RunResult", "查看运行记录"), QMessageBox::ActionRole);
    history->setObjectName(u"openRun"_s);
    box->setDefaultButton(QMessageBox::Ok);
    dressMessageBox(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Any button closes the box; this one opens the run's history as well.
    connect(history, &QPushButton::clicked, this,
        [this, historyRun] { m_history.openAtRun(historyRun); });
    m_box = box;
    const bool inFront = window->isActiveWindow();
    box->setAttribute(Qt::WA_ShowWithoutActivating, !inFront);
    box->show();
    if (inFront) {
        box->raise();
        box->activateWindow();
    }
}

} // namespace tarnel::app
