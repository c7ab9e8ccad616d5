// The bench harness: runs the program as src/app/program.cpp does, with a
// Harness watching. The arguments are the harness's; the toolkit gets none.
#include "app/frame.h"
#include "browser/browser_engine.h"
#include "harness.h"
#include "services/program_services.h"
#include "start/start_up.h"

#include <QApplication>

#include <memory>

using namespace tarnel;

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argv[0], nullptr};

    start::prepareStart();
    QApplication application(toolkitArgc, toolkitArgv);
    start::nameApplication();
    start::installTranslators();

    const bench::Options options = bench::parseOptions(arguments);
    bench::Harness harness(options);
    browser::Engine engine;
    std::unique_ptr<services::ProgramServices> services;
    if (!options.service.isEmpty()) {
        services = std::make_unique<services::ProgramServices>(
            options.service == QStringLiteral("builtin") ? "" : "batch.tarnel.test",
            options.serviceScale);
        start::recordFramesOf(engine, *services);
    }
    app::Frame frame(harness.instrumented(run::standardHandlers()), services.get());
    harness.attach(frame);
    return frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
}
