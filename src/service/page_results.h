// What each query page of a built-in run came to. Pages are numbered as the
// walk numbers them (a redirect is no new page); each page
// takes the readings of the last document its frame held, and is settled
// when the walk says it took its last reading, a little after the next page
// was requested at the latest, or when the run ends. A page that gave
// nothing to observe is asked for again (PageProbe) to learn why.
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

class HostSpacing;
class PageProbe;

class PageResults final : public QObject {
    Q_OBJECT
public:
    // `probeTimeoutMs`: how long an address that showed nothing is given to answer.
    explicit PageResults(int probeTimeoutMs, QObject *parent = nullptr);
    // The second look at a page keeps the walks' spacing of its host.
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

    // Between the run's end and its last page's result.
    int requested() const { return m_requested; }
    bool isSettling() const { return m_ending || m_closing; }

    static constexpr int settleAfterNextPageMs = 1500;
    static constexpr int settleAfterEndMs = 1000;

Q_SIGNALS:
    void pageSettled(const tarnel::proof::PageResult &result);
    // Every page of the run has settled.
    void finished(const tarnel::proof::RunCounts &counts);

private:
    struct Page {
        proof::PageResult result;
        QString document; // of the readings kept
        bool seen = false;
        bool left = false; // that document was left for one not read
        qint64 sequence = 0; // of the newest reading taken
        bool settled = false;
        bool probing = false;
        proof::Verdict verdict;
        std::vector<proof::RobotsRule> robots; // the robots meta elements of its reading
    };

    void settle(int page, bool askAgain);
    void settleRest(bool askAgain);
    void emitSettled(Page &page);
    void finishIfDone();
    bool askAgainNow() const { return m_running || m_askAgainAtEnd; }

    int m_probeTimeoutMs;
    PageProbe *m_probe;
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
};

} // namespace tarnel::service
