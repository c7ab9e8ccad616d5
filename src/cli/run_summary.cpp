/*
 * Turns the figures of domains into the words, lines and JSON a run shows, and keeps the results
 * of a long run in little room. Text for the terminal goes through escapedText(); JSON takes
 * strings as they are and leaves the escaping to QJsonDocument. The three summary writers pull one
 * result at a time from a ResultSource and push bytes to a SummarySink, and the functions that
 * take a vector wrap those same writers. Text and JSON share the outcome order, countOf() and
 * domainEndWord(), so a change there shows in both.
 */
#include "cli/run_summary.h"

#include "contract/batch_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace tarnel::cli {

namespace {

using namespace Qt::StringLiterals;
using proof::Outcome;

// The order the lines give them in: the best first.
constexpr std::array shownOutcomes = {Outcome::linked, Outcome::named, Outcome::shown,
    Outcome::notShown, Outcome::blocked, Outcome::unknown};

// The view need not end in a zero byte, so its size is passed along.
QString word(Outcome outcome)
{
    const std::string_view text = proof::outcomeWord(outcome);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// A figure of the counts by outcome's word; "shown" is every page shown.
int countOf(const proof::RunCounts &counts, Outcome outcome)
{
    // There is no default, so a compiler can warn when an Outcome is added and not handled here.
    // `unknown` leaves the switch for the return below.
    switch (outcome) {
    case Outcome::linked:
        return counts.linked;
    case Outcome::named:
        return counts.named;
    case Outcome::shown:
        return counts.shown;
    case Outcome::notShown:
        return counts.notShown;
    case Outcome::blocked:
        return counts.blocked;
    case Outcome::unknown:
        break;
    }
    return counts.unknown;
}

// RunResults keeps the counts narrowed, in this order.
constexpr std::array<std::int32_t proof::RunCounts::*, 11> countFields
    = {&proof::RunCounts::requested, &proof::RunCounts::shown, &proof::RunCounts::named,
        &proof::RunCounts::linked, &proof::RunCounts::nofollow, &proof::RunCounts::notShown,
        &proof::RunCounts::blocked, &proof::RunCounts::unknown, &proof::RunCounts::followed,
        &proof::RunCounts::indexable, &proof::RunCounts::seen};

QString pagesText(int counted)
{
    return u"%1/%2"_s.arg(counted).arg(batch_query::pageCount);
}

// Text as the history keeps it: what was not observed is null.
QJsonValue observed(const std::string &text)
{
    return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(text));
}

QJsonValue speedJson(std::optional<double> speed)
{
    return speed ? QJsonValue(*speed) : QJsonValue(QJsonValue::Null);
}

// Compact JSON has no line breaks, and those inside strings are escaped, so one line is exactly
// one object. QJsonObject sorts its keys, so "type" does not come first and a reader has to look
// it up by name.
QByteArray lineOf(const QString &type, QJsonObject object)
{
    object.insert(u"type"_s, type);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The ends a summary counts its domains by, in their order.
constexpr std::array domainEnds = {DomainEnd::completed, DomainEnd::cancelled, DomainEnd::failed,
    DomainEnd::refused, DomainEnd::notRun};

} // namespace

// These words are more than display text: they are the "outcome" of a domain in the JSON and the
// keys of the summary's tally. The longest have nine letters, which is the column width in
// writeSummaryText().
QString domainEndWord(DomainEnd end)
{
    switch (end) {
    case DomainEnd::completed:
        return u"completed"_s;
    case DomainEnd::cancelled:
        return u"cancelled"_s;
    case DomainEnd::failed:
        return u"failed"_s;
    case DomainEnd::refused:
        return u"refused"_s;
    case DomainEnd::notRun:
        break;
    }
    return u"not run"_s;
}

// size() is one past the last entry, so set() grows the list by exactly one.
void RunResults::add(const DomainResult &result)
{
    set(size(), result);
}

// Stores the narrowed figures at `place`, overwriting what stood there. On an empty list, set(3)
// makes four entries, and 0 to 2 read as not run until their own call.
void RunResults::set(qsizetype place, const DomainResult &result)
{
    // Clamped before the cast, which would otherwise wrap: 70000 becomes 65535 and not 4464, and
    // -1 becomes 0.
    const auto narrow
        = [](int value) { return std::uint16_t(std::clamp(value, 0, int(UINT16_MAX))); };
    Entry entry = {.counts = {},
        .counted = narrow(result.progress.counted),
        .end = result.end,
        .seconds = float(result.seconds),
        .reason = -1};
    // countFields ties each slot of the array to a member of RunCounts, and at() reads back
    // through the same table. A new count needs a row there and a larger array in both places.
    for (std::size_t index = 0; index < countFields.size(); ++index)
        entry.counts.at(index) = narrow(result.progress.counts.*countFields.at(index));
    if (!result.pages.empty()) {
        std::vector<proof::PageResult> pages = result.pages;
        // Only what the JSON tells of them.
        for (proof::PageResult &page : pages) {
            // pageJson() reads none of these three. A key added there that needs one must stop it
            // from being cleared here.
            page.queryTemplate = {};
            page.evidence.shownAddress = {};
            page.evidence.excerpt = {};
        }
        m_pages.emplace_back(qsizetype(m_entries.size()), std::move(pages));
    }
    if (!result.reason.isEmpty()) {
        // Each distinct reason is stored once and entries hold its index: the first gets 0, a
        // different one 1, and the first again 0. An entry without a reason keeps -1.
        const auto known = m_reasonIndex.constFind(result.reason);
        entry.reason = known != m_reasonIndex.cend() ? *known : int(m_reasons.size());
        if (known == m_reasonIndex.cend()) {
            m_reasonIndex.insert(result.reason, entry.reason);
            m_reasons.append(result.reason);
        }
    }
    // Those before it that have not ended yet count as not run meanwhile.
    if (std::size_t(place) >= m_entries.size())
        m_entries.resize(std::size_t(place) + 1, Entry{.end = DomainEnd::notRun, .reason = -1});
    m_entries.at(std::size_t(place)) = entry;
}

DomainResult RunResults::at(qsizetype index) const
{
    // The index must be below size(); std::vector::at() throws otherwise.
    const Entry &entry = m_entries.at(std::size_t(index));
    DomainResult result = {.end = entry.end,
        .reason = entry.reason >= 0 ? m_reasons.at(entry.reason) : QString(),
        .seconds = entry.seconds};
    result.progress.counted = entry.counted;
    for (std::size_t index = 0; index < countFields.size(); ++index)
        result.progress.counts.*countFields.at(index) = entry.counts.at(index);
    const auto pages = std::lower_bound(m_pages.begin(), m_pages.end(), index,
        [](const auto &kept, qsizetype wanted) { return kept.first < wanted; });
    if (pages != m_pages.end() && pages->first == index)
        result.pages = pages->second;
    return result;
}

// Entries that only fill a gap count as not run and so make this false. An empty list gives true.
bool RunResults::allCompleted() const
{
    return std::all_of(m_entries.begin(), m_entries.end(),
        [](const Entry &entry) { return entry.end == DomainEnd::completed; });
}

// Works on UTF-16 units. Halves of a surrogate pair match none of the tests and pass unchanged, so
// characters beyond the basic plane survive. A backslash passes unchanged too: the result is for
// reading, not for turning back into the original.
QString escapedText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // The bidirectional embeddings, overrides and isolates.
        const bool reorders
            = (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control && unit <= 0xFF)
            shown += u"\\x%1"_s.arg(unsigned(unit), 2, 16, QChar(u'0'));
        else if (reorders || category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            shown += u"\\u%1"_s.arg(unsigned(unit), 4, 16, QChar(u'0'));
        else
            shown += c;
    }
    return shown;
}

// Column widths have to be measured on this result, not on the raw domain, since escaping
// lengthens it.
QString domainShown(const QString &domain)
{
    return domain.isEmpty() ? u"\"\""_s : escapedText(domain);
}

QString durationText(qint64 milliseconds)
{
    // Rounds to the nearest second before the hour test, so 3599500 ms gives "1:00:00" and not
    // "60:00"; 764500 ms gives "12:45". A negative time counts as 0.
    const int seconds = int((std::max<qint64>(milliseconds, 0) + 500) / 1000);
    if (seconds < 3600)
        return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
    return u"%1:%2:%3"_s.arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString liveLine(const DomainProgress &progress, int columns)
{
    QString counts;
    // Before the first result the counts are left out, which leaves more room for the bar.
    if (const proof::RunCounts &of = progress.counts; of.requested > 0) {
        counts = u" shown %1 named %2 linked %3 not shown %4"_s.arg(of.shown)
                     .arg(of.named)
                     .arg(of.linked)
                     .arg(of.notShown);
    }
    const QString tail = u" %1%2 %3 left"_s.arg(
        pagesText(progress.counted), counts, durationText(progress.millisecondsLeft));
    const QString domain = domainShown(progress.domain);
    // The bar takes what the domain and the figures leave, within bounds.
    const int barWidth = std::clamp(int(columns - domain.size() - tail.size() - 4), 10, 40);
    // Multiplied before dividing, as whole numbers: 11 * 12 / 52 fills 2 marks. The clamp keeps
    // both parts of the bar from getting a negative length.
    const int filled = barWidth * std::clamp(progress.counted, 0, batch_query::pageCount)
        / batch_query::pageCount;
    QString line
        = domain + u" ["_s + QString(filled, u'#') + QString(barWidth - filled, u'-') + u']' + tail;
    // A width of 0 or less leaves the line whole.
    if (columns > 0 && line.size() >= columns)
        line.truncate(columns - 1); // never wraps, so the line can be redrawn
    return line;
}

QString outcomesText(const DomainProgress &progress)
{
    // Tells "no result yet" from results that are all zero in some outcomes: once a page has a
    // result, every outcome is listed, zeros included.
    if (progress.counts.requested == 0)
        return {};
    QStringList parts;
    for (const Outcome outcome : shownOutcomes)
        parts.append(u"%1 %2"_s.arg(word(outcome)).arg(countOf(progress.counts, outcome)));
    return parts.join(u", "_s);
}

// Needs `domainWidth` beforehand because each line is written before the next result is known. A
// longer domain is not cut; it only pushes its own line's columns to the right.
void writeSummaryText(const ResultSource &next, qsizetype domainWidth, const SummarySink &write)
{
    while (const std::optional<DomainResult> result = next()) {
        // The widths fit the longest usual values: "cancelled" is 9 long, "52/52" is 5 and, below,
        // "1:02:03" is 7.
        QStringList fields = {domainShown(result->progress.domain).leftJustified(domainWidth),
            domainEndWord(result->end).leftJustified(9),
            pagesText(result->progress.counted).rightJustified(5)};
        // A domain that did not start has no duration, and its line goes straight on to the
        // reason.
        if (result->end != DomainEnd::refused && result->end != DomainEnd::notRun)
            fields.append(durationText(qint64(result->seconds * 1000)).rightJustified(7));
        if (const QString outcomes = outcomesText(result->progress); !outcomes.isEmpty())
            fields.append(outcomes);
        if (!result->reason.isEmpty())
            fields.append(escapedText(result->reason));
        write((fields.join(u"  "_s).trimmed() + u'\n').toLocal8Bit());
    }
}

// The page, address and outcome are always given; the evidence fields turn null when empty, so a
// reader can tell "not observed" from a value.
QJsonObject pageJson(const proof::PageResult &result)
{
    const proof::Evidence &evidence = result.evidence;
    return {
        {u"page"_s, result.page},
        {u"address"_s, QString::fromStdString(result.address)},
        {u"outcome"_s, word(result.outcome)},
        {u"link"_s, observed(evidence.linkHref)},
        {u"rel"_s, observed(evidence.linkRel)},
        {u"robots"_s, observed(evidence.robots)},
        {u"reason"_s, observed(evidence.reason)},
        {u"indexable"_s, observed(evidence.indexable)},
        {u"indexableReason"_s, observed(evidence.indexReason)},
    };
}

// Takes the domain from result.progress, which RunResults::at() leaves empty, so whoever reads
// from there has to fill it in first. Unlike a page's, an absent reason is an empty string here,
// not null.
QJsonObject domainJson(const DomainResult &result)
{
    QJsonObject outcomes;
    for (const Outcome outcome : shownOutcomes)
        outcomes.insert(word(outcome), countOf(result.progress.counts, outcome));
    return {
        {u"domain"_s, result.progress.domain},
        {u"outcome"_s, domainEndWord(result.end)},
        {u"reason"_s, result.reason},
        {u"pages"_s, result.progress.counted},
        {u"seconds"_s, qRound(result.seconds * 10) / 10.0},
        {u"pageResults"_s, result.progress.counts.requested},
        {u"nofollow"_s, result.progress.counts.nofollow},
        {u"followed"_s, result.progress.counts.followed},
        {u"indexable"_s, result.progress.counts.indexable},
        {u"seen"_s, result.progress.counts.seen},
        {u"outcomes"_s, outcomes},
    };
}

void writeSummaryJson(
    const ResultSource &next, std::optional<double> speed, int exitCode, const SummarySink &write)
{
    // The frame by hand, the domains one at a time in it.
    const auto value = [](const QJsonValue &json) {
        // QJsonDocument holds only an array or an object at the top, so the value is wrapped in an
        // array and the brackets are taken off again: "[15]" becomes "15".
        return QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    };
    write("{\n    \"speed\": " + value(speedJson(speed)) + ",\n    \"exitCode\": " + value(exitCode)
        + ",\n    \"domains\": [");
    bool first = true;
    while (const std::optional<DomainResult> result = next()) {
        QJsonArray pages;
        for (const proof::PageResult &page : result->pages)
            pages.append(pageJson(page));
        QJsonObject domain = domainJson(*result);
        domain.insert(u"queryPages"_s, pages);
        // The separator goes before each domain but the first, because the writer cannot know
        // whether another will follow.
        write((first ? "\n        " : ",\n        ") + value(domain));
        first = false;
    }
    // Without any domain the bracket closes on the same line, giving "domains": [].
    write(first ? "]\n}\n" : "\n    ]\n}\n");
}

QByteArray pageLine(const QString &domain, const proof::PageResult &result)
{
    QJsonObject page = pageJson(result);
    page.insert(u"domain"_s, domain);
    return lineOf(u"page"_s, page);
}

// Carries no "queryPages", unlike the entry in writeSummaryJson(): with JSON lines each page has a
// line of its own from pageLine().
QByteArray domainLine(const DomainResult &result)
{
    return lineOf(u"domain"_s, domainJson(result));
}

void writeSummaryJsonLines(
    const ResultSource &next, std::optional<double> speed, int exitCode, const SummarySink &write)
{
    // One counter for each element of domainEnds, at the same index. A DomainEnd missing from that
    // list would be looked up past the end, and at() would throw.
    std::array<int, domainEnds.size()> ends = {};
    while (const std::optional<DomainResult> result = next()) {
        const auto end = std::find(domainEnds.begin(), domainEnds.end(), result->end);
        ++ends.at(std::size_t(end - domainEnds.begin()));
        // The others had theirs as they ended.
        if (result->end == DomainEnd::notRun)
            write(domainLine(*result));
    }
    // Every end is listed, also those with a count of 0, so a reader finds the same keys each
    // time.
    QJsonObject tally;
    for (std::size_t index = 0; index < domainEnds.size(); ++index)
        tally.insert(domainEndWord(domainEnds.at(index)), ends.at(index));
    write(lineOf(u"summary"_s,
        {{u"speed"_s, speedJson(speed)}, {u"exitCode"_s, exitCode}, {u"domainOutcomes"_s, tally}}));
}

namespace {

// The source keeps a reference, so `results` must outlive it, and its index only moves forward:
// each pass over the results needs a new source.
ResultSource sourceOf(const std::vector<DomainResult> &results)
{
    return [&results, index = std::size_t(0)]() mutable -> std::optional<DomainResult> {
        if (index >= results.size())
            return std::nullopt;
        return results.at(index++);
    };
}

} // namespace

// Goes over the results twice, first for the widest domain and then for the lines. The writer's
// bytes are in the local encoding and are decoded again here, so a character that encoding lacks
// is lost on the way.
QString summaryText(const std::vector<DomainResult> &results)
{
    qsizetype domainWidth = 0;
    for (const DomainResult &result : results)
        domainWidth = std::max(domainWidth, domainShown(result.progress.domain).size());
    QByteArray text;
    writeSummaryText(
        sourceOf(results), domainWidth, [&text](const QByteArray &line) { text += line; });
    return QString::fromLocal8Bit(text);
}

QByteArray summaryJson(
    const std::vector<DomainResult> &results, std::optional<double> speed, int exitCode)
{
    QByteArray json;
    writeSummaryJson(
        sourceOf(results), speed, exitCode, [&json](const QByteArray &part) { json += part; });
    return json;
}

QByteArray summaryJsonLines(
    const std::vector<DomainResult> &results, std::optional<double> speed, int exitCode)
{
    QByteArray lines;
    writeSummaryJsonLines(
        sourceOf(results), speed, exitCode, [&lines](const QByteArray &line) { lines += line; });
    return lines;
}

} // namespace tarnel::cli
