// What the history holds of runs and query templates, as the store hands it
// over. Times are UTC in the database and local in the window.
#pragma once

#include "proof/page_outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tarnel::history {

struct RunStart {
    QDateTime time = {};
    QString domain = {};
    int speed = 0; // seconds a page; 0 when not known
    QString service = {}; // "built-in", or the remote service's host
};

// How a run ended: "completed", "cancelled", "failed", "closed" (the window
// was closed mid-run), or any other word the program gives.
struct RunEnd {
    QDateTime time = {};
    QString outcome = {};
    QString reason = {};
};

struct Visit {
    QDateTime time = {};
    proof::Outcome outcome = proof::Outcome::unknown;
    // A shown page that can never count: "robots.txt" or "noindex"; "unknown"
    // when whether it can be indexed was not learned; empty otherwise.
    QString unindexable = {};
};

// A query template's state across runs of every domain.
struct TemplateState {
    QString queryTemplate = {};
    int visits = 0;
    QList<Visit> recent = {}; // newest first, at most recentVisits
    QDateTime restingUntil = {}; // invalid: not resting
    QDateTime wokenAt = {}; // the last time a user woke it; invalid: never
};

inline constexpr int recentVisits = 5;

// Where a domain's next run starts in the list: at the line `next`, which
// stood at `index` when its last run was chosen; an empty `next` (a history
// of a version before it was kept) is the index alone.
struct ListPosition {
    int index = 0;
    QString next = {};
    bool operator==(const ListPosition &) const = default;
};

} // namespace tarnel::history
