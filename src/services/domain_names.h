// A domain in the user's form and in the network's: Qt's IDNA conversion
// (UTS #46) behind RunServices::asciiDomain; and the site a domain belongs
// to, from the Public Suffix List (libpsl), that a run's pages are matched
// against.
#pragma once

#include "contract/contract.h"
#include "proof/observation.h"

#include <QString>

namespace tarnel::services {

// GBK in, ASCII out: "例子.中国" gives "xn--fsqu00a.xn--fiqs8s"; empty when
// the text is no domain name.
ui::Text asciiDomain(const ui::Text &domain);

// The form a user reads: "xn--" labels back in their own script.
QString unicodeDomain(const QString &asciiDomain);

// The registrable domain of a host given in either form, in ASCII form and
// lower-case, as the Public Suffix List has it, its private suffixes too:
// "www.shop.example" and "blog.shop.example" give "shop.example",
// "www.例子.中国" gives "xn--fsqu00a.xn--fiqs8s", "a.b.foo.github.io" gives
// "foo.github.io". Empty for a host that has none: an IP address, a public
// suffix itself ("co.uk", "github.io") or a single label ("localhost").
QString registrableDomain(const QString &host);

// The spellings a run's pages are matched against, for the frame observer
// and the classifier: the registrable domain of the host part of what was
// typed, or that host itself where it has none; lower-case, in Unicode and in
// xn-- form. Links to it and to its subdomains count, and so do mentions.
proof::DomainForms domainForms(const QString &domain);

} // namespace tarnel::services
