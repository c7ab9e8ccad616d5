// Reading the history for a window on it: a read-only connection of its own,
// made and used on the thread that opens it, and plain rows out. What the
// tables hold and how they are asked stays here, beside the schema; each read
// is answered by an index.
#pragma once

#include "history/history_types.h"
#include "history/link_export.h"
#include "proof/page_outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnel::history {

// A run, with the counts of its pages that the history keeps: requested,
// shown, named, linked and nofollow, as proof::RunCounts adds them up, and
// the followed that those give (its notShown, unknown and indexable are not
// kept and stay 0).
struct RunRow {
    qint64 id = 0;
    QDateTime started = {};
    QString domain = {};
    int speed = 0; // seconds a page; 0 when not known
    QString service = {};
    QString end = {}; // RunEnd::outcome; empty while the run has not ended
    QString reason = {};
    proof::RunCounts counts = {};
};

// A query page of a run, with what was seen of it.
struct PageRow {
    int page = 0;
    proof::Outcome outcome = proof::Outcome::unknown;
    QString address = {};
    QString queryTemplate = {};
    QString linkHref = {};
    QString linkRel = {};
    QString robots = {};
    QString reason = {};
    QString shownAddress = {};
    QDateTime seen = {};
};

// A search engine's imported word on a query page: a link from the page's
// own address, or only from a page of its host; the latest day given.
struct LinkRecord {
    LinkSource source = LinkSource::google;
    bool sameAddress = false;
    QDate seen = {}; // invalid: the export gave no day
    bool operator==(const LinkRecord &) const = default;
};

// A query page that linked to or named a domain, over all the domain's runs.
struct SightingRow {
    QString address = {};
    QString queryTemplate = {};
    QDateTime firstSeen = {};
    QDateTime lastSeen = {};
    int times = 0;
    // The latest sighting's link and words, and whether the run's counts
    // would call that link nofollow.
    QString linkHref = {};
    QString linkRel = {};
    QString robots = {};
    bool nofollow = false;
    // The latest visit, which may have found neither link nor name.
    QDateTime lastVisit = {};
    proof::Outcome lastOutcome = proof::Outcome::unknown;
    // What the imported exports say of links from it to the domain, a
    // source at most once, Google, Bing, Baidu in that order.
    QList<LinkRecord> recorded = {};
    // Whether the latest sighting's page can be indexed, and why not (proof/indexable.h).
    QString indexable = {};
    QString indexReason = {};
    // How far up proof's ladder the latest sighting came: linked, followed,
    // indexable, and seen when an export records a link from this very
    // address (one of its host alone does not count).
    proof::Rung rung = proof::Rung::none;
};

// A query template's state, with when it was last visited.
struct TemplateRow {
    TemplateState state = {};
    QDateTime lastVisit = {};
    // ...of links from any of its pages, to any domain.
    QList<LinkRecord> recorded = {};
};

class HistoryReader final {
public:
    explicit HistoryReader(QString path);
    ~HistoryReader();
    HistoryReader(const HistoryReader &) = delete;
    HistoryReader &operator=(const HistoryReader &) = delete;

    // Opens the existing file read-only; an error message, or empty. It never
    // writes, and a writer elsewhere never waits for it.
    QString open();
    bool isOpen() const { return m_open; }

    // Newest first: the first `count`, or the `count` that follow `after`
    // (a view reading on as it scrolls; a run written meanwhile moves nothing).
    QList<RunRow> runs(int count, const RunRow *after = nullptr) const;
    // A domain's latest `count` runs, newest first, or the `count` that
    // follow `after`, as runs() reads them.
    QList<RunRow> domainRuns(const QString &domain, int count, const RunRow *after = nullptr) const;
    // In the walk's order.
    QList<PageRow> runPages(qint64 run) const;
    // The domains of the latest `count`, the one run last first.
    QStringList domains(int count) const;
    // The latest sighting first.
    QList<SightingRow> sightings(const QString &domain) const;
    // By the template's text.
    QList<TemplateRow> templates() const;

private:
    // What the exports say of links from the page at `address` (to a page
    // of `domain` or a link whose target they do not give, or to any page
    // when it is empty), merged into `records`.
    void addRecords(
        const QString &address, const QString &domain, QList<LinkRecord> &records) const;

    QString m_path;
    QString m_connection;
    bool m_open = false;
    mutable bool m_warned = false;
};

} // namespace tarnel::history
