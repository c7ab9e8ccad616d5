/*
 * Turns a list, a cursor and the lines' rest states into one run's visiting order and the next
 * run's cursor. The start is resolved first, then one pass round the list splits lines into taken
 * and resting. The resting ones fill any shortfall, and those still left over are reported with a
 * reason. Nothing is kept between calls.
 */
#include "service/page_selection.h"

#include <algorithm>

namespace tarnel::service {

namespace {

using namespace Qt::StringLiterals;

// The index is tried before the text search, so a line that occurs twice keeps its place instead
// of jumping to its first copy.
int startOf(const QStringList &lines, const ListCursor &cursor)
{
    const auto size = int(lines.size());
    const bool inRange = cursor.index >= 0 && cursor.index < size;
    if (cursor.next.isEmpty())
        return inRange ? cursor.index : 0;
    if (inRange && lines.at(cursor.index) == cursor.next)
        return cursor.index;
    if (const auto found = int(lines.indexOf(cursor.next)); found >= 0)
        return found;
    // The line is gone: its old index now holds whatever followed it, and an index past a
    // shortened list falls back to the top.
    return inRange ? cursor.index : 0;
}

proof::Moment momentOf(const QDateTime &time)
{
    return proof::Moment(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

QString timeText(proof::Moment moment)
{
    return QDateTime::fromMSecsSinceEpoch(moment.time_since_epoch().count(), Qt::UTC)
        .toString(Qt::ISODate);
}

} // namespace

PageSelection selectPages(const QStringList &lines, const ListCursor &cursor,
    const QHash<QString, LineState> &states, const QDateTime &now, int count)
{
    PageSelection selection;
    const auto size = int(lines.size());
    if (size == 0 || count <= 0)
        return selection;
    const int start = startOf(lines, cursor);
    const proof::Moment at = momentOf(now);
    const auto stateOf = [&](int line) { return states.value(lines.at(line)); };

    // From the cursor on, once round at most.
    int lastTaken = -1;
    QList<int> resting;
    // Stops as soon as the count is met, so resting lines further on are neither taken nor
    // reported as skipped.
    for (int step = 0; step < size && selection.pages.size() < count; ++step) {
        const int line = (start + step) % size;
        if (proof::isPassedBy(stateOf(line), at)) {
            resting.append(line);
        } else {
            selection.pages.append(line);
            lastTaken = line;
        }
    }
    const int next = lastTaken < 0 ? start : (lastTaken + 1) % size;
    selection.cursor = {.next = lines.at(next), .index = next};

    // Short of the count: the resting lines tried longest ago make it up.
    if (selection.pages.size() < count) {
        // Stable, so lines with equal last visits stay in walk order.
        std::stable_sort(resting.begin(), resting.end(),
            [&](int a, int b) { return stateOf(a).lastVisit < stateOf(b).lastVisit; });
        const qsizetype wanted
            = std::min<qsizetype>(count - selection.pages.size(), resting.size());
        selection.fromRest = resting.mid(0, wanted);
        selection.pages.append(selection.fromRest);
        resting.remove(0, wanted);
        std::sort(resting.begin(), resting.end(),
            [&](int a, int b) { return (a - start + size) % size < (b - start + size) % size; });
    }
    for (const int line : resting) {
        const LineState state = stateOf(line);
        if (const std::string never = proof::neverCountsBecause(state); !never.empty()) {
            selection.skipped.append({.line = line,
                .reason = u"can never count: %1 on its last %2 shown visits, until woken"_s
                              .arg(never == "noindex" ? u"its page says noindex to every crawler"_s
                                                      : u"robots.txt keeps every crawler out"_s)
                              .arg(state.unindexableInARow)});
            continue;
        }
        selection.skipped.append({.line = line,
            .reason = u"resting until %1: not shown on its last %2 visits"_s
                          .arg(timeText(proof::restingUntil(state).value_or(at)))
                          .arg(state.notShownInARow)});
    }

    // More pages than lines: the walk goes round again, as it always has.
    const qsizetype distinct = selection.pages.size();
    // The distinct count is fixed before appending: 3 pages for a count of 7 give 0, 1, 2, 0, 1,
    // 2, 0 by position. It is at least 1 here, since a non-empty list yields an awake or a resting
    // line.
    for (qsizetype i = distinct; i < count; ++i)
        selection.pages.append(selection.pages.at(i % distinct));
    return selection;
}

} // namespace tarnel::service
