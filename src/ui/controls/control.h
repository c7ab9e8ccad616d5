// One control of the main window, as the handlers see it through the contract.
#pragma once

#include "contract/contract.h"
#include "ui/window_definition.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnel::ui {

class BrowserPane;
class MainWindowWidget;

// Where controls raise their events; the frame decides whether they reach a handler.
class EventSink {
public:
    virtual void raise(std::string_view control, std::int32_t definitionKey, const EventArgs &args)
        = 0;

protected:
    ~EventSink() = default;
};

class Control {
public:
    Control(std::string_view name, EventSink &events);
    virtual ~Control() = default;
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    std::string_view name() const { return m_name; }

    // The control's own window, or nullptr for a control that has none.
    virtual QWidget *widget() const = 0;

    // Nullopt, or false, for a property the kind does not have.
    virtual std::optional<Value> read(Property property);
    virtual bool write(Property property, const Value &value);

    // Called once the control has its final parent and rectangle.
    virtual void placed() { }

protected:
    void raise(std::int32_t definitionKey, const EventArgs &args = {});
    // An event of another control that this one stands in for, as Enter in
    // an edit box clicks a button.
    void raiseFor(std::string_view control, std::int32_t definitionKey, const EventArgs &args = {});

private:
    std::string m_name;
    EventSink &m_events;
};

// The colour that a stored colour value stands for on this platform.
QColor resolveColour(const Colour &colour, const QWidget *widget);
QColor toQColor(const Rgb &rgb);

std::unique_ptr<Control> makeWindowControl(
    const ControlDefinition &, MainWindowWidget &widget, EventSink &);
std::unique_ptr<Control> makeLabel(const ControlDefinition &, QWidget *parent, EventSink &);
std::unique_ptr<Control> makeEditBox(const ControlDefinition &, QWidget *parent, EventSink &);
std::unique_ptr<Control> makePicBox(const ControlDefinition &, QWidget *parent, EventSink &);
std::unique_ptr<Control> makeGroupBox(const ControlDefinition &, QWidget *parent, EventSink &);
std::unique_ptr<Control> makeButton(const ControlDefinition &, QWidget *parent, EventSink &);
std::unique_ptr<Control> makeCheckBox(const ControlDefinition &, QWidget *parent, EventSink &);
std::unique_ptr<Control> makeProcessBar(const ControlDefinition &, QWidget *parent, EventSink &);
std::unique_ptr<Control> makeHyperLinker(const ControlDefinition &, QWidget *parent, EventSink &);
std::unique_ptr<Control> makeTimer(const ControlDefinition &, QObject *parent, EventSink &);
// Nullptr when the pane cannot be created.
std::unique_ptr<Control> makeHtmlViewer(const ControlDefinition &, BrowserPane *pane, EventSink &);

} // namespace tarnel::ui
