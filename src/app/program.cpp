#include "program.h"

#include "browser_engine.h"
#include "browser_process.h"
#include "frame.h"
#include "program_services.h"
#include "settings.h"

#include <QApplication>

namespace tarnel::app {

int runProgram(int argc, char **argv)
{
    browser::prepareProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnel外链添加助手"));
    QApplication::setDesktopFileName(QStringLiteral("tarnel"));

    browser::Engine engine;
    ProgramServices services(settings::batchQueryHost);
    QObject::connect(
        &engine, &browser::Engine::frameRequested, &services, &ProgramServices::frameRequested);
    Frame frame(standardHandlers(), &services);
    return frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
}

} // namespace tarnel::app
