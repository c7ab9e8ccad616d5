#include "app/program.h"

#include "app/command_line.h"
#include "app/frame.h"
#include "app/history_entry.h"
#include "app/run_notification.h"
#include "app/run_result_box.h"
#include "app/toolkit_start.h"
#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "cli/command_line_run.h"
#include "cli/link_import_command.h"
#include "services/program_services.h"
#include "services/signals.h"
#include "start/start_up.h"

#include <QApplication>
#include <QTimer>

#include <optional>

namespace tarnel::app {

int runProgram(int argc, char **argv, const ProgramSetup &setup)
{
    if (cli::isRunCommand(argc, argv)) {
        return cli::runFromCommandLine(argc, argv,
            {.remoteHost = setup.remoteHost, .millisecondsPerSecond = setup.millisecondsPerSecond});
    }
    if (cli::isImportLinksCommand(argc, argv))
        return cli::importLinksFromCommandLine(argc, argv);
    StartWith startWith = StartWith::mainWindow;
    if (const auto exitCode = answerCommandLine(argc, argv, &startWith))
        return *exitCode;
    if (startWith == StartWith::historyWindow) {
        ToolkitStart toolkitStart;
        QApplication application(argc, argv);
        toolkitStart.done();
        start::nameApplication();
        start::installTranslators();
        return runHistoryWindow();
    }
    start::prepareStart();
    ToolkitStart toolkitStart;
    QApplication application(argc, argv);
    toolkitStart.done();
    start::nameApplication();
    start::installTranslators();

    // An engine missing its helper or resources would abort the process; the
    // start window fails to load instead.
    std::optional<browser::Engine> engine;
    ui::BrowserPaneFactory createPane = [](QWidget *) -> ui::BrowserPane * { return nullptr; };
    if (browser::engineInstalled())
        createPane = engine.emplace().paneFactory();

    services::ProgramServices services(setup.remoteHost, setup.millisecondsPerSecond);
    if (engine)
        start::recordFramesOf(*engine, services);
    // Before the frame, so that the history window goes before the window it
    // was opened from, and before the services whose history it shows.
    HistoryEntry historyEntry(services.history());
    Frame frame(run::standardHandlers(), &services);
    frame.setMillisecondsPerSecond(setup.millisecondsPerSecond);
    const RunNotification notification(services, historyEntry, [&frame] {
        return frame.window() != nullptr && frame.window()->widget()->isActiveWindow();
    });
    const RunResultBox resultBox(services, historyEntry,
        [&frame] { return frame.window() != nullptr ? frame.window()->widget() : nullptr; });
    services::onTerminationRequest(
        &application, [&frame](services::TerminationRequest) { frame.close(); });
    // Once the event loop runs, the main window is built.
    QTimer::singleShot(0, &historyEntry, [&historyEntry, &frame] {
        if (frame.window() != nullptr)
            historyEntry.offerOn(frame.window()->widget());
    });
    return frame.run(&ui::mainWindowDefinition(), createPane);
}

} // namespace tarnel::app
