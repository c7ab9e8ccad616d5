// Which lines of the list a run visits, and in which order: each run of a
// domain goes on where that domain's last run stopped, so that the whole list
// is visited in turn, and lines whose pages never show anything rest a while.
// A pure function of its inputs; the history keeps the state between runs.
#pragma once

#include "proof/line_rest.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnel::service {

// What is known of one line from the runs of every domain, by its text; the
// rest rule over it is proof's (proof/line_rest.h), which the history applies too.
using LineState = proof::LineState;

// Where a domain's next run starts: at the line `next`, which stood at
// `index` when the cursor was taken; at `index` when the list has lost that
// line since. The default starts at the top.
struct ListCursor {
    QString next;
    int index = 0;

    bool operator==(const ListCursor &) const = default;
};

struct SkippedPage {
    int line = 0; // index into the lines
    QString reason;
};

struct PageSelection {
    // Indices into the lines, in visiting order: `count` of them, unless there
    // are no lines at all.
    QList<int> pages;
    // Resting lines that the run passed by.
    QList<SkippedPage> skipped;
    // Resting lines that it took all the same, too few others being awake.
    QList<int> fromRest;
    ListCursor cursor; // where the domain's next run starts
};

// Chooses `count` pages from `lines` (each one that can take the domain, in
// list order) for a run that starts at `cursor`. It takes the lines from the
// cursor on, passing by the resting ones and starting again from the top, until
// the run has its count or every line has had its turn. Short of the count,
// it adds the resting lines that were tried longest ago; only when the run
// needs more pages than there are lines does a line come twice.
PageSelection selectPages(const QStringList &lines, const ListCursor &cursor,
    const QHash<QString, LineState> &states, const QDateTime &now, int count);

} // namespace tarnel::service
