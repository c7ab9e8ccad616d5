#include "browser/pane_walk.h"

#include "browser/web_page.h"
#include "contract/batch_query.h"
#include "service/origin.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace tarnel::browser {

namespace {

using namespace Qt::StringLiterals;

// Qt's own client of the channel, from Qt WebChannel's resources.
QString channelClient()
{
    QFile file(u":/qtwebchannel/qwebchannel.js"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

PaneWalk::PaneWalk(WebPage &page, std::shared_ptr<const WalkAsker> asker)
    : QObject(&page)
    , m_receiver(new WalkReceiver(std::move(asker), this))
    , m_pass(std::make_shared<WalkPass>())
{
    connect(m_receiver, &WalkReceiver::received, this, &PaneWalk::message);
    auto *channel = new QWebChannel(this);
    channel->registerObject(u"walk"_s, m_receiver);
    page.setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    page.setWalkPass(m_pass);
    // In for good, before the page's first load: a script inserted as the
    // pane is sent to the walk may miss the document it was meant for.
    const std::string_view path = batch_query::path;
    QWebEngineScript script;
    script.setName(u"tarnel-walk"_s);
    m_source = channelClient() + u'\n'
        + scriptWithConfig(u":/tarnel/browser/walk.js"_s,
            {{u"batchPath"_s, QString::fromLatin1(path.data(), qsizetype(path.size()))}});
    script.setSourceCode(m_source);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
    // Measured on Qt WebEngine 6.4.2 with each site in a renderer of its own:
    // now and then the script is left out of the walk page's document (after
    // the pane was at about:blank). So the loaded page gets it once more; the
    // script starts its walk only once a document.
    connect(&page, &QWebEnginePage::loadFinished, this, [this, &page](bool ok) {
        const QUrl address = page.url();
        if (ok && m_pass->walkOrigin.isValid() && service::sameOrigin(address, m_pass->walkOrigin)
            && address.path() == QLatin1StringView(batch_query::path))
            page.runJavaScript(m_source, QWebEngineScript::ApplicationWorld);
    });
}

void PaneWalk::setRun(const service::WalkSettings &settings)
{
    m_pass->pass = settings.walkPass;
    m_pass->walkOrigin = QUrl(settings.walkOrigin);
    if (settings.secret.isEmpty())
        m_receiver->setRun({});
    else
        m_receiver->setRun({{u"secret"_s, QString::fromLatin1(settings.secret)},
            {u"walkOrigin"_s, settings.walkOrigin}});
}

} // namespace tarnel::browser
