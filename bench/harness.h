// The bench harness: the program's own frame, handlers and engine, with
// timestamps taken at the main window's first paint and at every tick of the
// run timer, and scripted runs that bench/driver measures from outside.
#pragma once

#include "app/frame.h"
#include "bench_io.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWebEngineView>

class QMessageBox;

#include <cstdint>
#include <string_view>

namespace tarnel::bench {

// What the harness types into the domain box.
inline constexpr std::string_view typedDomain = "www.bench-site.test";

struct Options {
    QString scenario = QStringLiteral("startup"); // startup | run | soak
    QString speed = QStringLiteral("15"); // typed into 编辑框2
    int periodMs = 0; // written to the timer after each start; 0 keeps the real period
    int runs = 1; // consecutive runs
    int tickLimit = 0; // cancel a run after this many ticks; 0 lets it complete
    QList<int> checkpoints; // after these runs: report and wait for "continue"
    bool minimise = false; // minimise the window once the first run is under way
    bool hold = false; // after the last run, wait for "quit"
    bool clearHistory = false; // clear the pane's back/forward list after each run
    bool collectGarbage = false; // at checkpoints, gc() in the page (needs --js-flags=--expose-gc)
    int cycles = 0; // soak: start/cancel cycles
    int kills = 0; // soak: runs whose renderer the driver kills
    unsigned seed = 1;
    QString
        service; // builtin | remote: the program's own services with the run record; empty: none
    int serviceScale = 1000; // milliseconds a second of the built-in walk
};

// Reads the harness's own arguments; the toolkit gets none of them.
Options parseOptions(const QStringList &arguments);

class Harness final : public QObject {
public:
    explicit Harness(Options options);

    // The program's handlers, each timed on the way through.
    run::Handlers instrumented(run::Handlers handlers);
    // Runs the scenario once the frame's event loop has started.
    void attach(app::Frame &frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTick(std::int64_t ns);
    void runScenario();
    void runRuns();
    void runSoak();
    void soakCycles();
    void soakKills();
    void finish();
    struct Box {
        QString title;
        QString text;
    };

    void type();
    void click();
    ui::Text read(std::string_view control, ui::Property property);
    QString label(); // 标签2, as text
    std::int32_t readInteger(std::string_view control, ui::Property property);
    QWebEngineView *pane() const;
    // Whether the pane shows the maker's page, and stays on it, once a run
    // has completed.
    bool waitForMakersPage(qint64 loadsBefore, int timeoutMs);
    QUrl shownAddress(); // of the document the pane shows, asked of the page
    QString collectGarbage();
    // Reads a message box the program shows and presses its button, as a
    // user would: nothing else ends the box's own event loop.
    void answerBox(QMessageBox *box);
    void drainCommands();
    bool quitRequested();
    bool driverGone();

    Options m_options;
    app::Frame *m_frame = nullptr;
    CommandReader m_commands;
    bool m_quit = false;
    int m_continues = 0;
    QList<int> m_killReports;

    std::int64_t m_shownNs = 0;
    bool m_painted = false;
    int m_run = 0;
    int m_ticks = 0; // in the current run
    qint64 m_loads = 0;
    qint64 m_makersPageLoads = 0;
    QUrl m_lastLoadUrl;
    bool m_lastLoadOk = false;
    int m_terminations = 0;
    QList<Box> m_boxes; // every message box answered, in order
};

} // namespace tarnel::bench
