// Check box: a captioned box the user ticks.
#include "ui/controls/captioned_control.h"
#include "ui/fonts.h"

#include <QCheckBox>

namespace tarnel::ui {

namespace {

// Its caption reads, but does not change.
class CheckBoxControl final : public CaptionedControl {
public:
    // CaptionWrites::refused makes later caption writes fail; the definition's caption is still
    // shown, since showCaption() does not look at that setting.
    CheckBoxControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : CaptionedControl(definition.name, events,
            std::get<CheckBoxProperties>(definition.properties).caption, CaptionWrites::refused)
        , m_widget(new QCheckBox(parent))
    {
        const auto &properties = std::get<CheckBoxProperties>(definition.properties);
        m_widget->setFont(resolveFont(properties.font));
        auto palette = m_widget->palette();
        // Only the text colour is changed, on a copy of the widget's own palette, so the other
        // colours stay as they were.
        palette.setColor(QPalette::WindowText, toQColor(properties.textColour));
        m_widget->setPalette(palette);
        showCaption();
        // setChecked() does not emit clicked(), so neither this initial state nor a later write
        // raises a click event.
        m_widget->setChecked(properties.checked);
        // QAbstractButton toggles its state before it emits clicked().
        QObject::connect(m_widget, &QCheckBox::clicked, m_widget, [this] { raise(clickKey); });
    }

    QWidget *widget() const override { return m_widget; }

    std::optional<Value> read(Property property) override
    {
        // The widget holds the only copy of the state, so a read sees the user's ticks as well as
        // written values.
        if (property == Property::checked)
            return m_widget->isChecked();
        return CaptionedControl::read(property);
    }

    bool write(Property property, const Value &value) override
    {
        if (property != Property::checked)
            return CaptionedControl::write(property, value);
        const auto *flag = std::get_if<bool>(&value);
        // A value that is not a bool, even the integer 1, clears the box, and the write still
        // counts as handled.
        m_widget->setChecked(flag != nullptr && *flag);
        return true;
    }

private:
    void displayCaption(const QString &caption) override
    {
        m_widget->setText(withoutMnemonics(caption));
    }

    // The parent widget owns the box; this pointer turns null when it is deleted.
    QPointer<QCheckBox> m_widget;
};

} // namespace

std::unique_ptr<Control> makeCheckBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<CheckBoxControl>(definition, parent, events);
}

} // namespace tarnel::ui
