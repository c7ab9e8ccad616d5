// What a start makes of the typed domain: cleaning and the checks of a host.
#include "run/domain.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tarnel::run::cleanedDomain;
using tarnel::run::isAsciiDomain;
using tarnel::run::mayBeDomain;

// Runs tables of byte strings through the three steps a typed domain meets: cleanedDomain trims
// it, mayBeDomain turns away what cannot be a host, and isAsciiDomain judges the form that comes
// after conversion. The first two work on GBK text, where a character may take two bytes, so many
// rows check that bytes are read in pairs. The last accepts ASCII only.
const std::string ideographicSpace = "\xA1\xA1";
const std::string example = "\xC0\xFD\xD7\xD3.\xD6\xD0\xB9\xFA"; // 例子.中国

TEST(Domain, CleaningTakesWhatAnAddressBarGives)
{
    struct Case {
        std::string typed;
        std::string cleaned;
    };
    const Case cases[] = {
        {"www.example.com", "www.example.com"},
        {"  www.example.com\t", "www.example.com"},
        {"\r\nwww.example.com \n", "www.example.com"},
        {ideographicSpace + "www.example.com" + ideographicSpace, "www.example.com"},
        {"http://www.example.com", "www.example.com"},
        {"https://www.example.com/", "www.example.com"},
        {"HTTPS://WWW.Example.com/", "WWW.Example.com"},
        {" http://www.example.com/ ", "www.example.com"},
        {"www.example.com/", "www.example.com"},
        {"www.example.com//", "www.example.com/"}, // one slash only
        {"http://http://a.com", "http://a.com"}, // one scheme only
        {"ftp://a.com", "ftp://a.com"},
        {"httpx://a.com", "httpx://a.com"},
        {"http:/a.com", "http:/a.com"},
        {"a.com/path/", "a.com/path"},
        {"www.exa mple.com", "www.exa mple.com"}, // inner blanks stay, to be refused
        {"https://" + example + "/", example},
        // A trail byte that equals a blank's is no blank.
        {"\xB0\xA1", "\xB0\xA1"},
        {"\xB0\xA1\xA1", "\xB0\xA1\xA1"},
        {"\xB0//", "\xB0/"}, // "/" is no trail byte: one closing slash goes
        {"", ""},
        {"   ", ""},
        {"http://", ""},
        {"https:///", ""},
        {"/", ""},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message, with unprintable bytes written as escapes. The loop
        // goes on after a failed row.
        SCOPED_TRACE(testing::PrintToString(c.typed));
        EXPECT_EQ(cleanedDomain(c.typed), c.cleaned);
    }
}

TEST(Domain, OnlyHostCharactersMayBeADomain)
{
    struct Case {
        std::string cleaned;
        bool mayBe;
    };
    // ASCII is held to letters, digits, dots, hyphens and underscores, while complete two-byte
    // characters pass, except the ideographic space. A GBK trail byte lies in 0x40 to 0xFE without
    // 0x7F, so a lead byte followed by "/" (0x2F) or 0x7F is broken text.
    const Case cases[] = {
        {"www.example.com", true},
        {"a-b_c.example.com", true},
        {"127.0.0.1", true},
        {example, true}, // left to the IDNA conversion
        {"\xA3\xE1.com", true}, // full-width "a": the conversion maps it
        {"", false},
        {"www.exa mple.com", false},
        {"www.exa" + ideographicSpace + "mple.com", false},
        {"a\tb.com", false},
        {"a.com/path", false},
        {"a.com:8080", false},
        {"user@a.com", false},
        {"a.com?x=1", false},
        {"a.com#top", false},
        {"a&b.com", false},
        {"100%.com", false},
        {"a+b.com", false},
        {"[::1]", false},
        {"a\\b.com", false},
        {"a\"b.com", false},
        {"a.com\x7F", false},
        {"a.com\xB0", false}, // a lead byte without its trail
        {"\xB0/", false}, // "/" is no trail byte
        {"\xB0\x7F.com", false},
        {"\x80.com", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.cleaned));
        EXPECT_EQ(mayBeDomain(c.cleaned), c.mayBe);
    }
}

TEST(Domain, AsciiFormIsAHostName)
{
    // 63 characters is the longest label DNS allows; one more must fail.
    const std::string label63(63, 'a');
    struct Case {
        std::string ascii;
        bool isHost;
    };
    // The whole name may have 253 characters: three labels of 63, three dots and 61 more make 189
    // + 3 + 61 = 253, and 62 at the end make 254. Empty labels are refused, which also rules out a
    // closing dot, and so are hyphens at either end of a label.
    const Case cases[] = {
        {"www.example.com", true}, {"xn--fsqu00a.xn--fiqs8s", true}, {"localhost", true},
        {"a_b.example.com", true}, {"1.2.3.4", true}, {label63 + ".com", true},
        {label63 + "a.com", false},
        {label63 + "." + label63 + "." + label63 + "." + std::string(61, 'a'), true}, // 253
        {label63 + "." + label63 + "." + label63 + "." + std::string(62, 'a'), false}, {"", false},
        {".a.com", false}, {"a..com", false}, {"a.com.", false}, {"-a.com", false},
        {"a-.com", false}, {"a.-com", false}, {"a b.com", false},
        {"\xC0\xFD.com", false}, // not converted
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.ascii));
        EXPECT_EQ(isAsciiDomain(c.ascii), c.isHost);
    }
}

} // namespace
