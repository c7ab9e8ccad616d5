// Questions the engine asks on a page's behalf: logins, certificate errors,
// downloads and permissions. A pop-up asks them in a dialog unless silent;
// the pane, which the user cannot see, asks only for logins and refuses the
// rest without a word. Silent, or refused, each ends in its safe answer.
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "support/pane_test.h"
#include "support/standin_network.h"
#include "support/test_certificate.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

// QTest stores data columns as QVariant, so the answer functions must be a registered metatype
// before addColumn() and QFETCH can carry them from a row to its test.
Q_DECLARE_METATYPE(tarnel::testing::DialogWatcher::Answer)

namespace {

// Picks the page a row works in, and with it the expected behaviour: outside the login test, the
// pane rows expect a refusal with no dialog.
enum class Where { pane, popup };

// The Authorization value that HTTP Basic gives for the user and password typed by logIn in
// login_data(); the three strings must change together. The space in the password has to survive
// the dialog and the encoding.
const QByteArray credentials = "Basic " + QByteArray("tarnel:pa ss").toBase64();

} // namespace

Q_DECLARE_METATYPE(Where)

class BrowserRequestsTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    void initTestCase()
    {
        // The attachment disposition makes the engine download the answer instead of showing it.
        // download() compares the saved file with this body byte for byte, and the suggested name
        // with this file name.
        m_server.route("/report.csv",
            HttpResponse{200,
                {{"Content-Type", "text/csv"},
                    {"Content-Disposition", "attachment; filename=\"report.csv\""}},
                "domain,links\na.com,52\n"});
        m_server.route("/opener", HttpResponse::titled("opener"));
    }

    void login_data();
    void login();
    void certificateError_data();
    void certificateError();
    void download_data();
    void download();
    void permission_data();
    void permission();
    void noPageIcons();

private:
    // The page that a row of `where` works in.
    QWebEnginePage *pageFor(Where where);
};

QWebEnginePage *BrowserRequestsTest::pageFor(Where where)
{
    // The pop-up branch opens a window on every call, so a test calls this once per row and keeps
    // the pointer. The callers check it for null before use.
    return where == Where::pane ? pane()->page() : openPopup();
}

// Loads `url` into `page` and waits; returns whether it finished and stores
// its success in `ok`.
static bool loadPage(QWebEnginePage *page, const QString &url, bool *ok = nullptr)
{
    // The spy has to exist before load() starts, or an early loadFinished would be missed and the
    // wait would run out.
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    page->load(QUrl(url));
    // False means that no loadFinished came within ten seconds. A load that ended in failure, such
    // as a refused certificate, still returns true and reports false through `ok`.
    if (!finished.wait(10000))
        return false;
    if (ok)
        *ok = finished.last().at(0).toBool();
    return true;
}

void BrowserRequestsTest::login_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<DialogWatcher::Answer>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("shown");

    // Fills in the dialog's fields, found by object name, and accepts it. The silent row gets this
    // answer too: a dialog shown there by mistake would log in and change the caption, not just
    // the count.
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

// The first request carries no credentials and gets a 401, which makes the engine ask. An accepted
// dialog leads to a second request with the header and the title "welcome"; otherwise the body of
// the 401 stays on show, titled "refused".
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
        // The challenge is what starts the login question; a 401 without it would simply be
        // displayed.
        refused.headers.append(
            std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"members\""));
        return refused;
    });

    pane()->setSilent(silent);
    // The dialog comes up while the load is still waiting, so the watcher must be in place before
    // it.
    DialogWatcher watcher(answer);
    QVERIFY(loadAndWait(pane(), site.origin() + u"/members"_s));
    QCOMPARE(pane()->caption(), caption);
    QCOMPARE(watcher.seen().size(), shown);
    const QList<RecordedRequest> requests = site.requestsFor("/members");
    // Even an accepted login starts with a request that has no header, so one request with it is
    // enough. For the other rows this demands that no credentials of whatever value were sent.
    const bool sentCredentials = std::any_of(requests.begin(), requests.end(),
        [](const auto &r) { return !r.header("Authorization").isEmpty(); });
    QCOMPARE(sentCredentials, caption == u"welcome"_s);
}

void BrowserRequestsTest::certificateError_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<DialogWatcher::Answer>("answer");
    QTest::addColumn<bool>("proceeds");
    QTest::addColumn<int>("shown");

    const DialogWatcher::Answer proceed
        = [](QDialog *dialog) { pressButton(dialog, u"继续访问"_s); };
    QTest::newRow("pane refuses unasked") << Where::pane << false << proceed << false << 0;
    // Pressing the default button must refuse, so that a hasty Enter does not let the page
    // through.
    QTest::newRow("refused by default")
        << Where::popup << false << DialogWatcher::Answer(pressDefault) << false << 1;
    QTest::newRow("silent") << Where::popup << true << proceed << false << 0;
    // Last: the engine remembers an accepted certificate for the host.
    QTest::newRow("accepted") << Where::popup << false << proceed << true << 1;
}

void BrowserRequestsTest::certificateError()
{
    QFETCH(Where, where);
    QFETCH(bool, silent);
    QFETCH(DialogWatcher::Answer, answer);
    QFETCH(bool, proceeds);
    QFETCH(int, shown);

    // No authority vouches for a self-signed certificate, so loading from this server raises the
    // certificate error under test.
    LocalHttpServer secure(selfSignedTlsConfiguration());
    QVERIFY(secure.isListening());
    secure.route("/secure", HttpResponse::titled("secure"));

    pane()->setSilent(silent);
    QWebEnginePage *page = pageFor(where);
    QVERIFY(page);
    DialogWatcher watcher(answer);
    bool ok = false;
    QVERIFY(loadPage(page, secure.origin() + u"/secure"_s, &ok));
    QCOMPARE(watcher.seen().size(), shown);
    QCOMPARE(ok, proceeds);
    // The certificate is judged during the TLS handshake, before an HTTP request is sent. A
    // refusal therefore leaves the server's count at 0, while an accepted certificate gives
    // exactly 1.
    QCOMPARE(secure.countFor("/secure"), proceeds ? 1 : 0);
    // The title shows that the server's own page arrived and not an error page.
    if (proceeds)
        QCOMPARE(page->title(), u"secure"_s);
}

void BrowserRequestsTest::download_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("silent");
    // What the dialog's answer would do, not what is expected: the pane and silent rows hold true,
    // so a dialog shown by mistake would save the file and fail the row.
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("shown");

    QTest::newRow("pane refuses unasked") << Where::pane << false << true << 0;
    QTest::newRow("saved where asked") << Where::popup << false << true << 1;
    QTest::newRow("cancelled in the dialog") << Where::popup << false << false << 1;
    QTest::newRow("silent") << Where::popup << true << true << 0;
}

void BrowserRequestsTest::download()
{
    QFETCH(Where, where);
    QFETCH(bool, silent);
    QFETCH(bool, save);
    QFETCH(int, shown);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The name differs from the suggested report.csv, so a file found here proves that the path
    // typed in the dialog was used.
    const QString target = folder.filePath(u"saved.csv"_s);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QString suggested;
    DialogWatcher watcher([&](QDialog *dialog) {
        auto *path = dialog->findChild<QLineEdit *>(u"savePath"_s);
        QVERIFY(path);
        // Read before the path is overwritten below; it is later compared with the download folder
        // plus the name the server sent.
        suggested = path->text();
        if (!save) {
            dialog->reject();
            return;
        }
        path->setText(target);
        dialog->accept();
    });

    // The engine answers first; this sees the request as it left the engine.
    QPointer<QWebEngineDownloadRequest> download;
    // The zero value is DownloadRequested, the state of a request nobody has answered. It doubles
    // as "none seen yet", so the wait below ends only when a request has come and has been
    // accepted or cancelled.
    QWebEngineDownloadRequest::DownloadState stateAfterAnswer{};
    // Slots run in the order they were connected, so the state read here already reflects the
    // engine's own handler, connected earlier.
    connect(m_engine->profile(), &QWebEngineProfile::downloadRequested, this,
        [&](QWebEngineDownloadRequest *request) {
            download = request;
            stateAfterAnswer = request->state();
        });

    pane()->setSilent(silent);
    QWebEnginePage *page = pageFor(where);
    QVERIFY(page);
    // A download does not replace the page, so the test waits for the server's request and then
    // for the engine's answer, not for a finished load.
    page->load(m_server.url(u"/report.csv"_s));
    QVERIFY(m_server.waitForRequest("/report.csv"));
    QTRY_VERIFY(stateAfterAnswer != QWebEngineDownloadRequest::DownloadState{});
    // The lambda writes to locals of this call while the profile and the test object live on, so a
    // download in a later row would otherwise reach variables that are gone.
    disconnect(m_engine->profile(), &QWebEngineProfile::downloadRequested, this, nullptr);

    QCOMPARE(watcher.seen().size(), shown);
    if (shown)
        QCOMPARE(suggested, QDir(downloads).filePath(u"report.csv"_s));
    if (silent || !save || where == Where::pane) {
        QCOMPARE(stateAfterAnswer, QWebEngineDownloadRequest::DownloadCancelled);
        QVERIFY(!QFile::exists(QDir(downloads).filePath(u"report.csv"_s)));
        // The relative path covers the working directory, where a file saved without a folder
        // would land.
        QVERIFY(!QFile::exists(u"report.csv"_s));
        return;
    }
    // Accepting the dialog only starts the transfer; the file can be read once it has finished.
    // The QPointer turns null if the request is deleted meanwhile.
    QTRY_VERIFY(download && download->isFinished());
    QCOMPARE(download->state(), QWebEngineDownloadRequest::DownloadCompleted);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("domain,links\na.com,52\n"));
}

void BrowserRequestsTest::permission_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("request");
    QTest::addColumn<DialogWatcher::Answer>("answer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("shown");

    const QString notify = u"Notification.requestPermission()"_s;
    // Wraps the callbacks in a promise so that the outcome is one string, as with notifications.
    // Code 1 is the standard's "permission denied"; another failure, such as no position
    // available, yields its own message and so does not pass for a refusal.
    const QString locate
        = u"new Promise(done => navigator.geolocation.getCurrentPosition("
          "() => done('granted'), e => done(e.code === 1 ? 'denied' : e.message)))"_s;
    const DialogWatcher::Answer allow = [](QDialog *dialog) { pressButton(dialog, u"允许"_s); };
    QTest::newRow("pane: notifications")
        << Where::pane << false << notify << allow << u"denied"_s << 0;
    QTest::newRow("pane: location") << Where::pane << false << locate << allow << u"denied"_s << 0;
    QTest::newRow("pop-up allowed")
        << Where::popup << false << notify << allow << u"granted"_s << 1;
    // The same question as in the row above, but answered with the default button, which must
    // deny.
    QTest::newRow("pop-up denied by default")
        << Where::popup << false << notify << DialogWatcher::Answer(pressDefault) << u"denied"_s
        << 1;
    QTest::newRow("silent pop-up") << Where::popup << true << notify << allow << u"denied"_s << 0;
}

void BrowserRequestsTest::permission()
{
    QFETCH(Where, where);
    QFETCH(bool, silent);
    QFETCH(QString, request);
    QFETCH(DialogWatcher::Answer, answer);
    QFETCH(QString, result);
    QFETCH(int, shown);

    // A server of its own: the engine remembers answers per origin.
    LocalHttpServer site;
    site.route("/asks", HttpResponse::titled("asks"));
    pane()->setSilent(silent);
    QWebEnginePage *page = pageFor(where);
    QVERIFY(page);
    QVERIFY(loadPage(page, site.origin() + u"/asks"_s));

    DialogWatcher watcher(answer);
    QCOMPARE(settle(page, request), result);
    QCOMPARE(watcher.seen().size(), shown);
}

void BrowserRequestsTest::noPageIcons()
{
    m_server.setLogFavicon(true);
    // Neither icon has a route here, but a request for one would still be logged and so fail the
    // comparison.
    m_server.route("/with-icon",
        HttpResponse::titled("with icon",
            "<link rel=\"icon\" href=\"/icon.png\">"
            "<link rel=\"apple-touch-icon\" href=\"/touch.png\">"));
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/with-icon"_s));
    // This page names no icon, the case in which browsers usually try /favicon.ico by themselves.
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/opener"_s));
    // Icon requests may follow the finished load, so their absence can be judged only after a
    // pause.
    QTest::qWait(500);
    m_server.setLogFavicon(false);
    QStringList paths;
    for (const RecordedRequest &request : m_server.requests())
        paths.append(QString::fromLatin1(request.path));
    // The whole log is compared, in order, so an icon request, a repeated page load or a stray
    // request fails alike.
    QCOMPARE(paths, QStringList({u"/with-icon"_s, u"/opener"_s}));
}

int main(int argc, char **argv)
{
    return runEngineTest<BrowserRequestsTest>(argc, argv);
}

#include "browser_requests_test.moc"
