/*
 * Looks up each page address among the imported links by its normalised form and gives back, as
 * the caller wrote them, those with a link to the domain.
 */
#include "history/recorded_links.h"

#include "history/link_address.h"
#include "history/link_export.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace tarnel::history {

using namespace Qt::StringLiterals;

QSet<QString> addressesRecorded(
    const QString &connection, const QStringList &addresses, const QString &domain, bool *failed)
{
    QSet<QString> recorded;
    if (failed)
        *failed = false;
    const QString site = normalisedHost(domain);
    // The false keeps Qt from opening a closed connection here; the prepare below then fails and
    // is reported.
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    // Answered by the links' address index.
    if (!query.prepare(
            u"SELECT source, target_host FROM imported_links WHERE linking_address = ?"_s)) {
        if (failed)
            *failed = true;
        return recorded;
    }
    for (const QString &address : addresses) {
        const QString normal = normalisedAddress(address);
        if (normal.isEmpty() || recorded.contains(address))
            continue;
        query.addBindValue(normal);
        if (!query.exec()) {
            if (failed)
                *failed = true;
            // One failed lookup drops the addresses already found, so a partial answer is not
            // taken for a whole one.
            return {};
        }
        while (query.next()) {
            // The row must have a source word that is known and a target on the domain; one such
            // row settles the address.
            if (sourceOfWord(query.value(0).toString())
                && onDomain(query.value(1).toString(), site)) {
                recorded.insert(address);
                break;
            }
        }
        // Leaving the loop early can leave rows unread; this releases the statement before the
        // next address is bound.
        query.finish();
    }
    return recorded;
}

} // namespace tarnel::history
