/*
 * Reads numbers from GBK text and builds the query address. Both readings fold full-width
 * characters to single bytes, skip leading space, take the number at the front and ignore what
 * follows, so text without one reads as 0. periodMilliseconds turns seconds into a 32-bit period,
 * and queryAddress escapes the domain and speed through queryParameter before joining them in.
 */
#include "run/readings.h"

#include "contract/batch_query.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarnel::run {
namespace {

constexpr bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}
constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The single byte a double-byte character folds to, or 0 when it stays.
constexpr char foldedCharacter(unsigned char first, unsigned char second)
{
    // 0xA3 0xB1 gives 0x31, the digit "1". The results run from 0x21 to 0x7E, so none is mistaken
    // for the 0 that means "stays".
    if (first == 0xA3 && second >= 0xA1 && second <= 0xFE)
        return static_cast<char>(second - 0x80);
    if (first == 0xA1) {
        switch (second) {
        case 0xA1:
            return ' ';
        case 0xAB:
            return '~';
        case 0xEE:
        case 0xEF:
            return '*';
        default:
            break;
        }
    }
    return 0;
}

// The ideographic space is skipped as well, since folding has already made it a plain one.
std::string_view skipSpace(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

// A start at or past the end gives 0, so callers need not check for it.
std::size_t digitRun(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - from;
}

} // namespace

ui::Text fullWidthFolding(std::string_view gbk)
{
    ui::Text folded;
    folded.reserve(gbk.size());
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto first = static_cast<unsigned char>(gbk[i]);
        if (!isLeadByte(first)) {
            folded.push_back(gbk[i]);
            continue;
        }
        // A lead byte at the very end has no second byte and is dropped.
        if (i + 1 == gbk.size())
            break;
        // `i` now stands on the second byte, so a pair that stays is copied from i - 1.
        const auto second = static_cast<unsigned char>(gbk[++i]);
        if (const char single = foldedCharacter(first, second))
            folded.push_back(single);
        else
            folded.append(gbk.substr(i - 1, 2));
    }
    return folded;
}

std::int32_t integerReading(std::string_view gbk)
{
    // `text` is a view into this string, which has to live as long as the reading does.
    const ui::Text folded = fullWidthFolding(gbk);
    std::string_view text = skipSpace(folded);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint32_t value = 0;
    // Unsigned arithmetic wraps where signed overflow would be undefined: 4294967297 reads as 1,
    // and 2147483648 as -2147483648.
    for (const char c : text.substr(0, digitRun(text, 0)))
        value = value * 10U + static_cast<std::uint32_t>(c - '0');
    if (negative)
        value = 0U - value;
    return static_cast<std::int32_t>(value);
}

double decimalReading(std::string_view gbk)
{
    const ui::Text folded = fullWidthFolding(gbk);
    const std::string_view text = skipSpace(folded);
    const auto at = [&text](std::size_t i, std::string_view any) {
        return i < text.size() && any.find(text[i]) != std::string_view::npos;
    };

    // Rebuilt in the form std::from_chars takes: no "+", "e" for the exponent.
    std::string number;
    // `next` moves over sign, digits, point and exponent in turn. "+.5D2" is rebuilt as ".5e2" and
    // reads as 50; "12" becomes "12.".
    std::size_t next = 0;
    const bool negative = at(next, "-");
    if (at(next, "+-"))
        ++next;
    if (negative)
        number.push_back('-');
    const std::size_t integerDigits = digitRun(text, next);
    number.append(text.substr(next, integerDigits)).push_back('.');
    next += integerDigits;
    std::size_t fractionDigits = 0;
    if (at(next, ".")) {
        fractionDigits = digitRun(text, next + 1);
        number.append(text.substr(next + 1, fractionDigits));
        next += 1 + fractionDigits;
    }
    // A lone sign or point is no number. Past this check the rebuilt text has at least one digit.
    if (integerDigits + fractionDigits == 0)
        return 0.0;

    // Saturated far beyond the range of double: only needed to tell overflow
    // from underflow.
    constexpr std::int64_t exponentLimit = std::int64_t{1} << 40;
    std::int64_t exponent = 0;
    if (at(next, "eEdD")) {
        std::size_t digitsAt = next + 1;
        const bool negativeExponent = at(digitsAt, "-");
        if (at(digitsAt, "+-"))
            ++digitsAt;
        const std::string_view digits = text.substr(digitsAt, digitRun(text, digitsAt));
        // An exponent letter without digits is left out, so "3e+" reads as 3.
        if (!digits.empty()) {
            number.append(negativeExponent ? "e-" : "e").append(digits);
            // Capped at every step, so even a very long run of digits cannot overflow the 64-bit
            // value.
            for (const char c : digits)
                exponent = std::min(exponent * 10 + (c - '0'), exponentLimit);
            if (negativeExponent)
                exponent = -exponent;
        }
    }

    double value = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec
        != std::errc::result_out_of_range)
        return value;

    // Out of range means infinity or zero (the mantissa has a non-zero digit);
    // the decimal magnitude says which.
    const std::string_view mantissa = std::string_view(number).substr(negative ? 1 : 0);
    // "1e999" has its point at 1 and first digit at 0: 999 + 1 is above 0, so infinity.
    // "0.001e-400" gives -400 + (1 - 4), so zero.
    const auto point = static_cast<std::int64_t>(mantissa.find('.'));
    const auto firstSignificant = static_cast<std::int64_t>(mantissa.find_first_not_of("0."));
    const bool overflow = exponent + (point - firstSignificant) > 0;
    const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

std::int32_t periodMilliseconds(double seconds)
{
    const double product = std::trunc(seconds * 1000.0);
    constexpr double limit = 9223372036854775808.0; // 2^63
    // Converting such a value to a 64-bit integer would be undefined, so infinity, NaN and
    // anything from 2^63 up in size give 0.
    if (!std::isfinite(product) || std::fabs(product) >= limit)
        return 0;
    const auto milliseconds = static_cast<std::int64_t>(product);
    // Keeps the low 32 bits: 3000000 seconds are 3000000000 ms, which comes out as -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds));
}

ui::Text queryParameter(std::string_view gbk)
{
    // No GBK trail byte is below 0x40, so a byte-wise walk never splits a character.
    constexpr std::string_view separators = "#&%+? ";
    constexpr char hexDigits[] = "0123456789ABCDEF";
    ui::Text parameter;
    parameter.reserve(gbk.size());
    for (const char c : gbk) {
        const auto byte = static_cast<unsigned char>(c);
        // "%" is escaped too, or a typed "%26" would pass for an escape: it goes out as "%2526".
        // Bytes from 0x80 up stay raw GBK.
        if (byte < 0x20 || byte == 0x7F || separators.find(c) != std::string_view::npos) {
            parameter.push_back('%');
            parameter.push_back(hexDigits[byte >> 4]);
            parameter.push_back(hexDigits[byte & 0x0F]);
        } else {
            parameter.push_back(c);
        }
    }
    return parameter;
}

ui::Text queryAddress(std::string_view host, std::string_view domain, std::string_view speed)
{
    using namespace batch_query;
    // The host goes in as given; domainEnd follows the escaped domain and is not escaped itself.
    ui::Text address;
    address.append(scheme).append(host).append(path);
    address.append("?").append(domainParameter).append("=").append(queryParameter(domain));
    address.append(domainEnd);
    address.append("&").append(pageCountParameter).append("=").append(decimalText(pageCount));
    address.append("&").append(automaticParameter).append("=").append(automaticValue);
    address.append("&").append(periodParameter).append("=").append(queryParameter(speed));
    return address;
}

ui::Text decimalText(std::int32_t value)
{
    // The longest value, "-2147483648", takes 11 characters, so the conversion cannot fail. It
    // writes no closing NUL, hence the `end` pointer.
    char buffer[16];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ui::Text(buffer, end);
}

} // namespace tarnel::run
