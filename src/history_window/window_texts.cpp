/*
 * Looks up the stored English codes in tables of code and wording pairs and returns the wording
 * translated at the moment of the call. The tables hold untranslated literals, so a result passes
 * through tr before it is shown. Outcomes and run ends need an exact match, while page reasons may
 * also match a pattern with a gap, whose content is looked up again in the same way. Codes without
 * an entry come back unchanged. The longer texts, on exports, indexing and the ladder, are put
 * together from the literals in the header.
 */
#include "history_window/window_texts.h"

#include <QCoreApplication>
#include <QMap>

#include <array>

namespace tarnel::history_window::texts {

namespace {

// Both pointers refer to string literals, which lets the tables be constexpr. QT_TRANSLATE_NOOP
// only marks the text for extraction, so `shown` stays the Chinese source until tr is called on
// it.
struct Words {
    const char *code; // as the record and the history hold it
    const char *shown;
};

// The codes must equal the words proof::outcomeWord returns, letter for letter. One that differs
// is not found, and outcomeText then shows the English word.
constexpr std::array outcomeWords = {
    Words{.code = "linked", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "已链接")},
    Words{.code = "named", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "提到网址")},
    Words{.code = "shown", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "已显示")},
    Words{.code = "not shown", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "未显示")},
    Words{.code = "blocked", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "被拦截")},
    Words{.code = "unknown", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "未知")},
};

constexpr std::array runEndWords = {
    Words{.code = "", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "未结束")},
    Words{.code = "completed", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "完成")},
    Words{.code = "cancelled", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "取消")},
    Words{.code = "failed", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "失败")},
    Words{.code = "closed", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "关闭窗口")},
};

// Every reason the program writes for a page: src/proof/unobserved.cpp,
// src/service/page_results.h and .cpp, src/services/program_services.cpp.
// "%1" in a code stands for what follows in the reason (a status, a header,
// the engine's words), kept as it is in the words shown. A run's own failure
// reasons come from its messages, already in the window's language.
constexpr std::array reasonWords = {
    Words{.code = "host not found", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "找不到主机")},
    Words{.code = "connection refused", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "连接被拒绝")},
    Words{.code = "TLS error", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "TLS 错误")},
    Words{.code = "TLS error (%1)", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "TLS 错误（%1）")},
    Words{.code = "connection failed", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "连接失败")},
    Words{.code = "connection failed (%1)",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "连接失败（%1）")},
    Words{.code = "no answer before the next page",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "超时（下一页之前没有回应）")},
    Words{.code = "blocked (HTTP %1)",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "被拦截（HTTP %1）")},
    Words{.code = "blocked (challenge page, HTTP %1)",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "被拦截（验证页，HTTP %1）")},
    // Around any of the others: the page failed so while no page of its run
    // was reached.
    Words{.code = "no network (%1)",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "无法连接网络（%1）")},
    Words{.code = "HTTP error page (%1)",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "HTTP 错误页（%1）")},
    Words{.code = "framing refused", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "禁止嵌入")},
    Words{.code = "framing refused (%1)",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "禁止嵌入（%1）")},
    Words{
        .code = "nothing observed", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "没有观察到页面")},
    Words{.code = "nothing observed; the address answers HTTP %1",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "没有观察到页面，这个地址的回应是 HTTP %1")},
    Words{.code = "too large: its renderer passed the memory limit",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "页面太大：渲染进程超过了内存上限")},
    Words{
        .code = "the run ended first", .shown = QT_TRANSLATE_NOOP("HistoryWindow", "运行先结束了")},
    Words{.code = "remote service",
        .shown = QT_TRANSLATE_NOOP("HistoryWindow", "远程服务，无法观察")},
};

// Returns the untranslated wording, or null when no code equals `code` exactly, case included.
// Null lets the callers fall back to the code itself.
template <std::size_t size>
const char *wordsFor(const std::array<Words, size> &table, const QString &code)
{
    for (const Words &words : table) {
        if (code == QLatin1StringView(words.code))
            return words.shown;
    }
    return nullptr;
}

// Declared ahead because reasonWordsFor and wordsOfReason call each other.
QString wordsOfReason(const QString &reason);

// The words for `reason` when a code matches it, its "%1" taking the rest
// (itself in words where it is a reason too).
QString reasonWordsFor(const Words &words, const QString &reason)
{
    const QString code = QString::fromLatin1(words.code);
    const qsizetype gap = code.indexOf(u"%1");
    // Without a gap the whole reason has to equal the code. An empty result means "no match" to
    // wordsOfReason, which then tries the next entry.
    if (gap < 0)
        return reason == code ? tr(words.shown) : QString();
    const QStringView before = QStringView(code).left(gap);
    const QStringView after = QStringView(code).mid(gap + 2);
    // The gap must take at least one character. The size test also keeps the two fixed parts from
    // overlapping in a short reason, which would make the length passed to mid negative. For "TLS
    // error (%1)" the parts are 11 and 1 long: "TLS error (x)" has 13 characters and matches, "TLS
    // error ()" has 12 and does not.
    if (reason.size() <= before.size() + after.size() || !reason.startsWith(before)
        || !reason.endsWith(after))
        return {};
    // What fills the gap may be a reason too: "no network (TLS error (x))" passes "TLS error (x)"
    // on and gives "无法连接网络（TLS 错误（x））". A pattern with fixed text around its gap passes on a
    // shorter string each time, so the recursion ends.
    return tr(words.shown)
        .arg(
            wordsOfReason(reason.mid(before.size(), reason.size() - before.size() - after.size())));
}

QString wordsOfReason(const QString &reason)
{
    for (const Words &words : reasonWords) {
        if (QString shown = reasonWordsFor(words, reason); !shown.isEmpty())
            return shown;
    }
    return reason;
}

} // namespace

// The context must be the one named in the QT_TRANSLATE_NOOP marks, or the translators find
// nothing and Qt returns the source text.
QString tr(const char *source)
{
    return QCoreApplication::translate(context, source);
}

QString outcomeText(proof::Outcome outcome)
{
    // A string_view need not end in a null character, so the size is passed along with the data.
    const std::string_view word = proof::outcomeWord(outcome);
    const QString code = QString::fromLatin1(word.data(), qsizetype(word.size()));
    const char *shown = wordsFor(outcomeWords, code);
    return shown != nullptr ? tr(shown) : code;
}

QString runEndText(const QString &end)
{
    const char *shown = wordsFor(runEndWords, end);
    return shown != nullptr ? tr(shown) : end;
}

QString reasonText(const QString &reason)
{
    return wordsOfReason(reason);
}

// Gives one part per record, in the order of `records`. A record of another address on the same
// site gets the "same site" wording, and a record without a valid date leaves the day out.
QString recordedText(const QList<history::LinkRecord> &records)
{
    QStringList parts;
    for (const history::LinkRecord &record : records) {
        const QString source = history::sourceName(record.source);
        const QString day = record.seen.toString(Qt::ISODate);
        if (record.sameAddress)
            parts.append(
                record.seen.isValid() ? tr(recordedOn).arg(source, day) : tr(recorded).arg(source));
        else
            parts.append(record.seen.isValid() ? tr(siteRecordedOn).arg(source, day)
                                               : tr(siteRecorded).arg(source));
    }
    return parts.isEmpty() ? tr(notRecorded) : parts.join(tr(recordSeparator));
}

// Only "yes", "no" and "unknown" are put into words; another value, an empty one included, is
// returned as it came. "no" with "robots.txt" gives "不可收录（robots.txt 不允许抓取）".
QString indexableText(const QString &indexable, const QString &reason)
{
    if (indexable == QLatin1StringView("yes"))
        return tr(indexableYes);
    const bool no = indexable == QLatin1StringView("no");
    if (!no && indexable != QLatin1StringView("unknown"))
        return indexable;
    // The reasons "robots.txt" and "status" read differently by verdict: with "no" the rules or
    // the status exclude the page, with "unknown" the file or the answer was not obtained. A
    // reason not listed gives null, and the verdict then stands alone.
    const char *why = reason == QLatin1StringView("robots.txt")
        ? (no ? becauseRobotsTxt : unknownRobotsTxt)
        : reason == QLatin1StringView("noindex")   ? becauseNoindex
        : reason == QLatin1StringView("canonical") ? becauseCanonical
        : reason == QLatin1StringView("status")    ? (no ? becauseStatus : unknownStatus)
                                                   : nullptr;
    const QString verdict = tr(no ? indexableNo : indexableUnknown);
    return why ? tr(indexableBecause).arg(verdict, tr(why)) : verdict;
}

QString ladderText(const QList<history::SightingRow> &rows)
{
    proof::Ladder ladder;
    // The pages seen, by source in the sources' order.
    QMap<history::LinkSource, int> engines;
    for (const history::SightingRow &row : rows) {
        // Ladder::add counts a row on its own rung and on those below it. One row at linked and
        // one at seen give 2 pages: 2 linked, 1 followed, 1 indexable, 1 seen.
        ladder.add(row.rung);
        if (row.rung != proof::Rung::seen)
            continue;
        // Only records of the page's own address count for an engine; those of another address on
        // the site are passed over.
        for (const history::LinkRecord &record : row.recorded) {
            if (record.sameAddress)
                ++engines[record.source];
        }
    }
    // Each arg call fills the lowest marker left, so the order of the calls must follow %1 to %5
    // in ladderLine.
    QString line = tr(ladderLine)
                       .arg(rows.size())
                       .arg(ladder.linked)
                       .arg(ladder.followed)
                       .arg(ladder.indexable)
                       .arg(ladder.seen);
    QStringList parts;
    for (auto engine = engines.cbegin(); engine != engines.cend(); ++engine)
        parts.append(history::sourceName(engine.key()) + u' ' + QString::number(engine.value()));
    if (!parts.isEmpty())
        line += tr(ladderEngines).arg(parts.join(tr(visitSeparator)));
    return line;
}

// A reason other than these two passes through as UTF-8 text, so a new one appears untranslated
// until it is given wording here.
QString neverCountsText(const std::string &because)
{
    if (because == "robots.txt")
        return tr(neverCountsRobotsTxt);
    if (because == "noindex")
        return tr(neverCountsNoindex);
    return QString::fromStdString(because);
}

} // namespace tarnel::history_window::texts
