// Whole runs of the program against hostile service pages, each in a process
// of its own (this program, started again with a scenario name), so that the
// exit code and the files left behind are the program's own. The scenario
// drives the window through the X server, as a user would.
#include "app/frame.h"
#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "contract/names.h"
#include "services/program_services.h"
#include "start/start_up.h"
#include "support/local_http_server.h"
#include "support/standin_network.h"
#include "support/test_certificate.h"
#include "text/gbk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <functional>

using namespace tarnel;
using namespace tarnel::testing;
using namespace tarnel::ui::names;
using namespace Qt::StringLiterals;
using tarnel::ui::Property;

namespace {

// A service page that raises one alert after another, for ever.
constexpr char alertLoopPage[] = R"(<!doctype html><title>batch</title>
<script>let n = 0; for (;;) alert('第 ' + (++n) + ' 个提示');</script>)";

// A service page that fills buffers as fast as it can.
constexpr char memoryHogPage[] = R"(<!doctype html><title>batch</title>
<script>
const kept = [];
setInterval(() => { const b = new Uint8Array(16 << 20); b.fill(7); kept.push(b); }, 10);
</script>)";

void report(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Runs a command of the X tools (xdotool) and waits for it.
void x11(const QStringList &arguments)
{
    QProcess::execute(u"xdotool"_s, arguments);
}

QList<QWidget *> pageDialogs()
{
    QList<QWidget *> open;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"tarnelPageDialog"_s && widget->isVisible())
            open.append(widget);
    }
    return open;
}

// Steps run one after another from a timer; each is done when it returns true.
class Script final : public QObject {
public:
    void add(std::function<bool()> step) { m_steps.append(std::move(step)); }
    void start()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!m_steps.isEmpty() && m_steps.constFirst()())
                m_steps.removeFirst();
        });
        m_timer.start(50);
    }

private:
    QList<std::function<bool()>> m_steps;
    QTimer m_timer;
};

QPoint centreOf(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

void clickAt(QWidget *widget)
{
    const QPoint at = centreOf(widget);
    x11({u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s,
        u"1"_s});
}

ui::Text captionOf(app::Frame &frame, std::string_view control)
{
    return frame.readText(control, Property::caption);
}

// The service page loops on alert(); 取消 is clicked through the X server
// while alerts come, then the main window is closed with Alt+F4.
int alertLoop()
{
    LocalHttpServer server;
    server.route("/seo/seo.asp", HttpResponse::html(alertLoopPage));
    useStandInHosts(server.port());
    browser::Engine engine;
    app::Frame frame(run::standardHandlers());
    Script script;
    QWidget *window = nullptr;
    script.add([&] {
        window = frame.window() ? frame.window()->widget() : nullptr;
        if (!window || !window->isVisible())
            return false;
        frame.write(domainBox, Property::content, ui::Text("maker.tarnel.test"));
        frame.write(speedBox, Property::content, ui::Text("15"));
        static_cast<QAbstractButton *>(frame.window()->find(runButton)->widget())->click();
        return true;
    });
    int alertsSeen = 0;
    script.add([&] {
        // A few alerts, each answered by the user, before giving up on the page.
        const QList<QWidget *> open = pageDialogs();
        if (open.isEmpty())
            return false;
        report(u"modal window: %1"_s.arg(QApplication::activeModalWidget() ? u"yes"_s : u"none"_s));
        static_cast<QMessageBox *>(open.constFirst())->defaultButton()->click();
        return ++alertsSeen == 3;
    });
    script.add([&] {
        if (pageDialogs().isEmpty())
            return false;
        report(u"alerts seen: %1"_s.arg(alertsSeen));
        clickAt(frame.window()->find(runButton)->widget());
        return true;
    });
    QElapsedTimer sinceCancel;
    script.add([&] {
        if (captionOf(frame, runButton) != text::gbkFromUtf8("开始"))
            return false;
        report(u"cancelled"_s);
        sinceCancel.start();
        return true;
    });
    script.add([&] {
        if (sinceCancel.elapsed() < 1000)
            return false;
        report(u"dialogs after cancel: %1"_s.arg(pageDialogs().size()));
        report(u"address after cancel: "_s
            + QString::fromStdString(frame.readText(pane, Property::address)));
        // An alert of the page again, so that Alt+F4 meets one open.
        frame.write(
            pane, Property::address, ui::Text("http://batch.tarnel.test/seo/seo.asp?again"));
        return true;
    });
    script.add([&] {
        if (pageDialogs().isEmpty())
            return false;
        report(u"alert open at close"_s);
        x11({u"windowactivate"_s, u"--sync"_s, QString::number(window->winId())});
        x11({u"key"_s, u"--clearmodifiers"_s, u"alt+F4"_s});
        return true;
    });
    script.start();
    const int code = frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
    report(u"dialogs at exit: %1"_s.arg(pageDialogs().size()));
    return code;
}

// The service page fills its memory; the program's limit is lowered to
// 200 MiB through the environment.
int memoryHog()
{
    LocalHttpServer server;
    server.route("/seo/seo.asp", HttpResponse::html(memoryHogPage));
    useStandInHosts(server.port());
    browser::Engine engine;
    report(u"limit MiB: %1"_s.arg(engine.rendererMemoryLimit() >> 20));
    app::Frame frame(run::standardHandlers());
    Script script;
    QElapsedTimer sinceStart;
    script.add([&] {
        if (!frame.window() || !frame.window()->widget()->isVisible())
            return false;
        frame.write(domainBox, Property::content, ui::Text("maker.tarnel.test"));
        frame.write(speedBox, Property::content, ui::Text("15"));
        static_cast<QAbstractButton *>(frame.window()->find(runButton)->widget())->click();
        sinceStart.start();
        return true;
    });
    script.add([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || box->objectName() == u"tarnelPageDialog"_s)
                continue;
            report(u"box: "_s + box->text());
            report(u"stopped within 20 s: %1"_s.arg(
                sinceStart.elapsed() < 20000 ? u"yes"_s : u"no"_s));
            box->accept();
            return true;
        }
        return false;
    });
    script.add([&] {
        report(u"button: "_s + text::fromGbk(captionOf(frame, runButton)));
        frame.window()->widget()->close();
        return true;
    });
    script.start();
    return frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
}

// A whole run with the built-in service, as the program makes one, its walk
// at a fast pace; then the pane loads a page over TLS (refused: its
// certificate is self-signed), then a page whose pop-up sends a file: the
// save box is cancelled, and the main window closes.
int tlsRun()
{
    LocalHttpServer secure(selfSignedTlsConfiguration());
    secure.route("/", HttpResponse::titled("secure"));
    LocalHttpServer plain;
    plain.route("/query", HttpResponse::titled("query"));
    plain.route("/", HttpResponse::titled("maker"));
    useStandInHosts(plain.port());
    plain.route("/opener", HttpResponse::html("<script>window.open('/file')</script>"));
    plain.route("/file",
        HttpResponse{200,
            {{"Content-Type", "application/octet-stream"},
                {"Content-Disposition", "attachment; filename=\"tool.exe\""}},
            "MZ"});
    browser::Engine engine;
    constexpr int millisecondsPerSecond = 10;
    services::ProgramServices services({}, millisecondsPerSecond);
    // As the program wires them: the pane's walk takes the run's pass.
    start::recordFramesOf(engine, services);
    app::Frame frame(run::standardHandlers(), &services);
    Script script;
    bool finished = false;
    const auto load = [&](const QString &address) {
        frame.write(pane, Property::address, ui::Text(address.toStdString()));
    };
    script.add([&] {
        if (!frame.window() || !frame.window()->widget()->isVisible())
            return false;
        frame.write(domainBox, Property::content, ui::Text("maker.tarnel.test"));
        frame.write(speedBox, Property::content, ui::Text("15"));
        static_cast<QAbstractButton *>(frame.window()->find(runButton)->widget())->click();
        frame.write(runTimer, Property::period, 15 * millisecondsPerSecond);
        return true;
    });
    script.add([&] {
        if (captionOf(frame, runButton) != text::gbkFromUtf8("完成"))
            return false;
        report(u"run completed after %1 query pages"_s.arg(plain.countFor("/query")));
        return true;
    });
    script.add([&] {
        auto *view = qobject_cast<QWebEngineView *>(frame.window()->find(pane)->widget());
        QObject::connect(view, &QWebEngineView::loadFinished, view, [&] { finished = true; });
        load(secure.origin() + u"/"_s);
        return true;
    });
    script.add([&] {
        if (!finished)
            return false;
        report(u"secure page over"_s);
        load(plain.origin() + u"/opener"_s);
        return true;
    });
    script.add([&] {
        for (QWidget *dialog : pageDialogs()) {
            if (!dialog->findChild<QLineEdit *>(u"savePath"_s))
                continue;
            report(u"save box seen"_s);
            static_cast<QDialog *>(dialog)->reject();
            return true;
        }
        return false;
    });
    script.add([&] {
        frame.window()->widget()->close();
        return true;
    });
    script.start();
    return frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
}

int runScenario(const QString &name, int argc, char **argv)
{
    browser::prepareProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"tarnel"_s);
    if (name == u"alert-loop"_s)
        return alertLoop();
    if (name == u"tls-run"_s)
        return tlsRun();
    if (name == u"memory-hog"_s)
        return memoryHog();
    report(u"unknown scenario "_s + name);
    return 2;
}

struct Finished {
    int exitCode = -1;
    qint64 ms = 0;
    QStringList lines;
};

Finished runAgain(
    const QString &scenario, const QProcessEnvironment &environment, int timeoutMs = 60000)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    program.start(QCoreApplication::applicationFilePath(), {u"--scenario"_s, scenario});
    Finished finished;
    if (!program.waitForFinished(timeoutMs)) {
        program.kill();
        program.waitForFinished();
        return finished;
    }
    finished.ms = clock.elapsed();
    finished.exitCode
        = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -program.exitCode();
    finished.lines
        = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return finished;
}

} // namespace

class HostileRunsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void alertLoopLocksNothingOut()
    {
        const Finished run = runAgain(u"alert-loop"_s, QProcessEnvironment::systemEnvironment());
        const QString output = run.lines.join(u'\n');
        QVERIFY2(run.exitCode == 0, qPrintable(output));
        QVERIFY2(run.lines.contains(u"modal window: none"_s), qPrintable(output));
        QVERIFY2(!run.lines.contains(u"modal window: yes"_s), qPrintable(output));
        QVERIFY2(run.lines.contains(u"alerts seen: 3"_s), qPrintable(output));
        // 取消 worked with an alert up, and took the page's alerts away.
        QVERIFY2(run.lines.contains(u"cancelled"_s), qPrintable(output));
        QVERIFY2(run.lines.contains(u"dialogs after cancel: 0"_s), qPrintable(output));
        // The page, asking without end, was left all the same.
        QVERIFY2(run.lines.contains(u"address after cancel: about:blank"_s), qPrintable(output));
        // Alt+F4 with an alert open ends the program, and the alert with it.
        QVERIFY2(run.lines.contains(u"alert open at close"_s), qPrintable(output));
        QVERIFY2(run.lines.contains(u"dialogs at exit: 0"_s), qPrintable(output));
    }

    void memoryHogIsStopped()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TARNEL_RENDERER_MEMORY_LIMIT_MB"_s, u"200"_s);
        const Finished run = runAgain(u"memory-hog"_s, environment);
        const QString output = run.lines.join(u'\n');
        QVERIFY2(run.exitCode == 0, qPrintable(output));
        QVERIFY2(run.lines.contains(u"limit MiB: 200"_s), qPrintable(output));
        const QStringList boxes = run.lines.filter(u"box: "_s);
        QVERIFY2(boxes.size() == 1, qPrintable(output));
        QVERIFY2(
            boxes.constFirst().contains(u"页面占用的内存过多，已被停止"_s), qPrintable(output));
        QVERIFY2(run.lines.contains(u"stopped within 20 s: yes"_s), qPrintable(output));
        QVERIFY2(run.lines.contains(u"button: 开始"_s), qPrintable(output));
    }

    void runLeavesTheHomeFolderAlone()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home.path());
        for (const char *name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                 "XDG_STATE_HOME", "MESA_SHADER_CACHE_DISABLE"})
            environment.remove(QString::fromLatin1(name));
        // The run's list of query pages, the user's own.
        QVERIFY(QDir(home.path()).mkpath(u".config/tarnel"_s));
        QFile list(QDir(home.path()).filePath(u".config/tarnel/query-pages.txt"_s));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("http://q.tarnel.test/query?d={domain}\n");
        list.close();
        const Finished run = runAgain(u"tls-run"_s, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join(u'\n')));
        QVERIFY2(
            !run.lines.filter(u"run completed"_s).isEmpty(), qPrintable(run.lines.join(u'\n')));
        QVERIFY2(run.lines.contains(u"secure page over"_s), qPrintable(run.lines.join(u'\n')));
        QVERIFY2(run.lines.contains(u"save box seen"_s), qPrintable(run.lines.join(u'\n')));

        QStringList written;
        QDirIterator files(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (files.hasNext())
            written.append(QDir(home.path()).relativeFilePath(files.next()));
        written.sort();
        qInfo().noquote() << "written under HOME:"
                          << (written.isEmpty() ? u"nothing"_s : written.join(u", "_s));
        // What the README's "Files written" names, and nothing else: the run
        // record, and Chromium's certificate store (NSS), which opens its
        // database under ~/.pki/nssdb on the first TLS connection, whatever
        // the profile. Mesa's shader cache (written only as a normal user)
        // and the settings file of Qt's file dialog must stay away.
        const QStringList ours
            = {u".config"_s, u".config/tarnel"_s, u".config/tarnel/query-pages.txt"_s, u".local"_s,
                u".local/state"_s, u".local/state/tarnel"_s, u".local/state/tarnel/runs.csv"_s,
                u".local/state/tarnel/history.sqlite"_s};
        QVERIFY2(
            written.contains(u".local/state/tarnel/runs.csv"_s), qPrintable(written.join(u", "_s)));
        for (const QString &path : std::as_const(written)) {
            QVERIFY2(ours.contains(path) || path == u".pki"_s || path.startsWith(u".pki/nssdb"_s),
                qPrintable(path));
        }
    }
};

int main(int argc, char **argv)
{
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    const qsizetype scenario = arguments.indexOf(u"--scenario"_s);
    if (scenario >= 0 && scenario + 1 < arguments.size())
        return runScenario(arguments.at(scenario + 1), argc, argv);
    QApplication application(argc, argv);
    HostileRunsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hostile_runs_test.moc"
