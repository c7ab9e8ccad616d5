// How the program ends: fatal errors are reported in one box and give exit
// code 255, closing the main window gives 0. Each scenario runs the real
// frame in a process of its own (frame_scenarios), which answers the box.
#include <QProcess>
#include <QTest>

#ifndef FRAME_SCENARIOS
#error "FRAME_SCENARIOS names the scenario program"
#endif

namespace {

// Starts the scenario program once for each row and judges it by two things: its exit code and the
// lines it prints. Those lines are the whole link between the two programs, so the texts here must
// match what frame_scenarios reports, character for character. The table gives the scenario's
// name, the code, the text of the box and whether the main window appeared. A process for each row
// keeps a fatal exit from ending the test itself.
const QString mainWindowShown = QStringLiteral("window shown: Tarnel外链添加助手");

QString fatalText(const QString &reason)
{
    // As the box shows it, with its line breaks written out.
    return QStringLiteral("box text: 运行时出错!\\n\\n错误信息：") + reason + QStringLiteral("\\n");
}

} // namespace

class FatalPathsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitCodesAndBoxes_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("boxText"); // empty: no box at all
        QTest::addColumn<bool>("mainWindowShows");
        const auto badDefinition = fatalText(QStringLiteral("载入窗口模板数据段出错!"));
        const auto noStartWindow = fatalText(QStringLiteral("载入启动窗口失败"));
        // The failing text has 4096 characters and its copy asks for one byte more, hence 4097.
        const auto noMemory = fatalText(QStringLiteral("分配 4097 字节内存失败!"));
        QTest::newRow("no definition")
            << QStringLiteral("no-definition") << 255 << badDefinition << false;
        QTest::newRow("broken definition")
            << QStringLiteral("broken-definition") << 255 << badDefinition << false;
        QTest::newRow("no pane") << QStringLiteral("no-pane") << 255 << noStartWindow << false;
        // The main window shows here, as this scenario runs the standard start handler before the
        // allocation fails.
        QTest::newRow("allocation at start")
            << QStringLiteral("allocation-at-start") << 255 << noMemory << true;
        QTest::newRow("allocation in a handler")
            << QStringLiteral("allocation-in-handler") << 255 << noMemory << true;
        QTest::newRow("main window closed") << QStringLiteral("close") << 0 << QString() << true;
        // The second window is still open when the main one closes, and the program must end with
        // 0 all the same.
        QTest::newRow("closed with a second window open")
            << QStringLiteral("close-with-second-window") << 0 << QString() << true;
    }
    void exitCodesAndBoxes()
    {
        QFETCH(QString, scenario);
        QFETCH(int, exitCode);
        QFETCH(QString, boxText);
        QFETCH(bool, mainWindowShows);

        QProcess program;
        // Error output passes through to the test's own, so standard output holds nothing but
        // reports.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(FRAME_SCENARIOS), {scenario});
        QVERIFY(program.waitForStarted());
        // Ends the wait if the program hangs, for instance on a box that nobody answers.
        QVERIFY2(program.waitForFinished(60000), "the program did not end");
        const auto output = QString::fromUtf8(program.readAllStandardOutput());
        const auto lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == exitCode, qPrintable(output));

        const auto boxes = lines.filter(QStringLiteral("box title: "));
        if (boxText.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(output));
        } else {
            // Comparing the whole list also proves that there was just one box.
            QCOMPARE(boxes, QStringList{QStringLiteral("box title: 错误")});
            QVERIFY2(lines.contains(boxText), qPrintable(output));
            QVERIFY2(lines.contains(QStringLiteral("box icon: critical")), qPrintable(output));
        }
        // Looks for a line equal to the whole text, so another window's title does not count as
        // the main one.
        QCOMPARE(lines.contains(mainWindowShown), mainWindowShows);
    }
};

// No GUI is needed on this side; the windows belong to the child process.
QTEST_GUILESS_MAIN(FatalPathsTest)
#include "fatal_paths_test.moc"
