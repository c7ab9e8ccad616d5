#include "browser/browser_process.h"

#include "browser/process_user.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace tarnel::browser {

namespace {

// The pane is 0x0 and its window is often minimised for a whole run: without
// these, Chromium aligns a hidden page's timers to 1 Hz at once and to one
// wake-up a minute after five minutes, and lowers the renderer's priority.
constexpr const char *backgroundSwitches[] = {
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
};

// Qt WebEngine 6.4 puts a cross-site frame in its page's renderer unless
// told otherwise: a query page that spins or floods would hold the walk
// page's clock with it. Each site gets a renderer of its own.
constexpr const char *isolationSwitches[] = {
    "--site-per-process",
};

void appendChromiumSwitch(QByteArray &flags, const QByteArray &flag)
{
    if (flags.split(' ').contains(flag))
        return;
    if (!flags.isEmpty() && !flags.endsWith(' '))
        flags += ' ';
    flags += flag;
}

// The places the engine searches, in its own order: the environment's one
// place when it names one, else the defaults.
QStringList candidates(const char *variable, const QStringList &defaults)
{
    const QString fromEnvironment = qEnvironmentVariable(variable);
    return fromEnvironment.isEmpty() ? defaults : QStringList{fromEnvironment};
}

bool helperFound()
{
#ifdef Q_OS_WIN
    const auto helper = QStringLiteral("/QtWebEngineProcess.exe");
#else
    const auto helper = QStringLiteral("/QtWebEngineProcess");
#endif
    const auto places = candidates("QTWEBENGINEPROCESS_PATH",
        {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + helper,
            QCoreApplication::applicationDirPath() + helper});
    return std::any_of(places.begin(), places.end(), [](const QString &place) {
        const QFileInfo file(place);
        return file.isFile() && file.isExecutable();
    });
}

bool resourcesFound()
{
    // Debian's engine takes ICU from the system, so there is no icudtl.dat to look for.
    const auto places = candidates("QTWEBENGINE_RESOURCES_PATH",
        {QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources")});
    return std::any_of(places.begin(), places.end(), [](const QString &place) {
        return QFileInfo(QDir(place).filePath(QStringLiteral("qtwebengine_resources.pak")))
            .isFile();
    });
}

} // namespace

bool engineInstalled()
{
    return helperFound() && resourcesFound();
}

void sharePageRenderersWithinSite()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    appendChromiumSwitch(flags, "--process-per-site");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void prepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine draws through Qt Quick, which would keep compiled shaders on disk.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    // Nor may Mesa keep a shader cache under ~/.cache; it reads this when the
    // first GL context is made.
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");

    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char *flag : backgroundSwitches)
        appendChromiumSwitch(flags, flag);
    for (const char *flag : isolationSwitches)
        appendChromiumSwitch(flags, flag);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    // Chromium refuses to run as root with its sandbox; every other user keeps it.
    if (runningAsRoot())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace tarnel::browser
