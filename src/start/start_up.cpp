#include "start/start_up.h"

#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "browser/engine_messages.h"
#include "browser/frame_observer.h"
#include "services/program_services.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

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

void translateToolkit()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const auto *catalogue : {"qtbase", "qtwebengine"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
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
    engine.setWalkAsker(
        [services = QPointer<services::ProgramServices>(&services)](const QJsonObject &message) {
            return services ? services->nextWalkPage(message) : QJsonObject();
        });
}

} // namespace tarnel::start
