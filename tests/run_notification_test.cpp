// The desktop notification at a run's end, against a stand-in notification
// service on the test session's own D-Bus bus (tests/x11-session starts one):
// what it says, that it comes only while the main window is not active, and
// that without a service nothing breaks.
#include "app/run_notification.h"
#include "services/domain_names.h"
#include "services/program_services.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// Takes Notify calls as the desktop's service would.
class StandInNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Call> calls;

public Q_SLOTS:
    uint Notify(const QString &appName, uint, const QString &, const QString &summary,
        const QString &body, const QStringList &, const QVariantMap &hints, int)
    {
        calls.append({appName, summary, body, hints});
        return uint(calls.size());
    }
};

const QString serviceName = u"org.freedesktop.Notifications"_s;

} // namespace

class RunNotificationTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs a session bus");
    }

    void textSaysHowTheRunEnded()
    {
        const proof::RunCounts counts{.requested = 52, .shown = 40, .linked = 3};
        QCOMPARE(app::runEndText(u"example.com"_s, ui::RunOutcome::completed, {}, counts),
            u"完成：example.com，52 个查询页中 3 个链接到了你的网站"_s);
        QCOMPARE(app::runEndText(u"example.com"_s, ui::RunOutcome::cancelled, {}, counts),
            u"已取消：example.com，52 个查询页中 3 个链接到了你的网站"_s);
        QCOMPARE(app::runEndText(u"example.com"_s, ui::RunOutcome::failed,
                     u"无法打开 http://a/：找不到服务器。"_s, counts),
            u"失败：example.com，无法打开 http://a/：找不到服务器。"_s);
        QVERIFY(!app::runEndText(u"example.com"_s, ui::RunOutcome::closed, {}, counts));
    }

    void comesOnlyWhileTheWindowIsNotActive()
    {
        StandInNotifications desktop;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(
            u"/org/freedesktop/Notifications"_s, &desktop, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(serviceName));

        bool active = true;
        services::ProgramServices services("seo.tarnel.test"); // remote: the end comes at once
        const app::RunNotification notification(services, [&active] { return active; });
        const auto runOnce = [&services](ui::RunOutcome outcome, const ui::Text &reason) {
            services.recordRunStart(*services::checkDomain(u"shop.example"_s).domain,
                "http://seo.tarnel.test/seo/seo.asp?url=shop.example/&page=52&auto=yes&ttime=15");
            services.recordRunEnd(outcome, reason);
        };

        runOnce(ui::RunOutcome::completed, {});
        QTest::qWait(300);
        QCOMPARE(desktop.calls.size(), 0); // the user is looking at the window

        active = false;
        runOnce(ui::RunOutcome::completed, {});
        QTRY_COMPARE(desktop.calls.size(), 1);
        QCOMPARE(desktop.calls.at(0).summary, u"Tarnel外链添加助手"_s);
        QCOMPARE(
            desktop.calls.at(0).body, u"完成：shop.example，0 个查询页中 0 个链接到了你的网站"_s);
        QCOMPARE(desktop.calls.at(0).hints.value(u"desktop-entry"_s).toString(),
            u"example.tarnel.Tarnel"_s);

        // A failure says why; the body is plain text, markup and all.
        runOnce(ui::RunOutcome::failed, "<b>x</b>");
        QTRY_COMPARE(desktop.calls.size(), 2);
        QCOMPARE(desktop.calls.at(1).body, u"失败：shop.example，&lt;b&gt;x&lt;/b&gt;"_s);

        // A run that ends with the program leaves the desktop alone.
        runOnce(ui::RunOutcome::closed, {});
        QTest::qWait(300);
        QCOMPARE(desktop.calls.size(), 2);

        bus.unregisterService(serviceName);
        bus.unregisterObject(u"/org/freedesktop/Notifications"_s);
    }

    void withoutAServiceNothingBreaks()
    {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName));
        services::ProgramServices services("seo.tarnel.test");
        const app::RunNotification notification(services, [] { return false; });
        int ends = 0;
        connect(&services, &services::ProgramServices::runEnded, this, [&ends] { ++ends; });
        services.recordRunStart(*services::checkDomain(u"shop.example"_s).domain,
            "http://seo.tarnel.test/seo/seo.asp?url=shop.example/&page=52&auto=yes&ttime=15");
        QElapsedTimer clock;
        clock.start();
        services.recordRunEnd(ui::RunOutcome::completed, {});
        QVERIFY(clock.elapsed() < 1000); // nothing waits for an answer
        QCOMPARE(ends, 1);
        QTest::qWait(200);
    }

private:
    QTemporaryDir m_state;
};

QTEST_GUILESS_MAIN(RunNotificationTest)

#include "run_notification_test.moc"
