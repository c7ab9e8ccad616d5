#include "cli/link_import_command.h"

#include "cli/run_summary.h"
#include "history/history_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <cstring>

namespace tarnel::cli {

namespace {

using namespace Qt::StringLiterals;

constexpr int exitCodeRefused = 1;
constexpr int exitCodeUsage = 2;
constexpr int flushMs = 30000;

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int usageError(const QString &text)
{
    print(stderr,
        u"tarnel import-links: %1 (see tarnel import-links --help)\n"_s.arg(escapedText(text)));
    return exitCodeUsage;
}

} // namespace

bool isImportLinksCommand(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "import-links") == 0;
}

int importLinksFromCommandLine(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(u"tarnel"_s);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption source(u"source"_s, {}, u"engine"_s);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    parser.addOptions({source, help});
    // The program's name and "import-links" come first.
    if (!parser.parse(QCoreApplication::arguments().mid(1)))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        print(stdout, importLinksHelpText());
        return 0;
    }
    std::optional<history::LinkSource> engine;
    if (parser.isSet(source)) {
        engine = history::sourceOfWord(parser.value(source));
        if (!engine || parser.values(source).size() > 1)
            return usageError(u"--source takes one of google, bing or baidu."_s);
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return usageError(u"no file to import."_s);

    history::HistoryStore store;
    QEventLoop loop;
    if (!store.isReady()) {
        QObject::connect(&store, &history::HistoryStore::ready, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!store.isAvailable()) {
        print(stderr,
            QCoreApplication::translate("LinkImport", "tarnel import-links：运行记录无法打开：%1\n")
                .arg(store.lastProblem()));
        return exitCodeRefused;
    }
    int exitCode = 0;
    for (const QString &file : files) {
        history::LinkImportResult result;
        store.importLinks(file, engine, [&](const history::LinkImportResult &done) {
            result = done;
            loop.quit();
        });
        loop.exec();
        const QString line = history::importReport(escapedText(file), result) + u'\n';
        const bool taken = result.kind == history::LinkImportResult::Kind::imported
            || result.kind == history::LinkImportResult::Kind::alreadyImported;
        print(taken ? stdout : stderr, line);
        if (!taken)
            exitCode = exitCodeRefused;
    }
    if (!store.flush(flushMs))
        exitCode = exitCodeRefused;
    return exitCode;
}

QString importLinksHelpText()
{
    return uR"(Usage: tarnel import-links [--source ENGINE] FILE...

Imports what a search engine's webmaster tools exported of the links to
your site into the history of runs, each file in a transaction of its own,
and tells of each file how many links it read and how many match a query
page of the history, by its address or by its host. The history window
then shows, for each page, whether the engine has seen the link.

Read: Google Search Console's Links report (latest links; top linking
sites), Bing Webmaster Tools' inbound links, Baidu's 外链分析; CSV with
",", ";" or tab between fields, UTF-8 (with or without BOM) or UTF-16 with
BOM, at most 64 MiB. The columns are found by what they hold. A file
imported before adds nothing; one that is binary, too large, of no known
form or of another encoding is refused and nothing of it is kept.

Options:
      --source ENGINE  google, bing or baidu: whose export the files are,
                       when the columns' names do not say
  -h, --help           show this text

Exit status:
  0    every file imported, or imported before
  1    a file was refused, or the history cannot be written
  2    the command line is wrong
)"_s;
}

} // namespace tarnel::cli
