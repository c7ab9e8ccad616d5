// The command-line runner decides by the run's events, not by the window's
// words: a run controller of the test's own refuses each start with a box
// of its own text, and the refusal it tells gives the exit code.
#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "browser/web_pane.h"
#include "cli/domain_runner.h"
#include "cli/headless_window.h"
#include "cli/run_progress.h"
#include "contract/names.h"
#include "services/program_services.h"
#include "text/gbk.h"
#include "ui/window_definition.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace tarnel;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(tarnel::ui::StartRefusal)

namespace {

// 速度错误。, the run controller's own words for a wrong speed.
const ui::Text wrongSpeedWords = "\xCB\xD9\xB6\xC8\xB4\xED\xCE\xF3\xA1\xA3";

} // namespace

class DomainRunnerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.filePath(u"state"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_state.filePath(u"data"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_state.filePath(u"config"_s)));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_state.filePath(u"runtime"_s)));
        m_engine = std::make_unique<browser::Engine>();
    }

    void refusalGivesTheExitCode_data()
    {
        QTest::addColumn<ui::StartRefusal>("refusal");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("wrong speed in other words")
            << ui::StartRefusal::wrongSpeed << "speed?"_ba << 2 << u"tarnel run: speed?\n"_s;
        QTest::newRow("empty speed in other words")
            << ui::StartRefusal::emptySpeed << "no speed"_ba << 2 << u"tarnel run: no speed\n"_s;
        // The words of a wrong speed, for a refusal that is no fault of the command line.
        QTest::newRow("domain busy in a wrong speed's words")
            << ui::StartRefusal::domainBusy << QByteArray::fromStdString(wrongSpeedWords) << 1
            << u"shop.example: refused: 速度错误。\n"_s;
        QTest::newRow("wrong domain") << ui::StartRefusal::wrongDomain << "no domain"_ba << 1
                                      << u"shop.example: refused: no domain\n"_s;
    }

    void refusalGivesTheExitCode()
    {
        QFETCH(ui::StartRefusal, refusal);
        QFETCH(QByteArray, words);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        run::Handlers handlers = run::standardHandlers();
        handlers[ui::HandlerId::runController]
            = [&](ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &) {
                  services.noteStartRefused(refusal);
                  window.showMessage(words.toStdString());
              };
        const Ended ended = runShopExample(handlers);
        QCOMPARE(ended.exitCode, exitCode);
        QCOMPARE(ended.said, said);
    }

    // The progress is the pages the handlers tell, whatever the caption
    // says: here a run told page by page up to 4 and then cancelled. Its end
    // is at the pages requested, as the record and the history count them:
    // none, the remote service's page never having loaded a frame.
    void progressFollowsThePagesTold()
    {
        using namespace ui::names;
        int page = 0;
        run::Handlers handlers = run::standardHandlers();
        handlers[ui::HandlerId::runController]
            = [&](ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &) {
                  window.write(runTimer, ui::Property::period, std::int32_t{1000});
                  services.recordRunStart(*services.checkDomain(ui::Text("shop.example")).domain,
                      "http://seo.example.com/seo/seo.asp?url=shop.example/"
                      "&page=52&auto=yes&ttime=1");
                  services.notePageShown(page = 1, 52);
              };
        handlers[ui::HandlerId::progressTicker]
            = [&](ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &) {
                  window.write(progressText, ui::Property::caption, ui::Text("?"));
                  services.notePageShown(++page, 52);
                  if (page < 4)
                      return;
                  window.write(runTimer, ui::Property::period, std::int32_t{0});
                  services.recordRunEnd(ui::RunOutcome::cancelled, {});
              };
        const Ended ended = runShopExample(handlers);
        QCOMPARE(ended.exitCode, 1);
        QStringList lines = ended.said.split(u'\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.mid(0, 4),
            (QStringList{u"shop.example: started, 52 pages, about 0:01"_s, u"shop.example 2/52"_s,
                u"shop.example 3/52"_s, u"shop.example 4/52"_s}));
        QVERIFY2(lines.at(4).startsWith(u"shop.example: cancelled at 0/52 after "_s),
            qPrintable(lines.at(4)));
    }

private:
    struct Ended {
        int exitCode = -1;
        QString said; // the plain lines of standard error
    };

    // A command-line run of shop.example at 10 ms a second, through `handlers`.
    Ended runShopExample(const run::Handlers &handlers)
    {
        cli::RunOptions options{.speed = u"15"_s};
        options.domains.append(u"shop.example");
        std::FILE *stream = std::tmpfile();
        Ended ended;
        {
            services::ProgramServices services("seo.example.com");
            cli::RunProgress progress(stream, false);
            cli::DomainRunner runner(options, services, progress);
            const std::unique_ptr<browser::WebPane> pane(m_engine->createPane(nullptr));
            cli::HeadlessWindow window(
                ui::mainWindowDefinition(), handlers, runner, *pane, /*millisecondsPerSecond*/ 10);
            runner.attach(window, *pane, 10);
            QSignalSpy finished(&runner, &cli::DomainRunner::finished);
            runner.start();
            if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, 15000))
                return ended;
            ended.exitCode = finished.at(0).at(0).toInt();
        }
        std::rewind(stream);
        QFile written;
        if (written.open(stream, QIODevice::ReadOnly))
            ended.said = QString::fromUtf8(written.readAll());
        written.close();
        std::fclose(stream);
        return ended;
    }

    QTemporaryDir m_state;
    std::unique_ptr<browser::Engine> m_engine;
};

int main(int argc, char **argv)
{
    browser::prepareProcess();
    QApplication application(argc, argv);
    DomainRunnerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "domain_runner_test.moc"
