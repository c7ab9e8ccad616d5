// What a command-line run tells its user: the live line of a domain on a
// terminal, the plain lines for a log, and the summary at the end, as text
// or as JSON (whole at the end, or a line at a time as the run goes).
#pragma once

#include "proof/page_outcome.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarnel::cli {

// How a domain's turn ended.
enum class DomainEnd {
    completed,
    cancelled, // by a signal to end
    failed, // it started and could not go on
    refused, // it did not start: the window's checks, or another run has it
    notRun, // the run was stopped before its turn
};

QString domainEndWord(DomainEnd end);

struct DomainProgress {
    QString domain = {};
    // k of k/52: while the run goes, the page the window shows; at its end,
    // the pages requested, which are the pages with a result.
    int counted = 0;
    // What the pages' results came to, as the record and the history count
    // them: `shown` is every page shown, linked and named ones too.
    proof::RunCounts counts = {};
    qint64 millisecondsLeft = 0;
};

struct DomainResult {
    DomainProgress progress = {};
    DomainEnd end = DomainEnd::notRun;
    QString reason = {}; // why it failed or was refused
    double seconds = 0;
    // Each page's result, by page: kept for the JSON summary alone.
    std::vector<proof::PageResult> pages = {};
};

// The results of the domains that had their turn, in order, a few bytes each
// and without their domains (the run's DomainList has those), so that a long
// list of domains refused at once stays small.
class RunResults final {
public:
    void add(const DomainResult &result);
    // The result of the domain at `place` in the run's order (jobs end out of order).
    void set(qsizetype place, const DomainResult &result);
    qsizetype size() const { return qsizetype(m_entries.size()); }
    // With an empty domain.
    DomainResult at(qsizetype index) const;
    bool allCompleted() const;

private:
    struct Entry {
        // proof::RunCounts' figures, in its order.
        std::array<std::uint16_t, 11> counts;
        std::uint16_t counted;
        DomainEnd end;
        float seconds;
        int reason; // in m_reasons
    };
    std::vector<Entry> m_entries;
    // The pages of the entries that have some, by the entry's index.
    std::vector<std::pair<qsizetype, std::vector<proof::PageResult>>> m_pages;
    QStringList m_reasons; // each once: the same few come again and again
    QHash<QString, int> m_reasonIndex;
};

// Text for a terminal: control characters (an escape sequence, a carriage
// return, a line break) and the characters that reorder a line are shown as
// \xNN or \uNNNN, so that nothing a file or a command line holds can drive the
// terminal or forge a line.
QString escapedText(QStringView text);

// The domain as the lines name it, escaped: an empty one as "".
QString domainShown(const QString &domain);

// "12:45", or "1:02:03" from an hour on.
QString durationText(qint64 milliseconds);

// The terminal's line for a domain running now, at most `columns` wide:
//   shop.example [######------] 12/52 shown 3 named 1 linked 2 not shown 1 9:45 left
// (shown as RunCounts counts it: the linked and named pages are among the 3)
QString liveLine(const DomainProgress &progress, int columns);

// "linked 2, named 1, shown 3, not shown 1, unknown 0", empty before any
// result; shown as RunCounts counts it.
QString outcomesText(const DomainProgress &progress);

// The summary's domains one at a time, in order (nullopt after the last), and
// where its bytes go as they are made: a summary of a million domains is
// written a line at a time, never held whole.
using ResultSource = std::function<std::optional<DomainResult>()>;
using SummarySink = std::function<void(const QByteArray &)>;

// One line a domain, the domains `domainWidth` wide (as domainShown()
// names them), in the local encoding.
void writeSummaryText(const ResultSource &next, qsizetype domainWidth, const SummarySink &write);

// A page's result as the history keeps it: {"page", "address", "outcome",
// "link", "rel", "robots", "reason", "indexable", "indexableReason"}, null
// for what was not observed.
QJsonObject pageJson(const proof::PageResult &result);
// A domain's entry: {"domain", "outcome", "reason", "pages", "seconds",
// "pageResults", "nofollow", "followed", "indexable", "seen", "outcomes":
// {"linked": .., ...}}, the ladder's rungs as RunCounts counts them, "shown" among
// the outcomes as RunCounts counts it; its pages apart.
QJsonObject domainJson(const DomainResult &result);

// {"speed": .., "exitCode": .., "domains": [domainJson() with "queryPages":
// [pageJson(), ...]]}; the speed null where no run would take it.
void writeSummaryJson(
    const ResultSource &next, std::optional<double> speed, int exitCode, const SummarySink &write);

// The lines of --json-lines, each one compact object and a line break, with
// its "type": a page's result as it comes ("page", with its domain), a
// domain's end ("domain").
QByteArray pageLine(const QString &domain, const proof::PageResult &result);
QByteArray domainLine(const DomainResult &result);
// At the end: the lines of the domains that did not run, then
// {"type": "summary", "speed", "exitCode", "domainOutcomes": {"completed": ..}}.
void writeSummaryJsonLines(
    const ResultSource &next, std::optional<double> speed, int exitCode, const SummarySink &write);

// The same, of results at hand: each line ends with a line break.
QString summaryText(const std::vector<DomainResult> &results);
QByteArray summaryJson(
    const std::vector<DomainResult> &results, std::optional<double> speed, int exitCode);
QByteArray summaryJsonLines(
    const std::vector<DomainResult> &results, std::optional<double> speed, int exitCode);

} // namespace tarnel::cli
