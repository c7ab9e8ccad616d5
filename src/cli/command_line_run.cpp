#include "cli/command_line_run.h"

#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "browser/web_pane.h"
#include "cli/domain_runner.h"
#include "cli/headless_window.h"
#include "cli/run_options.h"
#include "cli/run_progress.h"
#include "cli/terminal.h"
#include "run/run_controller.h"
#include "services/program_services.h"
#include "services/signals.h"
#include "start/start_up.h"
#include "text/gbk.h"
#include "ui/window_definition.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <memory>

namespace tarnel::cli {

namespace {

using namespace Qt::StringLiterals;

constexpr int exitCodeNoEngine = 1;

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Every domain in order, those that had their turn with their results, the
// rest as not run; a line at a time, so that a long list is never held twice.
ResultSource resultsOf(const DomainList &domains, const RunResults &results)
{
    return [&domains, &results, position = qsizetype(0),
               index = qsizetype(0)]() mutable -> std::optional<DomainResult> {
        const std::optional<QString> domain = domains.next(position);
        if (!domain)
            return std::nullopt;
        DomainResult result = index < results.size() ? results.at(index) : DomainResult{};
        ++index;
        result.progress.domain = *domain;
        return result;
    };
}

void printSummary(const RunOptions &options, const RunResults &results, int exitCode)
{
    const std::optional<double> speed = run::speedSeconds(text::toGbk(options.speed));
    if (options.jsonLines) {
        writeSummaryJsonLines(
            resultsOf(options.domains, results), speed, exitCode, [](const QByteArray &line) {
                std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
                std::fflush(stdout);
            });
        return;
    }
    qsizetype domainWidth = 0;
    qsizetype position = 0;
    while (const std::optional<QString> domain = options.domains.next(position))
        domainWidth = std::max(domainWidth, domainShown(*domain).size());
    const auto to = [](std::FILE *stream) {
        return [stream](const QByteArray &bytes) {
            std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
        };
    };
    writeSummaryText(
        resultsOf(options.domains, results), domainWidth, to(options.json ? stderr : stdout));
    std::fflush(options.json ? stderr : stdout);
    if (options.json) {
        writeSummaryJson(resultsOf(options.domains, results), speed, exitCode, to(stdout));
        std::fflush(stdout);
    }
}

} // namespace

bool isRunCommand(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "run") == 0;
}

int runFromCommandLine(int argc, char **argv, const RunSetup &setup)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    auto parsed = parseRunOptions(arguments);
    if (const auto *answer = std::get_if<RunOptionsAnswer>(&parsed)) {
        print(answer->exitCode == 0 ? stdout : stderr, answer->text);
        return answer->exitCode;
    }
    const RunOptions options = std::get<RunOptions>(std::move(parsed));

    // No window at all, so no display either: a timer or a session without
    // one runs just the same.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    start::prepareStart();
    QApplication application(argc, argv);
    start::nameApplication();
    // The window's words that a run prints.
    start::installTranslators(start::ToolkitTexts::asTheyAre);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!browser::engineInstalled()) {
        print(
            stderr, u"tarnel run: Qt WebEngine's helper program or its resources are missing\n"_s);
        return exitCodeNoEngine;
    }

    browser::Engine engine;
    services::ProgramServices services(setup.remoteHost, setup.millisecondsPerSecond);
    start::recordFramesOf(engine, services);
    // With --json-lines standard output is the stream and standard error keeps the errors.
    RunProgress progress(stderr, isTerminal(stderr) && !options.jsonLines);
    if (options.jsonLines)
        progress.streamJsonLines(stdout);
    DomainRunner runner(options, services, progress);
    const std::unique_ptr<browser::WebPane> pane(engine.createPane(nullptr));
    HeadlessWindow window(ui::mainWindowDefinition(), run::standardHandlers(), runner, *pane,
        setup.millisecondsPerSecond);
    runner.attach(window, *pane, setup.millisecondsPerSecond);

    services::onTerminationRequest(
        &application, [&runner](services::TerminationRequest request) { runner.stop(request); });
    QObject::connect(&runner, &DomainRunner::finished, &application,
        [](int exitCode) { QCoreApplication::exit(exitCode); });
    QTimer::singleShot(0, &runner, &DomainRunner::start);
    const int exitCode = QApplication::exec();

    if (exitCode != exitCodeUsage)
        printSummary(options, runner.results(), exitCode);
    return exitCode;
}

} // namespace tarnel::cli
