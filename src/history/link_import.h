// An export of a webmaster tool taken into the history: its links kept once
// each, in the one transaction that also notes the import, and counted
// against the query pages the history's runs visited, by the address and
// then by the host. What the history window shows of them is read by
// HistoryReader (recorded()).
#pragma once

#include "history/link_export.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace tarnel::history {

struct LinkImportResult {
    enum class Kind {
        imported,
        alreadyImported, // the same file's bytes came before: nothing added
        refused, // not an export this program reads (message says why)
        failed, // the history could not take it (message says why)
    };
    Kind kind = Kind::failed;
    LinkSource source = LinkSource::google;
    ExportForm form = ExportForm::latestLinks;
    int linksRead = 0;
    int added = 0; // not in the history before
    int matchedByAddress = 0; // a query page of the history at the same address
    int matchedByHost = 0; // ...or on the same host only
    QDateTime importedBefore = {}; // alreadyImported: when
    QString message = {};
};

// Writes `links` into `database`, in the transaction the caller began, as
// imported at `at` from the file named `fileName`. On a failure `error` is
// set and the caller rolls back.
LinkImportResult writeLinkImport(QSqlDatabase &database, const LinkExport &links,
    const QString &fileName, const QDateTime &at, QSqlError *error);

// One line for the user, in Chinese (context "LinkImport"): the file as
// `fileShown`, what was read and how much of it matched.
QString importReport(const QString &fileShown, const LinkImportResult &result);

} // namespace tarnel::history
