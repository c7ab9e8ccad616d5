// How the program reads what the user typed: pure functions on GBK bytes.
#pragma once

#include "contract/contract.h"

#include <cstdint>
#include <string_view>

namespace tarnel::run {

// Full-width ASCII (A3A1..A3FE), the ideographic space, the full-width tilde
// and the two stars become their single-byte counterparts; everything else
// stays. A lead byte that ends the text is dropped.
ui::Text fullWidthFolding(std::string_view gbk);

// Leading white space, an optional sign and decimal digits; 32-bit wrap-around.
std::int32_t integerReading(std::string_view gbk);

// The longest decimal-number prefix after white space ("d"/"D" also start an
// exponent); 0 when there is none, +-infinity on overflow.
double decimalReading(std::string_view gbk);

// Seconds to a timer period: truncated milliseconds, low 32 bits of the
// 64-bit value; 0 when the product does not fit 64 bits.
std::int32_t periodMilliseconds(double seconds);

// A typed text as one query parameter's value: "#", "&", "%", "+", "?",
// blanks and control characters percent-encoded, every other byte as typed.
ui::Text queryParameter(std::string_view gbk);

// The batch-query address for a domain, each typed text as one parameter.
ui::Text queryAddress(std::string_view host, std::string_view domain, std::string_view speed);

ui::Text decimalText(std::int32_t value);

} // namespace tarnel::run
