// The list of query pages: which lines count, and how a domain goes into an
// address without leaving its part of it.
#include "service/query_pages.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tarnel::service;
using namespace Qt::StringLiterals;

namespace {

// Checks the query page list from raw bytes to the finished address. Rows of LineCase feed
// ListLine one line at a time, while the QueryPageList tests look at whole lists: their numbering,
// the shipped file and the caps on size. HostileDomain crosses templates with domains and compares
// each address with the same template filled with a plain "d", so a domain that adds a path
// segment, a parameter or a host shows up as a difference. The tests share no state.
struct LineCase {
    const char *name;
    const char *line;
    const char *reason; // nullptr: the line is a template
};

class ListLine : public ::testing::TestWithParam<LineCase> { };

TEST_P(ListLine, IsTakenOrSkippedWithItsReason)
{
    const LineCase &row = GetParam();
    // The comment and the blank line put the row's line at number 3, which the skipped branch
    // checks, and must themselves turn up neither as templates nor as skipped lines.
    const QByteArray text = "# list\n\n" + QByteArray(row.line) + "\n";
    const QueryPageList list = parseQueryPages(text);
    if (row.reason == nullptr) {
        ASSERT_EQ(list.templates.size(), 1);
        EXPECT_TRUE(list.skipped.isEmpty());
        // Blanks at both ends are dropped from the stored text, and the \r of a CRLF line with
        // them.
        EXPECT_EQ(list.templates.front().text(), QString::fromUtf8(row.line).trimmed());
    } else {
        EXPECT_TRUE(list.templates.isEmpty());
        ASSERT_EQ(list.skipped.size(), 1);
        EXPECT_EQ(list.skipped.front().number, 3);
        EXPECT_EQ(list.skipped.front().reason.toStdString(), row.reason);
    }
}

// One bad place is enough to skip a line: "also after the hash" has a good {domain} in its path
// and is still refused. A '#' on its own does no harm, as "hash in its query" shows, where the
// fragment is a fixed "top".
INSTANTIATE_TEST_SUITE_P(Lines, ListLine,
    ::testing::Values(LineCase{"path", "https://a.test/site/{domain}", nullptr},
        LineCase{"query", "http://a.test/q?d={domain}&x=1", nullptr},
        LineCase{"host", "https://{domain}.a.test/", nullptr},
        LineCase{"twice", "https://a.test/{domain}?u={domain}", nullptr},
        LineCase{"encoded around it", "https://a.test/?u=http%3A%2F%2F{domain}%2F", nullptr},
        LineCase{"blanks around", "  https://a.test/{domain}\t", nullptr},
        LineCase{"crlf", "https://a.test/{domain}\r", nullptr},
        LineCase{"ftp", "ftp://a.test/{domain}", "not http or https"},
        LineCase{"javascript", "javascript:alert('{domain}')", "not http or https"},
        LineCase{"file", "file:///etc/{domain}", "not http or https"},
        LineCase{"no placeholder", "https://a.test/site/", "no {domain}"},
        LineCase{"other braces", "https://a.test/{site}", "no {domain}"},
        LineCase{"relative", "/site/{domain}", "cannot be parsed"},
        LineCase{"no host", "https:///{domain}", "cannot be parsed"},
        LineCase{"blank inside", "https://a.test/a b/{domain}", "cannot be parsed"},
        LineCase{"bad escape", "https://a.test/%zz/{domain}", "cannot be parsed"},
        LineCase{"in the user name", "https://{domain}@a.test/",
            "{domain} outside the host, path and query"},
        LineCase{"after the hash", "https://a.test/#A/{domain}",
            "{domain} after '#' never reaches the site"},
        LineCase{"also after the hash", "https://a.test/{domain}#{domain}",
            "{domain} after '#' never reaches the site"},
        LineCase{"hash in its query", "https://a.test/?q={domain}#top", nullptr},
        LineCase{"in the port", "https://a.test:{domain}/", "cannot be parsed"}),
    [](const auto &info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "no host"
        // becomes "no_host". Two rows whose names differ only in other characters would end up the
        // same, and names must be unique within the suite.
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(QueryPageList, CommentsBlankLinesAndOrderAreKept)
{
    const QueryPageList list = parseQueryPages("\xEF\xBB\xBFhttps://a.test/{domain}\n"
                                               "# https://comment.test/{domain}\n"
                                               "\n"
                                               "   # indented comment\n"
                                               "bogus\n"
                                               "https://b.test/{domain}\n");
    ASSERT_EQ(list.templates.size(), 2);
    EXPECT_EQ(list.templates.at(0).text(), u"https://a.test/{domain}"_s);
    EXPECT_EQ(list.templates.at(1).text(), u"https://b.test/{domain}"_s);
    ASSERT_EQ(list.skipped.size(), 1);
    EXPECT_EQ(list.skipped.front().number, 5);
    EXPECT_EQ(list.skipped.front().text, u"bogus"_s);
}

// The list the program ships, as the program reads it.
TEST(QueryPageList, ShippedListParsesWholeAndFillsARun)
{
    const QueryPageList list = loadQueryPages(QString::fromUtf8(TARNEL_SHIPPED_QUERY_PAGES));
    ASSERT_TRUE(list.usable()) << list.path.toStdString();
    for (const SkippedLine &line : list.skipped)
        ADD_FAILURE() << "line " << line.number << " skipped: " << line.reason.toStdString();
    EXPECT_GE(list.templates.size(), 52);
    QSet<QString> seen;
    for (const QueryPageTemplate &page : list.templates) {
        EXPECT_TRUE(page.expand(u"example.com"_s)) << page.text().toStdString();
        EXPECT_FALSE(seen.contains(page.text())) << "twice: " << page.text().toStdString();
        seen.insert(page.text());
    }
}

TEST(QueryPageList, UnreadableOrEmptyListIsNotUsable)
{
    EXPECT_FALSE(loadQueryPages(u"/nonexistent/query-pages.txt"_s).usable());
    EXPECT_FALSE(parseQueryPages("# nothing\n\n").usable());
    EXPECT_TRUE(parseQueryPages("https://a.test/{domain}").usable());
}

// Every template kind against domains that try to leave their place.
const char *const templates[] = {
    "https://site.test/info/{domain}",
    "https://site.test/info/{domain}.html?lang=en",
    "https://site.test/q?lang=en&site={domain}&x=1",
    "https://site.test/q?u=http%3A%2F%2F{domain}%2F",
    "https://site.test/tool?d={domain}#results",
    "https://{domain}.site.test/report",
    "https://www.{domain}.site.test/",
    "https://site.test/{domain}/dns?d={domain}",
};
// Beside plain names, these carry what has a meaning in an address: separators, dot segments, a
// user name, a port, and escapes such as %2F that must arrive as typed and not turn into a
// separator.
const char *const domains[] = {
    "example.com",
    "evil.test/other/path",
    "a.test?site=evil.test",
    "a.test#frag",
    "a.test&x=2",
    "a.test&lang=zh",
    "a=b",
    "a+b.test",
    "a.test%2F..%2Fadmin",
    "a.test%26x=2",
    "..",
    ".",
    "../..",
    "a.test\\..\\x",
    "user@evil.test",
    "evil.test:8080",
    "a b.test",
    "a;x=1",
    "中文.test",
    "a\nb",
    "evil.test/",
};

class HostileDomain : public ::testing::TestWithParam<std::tuple<const char *, const char *>> { };

// Splits the path while it is still encoded, so an escaped slash stays inside its segment:
// "/info/a%2Fb" gives "", "info" and "a%2Fb", where the decoded path would give one more.
QStringList segments(const QUrl &url)
{
    return url.path(QUrl::FullyEncoded).split(u'/');
}

TEST_P(HostileDomain, StaysInItsPart)
{
    const QString templateText = QString::fromUtf8(std::get<0>(GetParam()));
    const QString domain = QString::fromUtf8(std::get<1>(GetParam()));
    const auto page = QueryPageTemplate::parse(templateText);
    ASSERT_TRUE(page);
    const auto expanded = page->expand(domain);
    // The yardstick: the same template with a harmless one-letter domain. The letter is looked for
    // again in the parameter values below, so a template whose fixed values hold a "d" would break
    // that comparison.
    const QUrl plain(QString(templateText).replace(u"{domain}"_s, u"d"_s));
    // Cut at slashes, field 0 is "https:", field 1 is empty and field 2 is what stands between
    // "//" and the path, so this tells a placeholder in the host from one further on.
    const bool inHost = templateText.section(u'/', 2, 2).contains(u"{domain}"_s);
    if (!expanded) {
        // Only a domain that cannot be a host name, or a dot segment, is refused.
        EXPECT_TRUE(inHost || domain == u"." || domain == u"..") << domain.toStdString();
        return;
    }
    // What the engine sees: the address as text, read again.
    const QUrl sent(expanded->toString(QUrl::FullyEncoded), QUrl::StrictMode);
    ASSERT_TRUE(sent.isValid());
    EXPECT_EQ(sent.scheme(), plain.scheme());
    EXPECT_EQ(sent.port(), -1);
    EXPECT_TRUE(sent.userInfo().isEmpty());
    if (inHost) {
        EXPECT_TRUE(sent.host().endsWith(u".site.test"_s));
        EXPECT_EQ(sent.host().count(u'.'), plain.host().count(u'.') + domain.count(u'.'));
    } else {
        EXPECT_EQ(sent.host(), plain.host());
    }
    // The same number of path segments, none of them a dot segment.
    EXPECT_EQ(segments(sent).size(), segments(plain).size()) << sent.toString().toStdString();
    for (const QString &segment : segments(sent))
        EXPECT_TRUE(segment != u"." && segment != u"..");
    EXPECT_EQ(sent.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded),
        sent.path(QUrl::FullyEncoded));
    // The same parameters, with the domain whole in its own.
    const QUrlQuery query(sent);
    const QUrlQuery plainQuery(plain);
    ASSERT_EQ(query.queryItems().size(), plainQuery.queryItems().size());
    for (qsizetype i = 0; i < query.queryItems().size(); ++i) {
        EXPECT_EQ(query.queryItems().at(i).first, plainQuery.queryItems().at(i).first);
        const QString value = query.queryItems(QUrl::FullyDecoded).at(i).second;
        const QString plainValue = plainQuery.queryItems(QUrl::FullyDecoded).at(i).second;
        if (value != plainValue) {
            EXPECT_EQ(value, QString(plainValue).replace(u"d"_s, domain)) << value.toStdString();
        }
    }
    EXPECT_EQ(sent.fragment(QUrl::FullyEncoded), plain.fragment(QUrl::FullyEncoded));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileDomain,
    ::testing::Combine(::testing::ValuesIn(templates), ::testing::ValuesIn(domains)));

TEST(HostileDomain, LandsEncodedForItsPart)
{
    const auto expand = [](const char *templateText, const QString &domain) {
        const auto page = QueryPageTemplate::parse(QString::fromUtf8(templateText));
        const auto url = page ? page->expand(domain) : std::nullopt;
        return url ? url->toString(QUrl::FullyEncoded) : QString();
    };
    EXPECT_EQ(expand("https://s.test/i/{domain}", u"a/b?c#d%e"_s),
        u"https://s.test/i/a%2Fb%3Fc%23d%25e"_s);
    // In a query '&' would start a new parameter and '+' may be read as a space, so both are
    // escaped, as are '=', ';', '#' and '%'.
    EXPECT_EQ(expand("https://s.test/?d={domain}&x=1", u"a&x=2=+;#%"_s),
        u"https://s.test/?d=a%26x%3D2%3D%2B%3B%23%25&x=1"_s);
    EXPECT_EQ(expand("https://s.test/i/{domain}", u"中文.test"_s),
        u"https://s.test/i/%E4%B8%AD%E6%96%87.test"_s);
    EXPECT_EQ(
        expand("https://{domain}.s.test/", u"中文.test"_s), u"https://xn--fiq228c.test.s.test/"_s);
    EXPECT_EQ(
        expand("https://{domain}.s.test/", u"Example.COM"_s), u"https://example.com.s.test/"_s);
    // The lambda gives an empty string for a bad template and for a refused domain alike. The same
    // templates gave addresses above, so here it means the domain was refused.
    EXPECT_TRUE(expand("https://{domain}.s.test/", u"evil.test/x"_s).isEmpty());
    EXPECT_TRUE(expand("https://{domain}.s.test/", u"evil.test:80"_s).isEmpty());
    EXPECT_TRUE(expand("https://{domain}.s.test/", u"a..b"_s).isEmpty());
    EXPECT_TRUE(expand("https://s.test/i/{domain}", u".."_s).isEmpty());
}

// A line or a list past its cap makes the list unreadable, whatever else it holds.
TEST(QueryPageList, ListPastItsCapsIsRefusedWhole)
{
    const QByteArray good = "https://a.test/{domain}\n";
    // Builds a line of exactly the given length, its line end not counted: the fixed start is 26
    // bytes, so 4096 takes 4070 more.
    const auto longLine = [](qsizetype bytes) {
        const QByteArray start = "https://a.test/{domain}?x=";
        return start + QByteArray(bytes - start.size(), 'x') + "\n";
    };
    EXPECT_TRUE(parseQueryPages(good + longLine(longestQueryLineBytes)).usable());
    const QueryPageList tooLong = parseQueryPages(good + longLine(longestQueryLineBytes + 1));
    EXPECT_FALSE(tooLong.usable());
    EXPECT_TRUE(tooLong.templates.isEmpty());
    EXPECT_EQ(tooLong.problem, u"line 2 is longer than 4096 bytes"_s);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&dir](const QString &name, const QByteArray &text) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return out.fileName();
    };
    // Fills the file to exactly the cap: a good line is 24 bytes, so 262144 bytes hold 10922 of
    // them, and 16 line ends make up the rest. One more byte has to tip it.
    QByteArray atCap = good.repeated(largestQueryListBytes / good.size());
    atCap += QByteArray(largestQueryListBytes - atCap.size(), '\n');
    EXPECT_TRUE(loadQueryPages(file(u"at-cap.txt"_s, atCap)).usable());
    const QueryPageList past = loadQueryPages(file(u"past-cap.txt"_s, atCap + "\n"));
    EXPECT_FALSE(past.usable());
    EXPECT_EQ(past.problem, u"it is larger than 262144 bytes"_s);
    EXPECT_TRUE(past.templates.isEmpty());

    // Files that never end, or never answer.
    const QString zero = dir.filePath(u"zero.txt"_s);
    // /dev/zero reports no size and has no end, so a check of the size alone would let it through.
    // The link shows that the target is judged, not the name.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, zero));
    EXPECT_FALSE(loadQueryPages(zero).usable());
    EXPECT_EQ(loadQueryPages(zero).problem, u"it is not a regular file"_s);
    EXPECT_FALSE(loadQueryPages(dir.path()).usable());
}

TEST(QueryPageList, SkippedLinesAreKeptUpToTheirCapAndAllCounted)
{
    const QueryPageList list
        = parseQueryPages("https://a.test/{domain}\n" + QByteArray("bad line\n").repeated(5000));
    EXPECT_TRUE(list.usable());
    EXPECT_EQ(list.skipped.size(), skippedLinesKept);
    EXPECT_EQ(list.skippedCount, 5000);
    EXPECT_EQ(list.skipped.back().number, 1 + skippedLinesKept);
}

} // namespace
