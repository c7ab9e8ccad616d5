/*
 * Formats the figures of domains as text or JSON, without state or output of its own. Two layers
 * share the small helpers: the live line is built from a domain's progress while it runs, and the
 * two summaries from the list of finished results. Outcome counts are read by using the enum's
 * value as an array index, so the enum and the array's five places must stay in step. The text
 * leaves out what does not apply to a domain, while the JSON gives every domain the same keys.
 */
#include "app/run_summary.h"

#include "contract/batch_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace tarnel::app {

namespace {

using namespace Qt::StringLiterals;
using proof::Outcome;

// The order the lines give them in: the best first.
constexpr std::array shownOutcomes
    = {Outcome::linked, Outcome::named, Outcome::shown, Outcome::notShown, Outcome::unknown};

QString word(Outcome outcome)
{
    const std::string_view text = proof::outcomeWord(outcome);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString pagesText(int counted)
{
    return u"%1/%2"_s.arg(counted).arg(batch_query::pageCount);
}

} // namespace

QString domainEndWord(DomainEnd end)
{
    // notRun leaves the switch for the return below it, which also catches a value outside the
    // enum.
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

QString domainShown(const QString &domain)
{
    return domain.isEmpty() ? u"\"\""_s : domain;
}

// at() throws for an outcome beyond the array instead of reading past it.
int count(const DomainProgress &progress, proof::Outcome outcome)
{
    return progress.outcomes.at(std::size_t(outcome));
}

QString durationText(qint64 milliseconds)
{
    // Rounds to the nearest second before the form is chosen: 59,600 ms gives "1:00", and
    // 3,599,500 ms already gives "1:00:00". Negative times count as zero.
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
    // Before the first result the three counts are left out, which gives their room to the bar.
    if (progress.results > 0) {
        counts = u" shown %1 named %2 linked %3"_s.arg(count(progress, Outcome::shown))
                     .arg(count(progress, Outcome::named))
                     .arg(count(progress, Outcome::linked));
    }
    const QString tail = u" %1%2 %3 left"_s.arg(
        pagesText(progress.counted), counts, durationText(progress.millisecondsLeft));
    // The bar takes what the domain and the figures leave, within bounds.
    const int barWidth
        = std::clamp(int(columns - progress.domain.size() - tail.size() - 4), 10, 40);
    // With shop.example at 12/52 on 80 columns and a tail of 41 characters, the bar gets 80 - 12 -
    // 41 - 4 = 23 cells, and 23 * 12 / 52 fills 5 of them. The 4 stands for " [", "]" and one free
    // column, so the line is 79 long. Rounding down keeps the bar from looking full before the
    // last page.
    const int filled = barWidth * std::clamp(progress.counted, 0, batch_query::pageCount)
        / batch_query::pageCount;
    QString line = domainShown(progress.domain) + u" ["_s + QString(filled, u'#')
        + QString(barWidth - filled, u'-') + u']' + tail;
    // Needed when the bar is already at its minimum of 10 and the line is still too long. A width
    // of zero or less means no cutting.
    if (columns > 0 && line.size() >= columns)
        line.truncate(columns - 1); // never wraps, so the line can be redrawn
    return line;
}

QString outcomesText(const DomainProgress &progress)
{
    // An empty text lets callers leave out the field and its separator, instead of showing five
    // zeros.
    if (progress.results == 0)
        return {};
    QStringList parts;
    for (const Outcome outcome : shownOutcomes)
        parts.append(u"%1 %2"_s.arg(word(outcome)).arg(count(progress, outcome)));
    return parts.join(u", "_s);
}

QString summaryText(const std::vector<DomainResult> &results)
{
    // A first pass finds the widest domain as it will be shown, so an empty one counts as the two
    // characters of "".
    qsizetype domainWidth = 0;
    for (const DomainResult &result : results)
        domainWidth = std::max(domainWidth, domainShown(result.progress.domain).size());
    QString text;
    for (const DomainResult &result : results) {
        // The widths fit the longest values: 9 for "completed" and "cancelled", 5 for "52/52".
        QStringList fields = {domainShown(result.progress.domain).leftJustified(domainWidth),
            domainEndWord(result.end).leftJustified(9),
            pagesText(result.progress.counted).rightJustified(5)};
        // A domain that did not start has no duration, so its reason follows the page count
        // directly.
        if (result.end != DomainEnd::refused && result.end != DomainEnd::notRun)
            fields.append(durationText(qint64(result.seconds * 1000)).rightJustified(7));
        if (const QString outcomes = outcomesText(result.progress); !outcomes.isEmpty())
            fields.append(outcomes);
        if (!result.reason.isEmpty())
            fields.append(result.reason);
        text += fields.join(u"  "_s).trimmed() + u'\n';
    }
    return text;
}

QByteArray summaryJson(const std::vector<DomainResult> &results, const QString &speed, int exitCode)
{
    QJsonArray domains;
    for (const DomainResult &result : results) {
        QJsonObject outcomes;
        // All five keys are written even at zero, so a reader need not test for them. QJsonObject
        // sorts its keys, so the order of this loop does not show in the output.
        for (const Outcome outcome : shownOutcomes)
            outcomes.insert(word(outcome), count(result.progress, outcome));
        // The domain goes in as it is, an empty one as an empty string without the quotes the text
        // shows. Seconds keep one decimal: 185.27 becomes 185.3.
        domains.append(QJsonObject{
            {u"domain"_s, result.progress.domain},
            {u"outcome"_s, domainEndWord(result.end)},
            {u"reason"_s, result.reason},
            {u"pages"_s, result.progress.counted},
            {u"seconds"_s, qRound(result.seconds * 10) / 10.0},
            {u"pageResults"_s, result.progress.results},
            {u"outcomes"_s, outcomes},
        });
    }
    const QJsonObject summary{
        {u"speed"_s, speed},
        {u"exitCode"_s, exitCode},
        {u"domains"_s, domains},
    };
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}

} // namespace tarnel::app
