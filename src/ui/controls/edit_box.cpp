// Edit box: a one-line text field.
#include "contract/settings.h"
#include "ui/controls/control.h"
#include "ui/fonts.h"
#include "ui/gbk.h"

#include <QLineEdit>

namespace tarnel::ui {

namespace {

class EditBoxControl final : public Control {
public:
    EditBoxControl(const ControlDefinition &definition, QWidget *parent, EventSink &events,
        const Text &content)
        : Control(definition.name, events)
        , m_widget(new QLineEdit(parent))
    {
        const auto &properties = std::get<EditBoxProperties>(definition.properties);
        m_widget->setFont(resolveFont(properties.font));
        m_widget->setFrame(properties.border != 0);
        auto palette = m_widget->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, toQColor(properties.textColour));
            palette.setColor(group, QPalette::Base, resolveColour(properties.backColour, m_widget));
        }
        m_widget->setPalette(palette);
        m_widget->setText(fromGbk(content));
        m_widget->setCursorPosition(0);
    }

    QWidget *widget() const override { return m_widget; }

    std::optional<Value> read(Property property) override
    {
        if (property == Property::content)
            return toGbk(m_widget->text());
        return Control::read(property);
    }

    bool write(Property property, const Value &value) override
    {
        const auto *text = std::get_if<Text>(&value);
        if (property != Property::content || text == nullptr)
            return Control::write(property, value);
        m_widget->setText(fromGbk(*text));
        return true;
    }

private:
    QPointer<QLineEdit> m_widget;
};

} // namespace

std::unique_ptr<Control> makeEditBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    const auto &properties = std::get<EditBoxProperties>(definition.properties);
    const auto content = properties.contentSource == ContentSource::makersDomain
        ? settings::makersDomain()
        : properties.content;
    return std::make_unique<EditBoxControl>(definition, parent, events, gbkFromUtf8(content));
}

} // namespace tarnel::ui
