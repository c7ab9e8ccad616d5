// The real program's command line, run with no display at all: the answers
// must come before anything reaches for a window system.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifndef TARNEL_PROGRAM
#error "TARNEL_PROGRAM names the program"
#endif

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

    // `tarnel import-links`: each file's line in Chinese, the history in
    // $XDG_STATE_HOME, the exit code by the worst file.
    void importsLinks_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // a pattern the whole of stdout must match
        QTest::addColumn<QString>("error"); // ...and of stderr

        const QString data = QStringLiteral(TARNEL_TEST_DATA "/link-exports/");
        const QString google = data + QStringLiteral("google-latest-links.csv");
        const QString read = QStringLiteral(".*google-latest-links\\.csv：Google 最新链接，读到 4 "
                                            "条外链，新增 4 条；与查询页相符 0 条.*\\n");
        QTest::newRow("an export") << QStringList{google} << 0 << read << QString();
        QTest::newRow("the same twice") << QStringList{google, google} << 0
                                        << read
                + QStringLiteral(
                    ".*google-latest-links\\.csv：这个文件已在 .* 导入过，没有新增外链。\\n")
                                        << QString();
        QTest::newRow("a refused file after a good one")
            << QStringList{google, data + QStringLiteral("refused-binary.csv")} << 1 << read
            << QStringLiteral(".*refused-binary\\.csv：未导入，文件含有 NUL 字节.*\\n");
        QTest::newRow("a named source")
            << QStringList{QStringLiteral("--source"), QStringLiteral("baidu"),
                   data + QStringLiteral("bing-inbound-links.csv")}
            << 0 << QStringLiteral(".*百度 外链，读到 3 条外链.*\\n") << QString();
        QTest::newRow("no file") << QStringList{} << 2 << QString()
                                 << QStringLiteral(
                                        "tarnel import-links: no file to import\\. .*\\n");
        QTest::newRow("an unknown source")
            << QStringList{QStringLiteral("--source"), QStringLiteral("yahoo"), google} << 2
            << QString() << QStringLiteral("tarnel import-links: --source takes .*\\n");
    }
    void importsLinks()
    {
        QFETCH(QStringList, files);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);

        QTemporaryDir state;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(
            QStringLiteral(TARNEL_PROGRAM), QStringList{QStringLiteral("import-links")} + files);
        QVERIFY2(program.waitForFinished(20000), "the program did not end");
        const auto out = QString::fromUtf8(program.readAllStandardOutput());
        const auto err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitCode(), exitCode);
        const auto matches = [](const QString &pattern, const QString &text) {
            return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                QRegularExpression::DotMatchesEverythingOption)
                .match(text)
                .hasMatch();
        };
        QVERIFY2(matches(output, out), qPrintable(out));
        QVERIFY2(matches(error, err), qPrintable(err));
        QCOMPARE(
            QFile::exists(state.filePath(QStringLiteral("tarnel/history.sqlite"))), exitCode != 2);
    }
};

// Without a GUI application object the test itself needs no display either.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
