// Label: a plain text window. A disabled label is drawn like an enabled one.
#include "ui/accessibility.h"
#include "ui/controls/captioned_control.h"
#include "ui/fonts.h"

#include <QPainter>

namespace tarnel::ui {

namespace {

class LabelWidget final : public QWidget {
public:
    LabelWidget(const LabelProperties &properties, QWidget *parent)
        : QWidget(parent)
        , m_properties(properties)
    {
        setAccessibleRole(*this, QAccessible::StaticText);
        setFont(resolveFont(properties.font));
    }

    // Stores the text for paintEvent and passes the same text to the window title and the
    // accessible name, so that what is drawn and what assistive tools read stay alike.
    void setCaption(const QString &caption)
    {
        m_caption = caption;
        setWindowTitle(caption);
        setAccessibleName(caption);
        // Draws at once instead of queueing an update, so a new caption is visible even while a
        // handler keeps the event loop waiting.
        repaint();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), resolveColour(m_properties.backColour, this));
        painter.setPen(toQColor(m_properties.textColour));
        painter.drawText(rect(), alignment(), m_caption);
    }

private:
    // Builds the drawText flags from the stored properties. Centred and bottom without wrapping
    // gives AlignHCenter, AlignBottom and TextSingleLine; the same label with wrapping gives
    // AlignHCenter, AlignTop and TextWordWrap.
    int alignment() const
    {
        int flags = 0;
        switch (m_properties.horizontalAlignment) {
        case HorizontalAlignment::left:
            flags |= Qt::AlignLeft;
            break;
        case HorizontalAlignment::centre:
            flags |= Qt::AlignHCenter;
            break;
        case HorizontalAlignment::right:
            flags |= Qt::AlignRight;
            break;
        }
        // Wrapped text starts at the top whatever the vertical alignment says, so this return has
        // to come before the second switch.
        if (m_properties.wordWrap)
            return flags | Qt::AlignTop | Qt::TextWordWrap;
        switch (m_properties.verticalAlignment) {
        case VerticalAlignment::top:
            flags |= Qt::AlignTop;
            break;
        case VerticalAlignment::centre:
            flags |= Qt::AlignVCenter;
            break;
        case VerticalAlignment::bottom:
            flags |= Qt::AlignBottom;
            break;
        }
        // In single-line mode Qt treats line breaks as spaces, so a caption with several lines is
        // drawn as one.
        return flags | Qt::TextSingleLine;
    }

    LabelProperties m_properties;
    QString m_caption;
};

// Leaves the caption to the base class and supplies only the step that puts it on the widget,
// displayCaption.
class LabelControl final : public CaptionedControl {
public:
    LabelControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : CaptionedControl(
            definition.name, events, std::get<LabelProperties>(definition.properties).caption)
        , m_widget(new LabelWidget(std::get<LabelProperties>(definition.properties), parent))
    {
        m_widget->setAccessibleDescription({});
        // Called here because displayCaption needs m_widget, which is not set until the base class
        // has been built; a virtual call from the base constructor would not reach this override
        // either.
        showCaption();
    }

    QWidget *widget() const override { return m_widget; }

private:
    void displayCaption(const QString &caption) override
    {
        // The parent may have deleted the widget already; the new caption is then not drawn
        // anywhere.
        if (m_widget)
            m_widget->setCaption(caption);
    }

    QPointer<LabelWidget> m_widget;
};

} // namespace

std::unique_ptr<Control> makeLabel(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<LabelControl>(definition, parent, events);
}

} // namespace tarnel::ui
