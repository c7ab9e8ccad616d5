#include "app/command_line.h"

#include "cli/link_import_command.h"
#include "cli/run_options.h"
#include "contract/settings.h"
#include "start/start_up.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <string_view>

#ifndef TARNEL_VERSION
#error "TARNEL_VERSION holds the project's version"
#endif

namespace tarnel::app {

namespace {

QString fromSetting(std::string_view value)
{
    // A string_view need not end in a null byte, so its length is passed along.
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString versionText()
{
    // An empty host setting is shown as "built-in".
    const auto host = settings::batchQueryHost.empty() ? QStringLiteral("built-in")
                                                       : fromSetting(settings::batchQueryHost);
    return QStringLiteral("tarnel %1\n").arg(QCoreApplication::applicationVersion())
        + QStringLiteral("maker's page: %1\n").arg(fromSetting(settings::makersPage))
        + QStringLiteral("batch-query service: %1\n").arg(host)
        + QStringLiteral("sponsor page: %1\n").arg(fromSetting(settings::sponsorPage));
}

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv, StartWith *startWith)
{
    if (argc <= 1)
        return std::nullopt;

    // A core application needs no display, so this works on a bare console.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNEL_VERSION));

    QCommandLineParser parser;
    start::installTranslators(start::ToolkitTexts::asTheyAre);
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine",
        "Tarnel外链添加助手: builds inbound links to your website through public "
        "SEO query pages. Started without options, it opens its window; "
        "\"tarnel run\" runs domains from the command line instead, and "
        "\"tarnel import-links\" imports the search engines' link exports."));
    // Not addHelpOption(): that also offers --help-all for Qt's own options,
    // which this program does not take.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const auto version = parser.addVersionOption();
    const QCommandLineOption history(QStringLiteral("history"),
        QCoreApplication::translate(
            "CommandLine", "Opens the history of runs (运行记录) alone, without the main window."));
    parser.addOption(history);

    const auto error = [](const QString &text) {
        print(stderr, QStringLiteral("tarnel: %1 (see tarnel --help)\n").arg(text));
        return 2;
    };
    // "--" would end the options and start nothing else: an argument like any other.
    if (QCoreApplication::arguments().contains(QStringLiteral("--")))
        return error(QStringLiteral("unexpected argument '--'."));
    if (!parser.parse(QCoreApplication::arguments()))
        return error(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return error(
            QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    if (parser.isSet(help)) {
        print(stdout,
            parser.helpText() + QLatin1Char('\n') + cli::runHelpText() + QLatin1Char('\n')
                + cli::importLinksHelpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, versionText());
        return 0;
    }
    if (parser.isSet(history) && startWith != nullptr)
        *startWith = StartWith::historyWindow;
    // Only --history was given: its window starts.
    return std::nullopt;
}

} // namespace tarnel::app
