// The one form of a web address that imported links and the history's query
// pages are compared in: the scheme and "www." left out, the host in lower
// case and ASCII (IDN), no default port, no fragment, no closing "/" of the path.
#pragma once

#include <QString>

namespace tarnel::history {

// `address`'s normal form; empty when it is not an http(s) address (one
// without a scheme is taken as http).
QString normalisedAddress(const QString &address);
// The normal form of the host of `address`, which may be a bare host; empty
// when it has none.
QString normalisedHost(const QString &address);
// A link to the normalised host `target` counts for the normalised `domain`:
// the domain itself or below it (either empty: any).
bool onDomain(const QString &target, const QString &domain);

} // namespace tarnel::history
