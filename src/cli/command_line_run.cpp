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
#include <vector>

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
    // N walk pages of one batch site would otherwise take N renderers of
    // about 28 MB each, and their cross-site frames stay apart all the same.
    if (options.jobs > 1)
        browser::sharePageRenderersWithinSite();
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
    // One pane, window and runner a job, made once and kept for every domain
    // the job takes: the engine and its profile are one for all.
    struct Job {
        std::unique_ptr<browser::WebPane> pane;
        std::unique_ptr<RunProgress> progress;
        std::unique_ptr<DomainRunner> runner;
        std::unique_ptr<HeadlessWindow> window;
    };
    std::vector<Job> jobs(std::size_t(options.jobs));
    if (options.jobs > 1)
        services.runWalksSideBySide();
    start::recordFramesOf(engine, services, [&jobs](int lane) {
        return lane >= 0 && std::size_t(lane) < jobs.size() ? jobs.at(std::size_t(lane)).pane.get()
                                                            : nullptr;
    });
    // With --json-lines standard output is the stream and standard error keeps the errors.
    const bool live = isTerminal(stderr) && !options.jsonLines;
    LiveLines liveLines(stderr);
    DomainQueue queue(options);
    int jobsLeft = options.jobs;
    for (std::size_t lane = 0; lane < jobs.size(); ++lane) {
        Job &job = jobs.at(lane);
        job.pane.reset(engine.createPane(nullptr));
        job.progress
            = std::make_unique<RunProgress>(stderr, live, options.jobs > 1 ? &liveLines : nullptr);
        if (options.jsonLines)
            job.progress->streamJsonLines(stdout);
        job.runner = std::make_unique<DomainRunner>(queue, int(lane), services, *job.progress);
        job.window = std::make_unique<HeadlessWindow>(ui::mainWindowDefinition(),
            run::standardHandlers(), *job.runner, *job.pane, setup.millisecondsPerSecond);
        job.runner->attach(*job.window, *job.pane, setup.millisecondsPerSecond);
        QObject::connect(
            job.runner.get(), &DomainRunner::finished, &application, [&jobsLeft, &queue](int) {
                if (--jobsLeft > 0)
                    return;
                const bool allRan = queue.results.size() == queue.options.domains.size();
                QCoreApplication::exit(queue.usageError          ? exitCodeUsage
                        : queue.stopCode                         ? *queue.stopCode
                        : allRan && queue.results.allCompleted() ? 0
                                                                 : 1);
            });
    }

    services::onTerminationRequest(
        &application, [&jobs, &queue](services::TerminationRequest request) {
            if (!queue.stopCode)
                queue.stopCode = services::exitCodeAfter(request);
            for (Job &job : jobs)
                job.runner->stop(request);
        });
    // The jobs start apart, a period's share each, so that their pages do
    // not come due together at one host.
    bool speedRead = false;
    const double seconds = options.speed.toDouble(&speedRead);
    const int staggerMs = int(
        (speedRead && seconds > 0 ? seconds : 15.0) * setup.millisecondsPerSecond / options.jobs);
    for (std::size_t lane = 0; lane < jobs.size(); ++lane) {
        QTimer::singleShot(
            int(lane) * staggerMs, jobs.at(lane).runner.get(), [&queue, &jobs, lane] {
                if (!queue.stopCode && !queue.usageError)
                    jobs.at(lane).runner->start();
                else
                    jobs.at(lane).runner->stop(services::TerminationRequest::terminate);
            });
    }
    const int exitCode = QApplication::exec();
    const RunResults &results = queue.results;

    if (exitCode != exitCodeUsage)
        printSummary(options, results, exitCode);
    // The windows and runners before the panes they hold.
    for (Job &job : jobs) {
        job.window.reset();
        job.runner.reset();
    }
    return exitCode;
}

} // namespace tarnel::cli
