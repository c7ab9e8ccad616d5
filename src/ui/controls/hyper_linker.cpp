// Hyperlink: draws its caption in the normal, hover or visited colour and
// opens its own address on a left-button press.
#include "contract/settings.h"
#include "text/gbk.h"
#include "text/translated.h"
#include "ui/accessibility.h"
#include "ui/assets.h"
#include "ui/controls/control.h"
#include "ui/fonts.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace tarnel::ui {

namespace {

class HyperlinkWidget final : public QWidget {
public:
    HyperlinkWidget(const HyperLinkerProperties &properties, QString webAddress, QWidget *parent)
        : QWidget(parent)
        , m_properties(properties)
        , m_webAddress(std::move(webAddress))
    {
        setAccessibleRole(*this, QAccessible::Link, true);
        setFont(resolveFont(properties.font));
        setCursor(handPointer());
        setMouseTracking(true);
        m_caption = text::fromGbk(text::translatedGbk(properties.caption));
        setAccessibleName(m_caption);
    }

    // The caption is drawn whole: a rectangle narrower than its one line grows
    // to the right, from the same left edge.
    void fitCaption()
    {
        // The 2 spare pixels leave one on each side of the centred caption. A caption 100 pixels
        // wide in a box of 80 widens it to 102; a box of 150 stays as it is, since the widget
        // never shrinks here.
        const auto needed = QFontMetrics(font()).horizontalAdvance(m_caption) + 2;
        if (needed > width())
            resize(needed, height());
        setAccessibleDescription(target());
    }

    bool isHovered() const { return m_hovered; }
    bool isVisited() const { return m_visited; }

    QString target() const
    {
        if (m_properties.linkKind == 1)
            return m_webAddress;
        const auto email = text::fromGbk(text::gbkFromUtf8(m_properties.emailAddress));
        return email.isEmpty() ? QString() : QStringLiteral("mailto:") + email;
    }

    void open()
    {
        const auto address = target();
        // Visited reflects the latest press only: it becomes true when the desktop accepts the
        // address, and false again when a later press fails. The empty test comes first so that
        // openUrl is not called without an address.
        m_visited
            = !address.isEmpty() && QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), resolveColour(m_properties.backColour, this));
        // Hover wins over visited, so a visited link still reacts to the pointer and returns to
        // the visited colour when it leaves.
        const auto &colour = m_hovered ? m_properties.hoverColour
            : m_visited                ? m_properties.visitedColour
                                       : m_properties.normalColour;
        painter.setPen(toQColor(colour));
        // With no caption the link shows the address it opens.
        const auto text = m_caption.isEmpty() ? target() : m_caption;
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // While a button is held Qt keeps sending moves to this widget even when the pointer is
        // outside it, so the position is tested instead of assuming that a move means hovering.
        setHovered(rect().contains(event->position().toPoint()));
    }

    void enterEvent(QEnterEvent *) override { setHovered(true); }
    void leaveEvent(QEvent *) override { setHovered(false); }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Opens on the press, not on the release; other buttons do nothing.
        if (event->button() == Qt::LeftButton)
            open();
    }

    // The second press of a double-click opens nothing more.
    void mouseDoubleClickEvent(QMouseEvent *) override { }

private:
    void setHovered(bool hovered)
    {
        // Moves arrive for each step of the pointer; only a real change of state costs a repaint.
        if (hovered == m_hovered)
            return;
        m_hovered = hovered;
        update();
    }

    HyperLinkerProperties m_properties;
    QString m_webAddress;
    QString m_caption;
    bool m_hovered = false;
    bool m_visited = false;
};

class HyperlinkControl final : public Control {
public:
    HyperlinkControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : Control(definition.name, events)
    {
        const auto page = settings::makersPage;
        // The length is passed along with the pointer, so the conversion does not depend on a
        // terminating zero.
        m_widget = new HyperlinkWidget(std::get<HyperLinkerProperties>(definition.properties),
            QString::fromUtf8(page.data(), qsizetype(page.size())), parent);
    }

    QWidget *widget() const override { return m_widget; }
    // Waits for the final rectangle, because the caption's width is compared with the width the
    // widget has by then. Measured in the constructor, it would be compared with a size that is
    // still to be replaced.
    void placed() override { m_widget->fitCaption(); }

private:
    // The parent widget owns the link; this pointer becomes null when the parent deletes it.
    QPointer<HyperlinkWidget> m_widget;
};

} // namespace

std::unique_ptr<Control> makeHyperLinker(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<HyperlinkControl>(definition, parent, events);
}

} // namespace tarnel::ui
