#include "browser/engine_messages.h"

#include "browser/browser_log.h"

#include <QLoggingCategory>
#include <QString>

namespace tarnel::browser {

namespace {

using namespace Qt::StringLiterals;

// What Qt WebEngine says in the default category: the sandbox that running
// as root turns off, and the OpenGL it does without on no display.
constexpr const char16_t *engineNotes[] = {
    u"Sandboxing disabled by user.",
    u"WebEngineContext used before",
    u"No suitable graphics backend found",
};

QtMessageHandler nextHandler = nullptr;

// Chromium's console lines come as "js"; Qt WebEngine's own notes as
// qt.webenginecontext and the like.
bool isEngineCategory(const char *category)
{
    const QLatin1String name(category);
    return name == "js"_L1 || name.startsWith("qt.webengine"_L1);
}

void routeEngineMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!isEngineMessage(type, context, text)) {
        nextHandler(type, context, text);
        return;
    }
    // Straight to the next handler: a qCDebug here would re-enter this one,
    // which Qt answers with a bare line on stderr.
    if (!browserLog().isDebugEnabled())
        return;
    const QMessageLogContext asBrowser(
        context.file, context.line, context.function, browserLog().categoryName());
    nextHandler(QtDebugMsg, asBrowser,
        u"engine (%1): %2"_s.arg(QString::fromLatin1(context.category), text));
}

} // namespace

bool isEngineMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        return false;
    if (isEngineCategory(context.category))
        return true;
    if (QLatin1String(context.category) != "default"_L1)
        return false;
    for (const char16_t *note : engineNotes) {
        if (text.startsWith(QStringView(note)))
            return true;
    }
    return false;
}

void routeEngineMessages()
{
    if (nextHandler == nullptr)
        nextHandler = qInstallMessageHandler(routeEngineMessage);
}

} // namespace tarnel::browser
