// What a command-line run tells its user: the live line of a domain on a
// terminal, the plain lines for a log, and the summary at the end, as text
// or as JSON.
#pragma once

#include "proof/page_outcome.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace tarnel::app {

// How a domain's turn ended.
enum class DomainEnd {
    completed,
    cancelled, // by SIGINT or SIGTERM
    failed, // it started and could not go on
    refused, // it did not start: the window's checks, or another run has it
    notRun, // the run was stopped before its turn
};

QString domainEndWord(DomainEnd end);

struct DomainProgress {
    QString domain = {};
    int counted = 0; // k of k/52
    // Page results by outcome (proof::Outcome as index), and how many came.
    std::array<int, 5> outcomes = {};
    int results = 0;
    qint64 millisecondsLeft = 0;
};

struct DomainResult {
    DomainProgress progress = {};
    DomainEnd end = DomainEnd::notRun;
    QString reason = {}; // why it failed or was refused
    double seconds = 0;
};

int count(const DomainProgress &progress, proof::Outcome outcome);

// The domain as the lines name it: an empty one as "".
QString domainShown(const QString &domain);

// "12:45", or "1:02:03" from an hour on.
QString durationText(qint64 milliseconds);

// The terminal's line for a domain running now, at most `columns` wide:
//   shop.example [######------] 12/52 shown 3 named 1 linked 2 9:45 left
QString liveLine(const DomainProgress &progress, int columns);

// "linked 2, named 1, shown 3, not shown 1, unknown 0", empty before any result.
QString outcomesText(const DomainProgress &progress);

// One line a domain, columns aligned; ends with a line break.
QString summaryText(const std::vector<DomainResult> &results);

// {"speed": .., "exitCode": .., "domains": [{"domain", "outcome", "reason",
// "pages", "seconds", "pageResults", "outcomes": {"linked": .., ...}}]}
QByteArray summaryJson(
    const std::vector<DomainResult> &results, const QString &speed, int exitCode);

} // namespace tarnel::app
