// The desktop notification at a run's end, against a stand-in notification
// service on the test session's own D-Bus bus (tests/x11-session starts one):
// what it says, that it comes only while the main window is not active, its
// category and default action (which opens the history window at the run), and that
// without a service nothing breaks.
#include "app/history_entry.h"
#include "app/run_notification.h"
#include "history_window/history_window.h"
#include "services/domain_names.h"
#include "services/program_services.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

const QString serviceName = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;

// Takes Notify calls as the desktop's service would, on a connection of its
// own, and sends its signals.
class StandInNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;

    StandInNotifications()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"desktop"_s))
    {
        m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots);
        m_bus.registerService(serviceName);
    }
    ~StandInNotifications() override
    {
        m_bus.unregisterService(serviceName);
        m_bus.unregisterObject(objectPath);
        QDBusConnection::disconnectFromBus(u"desktop"_s);
    }
    bool isUp() const
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName);
    }
    // A signal of the service, as when the user clicks or closes a notification.
    void send(const QString &signal, uint id, const QVariant &argument)
    {
        QDBusMessage message
            = QDBusMessage::createSignal(objectPath, u"org.freedesktop.Notifications"_s, signal);
        message << id << argument;
        m_bus.send(message);
    }

public Q_SLOTS:
    uint Notify(const QString &appName, uint, const QString &, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.append({appName, summary, body, actions, hints});
        return uint(calls.size()) + 40; // ids of the desktop's own, not counted from 1
    }

private:
    QDBusConnection m_bus;
};

history_window::HistoryWindow *historyWindowInSight()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<history_window::HistoryWindow *>(widget);
            window != nullptr && window->isVisible())
            return window;
    }
    return nullptr;
}

void runOnce(services::ProgramServices &services, ui::RunOutcome outcome, const ui::Text &reason)
{
    services.recordRunStart(*services::checkDomain(u"shop.example"_s).domain,
        "http://seo.tarnel.test/seo/seo.asp?url=shop.example/&page=52&auto=yes&ttime=15");
    services.recordRunEnd(outcome, reason);
}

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
        QTRY_VERIFY(desktop.isUp());

        bool active = true;
        services::ProgramServices services("seo.tarnel.test"); // remote: the end comes at once
        app::HistoryEntry history(services.history());
        const app::RunNotification notification(services, history, [&active] { return active; });

        runOnce(services, ui::RunOutcome::completed, {});
        QTest::qWait(300);
        QCOMPARE(desktop.calls.size(), 0); // the user is looking at the window

        active = false;
        runOnce(services, ui::RunOutcome::completed, {});
        QTRY_COMPARE(desktop.calls.size(), 1);
        QCOMPARE(desktop.calls.at(0).summary, u"Tarnel外链添加助手"_s);
        QCOMPARE(
            desktop.calls.at(0).body, u"完成：shop.example，0 个查询页中 0 个链接到了你的网站"_s);
        QCOMPARE(desktop.calls.at(0).hints.value(u"desktop-entry"_s).toString(),
            u"example.tarnel.Tarnel"_s);

        // A failure says why; the body is plain text, markup and all.
        runOnce(services, ui::RunOutcome::failed, "<b>x</b>");
        QTRY_COMPARE(desktop.calls.size(), 2);
        QCOMPARE(desktop.calls.at(1).body, u"失败：shop.example，&lt;b&gt;x&lt;/b&gt;"_s);

        // A run that ends with the program leaves the desktop alone.
        runOnce(services, ui::RunOutcome::closed, {});
        QTest::qWait(300);
        QCOMPARE(desktop.calls.size(), 2);
    }

    void categoryAndActionFollowTheOutcome_data()
    {
        QTest::addColumn<ui::RunOutcome>("outcome");
        QTest::addColumn<QString>("category");
        QTest::newRow("completed") << ui::RunOutcome::completed << u"transfer.complete"_s;
        QTest::newRow("cancelled") << ui::RunOutcome::cancelled << u"transfer.complete"_s;
        QTest::newRow("failed") << ui::RunOutcome::failed << u"transfer.error"_s;
    }

    void categoryAndActionFollowTheOutcome()
    {
        QFETCH(ui::RunOutcome, outcome);
        QFETCH(QString, category);
        StandInNotifications desktop;
        QTRY_VERIFY(desktop.isUp());
        services::ProgramServices services("seo.tarnel.test");
        app::HistoryEntry history(services.history());
        const app::RunNotification notification(services, history, [] { return false; });

        runOnce(services, outcome, "no server");
        QTRY_COMPARE(desktop.calls.size(), 1);
        QCOMPARE(desktop.calls.at(0).hints.value(u"category"_s).toString(), category);
        QCOMPARE(desktop.calls.at(0).actions, (QStringList{u"default"_s, u"查看运行记录"_s}));
    }

    void defaultActionOpensTheHistory()
    {
        StandInNotifications desktop;
        QTRY_VERIFY(desktop.isUp());
        services::ProgramServices services("seo.tarnel.test");
        app::HistoryEntry history(services.history());
        const app::RunNotification notification(services, history, [] { return false; });
        runOnce(services, ui::RunOutcome::completed, {});
        runOnce(services, ui::RunOutcome::completed, {});
        QTRY_COMPARE(desktop.calls.size(), 2);
        QTest::qWait(500); // the ids come back
        const uint first = 41;
        const uint second = 42;

        // Another action, or another program's notification, opens nothing.
        desktop.send(u"ActionInvoked"_s, first, u"other"_s);
        desktop.send(u"ActionInvoked"_s, 7, u"default"_s);
        QTest::qWait(300);
        QVERIFY(historyWindowInSight() == nullptr);

        // A closed notification is forgotten: its action no longer counts.
        desktop.send(u"NotificationClosed"_s, second, 2u);
        desktop.send(u"ActionInvoked"_s, second, u"default"_s);
        QTest::qWait(300);
        QVERIFY(historyWindowInSight() == nullptr);

        // The history opens at the notification's own run, the first of the
        // two, below the second (the runs of the functions before are older).
        desktop.send(u"ActionInvoked"_s, first, u"default"_s);
        QTRY_VERIFY(historyWindowInSight() != nullptr);
        QCOMPARE(historyWindowInSight(), history.window());
        const auto *runs = history.window()->findChild<QTableView *>(u"runs"_s);
        QTRY_VERIFY(runs->model()->rowCount() >= 2);
        QTRY_COMPARE(runs->currentIndex().row(), 1);
    }

    void withoutAServiceNothingBreaks()
    {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName));
        services::ProgramServices services("seo.tarnel.test");
        app::HistoryEntry history(services.history());
        const app::RunNotification notification(services, history, [] { return false; });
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

QTEST_MAIN(RunNotificationTest)

#include "run_notification_test.moc"
