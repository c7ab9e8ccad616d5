// What each query page of a built-in run came to. Pages are numbered as the
// walk numbers them (a redirect is no new page); each page
// takes the readings of the last document its frame held, and is settled
// when the walk says it took its last reading, a little after the next page
// was requested at the latest, or when the run ends. A page that gave
// nothing to observe is asked for again (PageProbe) to learn why.
//
// Offline is no page's fault: a page that failed at network level (no name,
// no connection, TLS broken; proof::isNetworkFailure) is held back until a
// page of the run reaches its server, and then counts as its own failure
// (not shown). A run that reaches none gives those pages as unknown
// (proof::unreachedInRun), so that no line rests for them. Once the first
// pages have failed so on three hosts, the network is checked, once
// (NetworkCheck); if it is down, networkDown() says so.
#pragma once

#include "proof/observation.h"
#include "proof/page_outcome.h"
#include "service/batch_query_server.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <map>
#include <string_view>

namespace tarnel::service {

class NetworkCheck;
class HostSpacing;
class PageProbe;
class RobotsTxtFetcher;
struct ClientHeaders;

class PageResults final : public QObject {
    Q_OBJECT
public:
    // `probeTimeoutMs`: how long an address that showed nothing is given to answer.
    explicit PageResults(int probeTimeoutMs, QObject *parent = nullptr);
    // The second look at a page and the robots.txt fetches keep the spacing of their hosts.
    void setHostSpacing(HostSpacing *spacing);
    ~PageResults() override;

    // A new run; one still settling is finished at once.
    void begin(const proof::DomainForms &domain, const QString &walkOrigin);
    // The walk sent its frame to page `page`; the pages before it are done
    // and settle shortly. Numbers come in order: a page left out is taken
    // as started too.
    void pageStarted(int page, const QUrl &address, const QString &queryTemplate);
    void observed(const PageObservation &observation);
    // The renderer of the newest page's frame was ended for its memory: that
    // page settles at once, unknown, as too large. Only the newest page's
    // frame can still be loading, the walk having removed those before it.
    void pageTooLarge();
    static constexpr std::string_view tooLarge = "too large: its renderer passed the memory limit";
    // The run ended: what is left settles shortly. `askAgain`: pages that
    // showed nothing are asked why (a run that ran to its end); otherwise
    // they ended with the run.
    void end(bool askAgain);
    // Settles everything now, asking nothing more.
    void finishNow();

    // Where the hosts' robots.txt come from, for whether a shown page can be indexed.
    RobotsTxtFetcher &robotsTxt() { return *m_robotsTxt; }

    // The engine's own headers, for the pages asked again.
    void setClientHeaders(const ClientHeaders &headers);

    // Every page settled so far failed at network level (at least one did),
    // or the network check found the network down: the run reached nothing.
    bool reachedNothing() const;

    // Between the run's end and its last page's result.
    int requested() const { return m_requested; }
    bool isSettling() const { return m_ending || m_closing; }

    static constexpr int settleAfterNextPageMs = 1500;
    static constexpr int settleAfterEndMs = 1000;
    // Distinct hosts whose pages failed at network level, with no other
    // outcome before, that make the run check the network.
    static constexpr int hostsBeforeCheck = 3;

Q_SIGNALS:
    void pageSettled(const tarnel::proof::PageResult &result);
    // Every page of the run has settled.
    void finished(const tarnel::proof::RunCounts &counts);
    // The run's first pages failed at network level, and the network check
    // reached none of their hosts: once a run.
    void networkDown();

private:
    struct Page {
        proof::PageResult result;
        QString document; // of the readings kept
        bool seen = false;
        bool left = false; // that document was left for one not read
        qint64 sequence = 0; // of the newest reading taken
        bool settled = false;
        bool probing = false;
        bool held = false; // failed at network level, until the run reaches a page

        proof::Verdict verdict;
        std::vector<proof::RobotsRule> robots; // the robots meta elements of its reading
        std::string canonical; // the rel=canonical of its reading
    };

    // What a settled page says of the network.
    enum class Reach { reached, networkFailure, other };

    void settle(int page, bool askAgain);
    void conclude(Page &page, Reach reach);
    // Some page of the run reached its server: the pages held are their own failures.
    void noteReached();
    void releaseHeld(bool theirOwn);
    void noteNetworkFailure(const Page &page);
    void settleRest(bool askAgain);
    void emitSettled(Page &page);
    // The verdict of a page shown, with its answer asked again; settles it.
    void judgeIndexable(int number, const proof::ProbeResult &probe);
    void finishIfDone();
    bool askAgainNow() const { return m_running || m_askAgainAtEnd; }

    int m_probeTimeoutMs;
    PageProbe *m_probe;
    RobotsTxtFetcher *m_robotsTxt;

    NetworkCheck *m_networkCheck;
    proof::DomainForms m_domain;
    QString m_walkOrigin;
    std::map<int, Page> m_pages;
    int m_requested = 0;
    int m_run = 0; // counts runs, so that a late timer or answer finds its own
    bool m_running = false;
    bool m_ending = false; // ended; frames on their way still count
    bool m_closing = false; // the rest is settling: only answers are awaited
    bool m_askAgainAtEnd = false;
    proof::RunCounts m_counts;
    bool m_reached = false; // a page of the run reached its server
    bool m_onlyNetworkFailures = true; // every page settled so far failed at network level
    int m_networkFailures = 0;
    QList<QUrl> m_failedHosts; // one address of each, while only those failed
    bool m_checked = false; // the network, this run
    bool m_networkDown = false;
};

} // namespace tarnel::service
