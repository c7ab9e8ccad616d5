// The services a run uses in the program: the batch-query service (the
// built-in one, or the remote host of the build), the record of runs and the
// history.
//
// Every query page's result comes here (pageResult) and goes to the record
// and the history; once the last one has settled after a run's end, the
// summary follows (runEnded). The handlers tell each page the window shows
// (runProgress) and why a start was refused (startRefused). A built-in run's pages are observed in
// their frames; a remote service's pages are known only as frames requested, their outcome unknown.
#pragma once

#include "contract/contract.h"
#include "contract/run_domain.h"
#include "history/history_store.h"
#include "proof/page_outcome.h"
#include "proof/reason_tally.h"
#include "record/run_record.h"
#include "service/batch_query_server.h"
#include "service/page_probe.h"
#include "service/walk_settings.h"
#include "services/domain_lock.h"
#include "services/run_events.h"
#include "services/run_in_progress.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace tarnel::services {

// What a claim of a domain's lock found.
struct DomainClaim {
    DomainLock::State state = DomainLock::State::unavailable;
    qint64 holder = 0; // of a busy lock, 0 when unknown
    QString path;
};

class ProgramServices final : public QObject, public ui::RunServices {
    Q_OBJECT
public:
    // An empty `remoteHost` chooses the built-in service, which listens from
    // the event loop's start on. `millisecondsPerSecond` scales its walk (tests run it faster).
    explicit ProgramServices(std::string_view remoteHost,
        int millisecondsPerSecond = service::BatchQueryServer::realMillisecondsPerSecond,
        QObject *parent = nullptr);
    ~ProgramServices() override;

    // How long a run's end waits for the history to say which of its pages
    // the engines' imported data records (the ladder's seen rung).
    static constexpr int seenAnswerTimeoutMs = 2000;

    ui::BatchService batchQueryService() override;
    ui::DomainCheck checkDomain(const ui::Text &typed) override;
    // The window's claim: refused only while another process holds the
    // domain; where no lock can be made, the run goes on.
    bool claimDomain(const ui::RunDomain &domain) override;
    // The one way a domain's lock is taken, for the window and the command
    // line alike: the run starting next holds it until its end. A busy lock
    // is let go at once.
    DomainClaim claim(const ui::RunDomain &domain);
    void recordRunStart(const ui::RunDomain &domain, const ui::Text &queryAddress) override;
    void recordRunEnd(ui::RunOutcome outcome, const ui::Text &reason) override;
    void noteStartRefused(ui::StartRefusal refusal) override;
    void notePageShown(std::int32_t page, std::int32_t count) override;
    bool reachedNothing() override;

    // The engine's own headers, for the program's requests of query pages again.
    void setClientHeaders(const service::ClientHeaders &headers) { m_clientHeaders = headers; }

    // Runs side by side, each in a lane of its own (a job of the command
    // line; the window has lane 0 alone), sharing the server, the record,
    // the history and the spacing of requests to one host. The calls above
    // are lane 0's; the signals below name the lane they are of.
    DomainClaim claim(const ui::RunDomain &domain, int lane);
    void recordRunStart(const ui::RunDomain &domain, const ui::Text &queryAddress, int lane);
    void recordRunEnd(ui::RunOutcome outcome, const ui::Text &reason, int lane);
    void noteStartRefused(ui::StartRefusal refusal, int lane);
    void notePageShown(std::int32_t page, std::int32_t count, int lane);
    bool reachedNothing(int lane) const;

    // A message of a pane's walk script, over the pane's own channel.
    void takeWalkMessage(const QJsonObject &message) { m_server.takeWalkMessage(message); }
    // A walk asks for its next page (BatchQueryServer::nextPage).
    QJsonObject nextWalkPage(const QJsonObject &message) { return m_server.nextPage(message); }
    // Runs side by side: a walk whose next page's host is busy takes another
    // of its lines. A run alone keeps its list's order; every run, and the
    // program's own requests, keep the spacing of requests to one host.
    void runWalksSideBySide();

    // The pane requested a frame at `address` from a page of `initiator`.
    void frameRequested(const QUrl &address, const QUrl &initiator);
    // The engine ended the renderer of a frame of the pane for its memory.
    void frameRendererEnded();

    // What lane 0's run learned of one of its query pages: kept in the
    // history, and passed on.
    void notePageResult(const tarnel::proof::PageResult &result);

    // The time the list's resting lines are measured against (tests set their own).
    // The time the list's selection and the robots.txt fetches go by.
    void setClock(std::function<QDateTime()> clock)
    {
        m_clock = clock;
        m_server.setClock(std::move(clock));
    }

    const service::BatchQueryServer &server() const { return m_server; }
    const record::RunRecord &record() const { return m_record; }
    history::HistoryStore &history() { return m_history; }

Q_SIGNALS:
    // 开始 started no run, for this reason; its box comes next.
    void startRefused(tarnel::ui::StartRefusal refusal, int lane);
    // The run in progress shows another page.
    void runProgress(const tarnel::services::RunProgress &progress, int lane);
    // A query page of the run has its result (some come after the run's end).
    void pageResult(const tarnel::proof::PageResult &result, int lane);
    // A run ended, and every page of it has its result. `historyRun` is its
    // number in the history (HistoryStore::startRun); `pageReason` what most
    // of its pages gave as the reason they came to nothing.
    void runEnded(const QString &domain, tarnel::ui::RunOutcome outcome, const QString &reason,
        const tarnel::proof::RunCounts &counts, int historyRun,
        const tarnel::proof::MainReason &pageReason, int lane);
    // The run's first pages failed before any answer and the network reaches
    // none of their hosts: the run cannot go on (its pane's load failure,
    // LoadFailure::offline, ends it). The network is every lane's.
    void networkDown();
    // The frame observer for the lane's run starting now; empty settings
    // when none is wanted. The engine's profile and the lane's pane take it
    // before the pane's next load.
    void frameObserverChanged(const tarnel::service::WalkSettings &settings, int lane);

private:
    struct Lane {
        // The lock claimed for the run about to start, until the run takes it.
        std::optional<DomainLock> claim;
        // The last run started, until it has settled.
        std::unique_ptr<RunInProgress> run;
    };

    void noteLeftOut(const QString &domain, const QStringList &leftOut, int lane);
    void noteChosenWalk(const QString &domain, const service::ChosenWalk &walk, int lane);
    service::ListState listState() const;
    void noteSkipped(const service::QueryPageList &pages, const QString &domain);
    bool isBuiltIn() const { return m_remoteHost.isEmpty(); }
    void startPages(int lane, int upTo);
    void recordPageResult(int lane, RunInProgress *run, const proof::PageResult &result);
    void notePageResult(int lane, RunInProgress *run, const proof::PageResult &result);
    void finishRun(int lane, RunInProgress *run, const proof::RunCounts &settled);
    int seenPages(const RunInProgress &run);
    RunInProgress *runOf(int lane) const;
    bool isRunning(int lane) const { return runOf(lane) && runOf(lane)->isRunning(); }

    QString m_remoteHost;
    bool m_lockWarned = false;
    service::HostSpacing m_spacing;
    service::BatchQueryServer m_server;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTimeUtc;
    record::RunRecord m_record;
    history::HistoryStore m_history;
    int m_probeTimeoutMs;
    service::ClientHeaders m_clientHeaders;
    std::map<int, Lane> m_lanes;
    bool m_closing = false; // in the destructor: the last runs go with the services
};

} // namespace tarnel::services
