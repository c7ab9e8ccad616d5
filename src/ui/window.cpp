/*
 * Builds the main window from a list of control definitions and then serves property reads and
 * writes by control name. build() creates the top-level widget and the hidden controls, moves
 * members into their group boxes, and only then applies stacking, visibility and tab order, since
 * these rely on the final parents. The steps share m_controls, which maps names to controls and
 * holds the window itself under the entry's empty name. Controls without a widget stay in that map
 * but are passed over by the steps that arrange widgets.
 */
#include "ui/window.h"

#include "ui/accessible_names.h"
#include "ui/left_button_watcher.h"
#include "ui/main_window.h"

#include <set>

namespace tarnel::ui {

namespace {

std::unique_ptr<Control> makeControl(const ControlDefinition &definition, QWidget *parent,
    EventSink &events, const BrowserPaneFactory &createPane)
{
    switch (definition.kind()) {
    case Kind::label:
        return makeLabel(definition, parent, events);
    case Kind::editBox:
        return makeEditBox(definition, parent, events);
    case Kind::picBox:
        return makePicBox(definition, parent, events);
    case Kind::groupBox:
        return makeGroupBox(definition, parent, events);
    case Kind::button:
        return makeButton(definition, parent, events);
    case Kind::checkBox:
        return makeCheckBox(definition, parent, events);
    case Kind::processBar:
        return makeProcessBar(definition, parent, events);
    case Kind::hyperLinker:
        return makeHyperLinker(definition, parent, events);
    case Kind::timer:
        return makeTimer(definition, parent, events);
    case Kind::htmlViewer:
        // Without a factory the viewer is made with a null pane.
        return makeHtmlViewer(definition, createPane ? createPane(parent) : nullptr, events);
    case Kind::window:
        // The window entry is made by createMainWindow(); one that turns up here yields nullptr,
        // which makes the whole build fail.
        break;
    }
    return nullptr;
}

void applyFlags(QWidget &widget, const ControlDefinition &definition)
{
    widget.setGeometry(
        definition.rect.left, definition.rect.top, definition.rect.width, definition.rect.height);
    widget.setEnabled(!definition.disabled);
    // tabStop counts only for kinds that can take the focus. Without it such a control can still
    // be focused by a click, but not with the Tab key.
    if (!canTakeFocus(definition.kind()))
        widget.setFocusPolicy(Qt::NoFocus);
    else
        widget.setFocusPolicy(definition.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    // An explicit hide keeps Qt from showing the child together with its parent; showControls()
    // decides once everything is in place.
    widget.setVisible(false);
}

} // namespace

std::unique_ptr<Window> Window::build(
    const WindowDefinition &definition, EventSink &events, const BrowserPaneFactory &createPane)
{
    // Has to come first: the later steps take front() as the window and look up group boxes by
    // name without checking again.
    if (!isReadable(definition))
        return nullptr;
    std::unique_ptr<Window> window(new Window);
    auto &watcher = window->createMainWindow(definition.front(), events);
    // On failure the local unique_ptr destroys the window together with the controls made so far.
    if (!window->createControls(definition, events, createPane, watcher))
        return nullptr;
    window->moveIntoGroupBoxes(definition);
    window->tellControlsPlaced();
    window->stackSiblings(definition);
    window->showControls(definition);
    nameForAssistiveTechnology(
        definition, [&](std::string_view name) { return window->find(name); });
    window->chainTabOrder(definition);
    return window;
}

LeftButtonWatcher &Window::createMainWindow(const ControlDefinition &entry, EventSink &events)
{
    m_widget = std::make_unique<MainWindowWidget>(std::get<WindowProperties>(entry.properties));
    m_widget->place(QSize(entry.rect.width, entry.rect.height));
    // Owned by the main widget and deleted with it, so the returned reference holds throughout
    // build().
    auto *watcher = new LeftButtonWatcher(events, m_widget.get());
    watcher->watch(m_widget.get(), entry.name);
    m_controls.emplace(std::string(entry.name), makeWindowControl(entry, *m_widget, events));
    return *watcher;
}

bool Window::createControls(const WindowDefinition &definition, EventSink &events,
    const BrowserPaneFactory &createPane, LeftButtonWatcher &watcher)
{
    for (const auto index : creationOrder(definition)) {
        const auto &entry = definition[index];
        auto control = makeControl(entry, m_widget.get(), events, createPane);
        if (!control)
            return false;
        if (auto *widget = control->widget()) {
            applyFlags(*widget, entry);
            watcher.watch(widget, entry.name);
        }
        m_controls.emplace(std::string(entry.name), std::move(control));
    }
    return true;
}

// Group members move into their group box; their rectangles are then
// relative to it.
void Window::moveIntoGroupBoxes(const WindowDefinition &definition)
{
    for (std::size_t i = 1; i < definition.size(); ++i) {
        const auto &entry = definition[i];
        auto *widget = widgetOf(entry.name);
        if (entry.parent.empty() || widget == nullptr)
            continue;
        widget->setParent(widgetOf(entry.parent));
        // setParent() moves a widget to the new parent's origin, so the rectangle is applied
        // again. A member at 17,40 in a group box at 10,256 ends up at 27,296 in the window.
        widget->setGeometry(entry.rect.left, entry.rect.top, entry.rect.width, entry.rect.height);
    }
}

// Runs once the parents are final. The map is sorted, so controls are told in order of name, not
// of definition.
void Window::tellControlsPlaced()
{
    for (auto &[name, control] : m_controls)
        control->placed();
}

void Window::stackSiblings(const WindowDefinition &definition)
{
    // Collects each parent name once; the empty name stands for controls directly in the window.
    std::set<std::string_view> parents;
    for (std::size_t i = 1; i < definition.size(); ++i)
        parents.insert(definition[i].parent);
    for (const auto parent : parents) {
        QWidget *above = nullptr;
        for (const auto index : stackingOrder(definition, parent)) {
            auto *widget = widgetOf(definition[index].name);
            if (widget == nullptr)
                continue;
            // stackUnder() works between siblings only, hence one pass per parent. The first entry
            // is raised to the top and each later one goes right below the one before, so 编辑框2
            // covers the part of 选择框1 it overlaps.
            if (above != nullptr)
                widget->stackUnder(above);
            else
                widget->raise();
            above = widget;
        }
    }
}

void Window::showControls(const WindowDefinition &definition)
{
    for (std::size_t i = 1; i < definition.size(); ++i) {
        // The window itself is left out and still hidden, so a child made visible here appears
        // when the window does.
        if (auto *widget = widgetOf(definition[i].name))
            widget->setVisible(definition[i].visible);
    }
}

// The Tab key moves through the controls in tab order; the first of them has
// the focus when the window opens.
void Window::chainTabOrder(const WindowDefinition &definition)
{
    const auto order = tabOrder(definition);
    QWidget *previous = nullptr;
    for (const auto index : order) {
        auto *widget = widgetOf(definition[index].name);
        if (previous != nullptr && widget != nullptr)
            QWidget::setTabOrder(previous, widget);
        // An entry without a widget does not break the chain; the next one is linked to the last
        // widget found.
        previous = widget != nullptr ? widget : previous;
    }
    if (!order.empty()) {
        if (auto *first = widgetOf(definition[order.front()].name))
            first->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *Window::widgetOf(std::string_view name) const
{
    auto *control = find(name);
    return control != nullptr ? control->widget() : nullptr;
}

Window::~Window()
{
    // The controls' widgets go with the window; the pane releases its page first.
    m_controls.clear();
    m_widget.reset();
}

QWidget *Window::widget() const
{
    return m_widget.get();
}

Control *Window::find(std::string_view name) const
{
    // The map's std::less<> comparator allows a lookup by string_view without building a
    // std::string.
    const auto control = m_controls.find(name);
    return control == m_controls.end() ? nullptr : control->second.get();
}

std::optional<Value> Window::read(std::string_view control, Property property) const
{
    auto *found = find(control);
    return found != nullptr ? found->read(property) : std::nullopt;
}

bool Window::write(std::string_view control, Property property, const Value &value)
{
    auto *found = find(control);
    // False stands for an unknown name as well as for a write the control did not accept.
    return found != nullptr && found->write(property, value);
}

void Window::onClosed(std::function<void()> callback)
{
    m_widget->setClosedCallback(std::move(callback));
}

} // namespace tarnel::ui
