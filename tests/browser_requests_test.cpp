// Questions the engine asks on a page's behalf: logins, certificate errors,
// downloads and permissions. Asked in a dialog unless the pane is silent;
// silent, or refused, each ends in its safe answer.
#include "browser_test_window.h"
#include "engine_test_main.h"
#include "local_http_server.h"
#include "pane_test.h"
#include "standin_network.h"
#include "test_certificate.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(tarnel::testing::DialogWatcher::Answer)

namespace {

const QByteArray credentials = "Basic " + QByteArray("tarnel:pa ss").toBase64();

} // namespace

class BrowserRequestsTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route("/report.csv",
            HttpResponse{200,
                {{"Content-Type", "text/csv"},
                    {"Content-Disposition", "attachment; filename=\"report.csv\""}},
                "domain,links\na.com,52\n"});
    }

    void login_data();
    void login();
    void certificateError_data();
    void certificateError();
    void download_data();
    void download();
    void permission_data();
    void permission();

private:
};

void BrowserRequestsTest::login_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<DialogWatcher::Answer>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("shown");

    const DialogWatcher::Answer logIn = [](QDialog *dialog) {
        auto *user = dialog->findChild<QLineEdit *>(u"userName"_s);
        auto *password = dialog->findChild<QLineEdit *>(u"password"_s);
        QVERIFY(user && password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        user->setText(u"tarnel"_s);
        password->setText(u"pa ss"_s);
        dialog->accept();
    };
    QTest::newRow("answered") << false << logIn << u"welcome"_s << 1;
    QTest::newRow("cancelled") << false << DialogWatcher::Answer(pressEscape) << u"refused"_s << 1;
    QTest::newRow("silent") << true << logIn << u"refused"_s << 0;
}

void BrowserRequestsTest::login()
{
    QFETCH(bool, silent);
    QFETCH(DialogWatcher::Answer, answer);
    QFETCH(QString, caption);
    QFETCH(int, shown);

    // A server of its own: the engine keeps given credentials per origin.
    LocalHttpServer site;
    site.route("/members", [](const RecordedRequest &request) {
        if (request.header("Authorization") == credentials)
            return HttpResponse::titled("welcome");
        HttpResponse refused = HttpResponse::titled("refused");
        refused.status = 401;
        refused.headers.append(
            std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"members\""));
        return refused;
    });

    pane()->setSilent(silent);
    DialogWatcher watcher(answer);
    QVERIFY(loadAndWait(pane(), site.origin() + u"/members"_s));
    QCOMPARE(pane()->caption(), caption);
    QCOMPARE(watcher.seen().size(), shown);
    const QList<RecordedRequest> requests = site.requestsFor("/members");
    const bool sentCredentials = std::any_of(requests.begin(), requests.end(),
        [](const auto &r) { return !r.header("Authorization").isEmpty(); });
    QCOMPARE(sentCredentials, caption == u"welcome"_s);
}

void BrowserRequestsTest::certificateError_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<DialogWatcher::Answer>("answer");
    QTest::addColumn<bool>("proceeds");
    QTest::addColumn<int>("shown");

    const DialogWatcher::Answer proceed
        = [](QDialog *dialog) { pressButton(dialog, u"继续访问"_s); };
    QTest::newRow("refused by default")
        << false << DialogWatcher::Answer(pressDefault) << false << 1;
    QTest::newRow("silent") << true << proceed << false << 0;
    // Last: the engine remembers an accepted certificate for the host.
    QTest::newRow("accepted") << false << proceed << true << 1;
}

void BrowserRequestsTest::certificateError()
{
    QFETCH(bool, silent);
    QFETCH(DialogWatcher::Answer, answer);
    QFETCH(bool, proceeds);
    QFETCH(int, shown);

    LocalHttpServer secure(selfSignedTlsConfiguration());
    QVERIFY(secure.isListening());
    secure.route("/secure", HttpResponse::titled("secure"));

    pane()->setSilent(silent);
    DialogWatcher watcher(answer);
    bool ok = false;
    QVERIFY(loadAndWait(pane(), secure.origin() + u"/secure"_s, &ok));
    QCOMPARE(watcher.seen().size(), shown);
    QCOMPARE(ok, proceeds);
    QCOMPARE(secure.countFor("/secure"), proceeds ? 1 : 0);
    if (proceeds)
        QCOMPARE(pane()->caption(), u"secure"_s);
}

void BrowserRequestsTest::download_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("shown");

    QTest::newRow("saved where asked") << false << true << 1;
    QTest::newRow("cancelled in the dialog") << false << false << 1;
    QTest::newRow("silent") << true << true << 0;
}

void BrowserRequestsTest::download()
{
    QFETCH(bool, silent);
    QFETCH(bool, save);
    QFETCH(int, shown);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(u"saved.csv"_s);
    QString suggested;
    DialogWatcher watcher([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        suggested = files->selectedFiles().value(0);
        if (!save) {
            files->reject();
            return;
        }
        // Typed, as a user would; the widget dialog reads its name box.
        auto *name = files->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        name->setText(target);
        static_cast<QDialog *>(files)->accept();
    });

    // The engine answers first; this sees the request as it left the engine.
    QPointer<QWebEngineDownloadRequest> download;
    QWebEngineDownloadRequest::DownloadState stateAfterAnswer{};
    connect(m_engine->profile(), &QWebEngineProfile::downloadRequested, this,
        [&](QWebEngineDownloadRequest *request) {
            download = request;
            stateAfterAnswer = request->state();
        });

    pane()->setSilent(silent);
    pane()->setAddress(m_server.origin() + u"/report.csv"_s);
    QVERIFY(m_server.waitForRequest("/report.csv"));
    QTRY_VERIFY(stateAfterAnswer != QWebEngineDownloadRequest::DownloadState{});
    disconnect(m_engine->profile(), &QWebEngineProfile::downloadRequested, this, nullptr);

    QCOMPARE(watcher.seen().size(), shown);
    if (shown)
        QVERIFY2(suggested.endsWith(u"/report.csv"_s), qPrintable(suggested));
    if (silent || !save) {
        QCOMPARE(stateAfterAnswer, QWebEngineDownloadRequest::DownloadCancelled);
        return;
    }
    QTRY_VERIFY(download && download->isFinished());
    QCOMPARE(download->state(), QWebEngineDownloadRequest::DownloadCompleted);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("domain,links\na.com,52\n"));
}

void BrowserRequestsTest::permission_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<DialogWatcher::Answer>("answer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("shown");

    const DialogWatcher::Answer allow = [](QDialog *dialog) { pressButton(dialog, u"允许"_s); };
    QTest::newRow("allowed") << false << allow << u"granted"_s << 1;
    QTest::newRow("denied by default")
        << false << DialogWatcher::Answer(pressDefault) << u"denied"_s << 1;
    QTest::newRow("silent") << true << allow << u"denied"_s << 0;
}

void BrowserRequestsTest::permission()
{
    QFETCH(bool, silent);
    QFETCH(DialogWatcher::Answer, answer);
    QFETCH(QString, result);
    QFETCH(int, shown);

    // A server of its own: the engine remembers answers per origin.
    LocalHttpServer site;
    site.route("/asks", HttpResponse::titled("asks"));
    pane()->setSilent(silent);
    QVERIFY(loadAndWait(pane(), site.origin() + u"/asks"_s));

    DialogWatcher watcher(answer);
    QCOMPARE(settle(pane()->page(), u"Notification.requestPermission()"_s), result);
    QCOMPARE(watcher.seen().size(), shown);
}

int main(int argc, char **argv)
{
    return runEngineTest<BrowserRequestsTest>(argc, argv);
}

#include "browser_requests_test.moc"
