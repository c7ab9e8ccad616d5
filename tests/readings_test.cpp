// Readings of what the user types: folding, numbers, periods and the address.
#include "run/readings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;
using tarnel::run::decimalReading;
using tarnel::run::decimalText;
using tarnel::run::fullWidthFolding;
using tarnel::run::integerReading;
using tarnel::run::periodMilliseconds;
using tarnel::run::queryAddress;

// Checks, table by table, how typed GBK bytes become numbers, a timer period and an address.
// Full-width text is folded, then read once as an integer and once as a decimal, and
// periodMilliseconds works from the decimal reading. Numbers out of range wrap to 32 bits or end
// as 0 without an error, and the tables hold these results fixed. queryAddress stands apart: it
// takes the texts as typed. The tests share only a few constants and the hex helper.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// Shows bytes as hex pairs, 0xA3 as "A3 ", because GBK text in a failure message would be
// unreadable on a UTF-8 terminal.
std::string hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // Where char is signed, 0xA3 is negative and would index before the table.
        const auto byte = static_cast<unsigned char>(c);
        out += {digits[byte >> 4], digits[byte & 0xF], ' '};
    }
    return out;
}

TEST(Readings, FullWidthFoldingWalksCharacterByCharacter)
{
    struct Case {
        std::string text;
        std::string folded;
    };
    // Most full-width signs are the byte A3 and the ASCII code plus 0x80, so A3 B2 gives 0x32,
    // "2". A lead byte takes the next byte with it, which is why a plain search for A3 would go
    // wrong: in B0 A3 B1 the A3 belongs to B0. Literals are split where a hex digit follows an
    // escape, since the digit would otherwise be read as part of it.
    const Case cases[] = {
        {"", ""},
        {"abc 123\t~", "abc 123\t~"},
        {"\xA3\xB2\xA3\xB0", "20"}, // ２０
        {"\xA3\xA1", "!"}, // first full-width sign
        {"\xA3\xFE", "~"}, // last one
        {"\xA3\xE1\xA3\xAE\xA3\xC3", "a.C"},
        {"\xA3\xA0", "\xA3\xA0"}, // just below the range
        {"\xA3\x41", "\xA3\x41"}, // "A" is the second byte here
        {"\xA1\xA1", " "}, // ideographic space
        {"\xA1\xAB", "~"}, // full-width tilde
        {"\xA1\xEE\xA1\xEF", "**"}, // white and black star
        {"\xA1\xA2\xA1\xA3", "\xA1\xA2\xA1\xA3"}, // 、。 stay
        {"20\xCB\xD9", "20\xCB\xD9"}, // 20速
        {"20\xB6", "20"}, // lone lead byte at the end
        {"\xB0\xA3\xB1", "\xB0\xA3"}, // A3 is a second byte, B1 is lone
        {"\x80\xA3\xB1\xFF\xA3\xB2",
            "\x80"
            "1\xFF"
            "2"}, // 80 and FF are single bytes
        {"\x81\x30\xA3\xB3",
            "\x81\x30"
            "3"},
        {"a\0\xA3\xB1"s,
            "a\0"
            "1"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.text));
        EXPECT_EQ(hex(fullWidthFolding(c.text)), hex(c.folded));
    }
}

// A typed speed: its whole seconds (checked against 15..30), its decimal
// reading and the timer period made from that.
TEST(Readings, SpeedTexts)
{
    struct Case {
        std::string text;
        std::int32_t integer;
        double decimal;
        std::int32_t period;
    };
    // The integer stops at the first character that cannot go on, while the decimal also takes a
    // fraction and an exponent written with e or d: "15e1" is 15 and 150. The integer keeps the
    // low 32 bits, so 4294967311, which is 2^32 + 15, reads as 15. The long texts at the end need
    // digits and exponent weighed together: "0.", 400 zeros and "1e402" come to 10, neither 0 nor
    // infinity.
    const Case cases[] = {
        {"14", 14, 14, 14000},
        {"15", 15, 15, 15000},
        {"30", 30, 30, 30000},
        {"31", 31, 31, 31000},
        {"20.5", 20, 20.5, 20500},
        {"15e1", 15, 150, 150000},
        {"15E1", 15, 150, 150000},
        {"15d1", 15, 150, 150000},
        {"15D-1", 15, 1.5, 1500},
        {" 20", 20, 20, 20000},
        {" \t\n\v\f\r20", 20, 20, 20000},
        {"\xA3\xB2\xA3\xB0", 20, 20, 20000}, // ２０
        {"\xA3\xB2\xA3\xB0\xA3\xAE\xA3\xB5", 20, 20.5, 20500}, // ２０．５
        {"\xA3\xB1\xA3\xE5\xA3\xB2", 1, 100, 100000}, // １ｅ２
        {"20\xCB\xD9", 20, 20, 20000}, // 20速
        {"20\xB6", 20, 20, 20000},
        {"\xA1\xA1"
         "20",
            20, 20, 20000}, // ideographic space
        {"\xA3\xAD"
         "20",
            -20, -20, -20000}, // full-width minus
        {"\xA3\xAB"
         "20",
            20, 20, 20000}, // full-width plus
        {"\xA3"
         "5",
            0, 0, 0}, // "5" is a second byte
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"-20", -20, -20, -20000},
        {"+5", 5, 5, 5000},
        {"+20", 20, 20, 20000},
        {"00015", 15, 15, 15000},
        {"- 20", 0, 0, 0},
        {"+-5", 0, 0, 0},
        {"4294967311", 15, 4294967311.0, 15000},
        {"2147483648", int32Min, 2147483648.0, 0},
        {"-2147483648", int32Min, -2147483648.0, 0},
        {"99999999999", 1215752191, 99999999999.0, 276446232},
        {".5", 0, 0.5, 500},
        {"5.", 5, 5, 5000},
        {"-.5", 0, -0.5, -500},
        {"+.5e1", 0, 5, 5000},
        {".", 0, 0, 0},
        {"-", 0, 0, 0},
        {"1e", 1, 1, 1000},
        {"1e+", 1, 1, 1000},
        {"1d-x", 1, 1, 1000},
        {"1.5.5", 1, 1.5, 1500},
        {"1e2e3", 1, 100, 100000},
        {"0x10", 0, 0, 0},
        {"inf", 0, 0, 0},
        {"nan", 0, 0, 0},
        {"0.1", 0, 0.1, 100},
        {"2147483.648", 2147483, 2147483.648, int32Min},
        {"4294967.296", 4294967, 4294967.296, 0},
        {"1e400", 1, infinity, 0},
        {"-1e400", -1, -infinity, 0},
        {"1e99999999999999999999", 1, infinity, 0},
        {"1e-400", 1, 0, 0},
        {"1e-310", 1, 1e-310, 0},
        {"0e99999999999", 0, 0, 0},
        {"0." + std::string(400, '0') + "1e402", 0, 10, 10000},
        {"1" + std::string(400, '0') + "e-399", 0, 10, 10000}, // 10^400 wraps to 0
        {"1" + std::string(400, '0'), 0, infinity, 0},
        {"0." + std::string(400, '0') + "1", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.size() > 40 ? hex(c.text.substr(0, 40)) + "..."
                                        : c.text + "  [" + hex(c.text) + "]");
        EXPECT_EQ(integerReading(c.text), c.integer);
        const double decimal = decimalReading(c.text);
        // An exact comparison: a reading one rounding step off fails.
        EXPECT_EQ(decimal, c.decimal);
        EXPECT_EQ(periodMilliseconds(decimal), c.period);
    }
}

TEST(Readings, PeriodKeepsTheLowWordOfTruncatedMilliseconds)
{
    struct Case {
        double seconds;
        std::int32_t period;
    };
    // Seconds times 1000, cut towards zero, then the low 32 bits read as signed: 4294967.311 gives
    // 4294967311, hence 15. A product that does not fit 64 bits gives 0, as NaN does. The product
    // of 9223372036854774 is rounded to the nearest double, 2^63 - 2048, whose low word is -2048.
    const Case cases[] = {
        {15, 15000},
        {20.5, 20500},
        {150, 150000},
        {0.0009, 0},
        {-0.0009, 0},
        {-1.5, -1500},
        {2147483.647, int32Max},
        {2147483.648, int32Min},
        {4294967.296, 0},
        {4294967.311, 15},
        {9223372036854774.0, -2048}, // product just below 2^63
        {9223372036854775.807, 0}, // product rounds to 2^63
        {-9223372036854775.807, 0},
        {1e300, 0},
        {infinity, 0},
        {-infinity, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds);
        EXPECT_EQ(periodMilliseconds(c.seconds), c.period);
    }
}

TEST(Readings, DecimalText)
{
    struct Case {
        std::int32_t value;
        std::string text;
    };
    // The lowest value has no positive counterpart in 32 bits, so a conversion that negates first
    // and then writes digits would fail on it.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {52, "52"},
        {1000, "1000"},
        {int32Max, "2147483647"},
        {int32Min, "-2147483648"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decimalText(c.value), c.text);
}

TEST(Readings, QueryAddressKeepsEachTypedTextInsideItsParameter)
{
    struct Case {
        std::string domain;
        std::string speed;
        std::string address;
    };
    const std::string prefix = "http://batch.tarnel.test/seo/seo.asp?url=";
    // The characters '?', '&', '#', '%' and '+', blanks and control bytes are escaped, while '/'
    // and '=' in a domain stay. The speed goes in as typed, not as it would be read: " 20.5 "
    // becomes %2020.5%20. The text with a zero byte is given its length, as it would otherwise end
    // after the "a".
    const Case cases[] = {
        {"maker.tarnel.test", "15", prefix + "maker.tarnel.test/&page=52&auto=yes&ttime=15"},
        {" ", "15", prefix + "%20/&page=52&auto=yes&ttime=15"},
        {"a.com/x?y=1&z", " 20.5 ",
            prefix + "a.com/x%3Fy=1%26z/&page=52&auto=yes&ttime=%2020.5%20"},
        {"a#b%+", "15+1&x", prefix + "a%23b%25%2B/&page=52&auto=yes&ttime=15%2B1%26x"},
        {std::string("a\0\x1F\x7F", 4), "\t", prefix + "a%00%1F%7F/&page=52&auto=yes&ttime=%09"},
        // GBK trail bytes are never separators: 0x40 "@" and 0x7E "~" trail here.
        {"\x81\x40\x81\x7E", "15", prefix + "\x81\x40\x81\x7E/&page=52&auto=yes&ttime=15"},
        {"\xA3\xE1.com", "\xA3\xB2\xA3\xB0",
            prefix + "\xA3\xE1.com/&page=52&auto=yes&ttime=\xA3\xB2\xA3\xB0"},
        {"", "", prefix + "/&page=52&auto=yes&ttime="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.domain) + "| " + hex(c.speed));
        EXPECT_EQ(queryAddress("batch.tarnel.test", c.domain, c.speed), c.address);
    }
}

} // namespace
