// Progress bar: stored bounds and position, each kept in [0, 32767].
#include "ui/controls/control.h"

#include <QProgressBar>

#include <algorithm>

namespace tarnel::ui {

namespace {

// Out-of-range values are pulled to the nearest end, not refused: -5 becomes 0 and 40000 becomes
// 32767.
constexpr std::int32_t clampToBar(std::int32_t value)
{
    return std::clamp<std::int32_t>(value, 0, 32767);
}

class ProgressBarControl final : public Control {
public:
    ProgressBarControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : Control(definition.name, events)
        , m_widget(new QProgressBar(parent))
    {
        const auto &properties = std::get<ProcessBarProperties>(definition.properties);
        m_widget->setOrientation(properties.vertical ? Qt::Vertical : Qt::Horizontal);
        m_widget->setTextVisible(false);
        // Each value is clamped on its own and not against the others, so a minimum above the
        // maximum is stored as given; update() copes with that.
        m_minimum = clampToBar(properties.minimum);
        m_maximum = clampToBar(properties.maximum);
        m_position = clampToBar(properties.position);
        update();
    }

    QWidget *widget() const override { return m_widget; }

    std::optional<Value> read(Property property) override
    {
        switch (property) {
        case Property::position:
            // Returns the stored position, which can differ from the one shown: with a maximum of
            // 100 a position of 150 reads as 150 while the bar stands at 100.
            return m_position;
        case Property::minimum:
            return m_minimum;
        case Property::maximum:
            return m_maximum;
        default:
            return Control::read(property);
        }
    }

    bool write(Property property, const Value &value) override
    {
        const auto *number = std::get_if<std::int32_t>(&value);
        // The switch only picks the field to change, so the type check, the clamp and the redraw
        // are written once for all three properties.
        std::int32_t *stored = nullptr;
        switch (property) {
        case Property::position:
            stored = &m_position;
            break;
        case Property::minimum:
            stored = &m_minimum;
            break;
        case Property::maximum:
            stored = &m_maximum;
            break;
        default:
            return Control::write(property, value);
        }
        // For a property the bar has, a value that is not a number is refused here and nothing
        // changes; unknown properties have already gone to the base class.
        if (number == nullptr)
            return false;
        *stored = clampToBar(*number);
        update();
        return true;
    }

private:
    void update()
    {
        // QProgressBar needs its lower bound first, so bounds stored the wrong way round are
        // sorted for the widget while the fields keep them. With minimum 80, maximum 20 and
        // position 50, the range is 20 to 80 and the shown value is min(max(50, 80), 20) = 20, an
        // empty bar.
        const auto low = std::min(m_minimum, m_maximum);
        const auto high = std::max(m_minimum, m_maximum);
        // Shown: the position raised to the minimum, then lowered to the maximum.
        const auto shown = std::min(std::max(m_position, m_minimum), m_maximum);
        // The range goes before the value, because QProgressBar ignores a value outside its
        // current range.
        m_widget->setRange(low, high);
        m_widget->setValue(std::clamp(shown, low, high));
        // Shows the progress at once, even if the handler that wrote it does not return to the
        // event loop for a while.
        m_widget->repaint();
    }

    QPointer<QProgressBar> m_widget;
    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 0;
    // Kept apart from the widget's value so that a position beyond the bounds is not lost: 150
    // under a maximum of 100 appears in full once the maximum is raised to 200.
    std::int32_t m_position = 0;
};

} // namespace

std::unique_ptr<Control> makeProcessBar(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<ProgressBarControl>(definition, parent, events);
}

} // namespace tarnel::ui
