// The bench harness: runs the program as src/app/program.cpp does, with a
// Harness watching. The arguments are the harness's; the toolkit gets none.
#include "browser_engine.h"
#include "browser_process.h"
#include "frame.h"
#include "harness.h"
#include "program_services.h"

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

    browser::prepareProcess();
    QApplication application(toolkitArgc, toolkitArgv);
    QApplication::setApplicationName(QStringLiteral("tarnel"));
    QApplication::setDesktopFileName(QStringLiteral("example.tarnel.Tarnel"));

    // --service=builtin|remote: the program's own services (the built-in
    // service, or the remote stand-in host) with the run record; without it,
    // none. --service-scale=N: milliseconds a second of the built-in walk.
    QString service;
    int scale = service::BatchQueryServer::realMillisecondsPerSecond;
    for (const QString &argument : std::as_const(arguments)) {
        if (argument.startsWith(QStringLiteral("--service=")))
            service = argument.section(u'=', 1);
        else if (argument.startsWith(QStringLiteral("--service-scale=")))
            scale = argument.section(u'=', 1).toInt();
    }

    bench::Harness harness(bench::parseOptions(arguments));
    browser::Engine engine;
    std::unique_ptr<app::ProgramServices> services;
    if (!service.isEmpty()) {
        services = std::make_unique<app::ProgramServices>(
            service == QStringLiteral("builtin") ? "" : "batch.tarnel.test", scale);
        QObject::connect(&engine, &browser::Engine::frameRequested, services.get(),
            &app::ProgramServices::frameRequested);
    }
    app::Frame frame(harness.instrumented(app::standardHandlers()), services.get());
    harness.attach(frame);
    return frame.run(&ui::mainWindowDefinition(), engine.paneFactory());
}
