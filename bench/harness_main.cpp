// The bench harness: runs the program as src/app/program.cpp does, with a
// Harness watching. The arguments are the harness's; the toolkit gets none.
#include "browser_engine.h"
#include "browser_process.h"
#include "frame.h"
#include "harness.h"

#include <QApplication>

using namespace tarnel;

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argv[0], nullptr};

    browser::prepareProcess();
    QApplication application(toolkitArgc, toolkitArgv);
    QApplication::setApplicationName(QStringLiteral("tarnel"));
    QApplication::setDesktopFileName(QStringLiteral("example.tarnel.Tarnel"));

    bench::Harness harness(bench::parseOptions(arguments));
    browser::Engine engine;
    app::Frame frame(harness.instrumented(app::standardHandlers()));
    harness.attach(frame);
    return frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
}
