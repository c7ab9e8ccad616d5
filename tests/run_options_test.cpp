// The command line of `tarnel run` and its domains files: what they hold,
// and the bounds that keep a file that is no list of domains from filling
// the memory.
#include "cli/run_options.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

using namespace tarnel::cli;
using namespace Qt::StringLiterals;

// parseRunOptions() takes the whole command line, program name and subcommand included, so the
// tests hand over only what follows `tarnel run`.
QStringList run(QStringList arguments)
{
    return QStringList{u"tarnel"_s, u"run"_s} + arguments;
}

// next() reads the entry at the position and moves the position past it, until it returns an empty
// optional. Each call here starts again at 0, so one list can be read any number of times.
QStringList listOf(const DomainList &domains)
{
    QStringList list;
    qsizetype position = 0;
    while (const auto domain = domains.next(position))
        list.append(*domain);
    return list;
}

// The array is taken by value because QBuffer wants one it may change, and reads from it in place:
// it has to live as long as the buffer.
QStringList domainsOfFile(QByteArray contents)
{
    QBuffer buffer(&contents);
    buffer.open(QIODevice::ReadOnly);
    DomainList domains;
    // An empty optional is success here; a value would be a refusal.
    EXPECT_EQ(readDomains(buffer, domains), std::nullopt);
    return listOf(domains);
}

// The one line a refused command line prints.
std::string errorOf(const QStringList &arguments)
{
    const auto parsed = parseRunOptions(run(arguments));
    const auto *answer = std::get_if<RunOptionsAnswer>(&parsed);
    // An accepted line gives a fixed word in place of a message, so a test can compare either
    // result as one string.
    if (answer == nullptr)
        return "(accepted)";
    EXPECT_EQ(answer->exitCode, exitCodeUsage);
    EXPECT_EQ(answer->text.count(u'\n'), 1);
    return answer->text.toStdString();
}

TEST(RunOptions, DomainsFileSkipsCommentsBlanksAndLineEnds)
{
    // Seven lines hold three domains. A comment may follow a domain on its line, blanks around the
    // domain go, and \r\n ends a line as \n does. A line with only a tab, or with its domain
    // behind the #, adds nothing.
    const QByteArray contents = "# my sites\n"
                                "\n"
                                "   shop.example   # the shop\r\n"
                                "\t\n"
                                "#blog.example\n"
                                "例子.中国\n"
                                "last.example\r\n";
    EXPECT_EQ(domainsOfFile(contents),
        (QStringList{u"shop.example"_s, u"例子.中国"_s, u"last.example"_s}));
    // A file without any domain is no error for the reader: the list just stays empty.
    EXPECT_EQ(domainsOfFile("# nothing\n\n"), QStringList());
}

TEST(RunOptions, DomainsFromArgumentsThenFilesAndTheSpeedAsTyped)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("b.example\nc.example\n");
    // The parser opens the file by its name, so bytes still in this object's buffer would be
    // missing from what it reads.
    file.flush();

    const auto parsed = parseRunOptions(run(
        {u"a.example"_s, u"--domains"_s, file.fileName(), u"--speed"_s, u" 20.5"_s, u"--json"_s}));
    const auto *options = std::get_if<RunOptions>(&parsed);
    ASSERT_NE(options, nullptr);
    // The domain typed on the command line comes first, then those of the file in their order
    // there.
    EXPECT_EQ(
        listOf(options->domains), (QStringList{u"a.example"_s, u"b.example"_s, u"c.example"_s}));
    EXPECT_EQ(options->speed, u" 20.5"_s); // the run controller reads it as the speed box
    EXPECT_TRUE(options->json);
    EXPECT_FALSE(options->jsonLines);
    // std::get throws if the line was refused, which fails the test, so no separate check of the
    // variant is needed here.
    const auto lines = std::get<RunOptions>(parseRunOptions(run({u"--json-lines"_s, u"a"_s})));
    EXPECT_TRUE(lines.jsonLines);
    EXPECT_FALSE(lines.json);

    // After `--` nothing is an option any more, which lets a domain begin with a hyphen. Without
    // it `-odd.example` would be read as options.
    const auto defaults = parseRunOptions(run({u"-s"_s, u"30"_s, u"--"_s, u"-odd.example"_s}));
    ASSERT_TRUE(std::holds_alternative<RunOptions>(defaults));
    EXPECT_EQ(listOf(std::get<RunOptions>(defaults).domains), QStringList{u"-odd.example"_s});
    EXPECT_EQ(std::get<RunOptions>(defaults).speed, u"30"_s);
    // Without -s the speed is the text 15, kept as a string just as a typed one is.
    EXPECT_EQ(std::get<RunOptions>(parseRunOptions(run({u"x.example"_s}))).speed, u"15"_s);
}

TEST(RunOptions, HelpAndErrors)
{
    const auto help = parseRunOptions(run({u"--help"_s}));
    ASSERT_TRUE(std::holds_alternative<RunOptionsAnswer>(help));
    EXPECT_EQ(std::get<RunOptionsAnswer>(help).exitCode, 0);
    EXPECT_TRUE(std::get<RunOptionsAnswer>(help).text.startsWith(u"Usage: tarnel run "_s));
    EXPECT_TRUE(std::get<RunOptionsAnswer>(help).text.contains(u"--json-lines"_s));

    // In order: no domain at all, an option without its value, an unknown option, an option given
    // twice, a file that cannot be read, and two output forms that exclude each other.
    const QStringList wrong[] = {{}, {u"--speed"_s}, {u"--bogus"_s, u"a.example"_s},
        {u"-s"_s, u"15"_s, u"-s"_s, u"20"_s, u"a.example"_s},
        {u"--domains"_s, u"/nonexistent/domains.txt"_s},
        {u"--json"_s, u"--json-lines"_s, u"a.example"_s}};
    for (const QStringList &arguments : wrong) {
        const auto parsed = parseRunOptions(run(arguments));
        const auto *answer = std::get_if<RunOptionsAnswer>(&parsed);
        ASSERT_NE(answer, nullptr) << arguments.join(u' ').toStdString();
        EXPECT_EQ(answer->exitCode, exitCodeUsage);
        EXPECT_TRUE(answer->text.startsWith(u"tarnel run: "_s)) << answer->text.toStdString();
        EXPECT_TRUE(answer->text.endsWith(u"(see tarnel run --help)\n"_s));
    }
}

TEST(RunOptions, JobsAreAWholeNumberFromOneToEight)
{
    struct Case {
        QStringList arguments;
        int jobs; // 0: a usage error
    };
    const Case cases[] = {
        {.arguments = {}, .jobs = 1},
        {.arguments = {u"--jobs"_s, u"1"_s}, .jobs = 1},
        {.arguments = {u"--jobs"_s, u"3"_s}, .jobs = 3},
        {.arguments = {u"-j"_s, u"8"_s}, .jobs = 8},
        {.arguments = {u"--jobs=4"_s}, .jobs = 4},
        {.arguments = {u"--jobs"_s, u"0"_s}, .jobs = 0},
        {.arguments = {u"--jobs"_s, u"9"_s}, .jobs = 0},
        {.arguments = {u"--jobs"_s, u"-2"_s}, .jobs = 0},
        {.arguments = {u"--jobs"_s, u"two"_s}, .jobs = 0},
        {.arguments = {u"--jobs"_s, u"2.5"_s}, .jobs = 0},
        {.arguments = {u"--jobs="_s}, .jobs = 0},
        {.arguments = {u"--jobs"_s, u"2"_s, u"--jobs"_s, u"3"_s}, .jobs = 0},
    };
    for (const Case &c : cases) {
        // A valid domain is added to every case, so that a refusal can only come from the jobs
        // value and not from an empty list.
        const QStringList arguments = c.arguments + QStringList{u"a.example"_s};
        const std::string shown = arguments.join(u' ').toStdString();
        const auto parsed = parseRunOptions(run(arguments));
        if (c.jobs == 0) {
            EXPECT_NE(errorOf(arguments), "(accepted)") << shown;
            // The message has to name the option. This tells a refusal of the number from some
            // other usage error with the same exit code.
            EXPECT_NE(errorOf(arguments).find("--jobs"), std::string::npos) << shown;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<RunOptions>(parsed)) << shown;
        EXPECT_EQ(std::get<RunOptions>(parsed).jobs, c.jobs) << shown;
    }
}

TEST(RunOptions, DomainsFilesAreReadWithinBounds)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const QString path = file.fileName();
    // Every case rewrites the same file, so the path in the expected messages stays the same.
    // Shrinking an open QFile also moves its position back to 0, so the next write starts at the
    // front.
    const auto refusal = [&](const QByteArray &contents) {
        file.resize(0);
        file.write(contents);
        file.flush();
        return errorOf({u"--domains"_s, path});
    };
    const std::string prefix = "tarnel run: the domains file '" + path.toStdString() + "' ";
    const QByteArray longest(longestDomainsLineBytes, 'a');
    // A line of exactly the bound passes, its line end not counted, and one more byte is refused.
    // That 4096 letters pass at all shows that the parser does not judge whether a line is a
    // possible domain name.
    EXPECT_EQ(refusal("a.example\n" + longest + "\nb.example\n"), "(accepted)");
    EXPECT_EQ(refusal("a.example\n" + longest + "a\n"),
        prefix + "has a line longer than 4096 bytes (line 2). (see tarnel run --help)\n");
    // The length is given because a plain literal would end at the NUL, the 15th byte; 19 bytes
    // reach past it. The line number counts from 1.
    EXPECT_EQ(refusal(QByteArray("a.example\nb.ex\0ample\n", 19)),
        prefix + "is not text (a NUL byte on line 2). (see tarnel run --help)\n");
    // The bytes FF and FE occur nowhere in valid UTF-8, so the second line cannot be decoded.
    EXPECT_EQ(refusal("a.example\n\xff\xfe.example\n"),
        prefix + "is not UTF-8 text (line 2). (see tarnel run --help)\n");
    // Short lines, comments only: the size alone refuses it.
    const QByteArray comment = "# " + QByteArray(1021, 'c') + '\n';
    // Each comment line is 2 + 1021 + 1 = 1024 bytes. 32 MiB hold 32768 of them, and the one added
    // puts the file 1 KiB over the bound, with no single line near its own limit.
    EXPECT_EQ(refusal(comment.repeated(largestDomainsBytes / comment.size() + 1)),
        prefix + "is larger than 32 MiB. (see tarnel run --help)\n");

    // Endless, and no text: refused at its first bytes, not read to the end.
    EXPECT_EQ(errorOf({u"--domains"_s, u"/dev/zero"_s}),
        "tarnel run: the domains file '/dev/zero' is not text (a NUL byte on line 1). "
        "(see tarnel run --help)\n");
    // rfind() with position 0 matches only at the start, so this compares the beginning of the
    // message and leaves the system's reason after it open.
    EXPECT_EQ(errorOf({u"--domains"_s, u"/tmp"_s})
                  .rfind("tarnel run: cannot read the domains file '/tmp': ", 0),
        0U);
    // A path's control bytes reach no terminal.
    EXPECT_EQ(errorOf({u"--domains"_s, u"/none/\x1b[2J.txt"_s}),
        "tarnel run: cannot read the domains file '/none/\\x1b[2J.txt': No such file or "
        "directory. (see tarnel run --help)\n");
}

TEST(RunOptions, AMillionDomainsCostTheirBytes)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    constexpr int domains = 1'000'000;
    QByteArray contents;
    // Padding to six digits makes each line the same 16 bytes: d, six digits, .example and the
    // line end. The file is 16,000,000 bytes, so the bound below is 32,000,000.
    for (int n = 0; n < domains; ++n)
        contents += "d" + QByteArray::number(n).rightJustified(6, '0') + ".example\n";
    file.write(contents);
    file.flush();
    // The size is noted before the array is emptied on the next line.
    const qint64 fileBytes = contents.size();
    contents = {};

    const std::size_t before = mallinfo2().uordblks;
    const auto parsed = parseRunOptions(run({u"--domains"_s, file.fileName()}));
    const std::size_t held = mallinfo2().uordblks - before;
    const auto *options = std::get_if<RunOptions>(&parsed);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->domains.size(), domains);
    // The bytes, a separator each, and room to grow: not a string and an
    // entry a domain, which came to about five times the file.
    EXPECT_LT(held, std::size_t(fileBytes * 2)) << held;
    // One position runs through the whole list. The numbers were written in rising order, so
    // d000000 first and d999999 last show that the order is kept and that neither end is cut off.
    qsizetype position = 0;
    EXPECT_EQ(options->domains.next(position), u"d000000.example"_s);
    QString last;
    while (const auto domain = options->domains.next(position))
        last = *domain;
    EXPECT_EQ(last, u"d999999.example"_s);
}

} // namespace
