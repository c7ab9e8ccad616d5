// One run of the program's services, from its start to the result of its
// last page: the domain it took (and its lock, until its end), where its
// pages come from, what they came to, and how it ended. The services make
// one as a run starts and drop it once it has settled; what lives across
// runs (the server, the record, the history) stays with them.
#pragma once

#include "contract/contract.h"
#include "contract/run_domain.h"
#include "proof/page_outcome.h"
#include "proof/reason_tally.h"
#include "service/page_results.h"
#include "services/domain_lock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace tarnel::services {

class RunInProgress final : public QObject {
    Q_OBJECT
public:
    RunInProgress(ui::RunDomain domain, std::optional<DomainLock> lock, const QUrl &serviceOrigin,
        int probeTimeoutMs, QObject *parent = nullptr);

    const ui::RunDomain &domain() const { return m_domain; }
    const QString &readableDomain() const { return m_readable; } // as users read it
    const QString &asciiDomain() const { return m_ascii; } // as it was sent
    proof::DomainForms site() const;
    const QUrl &serviceOrigin() const { return m_serviceOrigin; }

    int historyRun() const { return m_historyRun; }
    void setHistoryRun(int run) { m_historyRun = run; }

    bool isRunning() const { return m_running; }
    // The run's end: the lock goes, and the end is kept for its summary.
    void end(ui::RunOutcome outcome, const QString &reason);
    ui::RunOutcome outcome() const { return m_outcome; }
    const QString &reason() const { return m_reason; }
    const QDateTime &endTime() const { return m_endTime; }

    // A built-in run's pages, as the walk goes.
    service::PageResults &results() { return m_results; }
    // The walk the server chose for the run, by the domain as it took it.
    void setWalk(const QString &domain, const service::ChosenWalk &walk);
    // The walk took lines out of turn: its pages in the order they go out.
    void reorderWalk(const service::ChosenWalk &walk);
    // Where the domain's next walk starts once `requested` pages of this one
    // went out; nullopt when no walk was served.
    std::optional<std::pair<QString, service::ListCursor>> cursorAfter(int requested) const;
    // The list line that page `page` (1-based) of the walk came from; empty when unknown.
    QString templateOfPage(int page) const;
    // The built-in walk's frames requested, by their addresses.
    int walkFrames() const { return m_walkFrames; }
    int nextWalkFrame() { return ++m_walkFrames; }

    // A remote service's frames: numbered and counted as they come.
    proof::PageResult remoteFrame(const QUrl &address);
    const proof::RunCounts &remoteCounts() const { return m_remoteCounts; }

    // Each page's result as it comes, for the reason most of them gave.
    void tallyReason(const proof::PageResult &result);
    // The addresses of the pages that linked, for the ladder's seen rung.
    const QStringList &linkedAddresses() const { return m_linkedAddresses; }
    proof::MainReason mainReason() const { return m_reasons.mainReason(); }

private:
    const ui::RunDomain m_domain;
    const QString m_readable;
    const QString m_ascii;
    std::optional<DomainLock> m_lock;
    const QUrl m_serviceOrigin;
    int m_historyRun = 0;
    bool m_running = true;
    ui::RunOutcome m_outcome = ui::RunOutcome::completed;
    QString m_reason;
    QDateTime m_endTime;
    service::PageResults m_results;
    int m_frames = 0;
    proof::RunCounts m_remoteCounts;
    proof::ReasonTally m_reasons;
    QStringList m_linkedAddresses;
    int m_walkFrames = 0;
    QString m_walkDomain; // as the server took it: the history's key
    std::optional<service::ChosenWalk> m_walk;
};

} // namespace tarnel::services
