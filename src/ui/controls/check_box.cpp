// Check box: a captioned box the user ticks.
#include "ui/controls/control.h"
#include "ui/fonts.h"
#include "ui/gbk.h"

#include <QCheckBox>

namespace tarnel::ui {

namespace {

class CheckBoxControl final : public Control {
public:
    CheckBoxControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : Control(definition.name, events)
        , m_widget(new QCheckBox(parent))
    {
        const auto &properties = std::get<CheckBoxProperties>(definition.properties);
        m_widget->setFont(resolveFont(properties.font));
        auto palette = m_widget->palette();
        palette.setColor(QPalette::WindowText, toQColor(properties.textColour));
        m_widget->setPalette(palette);
        m_caption = gbkFromUtf8(properties.caption);
        m_widget->setText(fromGbk(m_caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_widget->setChecked(properties.checked);
        // QAbstractButton toggles its state before it emits clicked().
        QObject::connect(m_widget, &QCheckBox::clicked, m_widget, [this] { raise(clickKey); });
    }

    QWidget *widget() const override { return m_widget; }

    std::optional<Value> read(Property property) override
    {
        if (property == Property::checked)
            return m_widget->isChecked();
        if (property == Property::caption)
            return m_caption;
        return Control::read(property);
    }

    bool write(Property property, const Value &value) override
    {
        if (property != Property::checked)
            return Control::write(property, value);
        const auto *flag = std::get_if<bool>(&value);
        m_widget->setChecked(flag != nullptr && *flag);
        return true;
    }

private:
    QPointer<QCheckBox> m_widget;
    Text m_caption;
};

} // namespace

std::unique_ptr<Control> makeCheckBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<CheckBoxControl>(definition, parent, events);
}

} // namespace tarnel::ui
