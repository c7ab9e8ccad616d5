// The application frame: builds the main window from its definition, routes
// the bound control events to their handlers through the dispatch gate, and
// ends the program when the window is closed or a fatal error occurs.
#pragma once

#include "contract/contract.h"
#include "contract/run_domain.h"
#include "run/handlers.h"
#include "ui/browser_pane.h"
#include "ui/controls/control.h"
#include "ui/window.h"
#include "ui/window_definition.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QMessageBox;

namespace tarnel::app {

using run::Handler;
using run::Handlers;
using run::standardHandlers;

// Runs that go to the remote host of the build, if it has one, and are not
// recorded: the frame's services when the program supplies none.
class BuildServices final : public ui::RunServices {
public:
    ui::BatchService batchQueryService() override;
    ui::DomainCheck checkDomain(const ui::Text &typed) override;
    bool claimDomain(const ui::RunDomain &) override { return true; }
    void recordRunStart(const ui::RunDomain &, const ui::Text &) override { }
    void recordRunEnd(ui::RunOutcome, const ui::Text &) override { }
    void noteStartRefused(ui::StartRefusal) override { }
    void notePageShown(std::int32_t, std::int32_t) override { }
};

inline constexpr int exitCodeNormal = 0;
inline constexpr int realMillisecondsPerSecond = 1000;
inline constexpr int exitCodeFatal = -1;

class Frame final : public ui::EventSink, public ui::WindowAccess {
public:
    // The handlers get `services` beside the window; without them, BuildServices.
    explicit Frame(run::Handlers handlers, ui::RunServices *services = nullptr);
    ~Frame();

    // Builds and shows the window, runs the event loop, shuts down; returns
    // the exit code. `definition` is nullptr when it cannot be read. A
    // QApplication must exist.
    int run(const ui::WindowDefinition *definition, const ui::BrowserPaneFactory &createPane);

    // The start-up alone: builds the window and raises `created`. False after
    // a fatal error, which has been shown already.
    bool start(const ui::WindowDefinition *definition, const ui::BrowserPaneFactory &createPane);

    void raise(
        std::string_view control, std::int32_t definitionKey, const ui::EventArgs &args) override;

    ui::Value read(std::string_view control, ui::Property property) override;
    void write(std::string_view control, ui::Property property, const ui::Value &value) override;
    void showMessage(const ui::Text &message) override;
    ui::Text say(const ui::Words &words) override;
    void openAddress(const ui::Text &address) override;
    ui::Window *window() const { return m_window.get(); }
    // The timers' periods, written in milliseconds, run `milliseconds` to a
    // second (1000: real time); a test's build of the program runs faster.
    void setMillisecondsPerSecond(int milliseconds) { m_millisecondsPerSecond = milliseconds; }

    // Ends the program as closing the main window does; while the box of a
    // fatal error is up, as answering it does.
    void close();

private:
    class FatalError;
    [[noreturn]] static void fail(const QString &reason);
    void showFatalError(const QString &reason);
    void bind(const ui::WindowDefinition &definition);
    void shutDown();

    run::Handlers m_handlers;
    BuildServices m_buildServices;
    ui::RunServices *m_services;
    std::map<std::pair<std::string, std::int32_t>, ui::HandlerId, std::less<>> m_bindings;
    int m_gate = 0;
    bool m_loopRunning = false;
    std::unique_ptr<ui::Window> m_window;
    QPointer<QMessageBox> m_fatalBox;
    int m_millisecondsPerSecond = realMillisecondsPerSecond;
};

} // namespace tarnel::app
