// A history database filled through the history's own writer, on the calling
// thread, with the times given: runs of query pages whose outcomes cycle.
#pragma once

#include "history/history_writer.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <string>

namespace tarnel::testing {

struct SeedRun {
    QString domain;
    QDateTime start;
    int pages = 52;
    QString end = QStringLiteral("completed");
    QString reason = {};
};

// Page k of a run: template "https://q<k>.test/{domain}", outcome by k: every
// 7th linked (every 14th with rel nofollow), every 5th named, every 3rd not
// shown, the rest shown. One page a second from the run's start.
inline proof::PageResult seedPage(const QString &domain, int k)
{
    proof::PageResult result;
    result.page = k;
    const std::string host = "https://q" + std::to_string(k) + ".test/";
    result.queryTemplate = host + "{domain}";
    result.address = host + domain.toStdString();
    if (k % 7 == 0) {
        result.outcome = proof::Outcome::linked;
        result.evidence.linkHref = "http://" + domain.toStdString() + "/";
        result.evidence.linkRel = k % 14 == 0 ? "nofollow" : "";
    } else if (k % 5 == 0) {
        result.outcome = proof::Outcome::named;
    } else if (k % 3 == 0) {
        result.outcome = proof::Outcome::notShown;
        result.evidence.reason = "framing refused";
    } else {
        result.outcome = proof::Outcome::shown;
    }
    result.evidence.shownAddress = result.outcome == proof::Outcome::notShown ? "" : result.address;
    // Every 21st page's robots.txt keeps every crawler out; the other pages
    // that link or name can be indexed.
    if (result.outcome == proof::Outcome::linked || result.outcome == proof::Outcome::named) {
        result.evidence.indexable = k % 21 == 0 ? "no" : "yes";
        result.evidence.indexReason = k % 21 == 0 ? "robots.txt" : "";
    }
    return result;
}

// Returns false when the database could not be opened.
inline bool seedHistory(const QString &path, const QList<SeedRun> &runs)
{
    static int seeds = 0;
    history::HistoryWriter writer(path, QStringLiteral("tarnel-seed-%1").arg(++seeds));
    bool opened = false;
    QObject::connect(&writer, &history::HistoryWriter::opened, &writer,
        [&opened](bool available) { opened = available; });
    writer.open();
    if (!opened)
        return false;
    int number = 0;
    for (const SeedRun &run : runs) {
        ++number;
        writer.startRun(number,
            {.time = run.start,
                .domain = run.domain,
                .speed = 15,
                .service = QStringLiteral("built-in")});
        for (int k = 1; k <= run.pages; ++k)
            writer.addPage(number, seedPage(run.domain, k), run.start.addSecs(k));
        writer.endRun(number,
            {.time = run.start.addSecs(run.pages + 1), .outcome = run.end, .reason = run.reason});
    }
    writer.close();
    return true;
}

} // namespace tarnel::testing
