// The real program's command line, run with no display at all: the answers
// must come before anything reaches for a window system.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#ifndef TARNEL_PROGRAM
#error "TARNEL_PROGRAM names the program"
#endif

// Starts the program once for each row of a table and checks its exit code, standard output and
// standard error. answers_data() fills the table and Qt Test calls answers() for each row, so a
// new command line to check is a new row. Rows share nothing: each run gets its own process and
// its own environment.
class CommandLineTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with answers() by the _data suffix, so the two must be renamed together.
    // The column names and types must also match the QFETCH lines there.
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // a pattern the whole of stdout must match
        QTest::addColumn<QString>("error"); // the single line on stderr; empty: none

        // A dot does not match a line end here, so each (.*\n)* skips whole lines. Other options
        // may therefore come between the named ones, but -h, -v and --history must keep this
        // order, and an empty line must precede the usage of run.
        const auto help = QStringLiteral("Usage: \\S+ \\[options\\]\\n(.*\\n)*"
                                         "  -h, --help .*\\n(.*\\n)*  -v, --version .*\\n"
                                         "  --history .*\\n(.*\\n)*"
                                         "\\nUsage: tarnel run (.*\\n)*");
        // The settings of the suite's own build are the configured defaults.
        const auto version = QStringLiteral(
            "tarnel \\d+\\.\\d+\\.\\d+\\n"
            "maker's page: http://www\\.tarnel\\.example/\\n"
            "batch-query service: (seo\\.tarnel\\.example|built-in)\\n"
            "sponsor page: http://portal\\.tarnel\\.example/referral\\?code=tarnel\\n");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << help << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << help << QString();
        QTest::newRow("--version")
            << QStringList{QStringLiteral("--version")} << 0 << version << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--bogus")} << 2 << QString()
            << QStringLiteral("tarnel: Unknown option 'bogus'. (see tarnel --help)");
        // The good option must not be answered first: standard output stays empty although
        // --version stands before the mistake.
        QTest::newRow("unknown option after a good one")
            << QStringList{QStringLiteral("--version"), QStringLiteral("--bogus")} << 2 << QString()
            << QStringLiteral("tarnel: Unknown option 'bogus'. (see tarnel --help)");
        // It opens a window, so it needs the display that the test takes away.
        QTest::newRow("--history without a display")
            << QStringList{QStringLiteral("--history")} << 1 << QString()
            << QStringLiteral("tarnel: no display to show the window on (DISPLAY is not set)");
        // Neither is an option of this program.
        QTest::newRow("--") << QStringList{QStringLiteral("--")} << 2 << QString()
                            << QStringLiteral(
                                   "tarnel: unexpected argument '--'. (see tarnel --help)");
        // By the usual convention -- would turn --version into a plain argument; the error has to
        // name the -- itself.
        QTest::newRow("-- before an option")
            << QStringList{QStringLiteral("--"), QStringLiteral("--version")} << 2 << QString()
            << QStringLiteral("tarnel: unexpected argument '--'. (see tarnel --help)");
        // Qt's own help option brings --help-all with it, so this row fails if that is what the
        // program offers.
        QTest::newRow("--help-all")
            << QStringList{QStringLiteral("--help-all")} << 2 << QString()
            << QStringLiteral("tarnel: Unknown option 'help-all'. (see tarnel --help)");
        QTest::newRow("an argument")
            << QStringList{QStringLiteral("example.com")} << 2 << QString()
            << QStringLiteral("tarnel: unexpected argument 'example.com'. (see tarnel --help)");
    }
    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);

        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Should anything try the window system, it finds none and fails.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TARNEL_PROGRAM), arguments);
        QVERIFY(program.waitForStarted());
        QVERIFY2(program.waitForFinished(20000), "the program did not end");
        // After a crash the exit code means nothing, so this comes before the comparison of codes.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const auto out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const auto err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitCode(), exitCode);
        // Anchored at both ends, an empty pattern matches only empty output, which is how the
        // error rows demand a silent stdout.
        QVERIFY2(
            QRegularExpression(QRegularExpression::anchoredPattern(output)).match(out).hasMatch(),
            qPrintable(out));
        // Compared exactly, so even a stray library warning on stderr fails the row.
        QCOMPARE(err, error.isEmpty() ? QString() : error + u'\n');
    }
};

// Without a GUI application object the test itself needs no display either.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
