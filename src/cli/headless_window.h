// The main window without widgets, for runs from the command line: the
// control contract over plain values, as the window definition gives them.
// The timer and the browser pane stay real; every other control is the value
// last written to it, clamped as the control clamps. Events reach the
// handlers that the definition binds, as in the frame.
#pragma once

#include "contract/contract.h"
#include "run/handlers.h"
#include "ui/browser_pane.h"
#include "ui/window_definition.h"

#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

class QTimer;

namespace tarnel::cli {

class HeadlessWindow final : public QObject, public ui::WindowAccess {
public:
    using WriteObserver
        = std::function<void(std::string_view control, ui::Property property, const ui::Value &)>;
    using MessageObserver = std::function<void(const ui::Text &message)>;

    // `pane` plays the definition's HtmlViewer and must outlive the window.
    // The timers run a written period of p milliseconds as
    // p × `millisecondsPerSecond` / 1000 (1000: real time).
    HeadlessWindow(const ui::WindowDefinition &definition, run::Handlers handlers,
        ui::RunServices &services, ui::BrowserPane &pane,
        int millisecondsPerSecond = realMillisecondsPerSecond, QObject *parent = nullptr);
    ~HeadlessWindow() override;

    static constexpr int realMillisecondsPerSecond = 1000;

    // Delivers an event to the handler bound to (control, definition key), if any.
    void raise(
        std::string_view control, std::int32_t definitionKey, const ui::EventArgs &args = {});

    // Told of every write that reached a control, after it took effect.
    void onWrite(WriteObserver observer) { m_writeObserver = std::move(observer); }
    // Told of every "信息：" message; nobody is there to answer it.
    void onMessage(MessageObserver observer) { m_messageObserver = std::move(observer); }

    ui::Value read(std::string_view control, ui::Property property) override;
    void write(std::string_view control, ui::Property property, const ui::Value &value) override;
    void showMessage(const ui::Text &message) override;
    ui::Text say(const ui::Words &words) override;
    // A command-line run opens nothing in the user's browser.
    void openAddress(const ui::Text &) override { }

private:
    struct Timer {
        QTimer *timer = nullptr;
        std::int32_t period = 0;
    };
    using Key = std::pair<std::string, ui::Property>;

    void setUp(const ui::ControlDefinition &entry);
    void setPeriod(Timer &timer, std::int32_t period);

    run::Handlers m_handlers;
    ui::RunServices &m_services;
    ui::BrowserPane &m_pane;
    int m_millisecondsPerSecond;
    std::string m_paneName;
    std::map<Key, ui::Value> m_values;
    std::map<std::string, Timer, std::less<>> m_timers;
    std::map<std::pair<std::string, std::int32_t>, ui::HandlerId, std::less<>> m_bindings;
    WriteObserver m_writeObserver;
    MessageObserver m_messageObserver;
};

} // namespace tarnel::cli
