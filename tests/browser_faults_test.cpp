// Faults the pane survives without a word: network errors end in the
// engine's error page, a killed renderer is replaced at the next address,
// and closing the window in the middle of a load ends the program promptly
// without leaving engine processes behind.
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "support/pane_test.h"
#include "support/standin_network.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr char closeDuringLoadMode[] = "--close-during-load";

// The QtWebEngineProcess processes below `root` (zygotes and renderers).
QList<pid_t> engineProcessesBelow(pid_t root)
{
    QHash<pid_t, pid_t> parents;
    QHash<pid_t, QByteArray> names;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...; comm may hold spaces, so go by the last ')'.
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() < 2)
            continue;
        parents.insert(pid, pid_t(rest.at(1).toInt()));
        names.insert(pid, line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1));
    }
    QList<pid_t> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        if (!names.value(it.key()).startsWith("QtWebEngineProc"))
            continue;
        for (pid_t up = it.value(); up > 1; up = parents.value(up, 0)) {
            if (up == root) {
                found.append(it.key());
                break;
            }
        }
    }
    return found;
}

// Running, as opposed to gone or only a zombie (which is reaped if it is ours).
bool isRunning(pid_t pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    if (line.mid(line.lastIndexOf(')') + 2, 1) == "Z") {
        waitpid(pid, nullptr, WNOHANG);
        return false;
    }
    return true;
}

// The helper: a window with a pane loading a page that never arrives (and a
// pop-up doing the same), closed as the user would; the program ends with
// its main window as the real one does. Prints the engine processes it has
// just before closing.
int closeDuringLoad(int argc, char **argv)
{
    browser::prepareProcess();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    LocalHttpServer server;
    server.route(
        "/opener", HttpResponse::titled("opener", "<script>window.open('/never-popup')</script>"));
    server.route("/never", HttpResponse::hanging());
    server.route("/never-popup", HttpResponse::hanging());
    {
        browser::Engine engine;
        PaneWindow window(engine);
        QObject::connect(window.window.get(), &QObject::destroyed, &app, &QApplication::quit);
        window.window->setAttribute(Qt::WA_DeleteOnClose);
        QWidget *main = window.window.release();
        if (!loadAndWait(window.pane, server.origin() + u"/opener"_s)
            || !server.waitForRequest("/never-popup"))
            return 2;
        window.pane->setAddress(server.origin() + u"/never"_s);
        if (!server.waitForRequest("/never"))
            return 3;

        QByteArray line = "closing";
        for (pid_t pid : engineProcessesBelow(getpid()))
            line += ' ' + QByteArray::number(pid);
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
        QTimer::singleShot(0, main, &QWidget::close);
        app.exec();
    }
    return 0;
}

} // namespace

class BrowserFaultsTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route("/page", HttpResponse::titled("page"));
        m_server.route("/broken",
            HttpResponse{500, {{"Content-Type", "text/html"}}, "<title>server error</title>"});
        m_server.route("/dropped", HttpResponse::dropped());
        // Asks without yielding while it loads; the request that follows
        // shows that it went on.
        const auto asking = [](const char *ask, int times) {
            return HttpResponse::html(QByteArray("<!doctype html><title>asking</title><script>"
                                                 "for (let i = 0; i < ")
                + QByteArray::number(times) + "; ++i) " + ask + ";\nfetch('/went-on');</script>");
        };
        m_server.route("/alerts", asking("alert('第 ' + i + ' 个')", 1000));
        m_server.route("/confirms", asking("confirm('还要吗？')", 500));
        m_server.route("/prompts", asking("prompt('名字？', '')", 1000));
        m_server.route("/spins",
            HttpResponse::titled(
                "spins", "<script>setTimeout(() => { for (;;) {} }, 0);</script>"));
    }

    void networkFaultsEndInTheErrorPage_data();
    void networkFaultsEndInTheErrorPage();
    void killedRendererIsReplacedAtTheNextAddress();
    void silencedPageKeepsItsRenderer_data();
    void silencedPageKeepsItsRenderer();
    void spinningPageIsLeft();
    void closingDuringALoadEndsPromptly();

private:
};

void BrowserFaultsTest::networkFaultsEndInTheErrorPage_data()
{
    QTest::addColumn<QString>("address");

    quint16 closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    QTest::newRow("connection refused")
        << u"http://127.0.0.1:%1/seo.asp?url=a.com/"_s.arg(closedPort);
    QTest::newRow("unknown host") << u"http://nowhere.invalid/seo.asp"_s;
    QTest::newRow("error status") << u"/broken?page=3"_s;
    QTest::newRow("connection dropped") << u"/dropped"_s;
}

void BrowserFaultsTest::networkFaultsEndInTheErrorPage()
{
    QFETCH(QString, address);
    if (address.startsWith(u'/'))
        address.prepend(m_server.origin());

    DialogWatcher watcher(pressEscape);
    QSignalSpy finished(pane(), &QWebEngineView::loadFinished);
    pane()->setAddress(address);
    QVERIFY(finished.wait(10000));
    QCOMPARE(pane()->address(), address);
    QCOMPARE(watcher.seen().size(), 0);

    bool ok = false;
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/page?next"_s, &ok));
    QVERIFY(ok);
    QCOMPARE(pane()->caption(), u"page"_s);
}

void BrowserFaultsTest::killedRendererIsReplacedAtTheNextAddress()
{
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/page?first"_s));
    const qint64 renderer = pane()->page()->renderProcessPid();
    QVERIFY(renderer > 0);

    QSignalSpy terminated(pane()->page(), &QWebEnginePage::renderProcessTerminated);
    QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
    QVERIFY(terminated.wait(10000));

    bool ok = false;
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/page?after"_s, &ok));
    QVERIFY(ok);
    QCOMPARE(pane()->caption(), u"page"_s);
    QVERIFY(m_server.waitForRequest("/page", 2));
    QVERIFY(pane()->page()->renderProcessPid() > 0);
    QVERIFY(pane()->page()->renderProcessPid() != renderer);
}

void BrowserFaultsTest::silencedPageKeepsItsRenderer_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("1000 alerts") << u"/alerts"_s;
    QTest::newRow("500 confirms") << u"/confirms"_s;
    QTest::newRow("1000 prompts") << u"/prompts"_s;
}

// The user silences a page that asks in a tight loop: its later asks get
// their safe answers, and the page goes on in the renderer it has.
void BrowserFaultsTest::silencedPageKeepsItsRenderer()
{
    QFETCH(QString, path);
    QList<ui::PaneLoadFailure> failures;
    pane()->onLoadFailed([&](const ui::PaneLoadFailure &failure) { failures.append(failure); });
    DialogWatcher watcher([](QDialog *dialog) {
        if (auto *block = dialog->findChild<QCheckBox *>(u"blockDialogs"_s))
            block->setChecked(true);
        pressDefault(dialog);
    });
    pane()->setAddress(m_server.origin() + path);
    QVERIFY(m_server.waitForRequest("/went-on"));
    QCOMPARE(watcher.seen().size(), 2);
    QTRY_VERIFY(!pane()->page()->isLoading());
    QTest::qWait(300);
    QVERIFY(failures.isEmpty());
    QCOMPARE(pane()->caption(), u"asking"_s);
}

// A page that spins for ever keeps its renderer from the next address; that
// renderer is ended, and the next address of the same site loads.
void BrowserFaultsTest::spinningPageIsLeft()
{
    QList<ui::PaneLoadFailure> failures;
    pane()->onLoadFailed([&](const ui::PaneLoadFailure &failure) { failures.append(failure); });
    pane()->setLetGoTime(300ms);
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/spins"_s));
    const qint64 spinning = pane()->page()->renderProcessPid();
    QVERIFY(spinning > 0);
    QTest::qWait(200);
    // As 取消 does, and then the next run.
    pane()->setAddress(u"about:blank"_s);
    QTest::qWait(200);
    pane()->setAddress(m_server.origin() + u"/page?next"_s);
    QTRY_COMPARE_WITH_TIMEOUT(pane()->caption(), u"page"_s, 15000);
    QVERIFY(failures.isEmpty());
    QTRY_VERIFY(!isRunning(pid_t(spinning)));
    QVERIFY(pane()->page()->renderProcessPid() != spinning);
}

void BrowserFaultsTest::closingDuringALoadEndsPromptly()
{
    // A home of its own, to see that the program leaves no file behind.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    for (const QString &name :
        {u"XDG_CONFIG_HOME"_s, u"XDG_CACHE_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_STATE_HOME"_s})
        environment.remove(name);

    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.setProgram(QCoreApplication::applicationFilePath());
    helper.setArguments({QString::fromLatin1(closeDuringLoadMode)});
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QList<pid_t> engineProcesses;
    QElapsedTimer sinceClosing;
    connect(&helper, &QProcess::readyReadStandardOutput, this, [&] {
        while (helper.canReadLine()) {
            const QList<QByteArray> words = helper.readLine().trimmed().split(' ');
            if (words.value(0) != "closing")
                continue;
            sinceClosing.start();
            for (qsizetype i = 1; i < words.size(); ++i)
                engineProcesses.append(pid_t(words.at(i).toInt()));
        }
    });
    helper.start();
    QVERIFY(helper.waitForStarted());
    QVERIFY2(helper.waitForFinished(30000), "the helper did not end");
    QVERIFY2(sinceClosing.isValid(), "the helper never got to closing its window");
    const qint64 closingTook = sinceClosing.elapsed();

    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QVERIFY2(closingTook < 5000, qPrintable(u"closing took %1 ms"_s.arg(closingTook)));
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());

    // The helper had its engine processes; none may outlive it. As a
    // subreaper, this process would inherit any that did.
    QVERIFY(!engineProcesses.isEmpty());
    QList<pid_t> leftBehind;
    const bool allGone = QTest::qWaitFor(
        [&] {
            leftBehind.clear();
            for (pid_t pid : std::as_const(engineProcesses)) {
                if (isRunning(pid))
                    leftBehind.append(pid);
            }
            return leftBehind.isEmpty();
        },
        3000);
    for (pid_t pid : std::as_const(leftBehind))
        ::kill(pid, SIGKILL);
    QVERIFY2(allGone, qPrintable(u"%1 engine processes left behind"_s.arg(leftBehind.size())));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], closeDuringLoadMode) == 0)
        return closeDuringLoad(argc, argv);

    // Orphans of the helper come to this process, where they can be seen.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    return runEngineTest<BrowserFaultsTest>(argc, argv);
}

#include "browser_faults_test.moc"
