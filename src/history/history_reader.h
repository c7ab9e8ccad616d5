// Reading the history for a window on it: a read-only connection of its own,
// made and used on the thread that opens it, and plain rows out. What the
// tables hold and how they are asked stays here, beside the schema; each read
// is answered by an index.
#pragma once

#include "history/history_types.h"
#include "proof/page_outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnel::history {

// A run, with the counts of its pages that the history keeps: requested,
// shown, named, linked and nofollow, as proof::RunCounts adds them up (its
// notShown and unknown are not kept and stay 0).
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
    // Whether the latest sighting's page can be indexed, and why not (proof/indexable.h).
    QString indexable = {};
    QString indexReason = {};
};

// A query template's state, with when it was last visited.
struct TemplateRow {
    TemplateState state = {};
    QDateTime lastVisit = {};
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
    QString m_path;
    QString m_connection;
    bool m_open = false;
    mutable bool m_warned = false;
};

} // namespace tarnel::history
