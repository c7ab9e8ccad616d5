// The engine's host rules as the program reads them: from the switches in
// QTWEBENGINE_CHROMIUM_FLAGS, and what each rule does to a host.
#include "service/host_rules.h"

#include <QTest>

using namespace tarnel::service;
using namespace Qt::StringLiterals;
using Kind = HostRoute::Kind;

Q_DECLARE_METATYPE(tarnel::service::HostRoute)

namespace {

// The rules the engine tests are given.
constexpr char standIn[]
    = "MAP *.tarnel.test 127.0.0.1:4711, MAP * ~NOTFOUND, EXCLUDE 127.0.0.*, EXCLUDE localhost";

HostRoute to(const QString &host, int port)
{
    return {.kind = Kind::mapped, .host = host, .port = port};
}

const HostRoute asIs{};
const HostRoute notFound{.kind = Kind::notFound};

} // namespace

class HostRulesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void routes_data();
    void routes();
    void flags_data();
    void flags();
};

void HostRulesTest::routes_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<HostRoute>("route");
    const QString local = QString::fromLatin1(standIn);
    QTest::newRow("stand-in name")
        << local << u"links.tarnel.test"_s << 80 << to(u"127.0.0.1"_s, 4711);
    QTest::newRow("in capitals") << local << u"LINKS.Tarnel.TEST"_s << 443
                                 << to(u"127.0.0.1"_s, 4711);
    QTest::newRow("the bare domain is no subdomain") << local << u"tarnel.test"_s << 80 << notFound;
    QTest::newRow("any other name") << local << u"shop.example"_s << 80 << notFound;
    QTest::newRow("a look-alike") << local << u"tarnel.test.example"_s << 80 << notFound;
    QTest::newRow("loopback excluded") << local << u"127.0.0.2"_s << 8080 << asIs;
    QTest::newRow("localhost excluded") << local << u"localhost"_s << 80 << asIs;
    QTest::newRow("another address") << local << u"10.0.0.1"_s << 80 << notFound;
    QTest::newRow("no rules") << QString() << u"shop.example"_s << 80 << asIs;
    QTest::newRow("first match decides") << u"MAP a.test 127.0.0.5, MAP *.test ~NOTFOUND"_s
                                         << u"a.test"_s << 80 << to(u"127.0.0.5"_s, 80);
    QTest::newRow("exclusion wins wherever it stands")
        << u"EXCLUDE a.test, MAP * 127.0.0.5:1"_s << u"a.test"_s << 80 << asIs;
    QTest::newRow("exclusion of the host alone")
        << u"MAP * 127.0.0.5:1, EXCLUDE a.test:80"_s << u"a.test"_s << 80 << to(u"127.0.0.5"_s, 1);
    QTest::newRow("pattern with the port")
        << u"MAP a.test:8080 127.0.0.5:1"_s << u"a.test"_s << 8080 << to(u"127.0.0.5"_s, 1);
    QTest::newRow("pattern with another port")
        << u"MAP a.test:8080 127.0.0.5:1"_s << u"a.test"_s << 80 << asIs;
    QTest::newRow("question mark: one character")
        << u"MAP a?.test 127.0.0.5"_s << u"ab.test"_s << 80 << to(u"127.0.0.5"_s, 80);
    QTest::newRow("question mark: none")
        << u"MAP a?.test 127.0.0.5"_s << u"a.test"_s << 80 << to(u"127.0.0.5"_s, 80);
    QTest::newRow("question mark: not two")
        << u"MAP a?.test 127.0.0.5"_s << u"abc.test"_s << 80 << asIs;
    QTest::newRow("escaped star") << u"MAP a\\*.test 127.0.0.5"_s << u"ab.test"_s << 80 << asIs;
    QTest::newRow("to a name") << u"map *.test other.test:81"_s << u"a.test"_s << 80
                               << to(u"other.test"_s, 81);
    QTest::newRow("to an IPv6 address")
        << u"MAP a.test [::1]:81"_s << u"a.test"_s << 80 << to(u"::1"_s, 81);
    QTest::newRow("IPv6 without brackets is left out")
        << u"MAP a.test ::1, MAP * ~NOTFOUND"_s << u"a.test"_s << 80 << notFound;
    QTest::newRow("bad port is left out")
        << u"MAP a.test 127.0.0.5:99999, MAP * ~NOTFOUND"_s << u"a.test"_s << 80 << notFound;
    QTest::newRow("rule of another shape is left out")
        << u"MAP a.test, REWRITE a.test b.test, MAP * ~NOTFOUND"_s << u"a.test"_s << 80 << notFound;
    QTest::newRow("spaces around")
        << u"  MAP   a.test   127.0.0.5:9  ,"_s << u"a.test"_s << 80 << to(u"127.0.0.5"_s, 9);
}

void HostRulesTest::routes()
{
    QFETCH(QString, rules);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(HostRoute, route);
    const HostRoute got = HostRules(rules).route(host, port);
    QVERIFY2(got == route,
        qPrintable(u"kind %1, %2:%3"_s.arg(int(got.kind)).arg(got.host).arg(got.port)));
}

void HostRulesTest::flags_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<HostRoute>("route"); // of a.test:80
    QTest::newRow("none") << QByteArray() << asIs;
    QTest::newRow("other switches") << QByteArray("--site-per-process --no-sandbox") << asIs;
    QTest::newRow("quoted, among others")
        << QByteArray("--site-per-process \"--host-resolver-rules=MAP a.test 127.0.0.5:9, "
                      "MAP * ~NOTFOUND\" --disable-background-timer-throttling")
        << to(u"127.0.0.5"_s, 9);
    QTest::newRow("quotes inside the argument")
        << QByteArray("--host-resolver-rules=\"MAP * ~NOTFOUND\"") << notFound;
    QTest::newRow("one dash") << QByteArray("\"-host-resolver-rules=MAP * ~NOTFOUND\"") << notFound;
    QTest::newRow("unquoted: the rest are other arguments")
        << QByteArray("--host-resolver-rules=MAP * ~NOTFOUND") << asIs;
    QTest::newRow("the last one counts")
        << QByteArray("\"--host-resolver-rules=MAP * ~NOTFOUND\" "
                      "\"--host-resolver-rules=MAP a.test 127.0.0.5\"")
        << to(u"127.0.0.5"_s, 80);
    QTest::newRow("after the end of switches")
        << QByteArray("-- \"--host-resolver-rules=MAP * ~NOTFOUND\"") << asIs;
    QTest::newRow("a longer switch name")
        << QByteArray("\"--host-resolver-rules-x=MAP * ~NOTFOUND\"") << asIs;
}

void HostRulesTest::flags()
{
    QFETCH(QByteArray, flags);
    QFETCH(HostRoute, route);
    const HostRoute got = HostRules::fromChromiumFlags(flags).route(u"a.test"_s, 80);
    QVERIFY2(got == route,
        qPrintable(u"kind %1, %2:%3"_s.arg(int(got.kind)).arg(got.host).arg(got.port)));
}

QTEST_GUILESS_MAIN(HostRulesTest)

#include "host_rules_test.moc"
