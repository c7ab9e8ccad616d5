// Label: a plain text window. A disabled label is drawn like an enabled one.
#include "ui/accessibility.h"
#include "ui/controls/control.h"
#include "ui/fonts.h"
#include "ui/gbk.h"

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

    void setCaption(const QString &caption)
    {
        m_caption = caption;
        setWindowTitle(caption);
        setAccessibleName(caption);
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
        return flags | Qt::TextSingleLine;
    }

    LabelProperties m_properties;
    QString m_caption;
};

class LabelControl final : public Control {
public:
    LabelControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : Control(definition.name, events)
    {
        const auto &properties = std::get<LabelProperties>(definition.properties);
        m_widget = new LabelWidget(properties, parent);
        m_widget->setAccessibleDescription({});
        setCaption(gbkFromUtf8(properties.caption));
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
        if (m_widget)
            m_widget->setCaption(fromGbk(caption));
    }

    QPointer<LabelWidget> m_widget;
    Text m_caption;
};

} // namespace

std::unique_ptr<Control> makeLabel(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<LabelControl>(definition, parent, events);
}

} // namespace tarnel::ui
