// Which page addresses a search engine's imported links record a link from:
// the ladder's last rung (proof::Rung::seen), compared in link_address.h's
// forms as the history window compares them.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tarnel::history {

// The ones of `addresses` (as given) that an imported link from that very
// address to `domain` or below it records, read on the database connection
// `connection`; none when it cannot be read (`failed` then set).
QSet<QString> addressesRecorded(const QString &connection, const QStringList &addresses,
    const QString &domain, bool *failed = nullptr);

} // namespace tarnel::history
