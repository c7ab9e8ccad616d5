// Runs the domains of a command-line run one after another through the
// window's own handlers, over a window without widgets: it types each domain
// and the speed into the boxes and clicks 开始, as a user would, then follows
// the run by the services' events (why a start was refused, each page shown,
// each page's result) and by what the handlers record, until it completes,
// fails or is cancelled. It stands between the handlers and the program's
// services, so it sees each run start and end.
#pragma once

#include "cli/run_options.h"
#include "cli/run_summary.h"
#include "contract/contract.h"
#include "proof/page_outcome.h"
#include "proof/reason_tally.h"
#include "services/run_events.h"
#include "services/signals.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <string_view>
#include <vector>

namespace tarnel::browser {
class WebPane;
}

namespace tarnel::services {
class ProgramServices;
}

namespace tarnel::cli {

class HeadlessWindow;
class RunProgress;

// The domains of a run, shared by the jobs that walk them at once: handed
// out in order as each job is free, their results kept in the same order.
struct DomainQueue {
    explicit DomainQueue(const RunOptions &given)
        : options(given)
    {
    }
    const RunOptions &options;
    qsizetype position = 0; // in options.domains, for DomainList::next()
    qsizetype handedOut = 0;
    RunResults results;
    std::optional<int> stopCode; // a signal to end came
    bool usageError = false;
};

class DomainRunner final : public QObject, public ui::RunServices {
    Q_OBJECT
public:
    DomainRunner(RunOptions options, services::ProgramServices &services, RunProgress &progress,
        QObject *parent = nullptr);
    // One job of several: it takes its domains from `queue` and runs them in
    // the services' lane `lane`.
    DomainRunner(DomainQueue &queue, int lane, services::ProgramServices &services,
        RunProgress &progress, QObject *parent = nullptr);
    ~DomainRunner() override;

    // Before start(): the window the handlers see and the pane it holds,
    // whose timer runs `millisecondsPerSecond` to a second.
    void attach(HeadlessWindow &window, browser::WebPane &pane, int millisecondsPerSecond);

    // From the event loop: the first domain's turn.
    void start();
    // A signal to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT): the run in progress is cancelled as 取消
    // does, and no further domain starts.
    void stop(services::TerminationRequest request);

    // Of the domains that had their turn, the first results().size() of the
    // options' domains; the others did not run.
    const RunResults &results() const { return m_queue.results; }

    ui::BatchService batchQueryService() override;
    ui::DomainCheck checkDomain(const ui::Text &typed) override;
    // The services' claim, stricter: where no lock can be made, the domain
    // is refused, as a second process could run it at the same time.
    bool claimDomain(const ui::RunDomain &domain) override;
    void recordRunStart(const ui::RunDomain &domain, const ui::Text &queryAddress) override;
    void recordRunEnd(ui::RunOutcome outcome, const ui::Text &reason) override;
    void noteStartRefused(ui::StartRefusal refusal) override;
    void notePageShown(std::int32_t page, std::int32_t count) override;
    bool reachedNothing() override;

Q_SIGNALS:
    // Every domain had its turn, or the run was stopped: the exit code.
    void finished(int exitCode);

private:
    // settling: the run ended; its last page results and the maker's page may still come.
    enum class Phase { idle, starting, running, settling, done };

    void runNext();
    void startDomain(const QString &domain);
    void endDomain(DomainEnd end, const QString &reason);
    void settleIfDone();
    void settle();
    void finish(int exitCode);
    void notePeriod(std::string_view control, ui::Property property, const ui::Value &value);
    void setUp();
    void followRefusal(ui::StartRefusal refusal, int lane);
    void followProgress(const services::RunProgress &progress, int lane);
    void notePageResult(const proof::PageResult &result, int lane);
    void noteRunEnded(const QString &domain, ui::RunOutcome outcome, const QString &reason,
        const proof::RunCounts &counts, int historyRun, const proof::MainReason &pageReason,
        int lane);

    std::optional<RunOptions> m_ownOptions; // a runner alone
    std::optional<DomainQueue> m_ownQueue;
    DomainQueue &m_queue;
    const RunOptions &m_options;
    int m_lane = 0;
    services::ProgramServices &m_services;
    RunProgress &m_progress;
    HeadlessWindow *m_window = nullptr;
    browser::WebPane *m_pane = nullptr;
    int m_millisecondsPerSecond = 1000;

    Phase m_phase = Phase::idle;
    qsizetype m_place = 0; // of the domain in m_options.domains
    QString m_domain;
    QString m_claimRefusal; // why the claim of the domain typed was refused
    std::int32_t m_periodMs = 0;
    QStringList m_messages; // the window's messages while 开始 is clicked
    std::vector<proof::PageResult> m_pages; // of the run in progress, for --json
    std::optional<int> m_stopCode;
    std::optional<ui::StartRefusal> m_refusal; // of the start in progress
    DomainResult m_ending; // while it settles
    bool m_endingRan = false;
    bool m_waitingForPage = false;
    bool m_waitingForResults = false;
    bool m_runSettled = false; // the services said the run's last result came
    std::optional<proof::RunCounts> m_runCounts; // what they said its pages came to
    QTimer m_settleTimer;
    QMetaObject::Connection m_pageConnection;
};

} // namespace tarnel::cli
