#include "start/start_up.h"

#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "browser/engine_messages.h"
#include "browser/frame_observer.h"
#include "services/program_services.h"
#include "start/language.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWebEngineProfile>

namespace tarnel::start {

void prepareStart()
{
    browser::routeEngineMessages();
    browser::prepareProcess();
}

void nameApplication()
{
    QApplication::setApplicationName(QStringLiteral("tarnel"));
    QApplication::setDesktopFileName(QStringLiteral("example.tarnel.Tarnel"));
}

void installTranslators(ToolkitTexts toolkit)
{
    const auto install = [](const QString &name, const QString &folder) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    };
    if (programLanguage() == Language::english) {
        // The toolkit's and the engine's own texts are English already.
        install(QStringLiteral("tarnel_en"), QStringLiteral(":/translations"));
        return;
    }
    // The program's own texts are Chinese already.
    if (toolkit == ToolkitTexts::asTheyAre)
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const auto *catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"})
        install(QString::fromLatin1(catalogue), folder);
}

void recordFramesOf(browser::Engine &engine, services::ProgramServices &services,
    std::function<browser::WebPane *(int lane)> paneOf)
{
    QObject::connect(&engine, &browser::Engine::frameRequested, &services,
        &services::ProgramServices::frameRequested);
    QObject::connect(&engine, &browser::Engine::frameRendererEnded, &services,
        &services::ProgramServices::frameRendererEnded);
    QObject::connect(&services, &services::ProgramServices::frameObserverChanged, &engine,
        [&engine, paneOf](const service::WalkSettings &settings, int lane) {
            browser::installFrameObserver(*engine.profile(), settings, lane);
            browser::WebPane *pane = paneOf ? paneOf(lane) : nullptr;
            if (pane)
                engine.setPaneWalk(*pane, settings);
            else if (!paneOf)
                engine.setRunWalk(settings);
        });
    QObject::connect(&engine, &browser::Engine::walkMessage, &services,
        &services::ProgramServices::takeWalkMessage);
    QObject::connect(&services, &services::ProgramServices::networkDown, &engine,
        &browser::Engine::reportNetworkDown);
    // The program's own requests of query pages say what the engine says.
    const QWebEngineProfile &profile = *engine.profile();
    services.setClientHeaders({.userAgent = profile.httpUserAgent().toLatin1(),
        .acceptLanguage = profile.httpAcceptLanguage().toLatin1()});
    engine.setWalkAsker(
        [services = QPointer<services::ProgramServices>(&services)](const QJsonObject &message) {
            return services ? services->nextWalkPage(message) : QJsonObject();
        });
}

} // namespace tarnel::start
