/*
 * Defines the columns of four tables: runs, a run's pages, page addresses seen over time, and
 * query templates. Each entry pairs a column's heading and display hints with a function that
 * takes one row and returns the cell's value, so heading and value cannot drift apart when entries
 * are moved. Most values are handed on as the row holds them, while outcomes, reasons and other
 * coded states pass through the shared texts first. Each list is built at the first call and
 * returned by reference.
 */
#include "history_window/history_columns.h"

#include "history/template_rest.h"
#include "history_window/window_texts.h"

namespace tarnel::history_window {

namespace {

using history::PageRow;
using history::RunRow;
using history::SightingRow;
using history::TemplateRow;
using texts::tr;
namespace header = texts::header;

// An invalid time becomes an empty QVariant rather than one that holds an invalid QDateTime, so
// whoever reads the cell can tell from the QVariant itself that there is no time. The time columns
// below all go through here.
QVariant when(const QDateTime &time)
{
    return time.isValid() ? QVariant(time) : QVariant();
}

// Keeps the order of the list it is given. Three visits give three words with two separators
// between them; no visits give an empty text.
QString visitsText(const QList<history::Visit> &visits)
{
    QStringList words;
    for (const history::Visit &visit : visits)
        words.append(texts::outcomeText(visit.outcome));
    return words.join(tr(texts::visitSeparator));
}

// Only the exact stored word "built-in" is replaced by a translated one; any other service is
// shown as stored. The comparison is case-sensitive, so it has to match the word the history
// keeps.
QString serviceText(const QString &service)
{
    return service == QLatin1StringView("built-in") ? tr(texts::builtInService) : service;
}

} // namespace

// A run's reason comes right after how it ended, and the counts (linked
// first) before the columns read less often, so that they are in sight at the
// window's first size.
const QList<RowColumn<RunRow>> &runColumns()
{
    // The list is made once and lives until the program ends, so callers may keep the reference.
    // The value functions capture nothing and run anew at each call, so the translated words are
    // fetched then and not frozen with the list. The id and the counts go in as numbers, not as
    // text: sorted as text, 10 would come before 9.
    static const QList<RowColumn<RunRow>> columns = {
        {.column = {header::number}, .value = [](const RunRow &run) { return QVariant(run.id); }},
        {.column = {header::time, Shown::time},
            .value = [](const RunRow &run) { return when(run.started); }},
        {.column = {header::domain},
            .value = [](const RunRow &run) { return QVariant(run.domain); }},
        {.column = {header::outcome},
            .value = [](const RunRow &run) { return QVariant(texts::runEndText(run.end)); }},
        {.column = {header::reason, Shown::text, Width::reason},
            .value = [](const RunRow &run) { return QVariant(texts::reasonText(run.reason)); }},
        {.column = {header::linked},
            .value = [](const RunRow &run) { return QVariant(run.counts.linked); }},
        {.column = {header::named},
            .value = [](const RunRow &run) { return QVariant(run.counts.named); }},
        {.column = {header::shown},
            .value = [](const RunRow &run) { return QVariant(run.counts.shown); }},
        {.column = {header::requested},
            .value = [](const RunRow &run) { return QVariant(run.counts.requested); }},
        {.column = {header::nofollow},
            .value = [](const RunRow &run) { return QVariant(run.counts.nofollow); }},
        {.column = {header::speed}, .value = [](const RunRow &run) { return QVariant(run.speed); }},
        {.column = {header::service},
            .value = [](const RunRow &run) { return QVariant(serviceText(run.service)); }},
    };
    return columns;
}

// A page's reason comes right after its outcome.
const QList<RowColumn<PageRow>> &pageColumns()
{
    // Outcome and reason are turned into the user's words; the addresses, rel, robots and template
    // are shown as the row holds them. The `address` and `shownAddress` fields have a column each,
    // so a change to one must not be made by way of the other.
    static const QList<RowColumn<PageRow>> columns = {
        {.column = {header::page},
            .value = [](const PageRow &page) { return QVariant(page.page); }},
        {.column = {header::outcome},
            .value
            = [](const PageRow &page) { return QVariant(texts::outcomeText(page.outcome)); }},
        {.column = {header::reason, Shown::text, Width::reason},
            .value = [](const PageRow &page) { return QVariant(texts::reasonText(page.reason)); }},
        {.column = {header::address, Shown::text, Width::wide},
            .value = [](const PageRow &page) { return QVariant(page.address); }},
        {.column = {header::link, Shown::text, Width::wide},
            .value = [](const PageRow &page) { return QVariant(page.linkHref); }},
        {.column = {header::rel},
            .value = [](const PageRow &page) { return QVariant(page.linkRel); }},
        {.column = {header::robots},
            .value = [](const PageRow &page) { return QVariant(page.robots); }},
        {.column = {header::shownAddress, Shown::text, Width::wide},
            .value = [](const PageRow &page) { return QVariant(page.shownAddress); }},
        {.column = {header::queryTemplate, Shown::text, Width::wide},
            .value = [](const PageRow &page) { return QVariant(page.queryTemplate); }},
        {.column = {header::time, Shown::time},
            .value = [](const PageRow &page) { return when(page.seen); }},
    };
    return columns;
}

// A row here sums up several visits to one address, so its times differ in meaning: `firstSeen`
// and `lastSeen` have their own columns beside `times`, and `lastVisit` stands apart at the end.
// Any of them may be invalid and then leaves its cell empty through when().
const QList<RowColumn<SightingRow>> &sightingColumns()
{
    static const QList<RowColumn<SightingRow>> columns = {
        {.column = {header::address, Shown::text, Width::wide},
            .value = [](const SightingRow &page) { return QVariant(page.address); }},
        {.column = {header::lastOutcome},
            .value =
                [](const SightingRow &page) {
                    return QVariant(texts::outcomeText(page.lastOutcome));
                }},
        {.column = {header::firstSeen, Shown::time},
            .value = [](const SightingRow &page) { return when(page.firstSeen); }},
        {.column = {header::lastSeen, Shown::time},
            .value = [](const SightingRow &page) { return when(page.lastSeen); }},
        {.column = {header::times},
            .value = [](const SightingRow &page) { return QVariant(page.times); }},
        // The ladder's rungs in their order: the link, whether it is
        // followed, whether its page can be indexed, what the engines saw.
        {.column = {header::link, Shown::text, Width::wide},
            .value = [](const SightingRow &page) { return QVariant(page.linkHref); }},
        {.column = {header::followed},
            .value =
                [](const SightingRow &page) {
                    // With no rung reached there is nothing to call followed, so the cell stays
                    // blank; without this test, a false `nofollow` would read as "yes". Both
                    // returns spell out QVariant because a lambda without a stated return type
                    // must return the same type everywhere.
                    if (page.rung == proof::Rung::none)
                        return QVariant(QString());
                    // The heading asks whether the link is followed while the field says the
                    // opposite, hence "no" for a true `nofollow`.
                    return QVariant(tr(page.nofollow ? texts::no : texts::yes));
                }},
        {.column = {header::indexable, Shown::text, Width::reason},
            .value =
                [](const SightingRow &page) {
                    // The answer and its reason go into one cell, so the text function gets both.
                    return QVariant(texts::indexableText(page.indexable, page.indexReason));
                }},
        {.column = {header::recorded, Shown::text, Width::wide},
            .value
            = [](const SightingRow &page) { return QVariant(texts::recordedText(page.recorded)); }},
        {.column = {header::rel},
            .value = [](const SightingRow &page) { return QVariant(page.linkRel); }},
        {.column = {header::robots},
            .value = [](const SightingRow &page) { return QVariant(page.robots); }},
        {.column = {header::queryTemplate, Shown::text, Width::wide},
            .value = [](const SightingRow &page) { return QVariant(page.queryTemplate); }},
        {.column = {header::lastVisit, Shown::time},
            .value = [](const SightingRow &page) { return when(page.lastVisit); }},
    };
    return columns;
}

// Most cells come from the nested `state`, the same TemplateState that the rest rule reads;
// `recorded` and `lastVisit` belong to the row itself. The resting time is the one already held in
// the state and is not worked out again here, so it is only as fresh as the row. A template with
// no valid resting time or waking time gets an empty cell.
const QList<RowColumn<TemplateRow>> &templateColumns()
{
    static const QList<RowColumn<TemplateRow>> columns = {
        {.column = {header::queryTemplate, Shown::text, Width::wide},
            .value = [](const TemplateRow &line) { return QVariant(line.state.queryTemplate); }},
        {.column = {header::resting, Shown::restingUntil},
            .value = [](const TemplateRow &line) { return when(line.state.restingUntil); }},
        {.column = {header::recent, Shown::text, Width::wide},
            .value
            = [](const TemplateRow &line) { return QVariant(visitsText(line.state.recent)); }},
        {.column = {header::visits},
            .value = [](const TemplateRow &line) { return QVariant(line.state.visits); }},
        {.column = {header::recorded, Shown::text, Width::wide},
            .value
            = [](const TemplateRow &line) { return QVariant(texts::recordedText(line.recorded)); }},
        {.column = {header::lastVisit, Shown::time},
            .value = [](const TemplateRow &line) { return when(line.lastVisit); }},
        {.column = {header::wokenAt, Shown::time},
            .value = [](const TemplateRow &line) { return when(line.state.wokenAt); }},
        {.column = {header::neverCounts, Shown::text, Width::reason},
            .value =
                [](const TemplateRow &line) {
                    // Unlike the resting time, this is worked out from the recent visits and the
                    // waking time whenever the cell's value is asked for. lineStateOf() builds a
                    // new list of visits each time, so the cost grows with the number of visits in
                    // `recent`.
                    return QVariant(texts::neverCountsText(
                        proof::neverCountsBecause(history::lineStateOf(line.state))));
                }},
    };
    return columns;
}

} // namespace tarnel::history_window
