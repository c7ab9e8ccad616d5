#include "browser/frame_observer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace tarnel::browser {

namespace {

using namespace Qt::StringLiterals;

const QString scriptName = u"tarnel-frame-observer"_s;
const QString stopScriptName = u"tarnel-nested-frame-stop"_s;

QString nestedFrameStopSource(const QString &walkOrigin)
{
    QFile file(u":/tarnel/browser/nested_frame_stop.js"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString source = QString::fromUtf8(file.readAll());
    // A JSON string is a JavaScript string literal.
    const QByteArray quoted = QJsonDocument(QJsonArray{walkOrigin}).toJson(QJsonDocument::Compact);
    source.replace(u"@WALK_ORIGIN@"_s, QString::fromUtf8(quoted.mid(1, quoted.size() - 2)));
    return source;
}

} // namespace

QString frameObserverSource(const FrameObserverSettings &settings)
{
    QFile file(u":/tarnel/browser/frame_observer.js"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject config{
        {u"secret"_s, QString::fromLatin1(settings.secret)},
        {u"walkOrigin"_s, settings.walkOrigin},
        {u"domains"_s, QJsonArray::fromStringList(settings.domains)},
    };
    QString source = QString::fromUtf8(file.readAll());
    source.replace(
        u"@CONFIG@"_s, QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
    return source;
}

void installFrameObserver(QWebEngineProfile &profile, const FrameObserverSettings &settings)
{
    QWebEngineScriptCollection *scripts = profile.scripts();
    for (const QString &name : {scriptName, stopScriptName}) {
        for (const QWebEngineScript &old : scripts->find(name))
            scripts->remove(old);
    }
    if (settings.secret.isEmpty())
        return;
    QWebEngineScript script;
    script.setName(scriptName);
    script.setSourceCode(frameObserverSource(settings));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(true);
    scripts->insert(script);

    QWebEngineScript stop;
    stop.setName(stopScriptName);
    stop.setSourceCode(nestedFrameStopSource(settings.walkOrigin));
    stop.setWorldId(QWebEngineScript::ApplicationWorld);
    stop.setInjectionPoint(QWebEngineScript::DocumentCreation);
    stop.setRunsOnSubFrames(true);
    scripts->insert(stop);
}

} // namespace tarnel::browser
