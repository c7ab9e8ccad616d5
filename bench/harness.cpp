#include "harness.h"

#include "contract/names.h"
#include "run/texts.h"
#include "text/gbk.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>

namespace tarnel::bench {

namespace {

using namespace Qt::StringLiterals;
using namespace ui::names;
using ui::Property;

// The stand-in's maker's page (driver/standin.py).
const QString makersPageHost = u"maker.tarnel.test"_s;
// Lets waitForMakersPage() recognise the page when no loadFinished of its own arrives.
const QString makersPageTitle = u"maker"_s;

// Both times are in nanoseconds of one clock: 1,500,000 apart gives 1.5.
double msBetween(std::int64_t from, std::int64_t to)
{
    return double(to - from) / 1e6;
}

} // namespace

// Options that are not given keep the defaults of the Options struct, which is why most values are
// read only if set. Numbers go through toInt() or toUInt(), so text that is not a number becomes
// 0.
Options parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Runs the program with timestamps for bench/driver."_s);
    parser.addHelpOption();
    const QCommandLineOption scenario(u"scenario"_s, u"startup, run or soak"_s, u"name"_s);
    const QCommandLineOption speed(u"speed"_s, u"typed into the speed box"_s, u"text"_s);
    const QCommandLineOption period(
        u"period"_s, u"written to the timer after each start; 0 keeps it"_s, u"ms"_s);
    const QCommandLineOption runs(u"runs"_s, u"consecutive runs"_s, u"n"_s);
    const QCommandLineOption tickLimit(
        u"tick-limit"_s, u"cancel a run after this many ticks"_s, u"n"_s);
    const QCommandLineOption checkpoints(
        u"checkpoints"_s, u"report after these runs and wait"_s, u"n,n,..."_s);
    const QCommandLineOption minimise(u"minimise"_s, u"minimise once a run is under way"_s);
    const QCommandLineOption hold(u"hold"_s, u"after the last run, wait for quit"_s);
    const QCommandLineOption clearHistory(u"clear-history"_s, u"clear the pane's history"_s);
    const QCommandLineOption collectGarbage(u"collect-garbage"_s, u"gc() at checkpoints"_s);
    const QCommandLineOption cycles(u"cycles"_s, u"soak: start/cancel cycles"_s, u"n"_s);
    const QCommandLineOption kills(u"kills"_s, u"soak: runs whose renderer is killed"_s, u"n"_s);
    const QCommandLineOption seed(u"seed"_s, u"soak: random seed"_s, u"n"_s);
    const QCommandLineOption service(
        u"service"_s, u"builtin or remote: the program's services and run record"_s, u"kind"_s);
    const QCommandLineOption serviceScale(
        u"service-scale"_s, u"milliseconds a second of the built-in walk"_s, u"ms"_s);
    parser.addOptions({scenario, speed, period, runs, tickLimit, checkpoints, minimise, hold,
        clearHistory, collectGarbage, cycles, kills, seed, service, serviceScale});
    // Prints the help or an error and ends the process itself on --help or an unknown option, so
    // the code below sees only arguments that parsed.
    parser.process(arguments);

    Options options;
    if (parser.isSet(scenario))
        options.scenario = parser.value(scenario);
    if (parser.isSet(speed))
        options.speed = parser.value(speed);
    if (parser.isSet(period))
        options.periodMs = parser.value(period).toInt();
    if (parser.isSet(runs))
        options.runs = parser.value(runs).toInt();
    if (parser.isSet(tickLimit))
        options.tickLimit = parser.value(tickLimit).toInt();
    // Empty parts are skipped: "1,,50" gives 1 and 50, and an absent option gives an empty list.
    for (const QString &count : parser.value(checkpoints).split(u',', Qt::SkipEmptyParts))
        options.checkpoints.append(count.toInt());
    options.minimise = parser.isSet(minimise);
    options.hold = parser.isSet(hold);
    options.clearHistory = parser.isSet(clearHistory);
    options.collectGarbage = parser.isSet(collectGarbage);
    if (parser.isSet(cycles))
        options.cycles = parser.value(cycles).toInt();
    if (parser.isSet(kills))
        options.kills = parser.value(kills).toInt();
    if (parser.isSet(seed))
        options.seed = parser.value(seed).toUInt();
    options.service = parser.value(service);
    if (parser.isSet(serviceScale))
        options.serviceScale = parser.value(serviceScale).toInt();
    return options;
}

Harness::Harness(Options options)
    : m_options(std::move(options))
{
}

run::Handlers Harness::instrumented(run::Handlers handlers)
{
    auto &shown = handlers[ui::HandlerId::startUp];
    shown = [this, original = shown](
                ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &args) {
        original(window, services, args);
        m_shownNs = monotonicNs();
    };
    auto &tick = handlers[ui::HandlerId::progressTicker];
    tick = [this, original = tick](
               ui::WindowAccess &window, ui::RunServices &services, const ui::EventArgs &args) {
        const std::int64_t at = monotonicNs();
        original(window, services, args);
        onTick(at);
    };
    return handlers;
}

void Harness::attach(app::Frame &frame)
{
    m_frame = &frame;
    // Installed on the application rather than on one widget, because message boxes and the
    // window's children have to be seen as well.
    qApp->installEventFilter(this);
    QTimer::singleShot(0, this, &Harness::runScenario);
}

// Sees the events of every object in the application's main thread and returns false throughout,
// so nothing is withheld from its receiver.
bool Harness::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            answerBox(box);
    // The window may not exist yet when early events pass, hence the null checks. A paint of any
    // widget inside the main window counts as the first one, and isWidgetType() has to be tested
    // before the cast.
    if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType() && m_frame
        && m_frame->window()
        && static_cast<QWidget *>(watched)->window() == m_frame->window()->widget()) {
        m_painted = true;
        const std::int64_t bootNs = bootTimeNs();
        const std::int64_t monoNs = monotonicNs();
        const QWidget *window = m_frame->window()->widget();
        emitEvent({{u"event"_s, u"painted"_s}, {u"paint_boot_ns"_s, double(bootNs)},
            {u"paint_mono_ns"_s, double(monoNs)},
            {u"process_start_boot_ns"_s, double(processStartBootTimeNs())},
            {u"shown_mono_ns"_s, double(m_shownNs)}, {u"width"_s, window->width()},
            {u"height"_s, window->height()}});
        // Wakes the wait at the top of runScenario().
        Waiter::poke();
    }
    return false;
}

void Harness::onTick(std::int64_t ns)
{
    ++m_ticks;
    emitEvent(
        {{u"event"_s, u"tick"_s}, {u"run"_s, m_run}, {u"k"_s, m_ticks}, {u"ns"_s, double(ns)}});
    Waiter::poke();
}

// Runs from a zero timer, inside the application's event loop. Each way out goes through finish(),
// since the application would otherwise stay open with nothing left to do.
void Harness::runScenario()
{
    if (!Waiter::until([this] { return m_painted; }, 30000)) {
        emitEvent({{u"event"_s, u"error"_s}, {u"what"_s, u"no first paint in 30 s"_s}});
        finish();
        return;
    }
    if (m_options.scenario == u"startup") {
        finish();
        return;
    }
    QWebEngineView *view = pane();
    if (!view || !view->page()) {
        emitEvent({{u"event"_s, u"error"_s}, {u"what"_s, u"no browser pane"_s}});
        finish();
        return;
    }
    QWebEnginePage *page = view->page();
    // Connected before the first run starts, so the counters cover the loads of every run. Waits
    // compare them with a value noted earlier instead of expecting an absolute count.
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        ++m_loads;
        m_lastLoadUrl = page->url();
        m_lastLoadOk = ok;
        // Counted as it happens: another load may finish before a wait returns.
        if (ok && m_lastLoadUrl.host() == makersPageHost)
            ++m_makersPageLoads;
        Waiter::poke();
    });
    // A title can change without a loadFinished, and waitForMakersPage() tests the title too.
    connect(page, &QWebEnginePage::titleChanged, this, [] { Waiter::poke(); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
            ++m_terminations;
            Waiter::poke();
        });
    emitEvent({{u"event"_s, u"ready"_s}, {u"ns"_s, double(monotonicNs())}});
    if (m_options.scenario == u"soak")
        runSoak();
    else
        runRuns();
    finish();
}

void Harness::runRuns()
{
    for (m_run = 1; m_run <= m_options.runs && !quitRequested(); ++m_run) {
        m_ticks = 0;
        type();
        const std::int64_t clickNs = monotonicNs();
        click();
        const std::int64_t clickedNs = monotonicNs();
        if (read(runButton, Property::caption) != run::texts::cancel.gbk) {
            emitEvent({{u"event"_s, u"error"_s}, {u"what"_s, u"the run did not start"_s}});
            return;
        }
        std::int64_t baseNs = clickNs;
        int periodMs = readInteger(runTimer, Property::period);
        if (m_options.periodMs > 0) {
            baseNs = monotonicNs();
            m_frame->write(runTimer, Property::period, std::int32_t(m_options.periodMs));
            periodMs = m_options.periodMs;
        }
        emitEvent({{u"event"_s, u"run-start"_s}, {u"run"_s, m_run},
            {u"click_ns"_s, double(clickNs)}, {u"click_ms"_s, msBetween(clickNs, clickedNs)},
            {u"base_ns"_s, double(baseNs)}, {u"period_ms"_s, periodMs}});
        if (m_options.minimise && m_run == 1) {
            m_frame->window()->widget()->showMinimized();
            emitEvent({{u"event"_s, u"minimised"_s}, {u"ns"_s, double(monotonicNs())}});
        }

        const int limit = m_options.tickLimit;
        const bool ended = Waiter::until(
            [&] {
                return read(runButton, Property::caption) == run::texts::finished.gbk
                    || (limit > 0 && m_ticks >= limit) || quitRequested();
            },
            periodMs * 52 + 30000);
        const bool completed = read(runButton, Property::caption) == run::texts::finished.gbk;
        const qint64 loadsAtEnd = m_makersPageLoads;
        QString outcome = completed ? u"completed"_s : u"timeout"_s;
        if (!completed && ended) {
            click();
            outcome = read(runButton, Property::caption) == run::texts::start.gbk
                ? u"cancelled"_s
                : u"cancel failed"_s;
        }
        const bool makersPage = completed && waitForMakersPage(loadsAtEnd, 3000);
        // The walk may have one more step in flight: see where the pane stays.
        const qint64 loadsAfter = m_loads;
        Waiter::until([&] { return m_loads > loadsAfter; }, 200);
        QWebEngineHistory *history = pane()->page()->history();
        const int historyBefore = history->count();
        if (m_options.clearHistory)
            history->clear();
        emitEvent({{u"event"_s, u"run-end"_s}, {u"run"_s, m_run}, {u"outcome"_s, outcome},
            {u"ticks"_s, m_ticks}, {u"label"_s, label()}, {u"makers_page"_s, makersPage},
            {u"history"_s, historyBefore}, {u"url"_s, pane()->url().toString()},
            {u"shown"_s, shownAddress().toString()}, {u"title"_s, pane()->title()},
            {u"last_load"_s, m_lastLoadUrl.toString()}, {u"last_load_ok"_s, m_lastLoadOk},
            {u"ns"_s, double(monotonicNs())}});
        if (m_options.checkpoints.contains(m_run)) {
            const int continues = m_continues;
            emitEvent({{u"event"_s, u"checkpoint"_s}, {u"runs"_s, m_run},
                {u"history"_s, history->count()}, {u"gc"_s, collectGarbage()}});
            Waiter::until([&] { return driverGone() || m_continues > continues; }, 120000);
        }
    }
    if (m_options.hold) {
        emitEvent({{u"event"_s, u"holding"_s}});
        Waiter::until([this] { return driverGone(); }, 3600 * 1000);
    }
}

void Harness::finish()
{
    // Stamped before the exit is requested, so the time the shutdown takes lies after it.
    emitEvent({{u"event"_s, u"exiting"_s}, {u"ns"_s, double(monotonicNs())}});
    QCoreApplication::exit(app::exitCodeNormal);
}

void Harness::type()
{
    m_frame->write(domainBox, Property::content, ui::Text(typedDomain));
    m_frame->write(speedBox, Property::content, text::toGbk(m_options.speed));
}

// The press and release are delivered before this returns, so callers can time the click and read
// the caption straight afterwards.
void Harness::click()
{
    QTest::mouseClick(m_frame->window()->find(runButton)->widget(), Qt::LeftButton);
}

QString Harness::label()
{
    return text::fromGbk(read(progressText, Property::caption));
}

ui::Text Harness::read(std::string_view control, Property property)
{
    return m_frame->readText(control, property);
}

std::int32_t Harness::readInteger(std::string_view control, Property property)
{
    return m_frame->readInteger(control, property);
}

// Null if the control is missing or is not a web view. runScenario() checks this once before the
// runs, and the other callers rely on that check.
QWebEngineView *Harness::pane() const
{
    ui::Control *control = m_frame->window()->find(ui::names::pane);
    return control ? qobject_cast<QWebEngineView *>(control->widget()) : nullptr;
}

// loadsBefore is the value of m_makersPageLoads noted earlier: with 2, the third load ends the
// wait. The wait's own result is ignored, because a timeout does not prove that the page is
// absent; only the address read at the end decides.
bool Harness::waitForMakersPage(qint64 loadsBefore, int timeoutMs)
{
    // The engine reports one loadFinished for main-frame loads that overlap:
    // the maker's page asked for while a query page is still loading may load
    // without a signal of its own. Its title shows it too.
    Waiter::until(
        [&] { return m_makersPageLoads > loadsBefore || pane()->title() == makersPageTitle; },
        timeoutMs);
    // A step of the walk still in flight would have landed by now; the
    // document shown has the last word.
    Waiter::sleep(300);
    return shownAddress().host() == makersPageHost;
}

// The script's answer arrives through the event loop, so this spins a nested one. A null string
// means no answer yet; after 5 s without one the URL is empty, and its host matches nothing.
QUrl Harness::shownAddress()
{
    QString address;
    pane()->page()->runJavaScript(u"location.href"_s, [&address](const QVariant &value) {
        address = value.toString();
        Waiter::poke();
    });
    Waiter::until([&] { return !address.isNull(); }, 5000);
    return QUrl(address);
}

QString Harness::collectGarbage()
{
    // A full collection in the page, so that what is measured is what the
    // page keeps rather than where its heap happens to be between collections.
    if (!m_options.collectGarbage)
        return u"not asked"_s;
    QString answer;
    // The typeof test keeps a page without gc() from raising an error: it answers "no gc", which
    // the checkpoint event then reports.
    pane()->page()->runJavaScript(u"typeof gc === 'function' ? (gc(), 'collected') : 'no gc'"_s,
        [&answer](const QVariant &value) {
            answer = value.toString();
            Waiter::poke();
        });
    Waiter::until([&] { return !answer.isNull(); }, 5000);
    return answer.isNull() ? u"no answer"_s : answer;
}

// The box is the timer's context object, so the call is dropped if the box is destroyed first.
void Harness::answerBox(QMessageBox *box)
{
    // From the box's own event loop, once it runs.
    QTimer::singleShot(0, box, [this, box] {
        // Recorded before the press, while the box is sure to exist. soakKills() counts these
        // entries to learn that a run has failed.
        m_boxes.append({box->windowTitle(), box->text()});
        emitEvent({{u"event"_s, u"box"_s}, {u"run"_s, m_run}, {u"title"_s, box->windowTitle()},
            {u"text"_s, box->text()}, {u"ns"_s, double(monotonicNs())}});
        // The default button is preferred, then the first one; a box without buttons is rejected
        // so that its loop still ends.
        QAbstractButton *button = box->defaultButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().constFirst();
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            box->reject();
        Waiter::poke();
    });
}

// Commands take effect only when a wait's condition or a loop test gets here. Unknown lines are
// dropped, and a quit stays in force once seen.
void Harness::drainCommands()
{
    for (QString line = m_commands.take(); !line.isNull(); line = m_commands.take()) {
        if (line == u"quit")
            m_quit = true;
        else if (line == u"continue")
            ++m_continues;
        else if (line.startsWith(u"killed "))
            m_killReports.append(line.mid(7).toInt());
    }
}

bool Harness::quitRequested()
{
    drainCommands();
    return m_quit;
}

bool Harness::driverGone()
{
    // A closed standard input ends the waits for commands, not a run.
    return quitRequested() || m_commands.closed();
}

} // namespace tarnel::bench
