// The kinds that map onto the toolkit's own widgets: edit box, button,
// check box and group frame.
#include "contract/settings.h"
#include "ui/control.h"
#include "ui/fonts.h"
#include "ui/gbk.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace tarnel::ui {

namespace {

// Keeps no copy of the text: content is read from and written to the line edit itself, converted
// between GBK and the widget's own string each time, so a read sees what the user has typed.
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
        // The disabled group is left out, so a disabled edit box keeps the colours its palette
        // already had for that state.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, toQColor(properties.textColour));
            palette.setColor(group, QPalette::Base, resolveColour(properties.backColour, m_widget));
        }
        m_widget->setPalette(palette);
        m_widget->setText(fromGbk(content));
        // setText() leaves the cursor at the end; going back to 0 shows the beginning of a text
        // that is longer than the box.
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
        // A content write that carries something other than Text is handed to the base class
        // together with the other properties.
        if (property != Property::content || text == nullptr)
            return Control::write(property, value);
        m_widget->setText(fromGbk(*text));
        return true;
    }

private:
    // The widget belongs to its Qt parent, not to the control. The QPointer turns null when Qt
    // deletes the widget, so widget() then returns null; read() and write() need it alive.
    QPointer<QLineEdit> m_widget;
};

// Keeps the GBK caption beside the widget's text, because that text has its ampersands doubled and
// would not read back as it was written.
class ButtonControl final : public Control {
public:
    ButtonControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : Control(definition.name, events)
        , m_widget(new QPushButton(parent))
    {
        const auto &properties = std::get<ButtonProperties>(definition.properties);
        m_widget->setFont(resolveFont(properties.font));
        // With auto-default off, gaining the focus does not make this the default button; that is
        // left to the defaultButton property.
        m_widget->setAutoDefault(false);
        m_widget->setDefault(properties.defaultButton);
        setCaption(gbkFromUtf8(properties.caption));
        // The widget is the connection's context, so the connection ends with it. The lambda holds
        // this, so no click may arrive once the control is gone.
        QObject::connect(m_widget, &QPushButton::clicked, m_widget, [this] { raise(clickKey); });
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
    // Used by the constructor and write(), which keeps m_caption and the shown text in step. For
    // "A&B" m_caption stays "A&B" while the widget gets "A&&B", which Qt draws as "A&B".
    void setCaption(const Text &caption)
    {
        m_caption = caption;
        // The caption is shown as it stands: no "&" mnemonics.
        m_widget->setText(fromGbk(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }

    QPointer<QPushButton> m_widget;
    Text m_caption;
};

// The caption is set once, in the constructor; a later caption write goes to the base class. The
// checked state lives in the widget alone.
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
        // setChecked() does not emit clicked(), so neither the initial state nor a later write()
        // raises a click event.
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
        // A value that is not a bool clears the tick, and the write still counts as handled.
        const auto *flag = std::get_if<bool>(&value);
        m_widget->setChecked(flag != nullptr && *flag);
        return true;
    }

private:
    QPointer<QCheckBox> m_widget;
    Text m_caption;
};

// A plain etched frame with its caption on the top edge. Styles that tint
// the inside of a group frame would set the members' backgrounds apart.
class GroupFrame final : public QGroupBox {
public:
    GroupFrame(const GroupBoxProperties &properties, QWidget *parent)
        : QGroupBox(parent)
        , m_properties(properties)
    {
        setFont(resolveFont(properties.font));
        // Ampersands are not doubled here: paintEvent() draws the title without
        // Qt::TextShowMnemonic, so they show as they are.
        setTitle(fromGbk(gbkFromUtf8(properties.caption)));
        setAlignment(Qt::AlignLeft);
    }

protected:
    // Paints everything itself and does not call the base class, so the style adds nothing. The
    // order matters: background, frame, a patch that breaks the frame line, then the caption on
    // it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // The top edge starts half a text line down, behind the middle of the caption: at y = 7
        // for a font height of 14.
        const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
        painter.fillRect(rect(), resolveColour(m_properties.backColour, this));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        // The light rectangle lies one pixel right of and below the first, which gives the etched
        // look. In a box 416 wide the first covers x 0 to 414 and this one 1 to 415.
        painter.drawRect(frame.adjusted(1, 1, 0, 0));
        // Four pixels wider than the title, so the centred text has two on each side; a 24-pixel
        // title gives a patch from x = 8 that is 28 wide.
        const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        painter.fillRect(caption, resolveColour(m_properties.backColour, this));
        painter.setPen(toQColor(m_properties.textColour));
        painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
    }

private:
    GroupBoxProperties m_properties;
};

// Overrides neither read() nor write(), so property requests are answered by the base class.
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

// Chooses the starting text here, from the settings or from the definition, so that the control
// receives finished GBK and need not know the source.
std::unique_ptr<Control> makeEditBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    const auto &properties = std::get<EditBoxProperties>(definition.properties);
    const auto content = properties.contentSource == ContentSource::makersDomain
        ? settings::makersDomain()
        : properties.content;
    return std::make_unique<EditBoxControl>(definition, parent, events, gbkFromUtf8(content));
}

// The definition must carry ButtonProperties, or std::get in the constructor throws
// std::bad_variant_access. The other makers need their own kind's record in the same way.
std::unique_ptr<Control> makeButton(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<ButtonControl>(definition, parent, events);
}

std::unique_ptr<Control> makeCheckBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<CheckBoxControl>(definition, parent, events);
}

std::unique_ptr<Control> makeGroupBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<GroupBoxControl>(definition, parent, events);
}

} // namespace tarnel::ui
