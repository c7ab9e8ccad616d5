// Edit box: a one-line text field.
#include "contract/settings.h"
#include "text/gbk.h"
#include "ui/controls/control.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>

namespace tarnel::ui {

namespace {

// Until the user first clicks or types in the box, its focus selects the
// whole text, and so does a plain click (a drag keeps what it selects): what
// the user types then replaces the text it came with, as in an address bar.
class SelectAllUntilTouched final : public QObject {
public:
    explicit SelectAllUntilTouched(QLineEdit *box)
        : QObject(box)
        , m_box(box)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // After the press that brought the focus has placed the cursor.
            QTimer::singleShot(0, m_box, &QLineEdit::selectAll);
            break;
        case QEvent::MouseButtonRelease:
            if (!m_box->hasSelectedText())
                m_box->selectAll();
            touched();
            break;
        case QEvent::KeyPress:
            if (!isOnlyPassingBy(*static_cast<QKeyEvent *>(event)))
                touched();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Tab on the way through, or a modifier before its key.
    static bool isOnlyPassingBy(const QKeyEvent &key)
    {
        switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return true;
        default:
            return false;
        }
    }

    void touched()
    {
        m_box->removeEventFilter(this);
        deleteLater();
    }

    QLineEdit *m_box;
};

// "发送为：xn--fsqu00a.xn--fiqs8s" under "例子.中国", also as pasted with
// its scheme; no tip for a plain ASCII domain or for what is none.
void tipAsciiDomain(QLineEdit &box, const QString &text)
{
    const QUrl address = QUrl::fromUserInput(text.trimmed());
    const QString ascii = address.host(QUrl::FullyEncoded);
    const bool international = address.isValid() && ascii.contains(QStringLiteral("xn--"))
        && ascii != address.host(QUrl::PrettyDecoded);
    box.setToolTip(international
            ? QCoreApplication::translate("MainWindow", "发送为：%1").arg(ascii)
            : QString());
}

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
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, toQColor(properties.textColour));
            palette.setColor(group, QPalette::Base, resolveColour(properties.backColour, m_widget));
        }
        m_widget->setPalette(palette);
        m_widget->setText(text::fromGbk(content));
        m_widget->setCursorPosition(0);
        if (properties.selectAllUntilTouched)
            new SelectAllUntilTouched(m_widget);
        if (properties.tipsAsciiDomain) {
            QObject::connect(m_widget, &QLineEdit::textChanged, m_widget,
                [box = m_widget.data()](const QString &text) { tipAsciiDomain(*box, text); });
            tipAsciiDomain(*m_widget, m_widget->text());
        }
        if (!properties.enterClicks.empty()) {
            QObject::connect(m_widget, &QLineEdit::returnPressed, m_widget,
                [this, button = properties.enterClicks] { raiseFor(button, clickKey); });
        }
    }

    QWidget *widget() const override { return m_widget; }

    std::optional<Value> read(Property property) override
    {
        if (property == Property::content)
            return text::toGbk(m_widget->text());
        return Control::read(property);
    }

    bool write(Property property, const Value &value) override
    {
        const auto *text = std::get_if<Text>(&value);
        if (property != Property::content || text == nullptr)
            return Control::write(property, value);
        m_widget->setText(text::fromGbk(*text));
        return true;
    }

private:
    QPointer<QLineEdit> m_widget;
};

} // namespace

std::unique_ptr<Control> makeEditBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    const auto &properties = std::get<EditBoxProperties>(definition.properties);
    const auto content = properties.contentSource == ContentSource::makersDomain
        ? settings::makersDomain()
        : properties.content;
    return std::make_unique<EditBoxControl>(definition, parent, events, text::gbkFromUtf8(content));
}

} // namespace tarnel::ui
