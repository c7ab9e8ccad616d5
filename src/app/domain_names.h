// A domain in the user's form and in the network's: Qt's IDNA conversion
// (UTS #46) behind RunServices::asciiDomain.
#pragma once

#include "contract/contract.h"

#include <QString>

namespace tarnel::app {

// GBK in, ASCII out: "例子.中国" gives "xn--fsqu00a.xn--fiqs8s"; empty when
// the text is no domain name.
ui::Text asciiDomain(const ui::Text &domain);

// The form a user reads: "xn--" labels back in their own script.
QString unicodeDomain(const QString &asciiDomain);

} // namespace tarnel::app
