#include "cli/headless_window.h"

#include "contract/settings.h"
#include "text/gbk.h"
#include "text/translated.h"

#include <QTimer>

#include <algorithm>
#include <type_traits>

namespace tarnel::cli {

namespace {

using ui::Property;

// The bar keeps its integers within these, as the platform's bar does.
constexpr std::int32_t barLowest = 0;
constexpr std::int32_t barHighest = 32767;

bool isBarProperty(Property property)
{
    return property == Property::position || property == Property::minimum
        || property == Property::maximum;
}

} // namespace

HeadlessWindow::HeadlessWindow(const ui::WindowDefinition &definition, run::Handlers handlers,
    ui::RunServices &services, ui::BrowserPane &pane, int millisecondsPerSecond, QObject *parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
    , m_services(services)
    , m_pane(pane)
    , m_millisecondsPerSecond(millisecondsPerSecond)
{
    for (const ui::ControlDefinition &entry : definition) {
        for (const ui::Binding &binding : entry.bindings)
            m_bindings[{std::string(entry.name), binding.definitionKey}] = binding.handler;
        setUp(entry);
    }
}

HeadlessWindow::~HeadlessWindow()
{
    m_pane.onLoadFailed({});
}

void HeadlessWindow::setUp(const ui::ControlDefinition &entry)
{
    const std::string name(entry.name);
    m_values[{name, Property::visible}] = entry.visible;
    m_values[{name, Property::disabled}] = entry.disabled;
    std::visit(
        [&](const auto &properties) {
            using Properties = std::decay_t<decltype(properties)>;
            if constexpr (requires { properties.caption; })
                m_values[{name, Property::caption}] = text::translatedGbk(properties.caption);
            if constexpr (std::is_same_v<Properties, ui::EditBoxProperties>) {
                m_values[{name, Property::content}]
                    = properties.contentSource == ui::ContentSource::makersDomain
                    ? ui::Text(settings::makersDomain())
                    : text::gbkFromUtf8(properties.content);
            } else if constexpr (std::is_same_v<Properties, ui::CheckBoxProperties>) {
                m_values[{name, Property::checked}] = properties.checked;
            } else if constexpr (std::is_same_v<Properties, ui::ProcessBarProperties>) {
                m_values[{name, Property::minimum}]
                    = std::clamp(properties.minimum, barLowest, barHighest);
                m_values[{name, Property::maximum}]
                    = std::clamp(properties.maximum, barLowest, barHighest);
                m_values[{name, Property::position}]
                    = std::clamp(properties.position, barLowest, barHighest);
            } else if constexpr (std::is_same_v<Properties, ui::TimerProperties>) {
                auto &timer = m_timers[name];
                timer.timer = new QTimer(this);
                // As the window's timer: a run must not drift.
                timer.timer->setTimerType(Qt::PreciseTimer);
                connect(timer.timer, &QTimer::timeout, this,
                    [this, name] { raise(name, ui::tickKey); });
                setPeriod(timer, properties.period);
            } else if constexpr (std::is_same_v<Properties, ui::HtmlViewerProperties>) {
                m_paneName = name;
                m_pane.setOffline(properties.offline);
                // Nobody could answer a page's dialog: each gets its safe answer.
                m_pane.setSilent(true);
                m_pane.setFontSize(properties.fontSize);
                if (!properties.address.empty())
                    m_pane.setAddress(QString::fromUtf8(
                        properties.address.data(), qsizetype(properties.address.size())));
                m_pane.onLoadFailed([this](const ui::PaneLoadFailure &failure) {
                    ui::EventArgs args;
                    args.failure = failure.failure;
                    args.status = failure.status;
                    args.address = text::toGbk(failure.address);
                    raise(m_paneName, ui::loadFailedKey, args);
                });
            }
        },
        entry.properties);
}

void HeadlessWindow::raise(
    std::string_view control, std::int32_t definitionKey, const ui::EventArgs &args)
{
    const auto binding = m_bindings.find(std::make_pair(std::string(control), definitionKey));
    if (binding == m_bindings.end())
        return;
    const auto handler = m_handlers.find(binding->second);
    if (handler != m_handlers.end() && handler->second)
        handler->second(*this, m_services, args);
}

ui::Value HeadlessWindow::read(std::string_view control, Property property)
{
    if (control == m_paneName && property == Property::address)
        return text::toGbk(m_pane.address());
    if (property == Property::period) {
        if (const auto timer = m_timers.find(control); timer != m_timers.end())
            return timer->second.period;
    }
    const auto found = m_values.find({std::string(control), property});
    // A property the control lacks reads as its type's empty value, as in the frame.
    return found == m_values.end() ? ui::Value(ui::Text()) : found->second;
}

void HeadlessWindow::write(std::string_view control, Property property, const ui::Value &value)
{
    if (control == m_paneName && property == Property::address) {
        if (const auto *text = std::get_if<ui::Text>(&value))
            m_pane.setAddress(text::fromGbk(*text));
    } else if (const auto timer = m_timers.find(control);
               property == Property::period && timer != m_timers.end()) {
        if (const auto *period = std::get_if<std::int32_t>(&value))
            setPeriod(timer->second, *period);
    } else {
        const auto found = m_values.find({std::string(control), property});
        if (found == m_values.end() || found->second.index() != value.index())
            return; // the control lacks it, as a write to the frame would find
        found->second = value;
        if (isBarProperty(property))
            found->second = std::clamp(std::get<std::int32_t>(value), barLowest, barHighest);
    }
    if (m_writeObserver)
        m_writeObserver(control, property, read(control, property));
}

void HeadlessWindow::setPeriod(Timer &timer, std::int32_t period)
{
    period = std::max(period, 0);
    if (period == timer.period)
        return; // a running timer keeps its phase
    timer.period = period;
    timer.timer->stop();
    if (period > 0) {
        const qint64 scaled = qint64(period) * m_millisecondsPerSecond / realMillisecondsPerSecond;
        timer.timer->start(int(std::max<qint64>(scaled, 1)));
    }
}

ui::Text HeadlessWindow::say(const ui::Words &words)
{
    return text::said(words);
}

void HeadlessWindow::showMessage(const ui::Text &message)
{
    if (m_messageObserver)
        m_messageObserver(message);
}

} // namespace tarnel::cli
