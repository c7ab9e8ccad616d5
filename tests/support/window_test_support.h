// What the window tests share: waiting for the window manager, an event sink
// that records what the controls raise, and the main window shown with a stub
// pane.
#pragma once

#include "contract/names.h"
#include "support/stub_browser_pane.h"
#include "ui/controls/control.h"
#include "ui/main_window.h"
#include "ui/window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnel::testing {

// A window mapped while the window manager is still starting up can be lost
// for good; show a probe until the window manager frames one.
inline bool waitForWindowManager()
{
    QWidget probe;
    probe.resize(16, 16);
    for (int attempt = 0; attempt < 20; ++attempt) {
        probe.show();
        if (QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, 500))
            return true;
        probe.hide();
    }
    return false;
}

// The outer size that the main window's definition asks for.
inline constexpr QSize mainWindowOuterSize{442, 373};

struct Raised {
    std::string control;
    std::int32_t definitionKey;
    ui::EventArgs args;
    qint64 at; // milliseconds since the sink was made
};

class RecordingEvents final : public ui::EventSink {
public:
    RecordingEvents() { m_clock.start(); }

    void raise(
        std::string_view control, std::int32_t definitionKey, const ui::EventArgs &args) override
    {
        m_raised.push_back({std::string(control), definitionKey, args, m_clock.elapsed()});
        if (m_inside)
            m_inside(m_raised.back());
    }

    // Runs inside raise(), while the control is still handling its event.
    void whileRaising(std::function<void(const Raised &)> inside) { m_inside = std::move(inside); }

    const std::vector<Raised> &all() const { return m_raised; }
    std::vector<Raised> of(std::string_view control) const
    {
        std::vector<Raised> found;
        for (const auto &event : m_raised) {
            if (event.control == control)
                found.push_back(event);
        }
        return found;
    }
    int count(std::string_view control) const { return int(of(control).size()); }
    qint64 now() const { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
    std::vector<Raised> m_raised;
    std::function<void(const Raised &)> m_inside;
};

// Whether the X server has the window where Qt thinks it is. Qt takes a
// position it asked for as done at once; a notice the window manager sent
// before it got there can still be on its way and move the window back for a
// moment. The server's answer comes after every such notice, and those are
// handled before the two are compared.
inline bool serverAgreesOnPosition(QWidget &window)
{
    QProcess query;
    query.start(
        QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    if (!query.waitForFinished(5000))
        return false;
    QPoint server(-1, -1);
    for (const auto &line : QString::fromUtf8(query.readAllStandardOutput()).split(u'\n')) {
        const auto field = line.trimmed();
        if (field.startsWith(QStringLiteral("Absolute upper-left X:")))
            server.setX(field.section(u':', 1).trimmed().toInt());
        if (field.startsWith(QStringLiteral("Absolute upper-left Y:")))
            server.setY(field.section(u':', 1).trimmed().toInt());
    }
    QCoreApplication::processEvents();
    return server == window.mapToGlobal(QPoint(0, 0));
}

// The main window of the definition, shown as the program shows it and
// active; nullptr when it cannot be.
inline std::unique_ptr<ui::Window> showMainWindow(
    ui::EventSink &events, const ui::BrowserPaneFactory &createPane = StubBrowserPane::factory())
{
    auto window = ui::Window::build(ui::mainWindowDefinition(), events, createPane);
    if (!window || !window->write(ui::names::mainWindow, ui::Property::visible, true)
        || !QTest::qWaitForWindowActive(window->widget(), 10000))
        return nullptr;
    // Framing moves the client area; screen positions hold only after it.
    // Whether the frame ends up where it should is main_window_test's business.
    auto *widget = window->widget();
    const QRect framed(ui::centredOrigin(widget->screen()->geometry().size(), mainWindowOuterSize),
        mainWindowOuterSize);
    (void)QTest::qWaitFor(
        [&] { return widget->frameGeometry() == framed && serverAgreesOnPosition(*widget); }, 5000);
    return window;
}

inline QWidget *widgetOf(const ui::Window &window, std::string_view name)
{
    auto *control = window.find(name);
    return control != nullptr ? control->widget() : nullptr;
}

} // namespace tarnel::testing
