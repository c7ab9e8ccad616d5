// The floor: a bare Qt Widgets window of the main window's size. Timed from
// process start to its first paint the way the harness is; with --ticks it
// also runs a bare precise timer, reported as the harness reports its ticks.
// Built as tarnel_bench_web_floor, the window also holds a 0x0 web view with
// an off-the-record page, prepared as the program prepares its engine: the
// floor for what the engine alone costs before the first paint.
#include "bench_io.h"

#ifdef TARNEL_FLOOR_WEB_VIEW
#include "browser/browser_process.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

#include <QApplication>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace tarnel::bench;

namespace {

struct FloorOptions {
    QSize size{442, 373};
    int ticks = 0; // a run is this many ticks; 0: quit at the first paint
    int runs = 1;
    int periodMs = 100;
};

class Floor final : public QObject {
public:
    Floor(QWidget &window, FloorOptions options)
        : m_window(window)
        , m_options(options)
    {
        m_timer.setTimerType(Qt::PreciseTimer); // as the program's run timer
        connect(&m_timer, &QTimer::timeout, this, &Floor::tick);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched == &m_window) {
            m_painted = true;
            emitEvent({{u"event"_s, u"painted"_s}, {u"paint_boot_ns"_s, double(bootTimeNs())},
                {u"paint_mono_ns"_s, double(monotonicNs())},
                {u"process_start_boot_ns"_s, double(processStartBootTimeNs())},
                {u"width"_s, m_window.width()}, {u"height"_s, m_window.height()}});
            QTimer::singleShot(0, this, &Floor::startRun);
        }
        return false;
    }

private:
    void startRun()
    {
        if (m_run == m_options.runs || m_options.ticks <= 0) {
            emitEvent({{u"event"_s, u"exiting"_s}, {u"ns"_s, double(monotonicNs())}});
            QCoreApplication::exit(0);
            return;
        }
        ++m_run;
        m_ticks = 0;
        const std::int64_t base = monotonicNs();
        m_timer.start(m_options.periodMs);
        emitEvent({{u"event"_s, u"run-start"_s}, {u"run"_s, m_run}, {u"base_ns"_s, double(base)},
            {u"period_ms"_s, m_options.periodMs}});
    }

    void tick()
    {
        const std::int64_t at = monotonicNs();
        ++m_ticks;
        emitEvent(
            {{u"event"_s, u"tick"_s}, {u"run"_s, m_run}, {u"k"_s, m_ticks}, {u"ns"_s, double(at)}});
        if (m_ticks == m_options.ticks) {
            m_timer.stop();
            emitEvent(
                {{u"event"_s, u"run-end"_s}, {u"run"_s, m_run}, {u"outcome"_s, u"completed"_s}});
            startRun();
        }
    }

    QWidget &m_window;
    FloorOptions m_options;
    QTimer m_timer;
    bool m_painted = false;
    int m_run = 0;
    int m_ticks = 0;
};

} // namespace

int main(int argc, char **argv)
{
    FloorOptions options;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const QString value = argument.section(u'=', 1);
        if (argument.startsWith(u"--size=")) {
            const QStringList parts = value.split(u'x');
            if (parts.size() == 2)
                options.size = QSize(parts.at(0).toInt(), parts.at(1).toInt());
        } else if (argument.startsWith(u"--ticks=")) {
            options.ticks = value.toInt();
        } else if (argument.startsWith(u"--runs=")) {
            options.runs = value.toInt();
        } else if (argument.startsWith(u"--period=")) {
            options.periodMs = value.toInt();
        }
    }
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argv[0], nullptr};
#ifdef TARNEL_FLOOR_WEB_VIEW
    tarnel::browser::prepareProcess();
#endif
    QApplication application(toolkitArgc, toolkitArgv);
    QWidget window;
    window.resize(options.size);
#ifdef TARNEL_FLOOR_WEB_VIEW
    QWebEngineProfile profile;
    auto *view = new QWebEngineView(&window);
    view->setPage(new QWebEnginePage(&profile, view));
    view->setGeometry(0, 0, 0, 0);
#endif
    Floor floor(window, options);
    window.installEventFilter(&floor);
    window.show();
    return QApplication::exec();
}
