#include "ui/controls/captioned_control.h"

#include "text/gbk.h"
#include "text/translated.h"

namespace tarnel::ui {

CaptionedControl::CaptionedControl(
    std::string_view name, EventSink &events, std::string_view caption, CaptionWrites writes)
    : Control(name, events)
    , m_caption(text::translatedGbk(caption))
    , m_writes(writes)
{
}

std::optional<Value> CaptionedControl::read(Property property)
{
    if (property == Property::caption)
        return m_caption;
    return Control::read(property);
}

bool CaptionedControl::write(Property property, const Value &value)
{
    const auto *text = std::get_if<Text>(&value);
    // Control::write() takes no captions, so a refused or non-text caption write returns false and
    // leaves m_caption alone.
    if (property != Property::caption || text == nullptr || m_writes == CaptionWrites::refused)
        return Control::write(property, value);
    m_caption = *text;
    showCaption();
    return true;
}

void CaptionedControl::showCaption()
{
    displayCaption(text::fromGbk(m_caption));
}

QString withoutMnemonics(QString caption)
{
    // Qt draws "&&" as one "&", so "A&B" shows as written and sets no shortcut.
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace tarnel::ui
