#include "app/run_notification.h"

#include "services/program_services.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace tarnel::app {

namespace {

using namespace Qt::StringLiterals;

const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;

} // namespace

std::optional<QString> runEndText(const QString &domain, ui::RunOutcome outcome,
    const QString &reason, const proof::RunCounts &counts)
{
    const QString links
        = u"%1 个查询页中 %2 个链接到了你的网站"_s.arg(counts.requested).arg(counts.linked);
    switch (outcome) {
    case ui::RunOutcome::completed:
        return u"完成：%1，%2"_s.arg(domain, links);
    case ui::RunOutcome::cancelled:
        return u"已取消：%1，%2"_s.arg(domain, links);
    case ui::RunOutcome::failed:
        return u"失败：%1，%2"_s.arg(domain, reason);
    case ui::RunOutcome::closed:
        break;
    }
    return std::nullopt;
}

RunNotification::RunNotification(
    services::ProgramServices &services, std::function<bool()> windowIsActive, QObject *parent)
    : QObject(parent)
    , m_windowIsActive(std::move(windowIsActive))
{
    connect(&services, &services::ProgramServices::runEnded, this, &RunNotification::runEnded);
}

void RunNotification::runEnded(const QString &domain, ui::RunOutcome outcome, const QString &reason,
    const proof::RunCounts &counts)
{
    if (m_windowIsActive && m_windowIsActive())
        return;
    const std::optional<QString> text = runEndText(domain, outcome, reason, counts);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!text || !bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        service, path, u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // The title is the program's name; the body holds no markup.
    QString body = *text;
    body.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
    notify << u"Tarnel外链添加助手"_s << 0u << u"tarnel"_s << u"Tarnel外链添加助手"_s << body
           << QStringList() << QVariantMap{{u"desktop-entry"_s, u"example.tarnel.Tarnel"_s}} << -1;
    // Asked and not waited for: an answer, or none, changes nothing.
    bus.send(notify);
}

} // namespace tarnel::app
