#include "program.h"

#include "browser_engine.h"
#include "browser_process.h"
#include "command_line.h"
#include "frame.h"

#include <QApplication>

namespace tarnel::app {

int runProgram(int argc, char **argv)
{
    if (const auto exitCode = answerCommandLine(argc, argv))
        return *exitCode;
    browser::prepareProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnel外链添加助手"));
    QApplication::setDesktopFileName(QStringLiteral("example.tarnel.Tarnel"));

    browser::Engine engine;
    Frame frame(standardHandlers());
    return frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
}

} // namespace tarnel::app
