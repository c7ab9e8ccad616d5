#include "window.h"

#include "accessibility.h"
#include "gbk.h"
#include "main_window.h"

#include <QMouseEvent>

namespace tarnel::ui {

namespace {

// Raises `left button pressed` for the control whose own window the press
// lands on, before that control handles the press itself.
class LeftButtonWatcher final : public QObject {
public:
    LeftButtonWatcher(EventSink &events, QObject *parent)
        : QObject(parent)
        , m_events(events)
    {
    }

    void watch(QWidget *widget, std::string_view control)
    {
        m_names.emplace(widget, std::string(control));
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *press = static_cast<QMouseEvent *>(event);
        const auto name = m_names.find(watched);
        if (press->button() != Qt::LeftButton || name == m_names.end())
            return false;
        // A press that a child ignored travels on to its parent; it was
        // raised for the child already.
        const auto identity = std::make_pair(press->timestamp(), press->globalPosition());
        if (identity == m_lastPress)
            return false;
        m_lastPress = identity;

        const auto position = press->position().toPoint();
        EventArgs args;
        args.x = std::int32_t(std::uint16_t(position.x()));
        args.y = std::int32_t(std::uint16_t(position.y()));
        const auto modifiers = press->modifiers();
        args.keyState = (modifiers.testFlag(Qt::ControlModifier) ? keyStateCtrl : 0)
            | (modifiers.testFlag(Qt::ShiftModifier) ? keyStateShift : 0)
            | (modifiers.testFlag(Qt::AltModifier) ? keyStateAlt : 0);
        m_events.raise(name->second, leftButtonPressedKey, args);
        return false;
    }

private:
    EventSink &m_events;
    std::map<QObject *, std::string> m_names;
    std::pair<quint64, QPointF> m_lastPress{0, {-1e9, -1e9}};
};

std::unique_ptr<Control> makeControl(const ControlDefinition &definition, QWidget *parent,
    EventSink &events, const BrowserPaneFactory &createPane)
{
    switch (definition.kind) {
    case Kind::Label:
        return makeLabel(definition, parent, events);
    case Kind::EditBox:
        return makeEditBox(definition, parent, events);
    case Kind::PicBox:
        return makePicBox(definition, parent, events);
    case Kind::GroupBox:
        return makeGroupBox(definition, parent, events);
    case Kind::Button:
        return makeButton(definition, parent, events);
    case Kind::CheckBox:
        return makeCheckBox(definition, parent, events);
    case Kind::ProcessBar:
        return makeProcessBar(definition, parent, events);
    case Kind::HyperLinker:
        return makeHyperLinker(definition, parent, events);
    case Kind::Timer:
        return makeTimer(definition, parent, events);
    case Kind::HtmlViewer:
        return makeHtmlViewer(definition, createPane ? createPane(parent) : nullptr, events);
    case Kind::window:
        break;
    }
    return nullptr;
}

void applyFlags(QWidget &widget, const ControlDefinition &definition)
{
    widget.setGeometry(
        definition.rect.left, definition.rect.top, definition.rect.width, definition.rect.height);
    widget.setEnabled(!definition.disabled);
    if (!canTakeFocus(definition.kind))
        widget.setFocusPolicy(Qt::NoFocus);
    else
        widget.setFocusPolicy(definition.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    widget.setVisible(false);
}

} // namespace

std::unique_ptr<Window> Window::build(
    const WindowDefinition &definition, EventSink &events, const BrowserPaneFactory &createPane)
{
    if (!isReadable(definition))
        return nullptr;
    std::unique_ptr<Window> window(new Window);
    const auto &windowEntry = definition.front();
    window->m_widget
        = std::make_unique<MainWindowWidget>(std::get<WindowProperties>(windowEntry.properties));
    auto *main = window->m_widget.get();
    main->place(QSize(windowEntry.rect.width, windowEntry.rect.height));
    auto *watcher = new LeftButtonWatcher(events, main);
    watcher->watch(main, windowEntry.name);
    window->m_controls.emplace(
        std::string(windowEntry.name), makeWindowControl(windowEntry, *main, events));

    for (const auto index : creationOrder(definition)) {
        const auto &entry = definition[index];
        auto control = makeControl(entry, main, events, createPane);
        if (!control)
            return nullptr;
        if (auto *widget = control->widget()) {
            applyFlags(*widget, entry);
            watcher->watch(widget, entry.name);
        }
        window->m_controls.emplace(std::string(entry.name), std::move(control));
    }

    // Group members move into their group box; their rectangles are then
    // relative to it.
    for (std::size_t i = 1; i < definition.size(); ++i) {
        const auto &entry = definition[i];
        auto *widget = window->find(entry.name)->widget();
        if (entry.parent.empty() || widget == nullptr)
            continue;
        widget->setParent(window->find(entry.parent)->widget());
        widget->setGeometry(entry.rect.left, entry.rect.top, entry.rect.width, entry.rect.height);
    }

    for (auto &[name, control] : window->m_controls)
        control->placed();

    // Among siblings, list order is stacking order from the top down.
    for (std::size_t i = 1; i < definition.size(); ++i) {
        auto *widget = window->find(definition[i].name)->widget();
        if (widget == nullptr)
            continue;
        QWidget *above = nullptr;
        for (std::size_t j = i; j-- > 1;) {
            if (definition[j].parent == definition[i].parent) {
                above = window->find(definition[j].name)->widget();
                if (above != nullptr)
                    break;
            }
        }
        if (above != nullptr)
            widget->stackUnder(above);
        else
            widget->raise();
    }

    QWidget *previous = nullptr;
    for (const auto index : tabOrder(definition)) {
        auto *widget = window->find(definition[index].name)->widget();
        if (previous != nullptr && widget != nullptr)
            QWidget::setTabOrder(previous, widget);
        previous = widget != nullptr ? widget : previous;
    }

    for (std::size_t i = 1; i < definition.size(); ++i) {
        if (auto *widget = window->find(definition[i].name)->widget())
            widget->setVisible(definition[i].visible);
    }
    describeForAssistiveTechnology(definition, *window);

    const auto order = tabOrder(definition);
    if (!order.empty()) {
        if (auto *first = window->find(definition[order.front()].name)->widget())
            first->setFocus(Qt::OtherFocusReason);
    }
    return window;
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
    return found != nullptr && found->write(property, value);
}

void Window::onClosed(std::function<void()> callback)
{
    m_widget->setClosedCallback(std::move(callback));
}

} // namespace tarnel::ui
