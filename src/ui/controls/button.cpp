// Button: a push button that raises its click.
#include "ui/controls/control.h"
#include "ui/fonts.h"
#include "ui/gbk.h"

#include <QPushButton>

namespace tarnel::ui {

namespace {

class ButtonControl final : public Control {
public:
    ButtonControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : Control(definition.name, events)
        , m_widget(new QPushButton(parent))
    {
        const auto &properties = std::get<ButtonProperties>(definition.properties);
        m_widget->setFont(resolveFont(properties.font));
        m_widget->setAutoDefault(false);
        m_widget->setDefault(properties.defaultButton);
        setCaption(gbkFromUtf8(properties.caption));
        QObject::connect(m_widget, &QPushButton::clicked, m_widget, [this] { raise(clickKey); });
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
        if (property != Property::caption || text == nullptr)
            return Control::write(property, value);
        setCaption(*text);
        return true;
    }

private:
    void setCaption(const Text &caption)
    {
        m_caption = caption;
        // The caption is shown as it stands: no "&" mnemonics.
        m_widget->setText(fromGbk(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }

    QPointer<QPushButton> m_widget;
    Text m_caption;
};

} // namespace

std::unique_ptr<Control> makeButton(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<ButtonControl>(definition, parent, events);
}

} // namespace tarnel::ui
