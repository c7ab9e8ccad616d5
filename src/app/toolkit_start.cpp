/*
 * Holds back toolkit messages between construction and done(). The constructor installs
 * holdOrExit(), which queues them in a file-wide list or ends the process on a fatal one; done()
 * restores the previous handler and replays the queue in order.
 */
#include "app/toolkit_start.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace tarnel::app {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QList<HeldMessage> heldMessages;

void holdOrExit(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        // The context only points at the category, so its text is copied for the replay.
        heldMessages.append({type, QByteArray(context.category), text});
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray line = display.isEmpty()
        ? QByteArrayLiteral("tarnel: no display to show the window on (DISPLAY is not set)\n")
        : "tarnel: cannot open the display \"" + display + "\" to show the window on\n";
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Returning from a fatal message would let the toolkit abort.
    std::_Exit(ToolkitStart::exitCodeNoDisplay);
}

} // namespace

ToolkitStart::ToolkitStart()
    : m_previous(qInstallMessageHandler(holdOrExit))
{
}

void ToolkitStart::done()
{
    if (m_done)
        return;
    m_done = true;
    // Restored before the replay, or holdOrExit() would append to the list being walked.
    qInstallMessageHandler(m_previous);
    for (const auto &message : std::as_const(heldMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}

} // namespace tarnel::app
