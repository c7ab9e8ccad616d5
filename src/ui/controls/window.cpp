// The window kind: the main window itself, as the handlers see it.
#include "ui/controls/captioned_control.h"
#include "ui/main_window.h"

namespace tarnel::ui {

namespace {

class WindowControl final : public CaptionedControl {
public:
    WindowControl(const ControlDefinition &definition, MainWindowWidget &widget, EventSink &events)
        : CaptionedControl(
            definition.name, events, std::get<WindowProperties>(definition.properties).caption)
        , m_widget(&widget)
    {
        // Comes after m_widget is set, since displayCaption writes the title through it.
        showCaption();
    }

    QWidget *widget() const override { return m_widget; }

    bool write(Property property, const Value &value) override
    {
        const auto *flag = std::get_if<bool>(&value);
        // Only a write of true is handled here. Hiding, a value of another type and the other
        // properties go on to the base class.
        if (property == Property::visible && flag != nullptr && *flag) {
            // Besides showing a hidden window, this brings a minimised or maximised one back to
            // its normal size, which setVisible(true) would not do.
            m_widget->showNormal();
            return true;
        }
        return CaptionedControl::write(property, value);
    }

private:
    void displayCaption(const QString &caption) override { m_widget->setWindowTitle(caption); }

    // The window is passed in by reference and not owned; the pointer becomes null when it is
    // destroyed.
    QPointer<MainWindowWidget> m_widget;
};

} // namespace

std::unique_ptr<Control> makeWindowControl(
    const ControlDefinition &definition, MainWindowWidget &widget, EventSink &events)
{
    return std::make_unique<WindowControl>(definition, widget, events);
}

} // namespace tarnel::ui
