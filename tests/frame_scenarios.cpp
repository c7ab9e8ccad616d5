// Runs the application frame through the scenario named by its one argument,
// for fatal_paths_test. Reports on standard output every message box (and
// answers it with OK) and every other window shown; exits with the frame's
// exit code.
#include "app/frame.h"
#include "contract/names.h"
#include "support/dialog_watcher.h"
#include "support/stub_browser_pane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// While above zero: the one allocation size that fails, once.
std::atomic<std::size_t> failingAllocation{0};

} // namespace

// Replaces the allocation function for the whole program, so a chosen allocation can fail deep
// inside library code without any change there.
void *operator new(std::size_t size)
{
    // The exchange overwrites its first argument when it does not match, so it works on a copy and
    // size stays intact for malloc.
    std::size_t failing = size;
    // A match resets the counter to 0 in the same step, so exactly one allocation fails even with
    // several threads. Without the test for 0, a request for 0 bytes would match the resting value
    // and throw.
    if (size != 0 && failingAllocation.compare_exchange_strong(failing, 0))
        throw std::bad_alloc();
    // malloc may return null for 0 bytes, but operator new must not, so at least one byte is asked
    // for.
    if (void *memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Needed as the partner of the operator above: memory from malloc has to go back through free.
void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using namespace tarnel::ui::names;
using tarnel::ui::Property;
using tarnel::ui::Text;

void report(const QString &line)
{
    // Flushed line by line, so that what was reported is still readable if the process ends
    // abruptly.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString escaped(QString text)
{
    // Backslashes go first; the other way round, the backslash of each new "\n" would be doubled.
    // The result keeps a message on one line of the report.
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QString iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::NoIcon:
        return QStringLiteral("none");
    case QMessageBox::Information:
        return QStringLiteral("information");
    case QMessageBox::Warning:
        return QStringLiteral("warning");
    case QMessageBox::Critical:
        return QStringLiteral("critical");
    case QMessageBox::Question:
        return QStringLiteral("question");
    }
    return QStringLiteral("?");
}

// Reports every other top-level window as it is shown.
class ShownWindows final : public QObject {
protected:
    // Installed on the application, it sees the events of every widget. Message boxes are left to
    // reportAndAnswer, and returning false lets each event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow()
            && qobject_cast<QMessageBox *>(widget) == nullptr)
            report(QStringLiteral("window shown: ") + widget->windowTitle());
        return false;
    }
};

// Reports what a message box shows, then answers it with OK.
void reportAndAnswer(QDialog *dialog)
{
    const auto seen = tarnel::testing::seenDialog(dialog);
    report(QStringLiteral("box title: ") + seen.title);
    report(QStringLiteral("box text: ") + escaped(seen.text));
    report(QStringLiteral("box icon: ") + iconName(seen.icon));
    tarnel::testing::pressOk(dialog);
}

// The length of the edit box content whose copy fails; the copy asks for one more.
constexpr std::size_t failingTextLength = 4096;

// The handler reads a text whose copy cannot be allocated.
void readUnallocatableText(tarnel::ui::WindowAccess &window)
{
    // Written before the failure is armed, so that this text's own allocation of the same size
    // succeeds.
    window.write(domainBox, Property::content, Text(failingTextLength, 'a'));
    // 4096 characters and the terminating null make 4097 bytes. When the read throws, the two
    // lines after it are skipped; they run only if no allocation matched.
    failingAllocation = failingTextLength + 1;
    window.read(domainBox, Property::content);
    failingAllocation = 0;
    report(QStringLiteral("read did not fail"));
}

void closeMainWindowSoon(tarnel::app::Frame &frame, int delay)
{
    // The frame is held by reference and must outlive the delay. The window is checked on firing,
    // since the frame may have none.
    QTimer::singleShot(delay, qApp, [&frame] {
        if (frame.window() != nullptr)
            frame.window()->widget()->close();
    });
}

void clickSoon(tarnel::app::Frame &frame, std::string_view control, int delay)
{
    // Only the view of the name is copied, so its characters must live until the timer fires. The
    // name must belong to a button, because the cast is unchecked.
    QTimer::singleShot(delay, qApp, [&frame, control] {
        if (frame.window() != nullptr)
            static_cast<QAbstractButton *>(frame.window()->find(control)->widget())->click();
    });
}

int runScenario(const QString &scenario)
{
    using tarnel::ui::HandlerId;
    auto is = [&](const char *name) { return scenario == QLatin1String(name); };
    auto handlers = tarnel::run::standardHandlers();
    auto createPane = tarnel::testing::StubBrowserPane::factory();
    const auto *definition = &tarnel::ui::mainWindowDefinition();
    auto broken = *definition;
    broken.back().name = 标签3; // a second control of that name

    if (is("no-definition")) {
        definition = nullptr;
    } else if (is("broken-definition")) {
        definition = &broken;
    } else if (is("no-pane")) {
        createPane = [](QWidget *) -> tarnel::ui::BrowserPane * { return nullptr; };
    } else if (is("allocation-at-start")) {
        // The standard handler is captured before its entry is replaced, then runs first, so the
        // allocation fails after the normal start.
        handlers[HandlerId::startUp]
            = [show = handlers[HandlerId::startUp]](
                  tarnel::ui::WindowAccess &window, auto &services, const auto &args) {
                  show(window, services, args);
                  readUnallocatableText(window);
              };
    } else if (is("allocation-in-handler")) {
        handlers[HandlerId::runController] = [](tarnel::ui::WindowAccess &window, auto &,
                                                 const auto &) { readUnallocatableText(window); };
    } else if (!is("close") && !is("close-with-second-window")) {
        report(QStringLiteral("unknown scenario ") + scenario);
        return 2;
    }

    // Exists in every scenario but is shown in only one.
    QWidget secondWindow;
    secondWindow.setWindowTitle(QStringLiteral("第二个窗口"));
    secondWindow.resize(200, 100);
    tarnel::app::Frame frame(handlers);
    // The timers are set before run, which blocks; they fire from its event loop.
    if (is("allocation-in-handler"))
        clickSoon(frame, runButton, 100);
    if (is("close"))
        closeMainWindowSoon(frame, 100);
    if (is("close-with-second-window")) {
        // Shown at 50 ms and the main window closed at 150 ms, so the second window is already
        // open at the closing.
        QTimer::singleShot(50, &secondWindow, [&secondWindow] { secondWindow.show(); });
        closeMainWindowSoon(frame, 150);
    }
    return frame.run(definition, createPane);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        report(QStringLiteral("usage: frame_scenarios <scenario>"));
        return 2;
    }
    ShownWindows shownWindows;
    // The filter and the watcher are both in place before the scenario starts, so boxes and
    // windows that appear during the start are reported too.
    application.installEventFilter(&shownWindows);
    tarnel::testing::DialogWatcher boxes(reportAndAnswer);
    const int code = runScenario(QString::fromLocal8Bit(argv[1]));
    report(QStringLiteral("exit code: %1").arg(code));
    return code;
}
