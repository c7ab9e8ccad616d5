// The run record: a CSV file that a spreadsheet opens as it is, appended one
// line at a time, each whole or not at all, moved aside at its cap, and never
// in the way of a run: the file work is done on a thread of its own.
#include "record/record_file.h"
#include "record/run_record.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnel::record;
using namespace Qt::StringLiterals;

namespace {

// A file that is missing or cannot be opened reads as empty, so a test that must tell the two
// apart has to check that the file exists.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Splits at \n alone, so each line keeps its \r and the tests can check for it. The empty piece
// after the last line end is dropped: a\r\nb\r\n gives two lines, not three. A line break inside a
// quoted field would split its line too.
QList<QByteArray> lines(const QString &path)
{
    QList<QByteArray> all = contents(path).split('\n');
    if (!all.isEmpty() && all.back().isEmpty())
        all.removeLast();
    return all;
}

// Atomic because a warning may come from the record's own thread. The text is stored before the
// count goes up, and the tests read both after drain() has returned.
std::atomic<int> warnings = 0;
QString lastWarning;
// Takes the place of Qt's own handler, so messages of other kinds are dropped and nothing is
// printed.
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg) {
        lastWarning = text;
        ++warnings;
    }
}

// The first three bytes are the UTF-8 byte order mark, by which a spreadsheet knows the encoding.
// The sixteen names stand in the order in which the expected lines below have their fields.
const QByteArray header
    = "\xEF\xBB\xBFtime,event,domain,page,address,outcome,link,rel,robots,shown address,"
      "indexable,indexable reason,status,canonical,robots.txt,detail";

// The name becomes part of the test's name, where gtest takes only letters, digits and
// underscores.
struct CsvCase {
    const char *name;
    QString field;
    QByteArray written;
};

class CsvField : public ::testing::TestWithParam<CsvCase> { };

// The field stands between two plain ones, so a separator that is lost or added shows up. An empty
// field gives a,,z.
TEST_P(CsvField, IsQuotedAsRfc4180AndKeptAsText)
{
    EXPECT_EQ(csvLine({u"a"_s, GetParam().field, u"z"_s}), "a," + GetParam().written + ",z\r\n");
}

// A field whose first character after any blanks is =, +, - or @ gets an apostrophe in front, so
// that a spreadsheet shows it as text. That comes before the quoting: =HYPERLINK("x") gains the
// apostrophe, then its quotes are doubled and the whole is quoted. NUL, escape and delete become
// U+FFFD, written EF BF BD, while tabs and line breaks stay. The expected bytes of the nul case
// are split in two literals, as the b would otherwise count as a hex digit of \xBD.
INSTANTIATE_TEST_SUITE_P(Fields, CsvField,
    ::testing::Values(CsvCase{"plain", u"example.com"_s, "example.com"},
        CsvCase{"empty", QString(), ""}, CsvCase{"comma", u"a,b"_s, "\"a,b\""},
        CsvCase{"quote", u"say \"hi\""_s, "\"say \"\"hi\"\"\""},
        CsvCase{"line_break", u"a\nb"_s, "\"a\nb\""}, CsvCase{"cr", u"a\rb"_s, "\"a\rb\""},
        CsvCase{"formula", u"=HYPERLINK(\"x\")"_s, "\"'=HYPERLINK(\"\"x\"\")\""},
        CsvCase{"plus", u"+1"_s, "'+1"}, CsvCase{"minus", u"-1"_s, "'-1"},
        CsvCase{"at", u"@a"_s, "'@a"}, CsvCase{"chinese", u"中文.test"_s, "中文.test"},
        CsvCase{"blank_before_formula", u" =1"_s, "' =1"},
        CsvCase{"blanks_before_minus", u"  -1+2"_s, "'  -1+2"},
        CsvCase{"tab_before_formula", u"\t=1"_s, "'\t=1"},
        CsvCase{"line_break_before_formula", u"\n@a"_s, "\"'\n@a\""},
        CsvCase{"blank_inside", u"a =1"_s, "a =1"},
        CsvCase{"nul", QString::fromUtf16(u"a\0b", 3),
            "a\xEF\xBF\xBD"
            "b"},
        CsvCase{"escape", u"a\x1b[2Jb\x7f"_s, "a\xEF\xBF\xBD[2Jb\xEF\xBF\xBD"}),
    [](const auto &info) { return std::string(info.param.name); });

// The record's worker runs an event loop of its own.
QCoreApplication &application()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are static like the object itself. The first call makes it and later calls return the same
    // one, since a process may have only one.
    static int argc = 1;
    static char name[] = "run_record_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Gives each test a folder of its own and a count of warnings that starts at zero. The count is a
// global, so without the reset one test's warnings would show in the next.
class RunRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        ASSERT_TRUE(m_dir.isValid());
        warnings = 0;
        m_previous = qInstallMessageHandler(countWarnings);
    }
    // Runs even when SetUp() stopped early. The pointer is then still null, which makes Qt take
    // its default handler back.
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
    // Fills every column except the detail, so a field written in the wrong place or left out
    // changes the expected line.
    record.append({.event = u"query page"_s,
        .domain = u"a"_s,
        .page = 7,
        .address = u"x"_s,
        .outcome = u"linked"_s,
        .link = u"http://a/"_s,
        .rel = u"nofollow ugc"_s,
        .robots = u"noindex"_s,
        .shownAddress = u"http://y/"_s,
        .indexable = u"no"_s,
        .indexableReason = u"canonical"_s,
        .status = 200,
        .canonical = u"http://z/"_s,
        .robotsTxt = u"googlebot allowed, baiduspider allowed, bingbot allowed"_s});
    record.append({.event = u"failed"_s, .detail = u"无法打开 x：y, z。"_s});
    // The lines are written on another thread, so the file may be read only after drain() has said
    // that all of them are done.
    ASSERT_TRUE(record.drain(10'000));

    const QByteArray bytes = contents(record.path());
    ASSERT_TRUE(bytes.startsWith(header + "\r\n"));
    const QList<QByteArray> all = lines(record.path());
    ASSERT_EQ(all.size(), 4);
    // Local time with its offset, or Z for UTC, to the second.
    const QRegularExpression time(
        u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d|Z),"_s);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(all.at(i).endsWith('\r'));
        EXPECT_TRUE(time.match(QString::fromUtf8(all.at(i))).hasMatch()) << all.at(i).data();
    }
    // A page or status that was not set is written as an empty field, not as a number. Between the
    // address and the detail stand ten empty fields, hence eleven commas.
    EXPECT_TRUE(all.at(1).endsWith(
        ",start,中文.test,,http://127.0.0.1:1/seo/seo.asp?url=a/&page=52,,,,,,,,,,,built-in\r"));
    // The robots.txt field holds commas of its own and so is quoted. The comma at the end belongs
    // to the empty detail.
    EXPECT_TRUE(
        all.at(2).endsWith(",query page,a,7,x,linked,http://a/,nofollow ugc,noindex,http://y/,no,"
                           "canonical,200,http://z/,\"googlebot allowed, baiduspider allowed, "
                           "bingbot allowed\",\r"));
    EXPECT_TRUE(all.at(3).endsWith(",failed,,,,,,,,,,,,,,\"无法打开 x：y, z。\"\r"));

    // Appending to a file that exists adds no second header.
    RunRecord again(record.path());
    again.append({.event = u"cancelled"_s});
    ASSERT_TRUE(again.drain(10'000));
    // The header, the three entries from before and the new one.
    EXPECT_EQ(lines(record.path()).size(), 5);
    EXPECT_EQ(warnings, 0);
}

TEST_F(RunRecordTest, FileWithOtherColumnsIsKeptAsideAndANewOneBegun)
{
    const QByteArray older = "\xEF\xBB\xBFtime,event,domain,page,address,detail\r\n"
                             "2024-05-01T09:30:00+08:00,start,a.test,,http://x/,built-in\r\n";
    // The name for a file put aside is taken already, which makes the record look for the next
    // free one instead of overwriting it.
    for (const QString &name : {u"runs.csv"_s, u"runs.csv.old"_s}) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    RunRecord record(path(u"runs.csv"_s));
    record.append({.event = u"start"_s});
    record.append({.event = u"cancelled"_s});
    ASSERT_TRUE(record.drain(10'000));
    // The one already aside stays too.
    EXPECT_EQ(contents(path(u"runs.csv.old"_s)), older);
    EXPECT_EQ(contents(path(u"runs.csv.old.2"_s)), older);
    const QList<QByteArray> now = lines(record.path());
    ASSERT_EQ(now.size(), 3);
    EXPECT_TRUE(now.at(0).startsWith(header));

    // A file with these columns is appended to.
    RunRecord again(record.path());
    // The header now matches, so nothing is moved and the file grows from three lines to four.
    again.append({.event = u"start"_s});
    ASSERT_TRUE(again.drain(10'000));
    EXPECT_EQ(lines(record.path()).size(), 4);
    EXPECT_FALSE(QFile::exists(path(u"runs.csv.old.3"_s)));
    EXPECT_EQ(warnings, 0);
}

TEST_F(RunRecordTest, FullFileMovesToDotOneKeepingOneOldFile)
{
    // The cap is 1000 bytes. A start with its six pages comes to about 600 and the header to 135,
    // so one such run fits in a file and two do not.
    RunRecord record(path(u"runs.csv"_s), 1000);
    const QString long100 = QString(40, u'x');
    // Moved at most once a run start.
    for (int i = 0; i < 30; ++i) {
        if (i % 6 == 0)
            record.append({.event = u"start"_s});
        record.append({.event = u"query page"_s, .page = i + 1, .address = long100});
    }
    ASSERT_TRUE(record.drain(10'000));
    EXPECT_LE(QFile(record.path()).size(), 1000);
    EXPECT_LE(QFile(record.path() + u".1"_s).size(), 1000);
    // Only one older file is kept: the next move replaces it, and its lines are gone.
    EXPECT_FALSE(QFile::exists(record.path() + u".2"_s));
    // Both start as files of their own, and together hold the newest lines.
    EXPECT_TRUE(contents(record.path()).startsWith("\xEF\xBB\xBFtime,"));
    EXPECT_TRUE(contents(record.path() + u".1"_s).startsWith("\xEF\xBB\xBFtime,"));
    EXPECT_TRUE(lines(record.path()).back().contains(",30,"));
    // The two headers are taken off. The loop appends 30 pages and 5 starts, so fewer than 35
    // lines left means that old ones were really dropped.
    const int kept = int(lines(record.path()).size() + lines(record.path() + u".1"_s).size()) - 2;
    EXPECT_GE(kept, 10);
    EXPECT_LT(kept, 35);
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
    // Entries that cannot be written still count as done, so drain() succeeds and a run would not
    // hang on them. The five failures give one warning.
    ASSERT_TRUE(record.drain(10'000));
    EXPECT_TRUE(record.failed());
    EXPECT_EQ(warnings, 1);
}

TEST(RunRecordPath, FollowsXdgStateHomeWithItsDefault)
{
    // This test has no fixture, so it puts the variable back itself. A null value means that it
    // was not set, and at the end it is unset already, so only a value that was set needs
    // restoring.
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

// Lines as a spreadsheet reads them: each with its sixteen fields and its time.
void expectWholeLines(const QString &file)
{
    // A file that is missing or empty passes, so the callers that need lines count them as well.
    const QList<QByteArray> all = lines(file);
    if (all.isEmpty())
        return;
    EXPECT_TRUE(all.front().startsWith(header + "\r")) << file.toStdString();
    // One field and fifteen more, each after a comma, then the \r. A quoted field with a comma in
    // it would not match, so the tests that use this write none.
    const QRegularExpression line(u"^\\d{4}-\\d\\d-\\d\\dT[^,]*(,[^,]*){15}\\r$"_s);
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_TRUE(line.match(QString::fromUtf8(all.at(i))).hasMatch()) << all.at(i).data();
}

TEST_F(RunRecordTest, LineThatDoesNotFitIsLeftOutWholeWithTheSystemsReason)
{
    // A file size limit stands in for a full disk: the write that crosses it
    // is cut short.
    RunRecord record(path(u"runs.csv"_s));
    record.append({.event = u"start"_s, .domain = u"before.test"_s});
    ASSERT_TRUE(record.drain(10'000));
    // The length with whole lines only, to which the file has to return after the failed write.
    const qint64 size = QFile(record.path()).size();

    // By default this signal ends the process. Ignored, it leaves the write to fail with an error
    // that the record can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Room for 20 more bytes, while the note alone has 200 characters, so its write is certain to
    // cross the limit.
    small.rlim_cur = rlim_t(size + 20);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    record.append({.event = u"note"_s, .detail = QString(200, u'x')});
    // The result is only kept here and checked after the limit and the signal are restored. An
    // assertion returns from the test at once and would leave the limit on every file that the
    // process writes later.
    const bool drained = record.drain(10'000);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(drained);

    // The part of the line that did fit has been taken away again.
    EXPECT_EQ(QFile(record.path()).size(), size);
    EXPECT_TRUE(record.failed());
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(lastWarning.contains(u"Unknown error"_s)) << lastWarning.toStdString();
    EXPECT_TRUE(lastWarning.contains(u"File too large"_s)) << lastWarning.toStdString();

    // The next run's line starts a line of its own.
    record.append({.event = u"start"_s, .domain = u"after.test"_s});
    ASSERT_TRUE(record.drain(10'000));
    expectWholeLines(record.path());
    // The header, the line before the limit and the one after it. A failure does not stop the
    // record: it tries again with the next entry.
    EXPECT_EQ(lines(record.path()).size(), 3);
}

TEST_F(RunRecordTest, FloodOfNotesKeepsTheRunsStartAndTheHistoryBeforeIt)
{
    RunRecord record(path(u"runs.csv"_s), 16 * 1024);
    // A finished run, then one with 100,000 notes, the first of them ten million characters long.
    // Written in full they would pass the 16 KiB cap many times and push the earlier run out.
    record.append({.event = u"start"_s, .domain = u"earlier.test"_s});
    record.append({.event = u"completed"_s, .domain = u"earlier.test"_s});
    record.append({.event = u"start"_s, .domain = u"now.test"_s});
    record.append(
        {.event = u"note"_s, .domain = u"now.test"_s, .detail = QString(10'000'000, u'n')});
    for (int i = 0; i < 99'999; ++i)
        record.append({.event = u"note"_s, .domain = u"now.test"_s, .detail = u"bad line"_s});
    record.append({.event = u"cancelled"_s, .domain = u"now.test"_s});
    ASSERT_TRUE(record.drain(30'000));

    // The older file comes first, so the list is in the order of writing. Lines may be in either
    // file, depending on whether the record was moved.
    QList<QByteArray> all = lines(record.path() + u".1"_s);
    all += lines(record.path());
    const auto count = [&all](const QByteArray &part) {
        return std::count_if(
            all.begin(), all.end(), [&part](const QByteArray &l) { return l.contains(part); });
    };
    EXPECT_EQ(count(",start,earlier.test,"), 1);
    EXPECT_EQ(count(",completed,earlier.test,"), 1);
    EXPECT_EQ(count(",start,now.test,"), 1);
    EXPECT_EQ(count(",cancelled,now.test,"), 1);
    // 100 notes are kept and one more line says how many were not: 100,000 - 99,900 = 100. So the
    // closing line counts as a note too.
    EXPECT_EQ(count(",note,now.test,"), RecordFile::notesPerRun + 1);
    EXPECT_EQ(count("99900 more notes of this run left out"), 1);
    // The long note is cut to the field limit. The 200 bytes on top leave room for the time, the
    // other fields and the mark of the cut.
    for (const QByteArray &line : all)
        EXPECT_LT(line.size(), RecordFile::longestField + 200);
    expectWholeLines(record.path());
    expectWholeLines(record.path() + u".1"_s);
    EXPECT_EQ(warnings, 0);
}

TEST_F(RunRecordTest, TwoProgramsMovingTheRecordAsideLoseNoLine)
{
    const QString file = path(u"runs.csv"_s);
    constexpr int writers = 3;
    constexpr int linesEach = 300;
    QList<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The children use RecordFile directly. It writes on the calling thread, and a fork
            // carries over only that one thread, so a worker thread would be missing in the child.
            RecordFile record(file, 8 * 1024);
            for (int i = 0; i < linesEach; ++i) {
                // The file is moved only at a run's start, so each writer begins fifteen runs to
                // make the three of them meet at the moves.
                if (i % 20 == 0)
                    record.append(QDateTime::currentDateTime(), {.event = u"start"_s});
                record.append(QDateTime::currentDateTime(),
                    {.event = u"query page"_s, .domain = u"w%1"_s.arg(w), .page = i + 1});
            }
            // _exit() runs no destructors and does not return into gtest. A normal end of the test
            // would delete the folder that the others still write to. The exit status carries the
            // result, as the child's warning count is only a copy in its own memory.
            _exit(record.failed() ? 1 : 0);
        }
        children.append(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer warned";
    }
    expectWholeLines(file);
    expectWholeLines(file + u".1"_s);
    // No writer may leave the lock behind, since the next one would have to wait for it.
    EXPECT_FALSE(QFile::exists(file + u".lock"_s));
}

TEST_F(RunRecordTest, AppendNeverWaitsForTheFileAndTheEndWaitsOnlySoLong)
{
    // Another program holding the record stands in for a slow disk: a file
    // past its cap waits for it before every line.
    {
        // The header alone is 135 bytes and the cap below is 50, so the file counts as full from
        // the first line on.
        QFile full(path(u"runs.csv"_s));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        full.write(header + "\r\n");
    }
    auto record = std::make_unique<RunRecord>(path(u"runs.csv"_s), 50);
    // The same name that the record locks, so its worker meets this lock as it would another
    // program's.
    QLockFile holder(record->path() + u".lock"_s);
    ASSERT_TRUE(holder.lock());

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20; ++i)
        record->append({.event = u"query page"_s, .page = i + 1});
    // Twenty calls take less than half of one wait for the lock, which shows that append() only
    // queues the entry.
    EXPECT_LT(clock.elapsed(), RecordFile::lockWaitMs / 2);
    EXPECT_FALSE(record->drain(50));
    EXPECT_EQ(lines(record->path()).size(), 1);

    // Twenty lines would take twenty seconds; the end gives them a bound.
    clock.restart();
    // The destructor waits for the lines still queued, but only up to its bound. The two lock
    // waits and 2000 ms allowed on top cover a line that is already being written when the time
    // runs out.
    record.reset();
    EXPECT_LT(clock.elapsed(), RunRecord::drainBoundMs + 2 * RecordFile::lockWaitMs + 2000);
    holder.unlock();
    expectWholeLines(path(u"runs.csv"_s));
    // The lock was held until the record was gone, so any line beyond the header was written
    // without it: after the wait the record writes anyway and does not drop the entry.
    EXPECT_GE(lines(path(u"runs.csv"_s)).size(), 2);
}

TEST_F(RunRecordTest, WithoutAPlaceNothingIsWrittenAndItSaysSoOnce)
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_STATE_HOME");
    // Without HOME, QDir::homePath() falls back to the root folder. The path has to come back
    // empty then, so that no record is begun there.
    const QString where = RunRecord::defaultPath();
    // A relative value is ignored, and with HOME still unset there is no default to take its place
    // either.
    qputenv("XDG_STATE_HOME", "relative");
    const QString relative = RunRecord::defaultPath();
    // Both variables are put back before anything is checked, so that a failure cannot leave the
    // later tests without them.
    qputenv("HOME", home);
    if (state.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", state);
    EXPECT_TRUE(where.isEmpty()) << where.toStdString();
    EXPECT_TRUE(relative.isEmpty()) << relative.toStdString();

    // An empty path is accepted and fails at writing: three entries, one warning, and its text
    // names the variable to set.
    RunRecord record(where);
    for (int i = 0; i < 3; ++i)
        record.append({.event = u"start"_s});
    ASSERT_TRUE(record.drain(10'000));
    EXPECT_TRUE(record.failed());
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(lastWarning.contains(u"HOME"_s)) << lastWarning.toStdString();
}

} // namespace
