// The main window built from its definition, with its controls by name.
#pragma once

#include "ui/browser_pane.h"
#include "ui/controls/control.h"
#include "ui/window_definition.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tarnel::ui {

class LeftButtonWatcher;
class MainWindowWidget;

class Window final {
public:
    // Builds the window and its controls, not yet shown. Nullptr when the
    // window or any control cannot be created; nothing is left on screen then.
    static std::unique_ptr<Window> build(const WindowDefinition &definition, EventSink &events,
        const BrowserPaneFactory &createPane);
    ~Window();

    QWidget *widget() const;
    Control *find(std::string_view name) const;

    // Property access by control name; the main window is the empty name.
    std::optional<Value> read(std::string_view control, Property property) const;
    bool write(std::string_view control, Property property, const Value &value);

    // Called once when the user closes the window (close box, system menu, Alt+F4).
    void onClosed(std::function<void()> callback);

private:
    Window() = default;

    // The steps of build(), in the order they run.
    LeftButtonWatcher &createMainWindow(const ControlDefinition &entry, EventSink &events);
    bool createControls(const WindowDefinition &definition, EventSink &events,
        const BrowserPaneFactory &createPane, LeftButtonWatcher &watcher);
    void moveIntoGroupBoxes(const WindowDefinition &definition);
    void tellControlsPlaced();
    void stackSiblings(const WindowDefinition &definition);
    void showControls(const WindowDefinition &definition);
    void chainTabOrder(const WindowDefinition &definition);

    QWidget *widgetOf(std::string_view name) const;

    std::unique_ptr<MainWindowWidget> m_widget;
    std::map<std::string, std::unique_ptr<Control>, std::less<>> m_controls;
};

} // namespace tarnel::ui
