// The program's own request for a query page goes where the engine's would:
// through the engine's host rules to the local server, with the page's own
// Host header, its redirects through the rules again, and a host the rules
// refuse not found without any lookup.
#include "service/page_probe.h"
#include "support/local_http_server.h"
#include "support/test_certificate.h"

#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

#include <optional>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;
using proof::ProbeFailure;

Q_DECLARE_METATYPE(tarnel::proof::ProbeFailure)

namespace {

// As the engine tests give them, with the local server's port.
QString standInRules(quint16 port)
{
    return u"MAP *.tarnel.test 127.0.0.1:%1, MAP * ~NOTFOUND, EXCLUDE 127.0.0.*, "
           u"EXCLUDE localhost"_s.arg(port);
}

} // namespace

class PageProbeTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void followsTheRules_data();
    void followsTheRules();
    void readsTheRulesOfTheEngine();

private:
    std::optional<proof::ProbeResult> probe(const QString &rules, const QUrl &address);

    LocalHttpServer m_plain;
    std::optional<LocalHttpServer> m_secure;
};

void PageProbeTest::initTestCase()
{
    const QSslConfiguration tls = selfSignedTlsConfiguration();
    m_secure.emplace(tls);
    QVERIFY(m_plain.isListening() && m_secure->isListening());
    // The certificate (for 127.0.0.1 and localhost) is trusted here, so
    // that only the name it is checked against decides.
    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    client.addCaCertificate(tls.localCertificate());
    QSslConfiguration::setDefaultConfiguration(client);

    HttpResponse robots = HttpResponse::titled("rank");
    robots.headers.append(std::pair<QByteArray, QByteArray>("X-Robots-Tag", "noindex"));
    m_plain.route("/robots", robots);
    m_plain.route("/moved", HttpResponse::redirect("http://target.tarnel.test/robots"));
    m_plain.route("/relative", HttpResponse::redirect("/robots"));
    m_plain.route("/away", HttpResponse::redirect("http://away.example/"));
    m_secure->route("/", HttpResponse::titled("secure"));
    m_secure->route("/down", HttpResponse::redirect(m_plain.url(u"/robots"_s).toEncoded()));
}

void PageProbeTest::followsTheRules_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("address");
    QTest::addColumn<ProbeFailure>("failure");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArrayList>("hosts"); // the Host header of each request that came

    const quint16 port = m_plain.port();
    const QString rules = standInRules(port);
    const QByteArray local = "127.0.0.1:" + QByteArray::number(port);
    QTest::newRow("stand-in name")
        << rules << u"http://page.tarnel.test/robots"_s << ProbeFailure::none << 200
        << QByteArrayList{"page.tarnel.test"};
    QTest::newRow("excluded address as it is")
        << rules << u"http://127.0.0.1:%1/robots"_s.arg(port) << ProbeFailure::none << 200
        << QByteArrayList{local};
    QTest::newRow("refused name, no request")
        << rules << u"http://shop.example/"_s << ProbeFailure::hostNotFound << 0
        << QByteArrayList{};
    // localhost resolves everywhere; refused, it is not found all the same.
    QTest::newRow("refused even where it resolves")
        << u"MAP * ~NOTFOUND"_s
        << m_plain.url(u"/robots"_s).toString().replace(u"127.0.0.1"_s, u"localhost"_s)
        << ProbeFailure::hostNotFound << 0 << QByteArrayList{};
    QTest::newRow("the page's own port, the mapped address")
        << u"MAP *.tarnel.test 127.0.0.1"_s << u"http://page.tarnel.test:%1/robots"_s.arg(port)
        << ProbeFailure::none << 200
        << QByteArrayList{"page.tarnel.test:" + QByteArray::number(port)};
    QTest::newRow("an error page of its own")
        << rules << u"http://page.tarnel.test/nothing-here"_s << ProbeFailure::none << 404
        << QByteArrayList{"page.tarnel.test"};
    QTest::newRow("redirect to another stand-in name")
        << rules << u"http://moved.tarnel.test/moved"_s << ProbeFailure::none << 200
        << QByteArrayList{"moved.tarnel.test", "target.tarnel.test"};
    QTest::newRow("relative redirect keeps the page's host")
        << rules << u"http://moved.tarnel.test/relative"_s << ProbeFailure::none << 200
        << QByteArrayList{"moved.tarnel.test", "moved.tarnel.test"};
    QTest::newRow("redirect to a refused name")
        << rules << u"http://moved.tarnel.test/away"_s << ProbeFailure::hostNotFound << 0
        << QByteArrayList{"moved.tarnel.test"};

    // Over TLS the certificate is checked against the page's host, not the
    // address connected to (which the certificate names).
    const QString secureRules
        = u"MAP *.tarnel.test 127.0.0.1:%1, MAP localhost 127.0.0.1:%1"_s.arg(m_secure->port());
    QTest::newRow("TLS, a name the certificate holds")
        << secureRules << u"https://localhost/"_s << ProbeFailure::none << 200
        << QByteArrayList{"localhost"};
    QTest::newRow("TLS, a name it does not hold") << secureRules << u"https://page.tarnel.test/"_s
                                                  << ProbeFailure::tls << 0 << QByteArrayList{};
    QTest::newRow("TLS to plain HTTP is not followed")
        << secureRules << u"https://localhost/down"_s << ProbeFailure::none << 302
        << QByteArrayList{"localhost"};
}

void PageProbeTest::followsTheRules()
{
    QFETCH(QString, rules);
    QFETCH(QString, address);
    QFETCH(ProbeFailure, failure);
    QFETCH(int, status);
    QFETCH(QByteArrayList, hosts);
    // Nothing the probe does is worth a warning of the toolkit's.
    QTest::failOnWarning(QRegularExpression(u"."_s));
    m_plain.clearLog();
    m_secure->clearLog();
    const std::optional<proof::ProbeResult> result = probe(rules, QUrl(address));
    QVERIFY(result);
    QVERIFY2(result->failure == failure, result->error.c_str());
    QCOMPARE(result->status, status);
    if (status == 200 && address.startsWith(u"http:"_s))
        QCOMPARE(result->robotsTags, std::vector<std::string>{"noindex"});
    QByteArrayList seen;
    for (const RecordedRequest &request : m_plain.requests() + m_secure->requests())
        seen.append(request.header("Host"));
    QCOMPARE(seen, hosts);
}

void PageProbeTest::readsTheRulesOfTheEngine()
{
    const QByteArray before = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
        "--site-per-process \"--host-resolver-rules=" + standInRules(m_plain.port()).toLatin1()
            + '"');
    service::PageProbe prober;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", before);
    m_plain.clearLog();
    std::optional<proof::ProbeResult> result;
    prober.probe(QUrl(u"http://page.tarnel.test/robots"_s), 5000,
        [&](proof::ProbeResult answer) { result = std::move(answer); });
    QTRY_VERIFY(result);
    QCOMPARE(result->status, 200);
    QCOMPARE(m_plain.requests().value(0).header("Host"), QByteArray("page.tarnel.test"));
}

std::optional<proof::ProbeResult> PageProbeTest::probe(const QString &rules, const QUrl &address)
{
    service::PageProbe prober{service::HostRules(rules)};
    std::optional<proof::ProbeResult> result;
    prober.probe(address, 5000, [&](proof::ProbeResult answer) { result = std::move(answer); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 7000);
    return result;
}

QTEST_GUILESS_MAIN(PageProbeTest)

#include "page_probe_test.moc"
