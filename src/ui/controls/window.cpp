// The window kind: the main window itself, as the handlers see it.
#include "ui/controls/control.h"
#include "ui/gbk.h"
#include "ui/main_window.h"

namespace tarnel::ui {

namespace {

class WindowControl final : public Control {
public:
    WindowControl(const ControlDefinition &definition, MainWindowWidget &widget, EventSink &events)
        : Control(definition.name, events)
        , m_widget(&widget)
    {
        setCaption(gbkFromUtf8(std::get<WindowProperties>(definition.properties).caption));
    }

    QWidget *widget() const override { return m_widget; }

    std::optional<Value> read(Property property) override
    {
        if (property == Property::caption)
            return m_caption;
        return Control::read(property);
    }

    bool write(Property property, const Value &value) override
    {
        const auto *text = std::get_if<Text>(&value);
        if (property == Property::caption && text != nullptr) {
            setCaption(*text);
            return true;
        }
        const auto *flag = std::get_if<bool>(&value);
        if (property == Property::visible && flag != nullptr && *flag) {
            m_widget->showNormal();
            return true;
        }
        return Control::write(property, value);
    }

private:
    void setCaption(const Text &caption)
    {
        m_caption = caption;
        m_widget->setWindowTitle(fromGbk(caption));
    }

    QPointer<MainWindowWidget> m_widget;
    Text m_caption;
};

} // namespace

std::unique_ptr<Control> makeWindowControl(
    const ControlDefinition &definition, MainWindowWidget &widget, EventSink &events)
{
    return std::make_unique<WindowControl>(definition, widget, events);
}

} // namespace tarnel::ui
