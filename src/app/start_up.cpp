#include "app/start_up.h"

#include "app/program_services.h"
#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "browser/frame_observer.h"

#include <QApplication>

namespace tarnel::app {

void prepareStart()
{
    browser::prepareProcess();
}

void nameApplication()
{
    QApplication::setApplicationName(QStringLiteral("tarnel"));
    QApplication::setDesktopFileName(QStringLiteral("example.tarnel.Tarnel"));
}

void recordFramesOf(browser::Engine &engine, ProgramServices &services)
{
    QObject::connect(
        &engine, &browser::Engine::frameRequested, &services, &ProgramServices::frameRequested);
    // The engine is the context object, so this connection ends with it and the captured reference
    // is not used afterwards.
    QObject::connect(&services, &ProgramServices::frameObserverChanged, &engine,
        [&engine](const browser::FrameObserverSettings &settings) {
            browser::installFrameObserver(*engine.profile(), settings);
        });
}

} // namespace tarnel::app
