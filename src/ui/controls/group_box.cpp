// Group box: a captioned frame around its member controls.
#include "text/gbk.h"
#include "text/translated.h"
#include "ui/controls/control.h"
#include "ui/fonts.h"

#include <QGroupBox>
#include <QPainter>

namespace tarnel::ui {

namespace {

// A plain etched frame with its caption on the top edge. Styles that tint
// the inside of a group frame would set the members' backgrounds apart.
class GroupFrame final : public QGroupBox {
public:
    GroupFrame(const GroupBoxProperties &properties, QWidget *parent)
        : QGroupBox(parent)
        , m_properties(properties)
    {
        setFont(resolveFont(properties.font));
        setTitle(text::fromGbk(text::translatedGbk(properties.caption)));
        setAlignment(Qt::AlignLeft);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // The top edge starts half a text line down so that it runs through the middle of the
        // caption: with a 12-pixel line height the frame begins at y = 6.
        const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
        painter.fillRect(rect(), resolveColour(m_properties.backColour, this));
        painter.setPen(palette().color(QPalette::Mid));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height. In a box 100 wide the dark outline covers x 0 to 98 and the light one below x 1
        // to 99, so the offset pair looks etched and both stay inside the widget.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, 0, 0));
        // The 4 extra pixels leave 2 on each side of the centred text.
        const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        // Has to come after both outlines: it wipes the piece of the top edge that would otherwise
        // strike through the caption.
        painter.fillRect(caption, resolveColour(m_properties.backColour, this));
        painter.setPen(toQColor(m_properties.textColour));
        painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
    }

private:
    GroupBoxProperties m_properties;
};

class GroupBoxControl final : public Control {
public:
    GroupBoxControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : Control(definition.name, events)
        , m_widget(new GroupFrame(std::get<GroupBoxProperties>(definition.properties), parent))
    {
    }

    QWidget *widget() const override { return m_widget; }

private:
    QPointer<GroupFrame> m_widget;
};

} // namespace

std::unique_ptr<Control> makeGroupBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<GroupBoxControl>(definition, parent, events);
}

} // namespace tarnel::ui
