// Arbitrary bytes through the readings and the domain's cleaning: the first
// byte says how many of the rest form the domain, the others are the speed.
#include "contract/settings.h"
#include "run/domain.h"
#include "run/readings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace tarnel::run;

// Unlike assert(), this also works in builds with NDEBUG. The abort makes the fuzzer keep the
// input that broke the rule, and the message names the rule.
void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool isSpace(char c)
{
    // The range covers tab, line feed, vertical tab, form feed and carriage return, 0x09 to 0x0D.
    // Comparing directly avoids std::isspace, which depends on the locale and is undefined for the
    // negative chars that GBK bytes become where char is signed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLeadByte(char c)
{
    // Without the casts a byte such as 0xA3 would be -93 where char is signed, and no lead byte
    // would be recognised.
    return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE;
}

std::string_view afterSpace(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

// Signed 64-bit arithmetic kept to the low 32 bits.
std::int32_t referenceInteger(std::string_view folded)
{
    std::string_view text = afterSpace(folded);
    std::int64_t sign = 1;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    // Masking after each digit keeps the product far below the 64-bit limit, however long the
    // input is, and leaves the low 32 bits as a wrapping multiplication would. For "4294967297"
    // the last step gives 429496729 * 10 + 7, which masks to 1.
    for (; !text.empty() && isDigit(text.front()); text.remove_prefix(1))
        value = (value * 10 + (text.front() - '0')) & 0xFFFFFFFF;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>((sign * value) & 0xFFFFFFFF));
}

// The number prefix rebuilt for the C library's strtod (the "C" locale is
// never changed here): an independent, correctly rounded conversion.
double referenceDecimal(std::string_view folded)
{
    // The prefix is copied piece by piece because strtod accepts more than these readings do:
    // given "0x10" it would read hexadecimal 16, while the copy stops after the "0". It would also
    // take "inf" and "nan".
    const std::string_view text = afterSpace(folded);
    std::string number;
    std::size_t at = 0;
    const auto digitsFrom = [&](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        return end;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        number.push_back(text[at++]);
    std::size_t end = digitsFrom(at);
    std::size_t mantissaDigits = end - at;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = digitsFrom(end + 1);
        mantissaDigits += fractionEnd - end - 1;
        end = fractionEnd;
    }
    // Digits on either side of the point count, so ".5" and "5." are numbers, while "." and "-"
    // are not. The result is then plain positive zero, even after a minus sign, which matters
    // because sameDouble() tells the two zeros apart.
    if (mantissaDigits == 0)
        return 0.0;
    number.append(text.substr(at, end - at));
    // strtod knows no "d" exponent, so the letter is replaced: "1.5D3" becomes "1.5e3", which is
    // 1500. An exponent without digits is dropped, and "2e+" reads as 2.
    if (end < text.size() && std::string_view("eEdD").find(text[end]) != std::string_view::npos) {
        std::size_t digits = end + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
            ++digits;
        const std::size_t exponentEnd = digitsFrom(digits);
        if (exponentEnd > digits)
            number.append("e").append(text.substr(end + 1, exponentEnd - end - 1));
    }
    return std::strtod(number.c_str(), nullptr);
}

bool sameDouble(double a, double b)
{
    // Compares the bits, so 0.0 and -0.0 differ, where == would call them equal and hide a lost
    // sign.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool isPair(std::string_view folded, std::size_t at, unsigned char first, unsigned char second)
{
    // Reads the byte after `at` unchecked. checkFolding() first makes sure that there is one.
    return static_cast<unsigned char>(folded[at]) == first
        && static_cast<unsigned char>(folded[at + 1]) == second;
}

void checkFolding(std::string_view text)
{
    const std::string folded = fullWidthFolding(text);
    check(folded.size() <= text.size(), "folding never lengthens");
    check(fullWidthFolding(folded) == folded, "folding is idempotent");
    bool singleBytesOnly = true;
    for (const char c : text)
        singleBytesOnly = singleBytesOnly && !isLeadByte(c);
    // Bytes outside the lead range can't begin a two-byte character, so folding has nothing to
    // change in such a text.
    if (singleBytesOnly)
        check(folded == text, "single-byte text stays");
    // No foldable character is left at a character boundary.
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (!isLeadByte(folded[i]))
            continue;
        const auto byte = static_cast<unsigned char>(folded[i]);
        check(i + 1 < folded.size(), "no lone lead byte at the end");
        const auto second = static_cast<unsigned char>(folded[i + 1]);
        check(!(byte == 0xA3 && second >= 0xA1 && second <= 0xFE), "full-width signs folded");
        check(!isPair(folded, i, 0xA1, 0xA1) && !isPair(folded, i, 0xA1, 0xAB)
                && !isPair(folded, i, 0xA1, 0xEE) && !isPair(folded, i, 0xA1, 0xEF),
            "space, tilde and stars folded");
        // Steps over the trail byte. It may itself lie in the lead range, and taking it for a new
        // character would shift all the boundaries after it.
        ++i;
    }
}

// Checks both readings against the references above. The references take folded text, so each
// reading is also run on the folded form, to show that it does that folding itself.
void checkNumbers(std::string_view text)
{
    const std::string folded = fullWidthFolding(text);
    const std::int32_t integer = integerReading(text);
    check(integer == referenceInteger(folded), "integer reading wraps like the reference");
    check(integer == integerReading(folded), "integer reading folds first");

    const double decimal = decimalReading(text);
    check(!std::isnan(decimal), "decimal reading is never NaN");
    check(sameDouble(decimal, decimalReading(folded)), "decimal reading folds first");

    check(sameDouble(decimal, referenceDecimal(folded)), "decimal reading agrees with strtod");

    // Digits alone (no point or exponent after them) read the same both ways
    // while they fit.
    const std::string_view number = afterSpace(folded);
    const bool signed_ = !number.empty() && (number.front() == '-' || number.front() == '+');
    const std::string_view digits = number.substr(signed_ ? 1 : 0);
    std::size_t length = 0;
    while (length < digits.size() && isDigit(digits[length]))
        ++length;
    // "15" followed by a letter is plain, and both readings give 15. "15.5" is not, since the
    // decimal reading goes on past the point. The length test comes first and keeps the index
    // within the text.
    const bool plain = length == digits.size()
        || std::string_view(".eEdD").find(digits[length]) == std::string_view::npos;
    // From 2147483648 on, the integer reading wraps while the decimal one keeps growing, so they
    // are compared below that alone.
    if (plain && std::fabs(decimal) < 2147483648.0)
        check(static_cast<double>(integer) == decimal, "plain integers read the same both ways");

    const std::int32_t period = periodMilliseconds(decimal);
    if (!std::isfinite(decimal))
        check(period == 0, "no period from infinity");
    // 2147483 * 1000 is 2147483000, still under the 32-bit maximum of 2147483647, so the expected
    // value can be cast without overflow.
    if (std::fabs(decimal) < 2147483.0)
        check(period == static_cast<std::int32_t>(std::trunc(decimal * 1000.0)),
            "small periods are exact");
    // Truncation toward zero is symmetric.
    check(static_cast<std::uint32_t>(periodMilliseconds(-decimal))
            == 0U - static_cast<std::uint32_t>(period),
        "period of the negation");
}

// Undoes queryParameter(): every "%XX" back to its byte.
std::string decoded(std::string_view parameter)
{
    std::string bytes;
    for (std::size_t i = 0; i < parameter.size(); ++i) {
        // A percent sign needs two characters after it; closer to the end it is copied as it
        // stands. std::stoi throws when no hexadecimal number begins there, which ends the run
        // just as a failed check does.
        if (parameter[i] == '%' && i + 2 < parameter.size()) {
            bytes.push_back(
                static_cast<char>(std::stoi(std::string(parameter.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            bytes.push_back(parameter[i]);
        }
    }
    return bytes;
}

void checkAddress(std::string_view domain, std::string_view speed)
{
    const std::string host(tarnel::settings::batchQueryHost);
    const std::string head = "http://" + host + "/seo/seo.asp?url=";
    const std::string_view middle = "/&page=52&auto=yes&ttime=";
    const std::string address = queryAddress(host, domain, speed);
    check(address.compare(0, head.size(), head) == 0, "address head");
    // Each typed text stays one parameter: no separator or blank of its own
    // survives, and decoding gives back the bytes as typed.
    const std::string_view rest = std::string_view(address).substr(head.size());
    // The first match is the real boundary as long as "&" inside the domain is escaped. If one
    // slipped through, the parts would be cut in the wrong place and the checks below would fail.
    const std::size_t middleAt = rest.find(middle);
    check(middleAt != std::string_view::npos, "parameters");
    const std::string_view domainPart = rest.substr(0, middleAt);
    const std::string_view speedPart = rest.substr(middleAt + middle.size());
    for (const std::string_view part : {domainPart, speedPart})
        check(part.find_first_of("#&+? \t\r\n") == std::string_view::npos, "separator escaped");
    check(decoded(domainPart) == domain, "domain decodes back");
    check(decoded(speedPart) == speed, "speed decodes back");
}

void checkDomain(std::string_view typed)
{
    const std::string cleaned = cleanedDomain(typed);
    check(cleaned.size() <= typed.size(), "cleaning never lengthens");
    // An empty result is found in any text, so input that is cleaned away completely passes here
    // too.
    check(typed.find(cleaned) != std::string_view::npos, "cleaning only cuts the ends");
    if (mayBeDomain(cleaned)) {
        check(cleanedDomain(cleaned) == cleaned, "a domain is clean already");
        // Among single bytes: "@" is also a GBK trail byte.
        bool singleBytesOnly = true;
        for (const char c : cleaned)
            singleBytesOnly = singleBytesOnly && static_cast<unsigned char>(c) < 0x80;
        if (singleBytesOnly)
            check(cleaned.find_first_of(" \t\r\n/:?#@&%+") == std::string::npos, "no separator");
    }
    if (isAsciiDomain(cleaned)) {
        check(mayBeDomain(cleaned), "an ASCII host name may be a domain");
        check(cleaned.size() <= 253, "at most 253 bytes");
    }
}

void checkDecimalText(std::int32_t value)
{
    const std::string text = decimalText(value);
    check(text == std::to_string(value), "decimal text");
    // This holds for the lowest value as well: "-2147483648" reads as 2147483648, and its negation
    // kept to 32 bits is the same number again.
    check(integerReading(text) == value, "decimal text reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    // A first byte larger than what is left takes everything: 200 with ten bytes following gives a
    // ten-byte domain and an empty speed.
    const std::size_t domainLength = std::min<std::size_t>(data[0], rest.size());
    const std::string_view domain = rest.substr(0, domainLength);
    const std::string_view speed = rest.substr(domainLength);

    checkFolding(rest);
    checkNumbers(speed);
    checkNumbers(rest);
    checkAddress(domain, speed);
    checkDomain(domain);
    checkDomain(rest);
    checkDecimalText(integerReading(speed));
    // Takes up to four raw bytes as a number, with zeros for the missing ones, so decimalText()
    // also meets values that the speed text would rarely spell out.
    std::int32_t raw = 0;
    std::memcpy(&raw, rest.data(), std::min(rest.size(), sizeof raw));
    checkDecimalText(raw);
    return 0;
}
