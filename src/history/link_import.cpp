/*
 * Stores the links read from an export in the database and words the outcome for the user.
 * writeLinkImport looks for the file's hash among earlier imports, gathers the history's query
 * pages, counts the matches, inserts the import's row, then its links, and last writes the number
 * added back into that row. These are separate statements with no transaction of their own, so
 * only the caller's transaction keeps a half-written import out of the history. importReport works
 * from the result alone and reads no database.
 */
#include "history/link_import.h"

#include "history/link_address.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

// The word stored in link_imports.form. It is not translated, so the stored value does not change
// with the user's language; a changed word would no longer equal the one in rows written before.
QString formWord(ExportForm form)
{
    switch (form) {
    case ExportForm::latestLinks:
        return u"latest links"_s;
    case ExportForm::linkingSites:
        return u"linking sites"_s;
    case ExportForm::inboundLinks:
        return u"inbound links"_s;
    case ExportForm::datedInboundLinks:
        return u"dated inbound links"_s;
    }
    return {};
}

// Unlike formWord(), this is translated and for display only, and both inbound forms read the
// same.
QString formText(ExportForm form)
{
    switch (form) {
    case ExportForm::latestLinks:
        return QCoreApplication::translate("LinkImport", "最新链接");
    case ExportForm::linkingSites:
        return QCoreApplication::translate("LinkImport", "热门链接网站");
    case ExportForm::inboundLinks:
    case ExportForm::datedInboundLinks:
        return QCoreApplication::translate("LinkImport", "外链");
    }
    return {};
}

// An empty text as '' (Qt binds a null QString as NULL).
QVariant textOf(const QString &text)
{
    return text.isNull() ? QVariant(u""_s) : QVariant(text);
}

// The query pages the history's runs visited, by address and by host.
struct QueryPages {
    // Both sets hold the normalised forms that ExportedLink also uses, so a plain lookup is enough
    // to compare them.
    QSet<QString> addresses;
    QSet<QString> hosts;
};

bool readQueryPages(QSqlDatabase &database, QueryPages *pages, QSqlError *error)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT DISTINCT address FROM pages"_s)) {
        *error = query.lastError();
        return false;
    }
    while (query.next()) {
        const QString address = query.value(0).toString();
        // Address and host are tried separately, so a page whose address has no normal form can
        // still match by its host. Empty results stay out: an empty host in the set would match a
        // link whose own host is empty.
        if (const QString normal = normalisedAddress(address); !normal.isEmpty())
            pages->addresses.insert(normal);
        if (const QString host = normalisedHost(address); !host.isEmpty())
            pages->hosts.insert(host);
    }
    return true;
}

} // namespace

LinkImportResult writeLinkImport(QSqlDatabase &database, const LinkExport &links,
    const QString &fileName, const QDateTime &at, QSqlError *error)
{
    // The kind is set to imported at the start and the failing returns below leave it so; a
    // failure shows in `error`, not in the kind.
    LinkImportResult result{.kind = LinkImportResult::Kind::imported,
        .source = links.source,
        .form = links.form,
        .linksRead = int(links.links.size())};
    const QString hash = QString::fromLatin1(links.hash);
    QSqlQuery before(database);
    // The hash alone decides: the same bytes under another file name, or given with another
    // source, count as imported before.
    before.prepare(u"SELECT imported_at FROM link_imports WHERE file_hash = ?"_s);
    before.addBindValue(hash);
    if (!before.exec()) {
        *error = before.lastError();
        return result;
    }
    // This returns before anything is written, with linksRead filled in but the added and matched
    // counts still 0.
    if (before.next()) {
        result.kind = LinkImportResult::Kind::alreadyImported;
        result.importedBefore
            = QDateTime::fromMSecsSinceEpoch(before.value(0).toLongLong(), Qt::UTC);
        return result;
    }

    QueryPages pages;
    if (!readQueryPages(database, &pages, error))
        return result;
    // A link counts once at most, by address if it can and otherwise by host. Of 10 links, 3 at a
    // query page's address and 2 more on a query page's host give 3 and 2, stored as 5 matched. A
    // link that names a site alone has no address and goes straight to the host.
    for (const ExportedLink &link : links.links) {
        if (!link.linkingAddress.isEmpty() && pages.addresses.contains(link.linkingAddress))
            ++result.matchedByAddress;
        else if (pages.hosts.contains(link.linkingHost))
            ++result.matchedByHost;
    }

    // The import's row comes first because its links need its id. `added` starts as 0, since the
    // number is known only after the links are inserted.
    QSqlQuery import(database);
    import.prepare(u"INSERT INTO link_imports (imported_at, source, form, file_name, file_hash,"
                   " links, added, matched) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"_s);
    // Values bind by position, so this order must follow the column list; the literal 0 for
    // `added` takes no value.
    for (const QVariant &value :
        {QVariant(at.toMSecsSinceEpoch()), QVariant(sourceWord(links.source)),
            QVariant(formWord(links.form)), QVariant(fileName), QVariant(hash),
            QVariant(result.linksRead), QVariant(result.matchedByAddress + result.matchedByHost)})
        import.addBindValue(value);
    if (!import.exec()) {
        *error = import.lastError();
        return result;
    }
    const QVariant importId = import.lastInsertId();

    QSqlQuery insert(database);
    // OR IGNORE passes over a row that would break a uniqueness constraint, where a plain INSERT
    // would fail and end the import.
    insert.prepare(u"INSERT OR IGNORE INTO imported_links (import_id, source, linking_address,"
                   " linking_host, target_host, seen_on) VALUES (?, ?, ?, ?, ?, ?)"_s);
    const QString source = sourceWord(links.source);
    for (const ExportedLink &link : links.links) {
        // Six values for six placeholders, in column order. A valid day is stored as yyyy-MM-dd,
        // an invalid one as an empty text.
        for (const QVariant &value : {importId, QVariant(source), textOf(link.linkingAddress),
                 textOf(link.linkingHost), textOf(link.targetHost),
                 textOf(link.seen.isValid() ? link.seen.toString(Qt::ISODate) : QString())})
            insert.addBindValue(value);
        if (!insert.exec()) {
            *error = insert.lastError();
            return result;
        }
        // An ignored row affects no rows, so 10 links of which 4 were ignored give 6 added.
        result.added += insert.numRowsAffected() > 0 ? 1 : 0;
    }
    QSqlQuery added(database);
    added.prepare(u"UPDATE link_imports SET added = ? WHERE id = ?"_s);
    added.addBindValue(result.added);
    added.addBindValue(importId);
    if (!added.exec())
        *error = added.lastError();
    return result;
}

QString importReport(const QString &fileShown, const LinkImportResult &result)
{
    using Kind = LinkImportResult::Kind;
    // Each case passes its texts to a single arg() call, which replaces all the places at once;
    // with chained calls, a "%2" in a file's name would be taken for a place to fill.
    switch (result.kind) {
    case Kind::refused:
        return QCoreApplication::translate("LinkImport", "%1：未导入，%2。")
            .arg(fileShown, result.message);
    case Kind::failed:
        return QCoreApplication::translate("LinkImport", "%1：未导入，运行记录无法写入（%2）。")
            .arg(fileShown, result.message);
    case Kind::alreadyImported:
        return QCoreApplication::translate(
            "LinkImport", "%1：这个文件已在 %2 导入过，没有新增外链。")
            .arg(fileShown, result.importedBefore.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    case Kind::imported:
        break;
    }
    return QCoreApplication::translate("LinkImport",
        "%1：%2 %3，读到 %4 条外链，新增 %5 条；与查询页相符 %6 条（网址相同 %7 条，主机相同 %8 "
        "条）。")
        .arg(fileShown, sourceName(result.source), formText(result.form),
            QString::number(result.linksRead), QString::number(result.added),
            QString::number(result.matchedByAddress + result.matchedByHost),
            QString::number(result.matchedByAddress), QString::number(result.matchedByHost));
}

} // namespace tarnel::history
