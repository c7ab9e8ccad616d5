// Button: a push button that raises its click.
#include "ui/controls/captioned_control.h"
#include "ui/fonts.h"

#include <QPushButton>

namespace tarnel::ui {

namespace {

class ButtonControl final : public CaptionedControl {
public:
    // The base only stores the caption; it can be shown once m_widget exists, hence showCaption()
    // in the body.
    ButtonControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : CaptionedControl(
            definition.name, events, std::get<ButtonProperties>(definition.properties).caption)
        , m_widget(new QPushButton(parent))
    {
        const auto &properties = std::get<ButtonProperties>(definition.properties);
        m_widget->setFont(resolveFont(properties.font));
        // In a dialog, an auto-default button takes over Enter when it gets the focus; only the
        // definition's choice should count.
        m_widget->setAutoDefault(false);
        m_widget->setDefault(properties.defaultButton);
        showCaption();
        // The widget is the context object, so the connection ends with it. The lambda uses this
        // control, which must live as long as clicks can come.
        QObject::connect(m_widget, &QPushButton::clicked, m_widget, [this] { raise(clickKey); });
    }

    QWidget *widget() const override { return m_widget; }

private:
    void displayCaption(const QString &caption) override
    {
        m_widget->setText(withoutMnemonics(caption));
    }

    // Becomes null when the parent deletes the widget, and widget() then returns null.
    QPointer<QPushButton> m_widget;
};

} // namespace

std::unique_ptr<Control> makeButton(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<ButtonControl>(definition, parent, events);
}

} // namespace tarnel::ui
