// What a start makes of the typed domain: pure functions on GBK bytes.
#pragma once

#include "contract/contract.h"

#include <string_view>

namespace tarnel::run {

// The typed domain as pasted from an address bar: blanks (the ideographic
// one too) trimmed, a leading "http://" or "https://" (any case) and then one
// closing "/" dropped.
ui::Text cleanedDomain(std::string_view typed);

// Whether a cleaned domain may name a host before its labels are converted:
// no blank or control character anywhere, and of ASCII only letters, digits,
// "-", "_" and ".". Other characters are left to the IDNA conversion.
bool mayBeDomain(std::string_view cleaned);

// A domain's ASCII form as a host name: labels of letters, digits, "-" and
// "_", 1 to 63 each, not starting or ending with "-", 253 in all.
bool isAsciiDomain(std::string_view ascii);

} // namespace tarnel::run
