// A domain in the user's form and in the network's: Qt's IDNA conversion
// (UTS #46); and the site a domain belongs to, from the Public Suffix List
// (libpsl), that a run's pages are matched against. Together they are the
// program's DomainNames, with which a run's domain is checked.
#pragma once

#include "contract/contract.h"
#include "contract/run_domain.h"

#include <QString>

namespace tarnel::services {

// The form a user reads: "xn--" labels back in their own script.
QString unicodeDomain(const QString &asciiDomain);

// The registrable domain of a host given in either form, in ASCII form and
// lower-case, as the Public Suffix List has it, its private suffixes too:
// "www.shop.example" and "blog.shop.example" give "shop.example",
// "www.例子.中国" gives "xn--fsqu00a.xn--fiqs8s", "a.b.foo.github.io" gives
// "foo.github.io". Empty for a host that has none: an IP address, a public
// suffix itself ("co.uk", "github.io") or a single label ("localhost").
QString registrableDomain(const QString &host);

// The program's answers to a domain's check: QUrl::toAce and fromAce, and
// registrableDomain.
const ui::DomainNames &domainNames();

// The typed text (GBK) checked with domainNames(): a run's domain, or why not.
ui::DomainCheck checkDomain(const ui::Text &typed);
// The same from UTF-8, for tests and the command line.
ui::DomainCheck checkDomain(const QString &typed);

} // namespace tarnel::services
