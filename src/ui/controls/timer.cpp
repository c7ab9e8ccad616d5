// Timer: no window of its own; one precise platform timer while the period is above 0.
#include "ui/controls/control.h"

#include <QTimer>

namespace tarnel::ui {

namespace {

class TimerControl final : public Control {
public:
    TimerControl(const ControlDefinition &definition, QObject *parent, EventSink &events)
        : Control(definition.name, events)
        , m_timer(new QTimer(parent))
    {
        // Coarse timers may fire 5% early or late; a run must not drift.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { raise(tickKey); });
        setPeriod(std::get<TimerProperties>(definition.properties).period);
    }

    QWidget *widget() const override { return nullptr; }

    std::optional<Value> read(Property property) override
    {
        if (property == Property::period)
            return m_period;
        return Control::read(property);
    }

    bool write(Property property, const Value &value) override
    {
        const auto *number = std::get_if<std::int32_t>(&value);
        if (property != Property::period || number == nullptr)
            return Control::write(property, value);
        setPeriod(*number);
        return true;
    }

private:
    void setPeriod(std::int32_t period)
    {
        period = std::max(period, 0);
        if (period == m_period)
            return; // a running timer keeps its phase
        m_period = period;
        m_timer->stop();
        if (period > 0)
            m_timer->start(period);
    }

    QPointer<QTimer> m_timer;
    std::int32_t m_period = 0;
};

} // namespace

std::unique_ptr<Control> makeTimer(
    const ControlDefinition &definition, QObject *parent, EventSink &events)
{
    return std::make_unique<TimerControl>(definition, parent, events);
}

} // namespace tarnel::ui
