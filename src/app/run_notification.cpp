#include "app/run_notification.h"

#include "app/history_entry.h"
#include "app/run_result_texts.h"
#include "services/program_services.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace tarnel::app {

namespace {

using namespace Qt::StringLiterals;

const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
const QString defaultAction = u"default"_s;

// The freedesktop category: a run is a transfer that completed or failed; a
// cancelled one did what the user asked, so it counts as complete.
QString categoryOf(ui::RunOutcome outcome)
{
    return outcome == ui::RunOutcome::failed ? u"transfer.error"_s : u"transfer.complete"_s;
}

} // namespace

std::optional<QString> runEndText(const QString &domain, ui::RunOutcome outcome,
    const QString &reason, const proof::RunCounts &counts, const proof::MainReason &pageReason)
{
    // %n, the pages requested, takes the plural forms of the translation.
    QString links = QCoreApplication::translate(
        "RunNotification", "%n 个查询页中 %1 个链接到了你的网站", nullptr, counts.requested)
                        .arg(counts.linked);
    if (const QString why = noLinkReason(counts, pageReason); !why.isEmpty())
        links += QCoreApplication::translate("RunResult", "（主要原因：%1）").arg(why);
    switch (outcome) {
    case ui::RunOutcome::completed:
        return QCoreApplication::translate("RunNotification", "完成：%1，%2").arg(domain, links);
    case ui::RunOutcome::cancelled:
        return QCoreApplication::translate("RunNotification", "已取消：%1，%2").arg(domain, links);
    case ui::RunOutcome::failed:
        return QCoreApplication::translate("RunNotification", "失败：%1，%2").arg(domain, reason);
    case ui::RunOutcome::closed:
        break;
    }
    return std::nullopt;
}

RunNotification::RunNotification(services::ProgramServices &services, HistoryEntry &history,
    std::function<bool()> windowIsActive, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_windowIsActive(std::move(windowIsActive))
{
    connect(&services, &services::ProgramServices::runEnded, this, &RunNotification::runEnded);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(service, path, interface, u"ActionInvoked"_s, this,
        SLOT(actionInvoked(uint, QString))); // NOLINT: Qt D-Bus takes slots by name only
    bus.connect(service, path, interface, u"NotificationClosed"_s, this,
        SLOT(notificationClosed(uint))); // NOLINT: as above
}

void RunNotification::actionInvoked(uint id, const QString &action)
{
    if (const auto shown = m_shown.constFind(id);
        action == defaultAction && shown != m_shown.constEnd())
        m_history.openAtRun(*shown);
}

void RunNotification::notificationClosed(uint id)
{
    m_shown.remove(id);
}

void RunNotification::runEnded(const QString &domain, ui::RunOutcome outcome, const QString &reason,
    const proof::RunCounts &counts, int historyRun, const proof::MainReason &pageReason)
{
    if (m_windowIsActive && m_windowIsActive())
        return;
    const std::optional<QString> text = runEndText(domain, outcome, reason, counts, pageReason);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!text || !bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    // The title is the program's name; the body holds no markup.
    QString body = *text;
    body.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
    const QString name = QCoreApplication::translate("MainWindow", "Tarnel外链添加助手");
    notify << name << 0u << u"tarnel"_s << name << body
           << QStringList{defaultAction,
                  QCoreApplication::translate("RunNotification", "查看运行记录")}
           << QVariantMap{{u"desktop-entry"_s, u"example.tarnel.Tarnel"_s},
                  {u"category"_s, categoryOf(outcome)}}
           << -1;
    // Not waited for: the answer, the notification's id, comes in when it
    // comes; none leaves the notification without its action.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, historyRun](QDBusPendingCallWatcher *call) {
            const QDBusPendingReply<uint> reply = *call;
            if (reply.isValid())
                m_shown.insert(reply.value(), historyRun);
            call->deleteLater();
        });
}

} // namespace tarnel::app
