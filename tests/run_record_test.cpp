// The run record: a CSV file that a spreadsheet opens as it is, appended one
// line at a time, moved aside at its cap, and never in the way of a run.
#include "record/run_record.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarnel::record;
using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> lines(const QString &path)
{
    QList<QByteArray> all = contents(path).split('\n');
    if (!all.isEmpty() && all.back().isEmpty())
        all.removeLast();
    return all;
}

int warnings = 0;
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtWarningMsg)
        ++warnings;
}

struct CsvCase {
    const char *name;
    QString field;
    QByteArray written;
};

class CsvField : public ::testing::TestWithParam<CsvCase> { };

TEST_P(CsvField, IsQuotedAsRfc4180AndKeptAsText)
{
    EXPECT_EQ(csvLine({u"a"_s, GetParam().field, u"z"_s}), "a," + GetParam().written + ",z\r\n");
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvField,
    ::testing::Values(CsvCase{"plain", u"example.com"_s, "example.com"},
        CsvCase{"empty", QString(), ""}, CsvCase{"comma", u"a,b"_s, "\"a,b\""},
        CsvCase{"quote", u"say \"hi\""_s, "\"say \"\"hi\"\"\""},
        CsvCase{"line_break", u"a\nb"_s, "\"a\nb\""}, CsvCase{"cr", u"a\rb"_s, "\"a\rb\""},
        CsvCase{"formula", u"=HYPERLINK(\"x\")"_s, "\"'=HYPERLINK(\"\"x\"\")\""},
        CsvCase{"plus", u"+1"_s, "'+1"}, CsvCase{"minus", u"-1"_s, "'-1"},
        CsvCase{"at", u"@a"_s, "'@a"}, CsvCase{"chinese", u"中文.test"_s, "中文.test"}),
    [](const auto &info) { return std::string(info.param.name); });

class RunRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        warnings = 0;
        m_previous = qInstallMessageHandler(countWarnings);
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(RunRecordTest, NewFileHasTheMarkAndTheHeaderThenOneLinePerEntry)
{
    RunRecord record(path(u"state/tarnel/runs.csv"_s)); // folders made as needed
    record.append({.event = u"start"_s,
        .domain = u"中文.test"_s,
        .address = u"http://127.0.0.1:1/seo/seo.asp?url=a/&page=52"_s,
        .detail = u"built-in"_s});
    record.append({.event = u"query page"_s,
        .domain = u"a"_s,
        .page = 7,
        .address = u"x"_s,
        .outcome = u"linked"_s,
        .link = u"http://a/"_s,
        .rel = u"nofollow ugc"_s,
        .robots = u"noindex"_s,
        .shownAddress = u"http://y/"_s});
    record.append({.event = u"failed"_s, .detail = u"无法打开 x：y, z。"_s});

    const QByteArray bytes = contents(record.path());
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBFtime,event,domain,page,address,outcome,link,rel,"
                                 "robots,shown address,detail\r\n"));
    const QList<QByteArray> all = lines(record.path());
    ASSERT_EQ(all.size(), 4);
    const QRegularExpression time(
        u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d|Z),"_s);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(all.at(i).endsWith('\r'));
        EXPECT_TRUE(time.match(QString::fromUtf8(all.at(i))).hasMatch()) << all.at(i).data();
    }
    EXPECT_TRUE(all.at(1).endsWith(
        ",start,中文.test,,http://127.0.0.1:1/seo/seo.asp?url=a/&page=52,,,,,,built-in\r"));
    EXPECT_TRUE(
        all.at(2).endsWith(",query page,a,7,x,linked,http://a/,nofollow ugc,noindex,http://y/,\r"));
    EXPECT_TRUE(all.at(3).endsWith(",failed,,,,,,,,,\"无法打开 x：y, z。\"\r"));

    // Appending to a file that exists adds no second header.
    RunRecord again(record.path());
    again.append({.event = u"cancelled"_s});
    EXPECT_EQ(lines(record.path()).size(), 5);
    EXPECT_EQ(warnings, 0);
}

TEST_F(RunRecordTest, FullFileMovesToDotOneKeepingOneOldFile)
{
    RunRecord record(path(u"runs.csv"_s), 1000);
    const QString longField = QString(40, u'x');
    for (int i = 0; i < 30; ++i)
        record.append({.event = u"query page"_s, .page = i + 1, .address = longField});
    EXPECT_LE(QFile(record.path()).size(), 1000);
    EXPECT_LE(QFile(record.path() + u".1"_s).size(), 1000);
    EXPECT_FALSE(QFile::exists(record.path() + u".2"_s));
    // Both start as files of their own, and together hold the newest lines.
    EXPECT_TRUE(contents(record.path()).startsWith("\xEF\xBB\xBFtime,"));
    EXPECT_TRUE(contents(record.path() + u".1"_s).startsWith("\xEF\xBB\xBFtime,"));
    EXPECT_TRUE(lines(record.path()).back().contains(",30,"));
    const int kept = int(lines(record.path()).size() + lines(record.path() + u".1"_s).size()) - 2;
    EXPECT_GE(kept, 10);
    EXPECT_LT(kept, 30);
    EXPECT_EQ(warnings, 0);
}

TEST_F(RunRecordTest, FileWithOtherColumnsIsKeptAsideAndANewOneBegun)
{
    const QByteArray older = "\xEF\xBB\xBFtime,event,domain,page,address,detail\r\n"
                             "2024-05-01T09:30:00+08:00,start,a.test,,http://x/,built-in\r\n";
    for (const QString &name : {u"runs.csv"_s, u"runs.csv.old"_s}) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    RunRecord record(path(u"runs.csv"_s));
    record.append({.event = u"start"_s});
    record.append({.event = u"cancelled"_s});
    // The one already aside stays too.
    EXPECT_EQ(contents(path(u"runs.csv.old"_s)), older);
    EXPECT_EQ(contents(path(u"runs.csv.old.2"_s)), older);
    const QList<QByteArray> now = lines(record.path());
    ASSERT_EQ(now.size(), 3);
    EXPECT_TRUE(now.at(0).contains(",outcome,link,rel,robots,shown address,detail"));

    // A file with these columns is appended to.
    RunRecord again(record.path());
    again.append({.event = u"start"_s});
    EXPECT_EQ(lines(record.path()).size(), 4);
    EXPECT_FALSE(QFile::exists(path(u"runs.csv.old.3"_s)));
    EXPECT_EQ(warnings, 0);
}

TEST_F(RunRecordTest, UnwritableRecordWarnsOnceAndGoesOn)
{
    // A folder that cannot be made: its parent is a file (root ignores modes).
    QFile blocker(path(u"file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RunRecord record(path(u"file/tarnel/runs.csv"_s));
    for (int i = 0; i < 5; ++i)
        record.append({.event = u"query page"_s, .page = i + 1});
    EXPECT_TRUE(record.failed());
    EXPECT_EQ(warnings, 1);
}

TEST(RunRecordPath, FollowsXdgStateHomeWithItsDefault)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/var/tmp/state");
    EXPECT_EQ(RunRecord::defaultPath(), u"/var/tmp/state/tarnel/runs.csv"_s);
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    EXPECT_EQ(RunRecord::defaultPath(), QDir::homePath() + u"/.local/state/tarnel/runs.csv"_s);
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RunRecord::defaultPath(), QDir::homePath() + u"/.local/state/tarnel/runs.csv"_s);
    if (!saved.isNull())
        qputenv("XDG_STATE_HOME", saved);
}

} // namespace
