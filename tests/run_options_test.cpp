// The command line of `tarnel run` and its domains files.
#include "app/run_options.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

using namespace tarnel::app;
using namespace Qt::StringLiterals;

// Checks how the command line of a run becomes either options to run with or an answer to print
// and exit by. run() puts the program name and the subcommand in front of a test's own arguments,
// since parseRunOptions takes the whole list. The result is a variant, so each test first looks at
// which alternative it holds and then reads it. Domains files are tested both as bytes and by name
// through --domains.
QStringList run(QStringList arguments)
{
    return QStringList{u"tarnel"_s, u"run"_s} + arguments;
}

TEST(RunOptions, DomainsFileSkipsCommentsBlanksAndLineEnds)
{
    // shop.example loses its indent, its comment and the \r before the line end; last.example
    // counts although no line end follows it.
    const QByteArray contents = "# my sites\n"
                                "\n"
                                "   shop.example   # the shop\r\n"
                                "\t\n"
                                "#blog.example\n"
                                "例子.中国\n"
                                "last.example";
    EXPECT_EQ(domainsOfFile(contents),
        (QStringList{u"shop.example"_s, u"例子.中国"_s, u"last.example"_s}));
    EXPECT_EQ(domainsOfFile("# nothing\n\n"), QStringList());
}

TEST(RunOptions, DomainsFromArgumentsThenFilesAndTheSpeedAsTyped)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("b.example\nc.example\n");
    // The parser opens the file by its name, so the bytes must have left this object's buffer
    // first.
    file.flush();

    const auto parsed = parseRunOptions(run(
        {u"a.example"_s, u"--domains"_s, file.fileName(), u"--speed"_s, u" 20.5"_s, u"--json"_s}));
    const auto *options = std::get_if<RunOptions>(&parsed);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->domains, (QStringList{u"a.example"_s, u"b.example"_s, u"c.example"_s}));
    EXPECT_EQ(options->speed, u" 20.5"_s); // the run controller reads it as the speed box
    EXPECT_TRUE(options->json);

    // After `--` a leading dash no longer makes an option, so -odd.example is a domain.
    const auto defaults = parseRunOptions(run({u"-s"_s, u"30"_s, u"--"_s, u"-odd.example"_s}));
    ASSERT_TRUE(std::holds_alternative<RunOptions>(defaults));
    EXPECT_EQ(std::get<RunOptions>(defaults).domains, QStringList{u"-odd.example"_s});
    EXPECT_EQ(std::get<RunOptions>(defaults).speed, u"30"_s);
    EXPECT_EQ(std::get<RunOptions>(parseRunOptions(run({u"x.example"_s}))).speed, u"15"_s);
}

TEST(RunOptions, HelpAndErrors)
{
    const auto help = parseRunOptions(run({u"--help"_s}));
    ASSERT_TRUE(std::holds_alternative<RunOptionsAnswer>(help));
    EXPECT_EQ(std::get<RunOptionsAnswer>(help).exitCode, 0);
    EXPECT_TRUE(std::get<RunOptionsAnswer>(help).text.startsWith(u"Usage: tarnel run "_s));

    // In turn: no domain at all, an option without its value, an unknown option, one option given
    // twice, and a domains file that cannot be read.
    const QStringList wrong[] = {{}, {u"--speed"_s}, {u"--bogus"_s, u"a.example"_s},
        {u"-s"_s, u"15"_s, u"-s"_s, u"20"_s, u"a.example"_s},
        {u"--domains"_s, u"/nonexistent/domains.txt"_s}};
    for (const QStringList &arguments : wrong) {
        const auto parsed = parseRunOptions(run(arguments));
        const auto *answer = std::get_if<RunOptionsAnswer>(&parsed);
        ASSERT_NE(answer, nullptr) << arguments.join(u' ').toStdString();
        EXPECT_EQ(answer->exitCode, exitCodeUsage);
        EXPECT_TRUE(answer->text.startsWith(u"tarnel run: "_s)) << answer->text.toStdString();
        EXPECT_TRUE(answer->text.endsWith(u"(see tarnel run --help)\n"_s));
    }
}

} // namespace
