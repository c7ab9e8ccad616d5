#include "browser/pane_walk.h"

#include "browser/web_page.h"
#include "contract/batch_query.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace tarnel::browser {

namespace {

using namespace Qt::StringLiterals;

const QString scriptName = u"tarnel-walk"_s;

// Qt's own client of the channel, from Qt WebChannel's resources.
QString channelClient()
{
    QFile file(u":/qtwebchannel/qwebchannel.js"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

PaneWalk::PaneWalk(WebPage &page)
    : QObject(&page)
    , m_page(page)
    , m_channel(new QWebChannel(this))
    , m_pass(std::make_shared<WalkPass>())
{
    auto *receiver = new WalkReceiver(this);
    connect(receiver, &WalkReceiver::received, this, &PaneWalk::message);
    m_channel->registerObject(u"walk"_s, receiver);
    m_page.setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    m_page.setWalkPass(m_pass);
}

void PaneWalk::setRun(const FrameObserverSettings &settings)
{
    m_pass->pass = settings.walkPass;
    m_pass->walkOrigin = QUrl(settings.walkOrigin);
    QWebEngineScriptCollection &scripts = m_page.scripts();
    for (const QWebEngineScript &old : scripts.find(scriptName))
        scripts.remove(old);
    if (settings.secret.isEmpty())
        return;
    const std::string_view path = batch_query::path;
    QWebEngineScript script;
    script.setName(scriptName);
    script.setSourceCode(channelClient() + u'\n'
        + scriptWithConfig(u":/tarnel/browser/walk.js"_s,
            {
                {u"secret"_s, QString::fromLatin1(settings.secret)},
                {u"walkOrigin"_s, settings.walkOrigin},
                {u"batchPath"_s, QString::fromLatin1(path.data(), qsizetype(path.size()))},
            }));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
}

} // namespace tarnel::browser
