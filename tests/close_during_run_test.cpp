// The program closed by its user in the middle of a built-in run, right
// after a query page's reading came in: what that page came to is in the
// record and in the history all the same, written as the program ends. The
// program runs in a process of its own (this one, started again with
// --scenario), so that its end is the real one; the window is closed with
// Alt+F4 through the window manager.
#include "app/frame.h"
#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "contract/names.h"
#include "history/history_reader.h"
#include "service/batch_query_server.h"
#include "services/program_services.h"
#include "start/start_up.h"
#include "support/local_http_server.h"
#include "support/standin_network.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace tarnel;
using namespace tarnel::testing;
using namespace tarnel::ui::names;
using namespace Qt::StringLiterals;
using tarnel::ui::Property;

namespace {

constexpr char scenarioName[] = "close-after-a-reading";

void report(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The query page links to the domain; the program's own request of it
// again (not the engine's) is never answered, so that nothing but the close
// settles the page's result.
int closeAfterAReading()
{
    LocalHttpServer server;
    server.route("/", HttpResponse::titled("maker"));
    server.route("/links", [](const RecordedRequest &request) {
        if (request.fromEngine())
            return HttpResponse::titled("rank", "<a href=\"http://shop.example/\">shop</a>");
        return HttpResponse::hanging();
    });
    useStandInHosts(server.port());
    browser::Engine engine;
    // 1.5 s a page: time enough for a reading on a loaded machine.
    constexpr int millisecondsPerSecond = 100;
    services::ProgramServices services({}, millisecondsPerSecond);
    start::recordFramesOf(engine, services);
    app::Frame frame(run::standardHandlers(), &services);

    QTimer starter;
    QObject::connect(&starter, &QTimer::timeout, &starter, [&] {
        QWidget *window = frame.window() ? frame.window()->widget() : nullptr;
        if (!window || !window->isVisible())
            return;
        starter.stop();
        frame.write(domainBox, Property::content, ui::Text("shop.example"));
        frame.write(speedBox, Property::content, ui::Text("15"));
        static_cast<QAbstractButton *>(frame.window()->find(runButton)->widget())->click();
        frame.write(runTimer, Property::period, 15 * millisecondsPerSecond);
    });
    starter.start(50);
    // The first page's reading, with its link: the window closes at once,
    // with Alt+F4 again should the window manager miss the first.
    const auto pressAltF4 = [&] {
        const QString window = QString::number(frame.window()->widget()->winId());
        QProcess::execute(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, window});
        QProcess::execute(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, u"alt+F4"_s});
    };
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &closer, pressAltF4);
    QObject::connect(&services.server(), &service::BatchQueryServer::pageObserved, &server,
        [&](const service::PageObservation &observation) {
            if (observation.page != 1 || !observation.seen || observation.observation.links.empty()
                || closer.isActive())
                return;
            report(u"page 1 read"_s);
            closer.start(2000);
            pressAltF4();
        });
    const int code = frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
    report(u"window closed"_s);
    return code;
}

int runScenario(const QString &name, int argc, char **argv)
{
    browser::prepareProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"tarnel"_s);
    if (name == QLatin1StringView(scenarioName))
        return closeAfterAReading();
    report(u"unknown scenario "_s + name);
    return 2;
}

// RFC 4180 fields of one record line (no line breaks inside fields here).
QStringList csvFields(const QString &line)
{
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"' && quoted && i + 1 < line.size() && line.at(i + 1) == u'"')
            fields.last() += line.at(++i);
        else if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            fields.append(QString());
        else if (c != u'\r')
            fields.last() += c;
    }
    return fields;
}

namespace column {
enum : int { time, event, domain, page, address, outcome, link };
}

} // namespace

class CloseDuringRunTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lastResultsAreWrittenAtTheClose();
};

void CloseDuringRunTest::lastResultsAreWrittenAtTheClose()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QDir dir(home.path());
    QVERIFY(dir.mkpath(u"config/tarnel"_s));
    QFile list(dir.filePath(u"config/tarnel/query-pages.txt"_s));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("http://links.tarnel.test/links?d={domain}\n");
    list.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    environment.insert(u"XDG_STATE_HOME"_s, dir.filePath(u"state"_s));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
        {u"--scenario"_s, QString::fromLatin1(scenarioName)});
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        QFAIL(qPrintable(
            u"the program did not end: "_s + QString::fromUtf8(program.readAllStandardOutput())));
    }
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
        qPrintable(output));
    QVERIFY2(output.contains(u"page 1 read"_s), qPrintable(output));
    QVERIFY2(output.contains(u"window closed"_s), qPrintable(output));

    // The record: page 1 linked, with the link it found.
    const QString address = u"http://links.tarnel.test/links?d=shop.example"_s;
    QFile record(dir.filePath(u"state/tarnel/runs.csv"_s));
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(record.readAll());
    QStringList pageOne;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = csvFields(line);
        if (fields.value(column::event) == u"query page"_s && fields.value(column::page) == u"1"_s)
            pageOne = fields;
    }
    QVERIFY2(!pageOne.isEmpty(), qPrintable(text));
    QCOMPARE(pageOne.value(column::address), address);
    QCOMPARE(pageOne.value(column::outcome), u"linked"_s);
    QCOMPARE(pageOne.value(column::link), u"http://shop.example/"_s);

    // The history: the run, ended by the close, and the same page in it.
    history::HistoryReader reader(dir.filePath(u"state/tarnel/history.sqlite"_s));
    QCOMPARE(reader.open(), QString());
    const QList<history::RunRow> runs = reader.runs(5);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.constFirst().domain, u"shop.example"_s);
    QCOMPARE(runs.constFirst().end, u"closed"_s);
    const QList<history::PageRow> pages = reader.runPages(runs.constFirst().id);
    QVERIFY(!pages.isEmpty());
    QCOMPARE(pages.constFirst().page, 1);
    QCOMPARE(pages.constFirst().address, address);
    QCOMPARE(pages.constFirst().outcome, proof::Outcome::linked);
    QCOMPARE(pages.constFirst().linkHref, u"http://shop.example/"_s);
}

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--scenario") == 0)
            return runScenario(QString::fromLocal8Bit(argv[i + 1]), argc, argv);
    }
    QApplication application(argc, argv);
    CloseDuringRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "close_during_run_test.moc"
