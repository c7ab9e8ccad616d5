/*
 * Builds the scripts that sub-frames run and keeps a profile's collection in step with the walks
 * in progress. Each slot has an observer under its own name, while one nested-frame stop is shared
 * by them all. Installing drops the slot's old observer first, then decides from what remains
 * whether the stop stays, goes or is replaced.
 */
#include "browser/frame_observer.h"

#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <algorithm>

namespace tarnel::browser {

namespace {

using namespace Qt::StringLiterals;

const QString scriptName = u"tarnel-frame-observer"_s;
const QString stopScriptName = u"tarnel-nested-frame-stop"_s;

// A script of the program's own world, run in every frame but the top one's.
QWebEngineScript subFrameScript(
    const QString &name, const QString &source, QWebEngineScript::InjectionPoint point)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(point);
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace

// Returns an empty string when the resource cannot be opened. The config goes in as compact JSON
// at each placeholder, so the script can use it as a literal.
QString scriptWithConfig(const QString &resource, const QJsonObject &config)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString source = QString::fromUtf8(file.readAll());
    source.replace(
        u"@CONFIG@"_s, QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
    return source;
}

QString frameObserverSource(const service::WalkSettings &settings)
{
    return scriptWithConfig(u":/tarnel/browser/frame_observer.js"_s,
        {
            {u"secret"_s, QString::fromLatin1(settings.secret)},
            {u"walkOrigin"_s, settings.walkOrigin},
            {u"domains"_s, QJsonArray::fromStringList(settings.domains)},
        });
}

void installFrameObserver(
    QWebEngineProfile &profile, const service::WalkSettings &settings, int slot)
{
    QWebEngineScriptCollection *scripts = profile.scripts();
    // Slot 0 keeps the bare name and slot 2 gets "tarnel-frame-observer-2", so one prefix matches
    // the observers of all slots but not the stop.
    const QString name = slot == 0 ? scriptName : scriptName + u'-' + QString::number(slot);
    for (const QWebEngineScript &old : scripts->find(name))
        scripts->remove(old);
    // Looked up after this slot's own observer is gone, so a match here belongs to another slot.
    const QList<QWebEngineScript> all = scripts->toList();
    const bool observed = std::any_of(all.begin(), all.end(),
        [](const QWebEngineScript &script) { return script.name().startsWith(scriptName); });
    // The other walks' observers keep the stop, of the same origin.
    if (settings.secret.isEmpty() && observed)
        return;
    // Reached with new settings or when the last observer has left; removing first keeps a second
    // copy of the stop from piling up.
    for (const QWebEngineScript &old : scripts->find(stopScriptName))
        scripts->remove(old);
    if (settings.secret.isEmpty())
        return;
    // The observer waits until the frame's document is parsed, whereas the stop runs before the
    // document's own scripts.
    scripts->insert(
        subFrameScript(name, frameObserverSource(settings), QWebEngineScript::DocumentReady));
    // The stop knows the walk's origin, and nothing of the run's secret.
    scripts->insert(subFrameScript(stopScriptName,
        scriptWithConfig(
            u":/tarnel/browser/nested_frame_stop.js"_s, {{u"walkOrigin"_s, settings.walkOrigin}}),
        QWebEngineScript::DocumentCreation));
}

} // namespace tarnel::browser
