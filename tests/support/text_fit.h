// Whether a window's texts fit where they are drawn, measured in each
// widget's own font: the labels, buttons, check boxes, tabs and column
// headers in sight under a window, in the language installed for the test.
#pragma once

#include "start/start_up.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTranslator>

namespace tarnel::testing {

// The program's language from now on, as its start would install it for
// TARNEL_LANGUAGE=`language` ("en" or "zh_CN"); texts made after this read it.
inline void useLanguage(const char *language)
{
    for (QTranslator *translator : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly))
        delete translator; // which takes it out of the application
    qputenv("TARNEL_LANGUAGE", language);
    start::installTranslators();
}

// The room a button or check box gives its text beside its own parts.
inline int buttonTextRoom(const QAbstractButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const bool checkBox = button.inherits("QCheckBox") || button.inherits("QRadioButton");
    const QRect contents = button.style()->subElementRect(
        checkBox ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, &button);
    return contents.width();
}

namespace fit {

inline QString shown(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

inline QString where(const QWidget &widget)
{
    const QString name = widget.objectName();
    return QString::fromLatin1(widget.metaObject()->className())
        + (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
}

inline QString cut(const QWidget &widget, const QString &text, QSize needed, QSize room)
{
    return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(where(widget), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// A label's text within its contents less its margin: no line (or word of
// a word-wrapped one) wider than they are; a plain label as high as its
// lines, a word-wrapped one as high as it says it needs for its width
// (heightForWidth, what a layout gives it).
inline void label(const QLabel &label, QStringList &cuts)
{
    if (label.text().isEmpty())
        return;
    const QRect room = label.contentsRect().adjusted(
        label.margin(), label.margin(), -label.margin(), -label.margin());
    const QFontMetrics metrics = label.fontMetrics();
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    const int width = rich
        ? 0
        : metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, label.text()).width();
    const int lines = int(label.text().count(QLatin1Char('\n'))) + 1;
    const int height = label.wordWrap() ? label.heightForWidth(label.width())
                                        : metrics.lineSpacing() * (lines - 1) + metrics.height();
    if (width > room.width() || height > (label.wordWrap() ? label.height() : room.height()))
        cuts.append(cut(label, label.text(), {width, height}, room.size()));
}

inline void button(const QAbstractButton &button, QStringList &cuts)
{
    const QString text = shown(button.text());
    const int needed = QFontMetrics(button.font()).horizontalAdvance(text);
    const int room = buttonTextRoom(button);
    if (needed > room)
        cuts.append(cut(button, text, {needed, 0}, {room, 0}));
}

// A tab's text beside the style's room at its sides, its tab within the bar.
inline void tabs(const QTabBar &bar, QStringList &cuts)
{
    const QFontMetrics metrics(bar.font());
    const int sides = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
    for (int tab = 0; tab < bar.count(); ++tab) {
        const QString text = shown(bar.tabText(tab));
        const QRect rect = bar.tabRect(tab);
        const int needed = metrics.horizontalAdvance(text) + sides;
        if (needed > rect.width() || rect.right() >= bar.width())
            cuts.append(cut(bar, text, {needed, 0}, {rect.width(), 0}));
    }
}

// Each column's header text and the style's margins at its sides, whether
// the column is scrolled into sight or not: the window fits its columns
// to their contents and headers once it has rows.
inline void headers(const QHeaderView &header, QStringList &cuts)
{
    if (header.orientation() != Qt::Horizontal || header.model() == nullptr)
        return;
    const QFontMetrics metrics(header.font());
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section))
            continue;
        const QString text
            = header.model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        const int needed = metrics.horizontalAdvance(text) + margins;
        if (needed > header.sectionSize(section))
            cuts.append(cut(header, text, {needed, 0}, {header.sectionSize(section), 0}));
    }
}

} // namespace fit

// What the texts in sight under `root` (itself included) need beyond their
// room, one line each; empty when every text fits.
inline QStringList cutTexts(const QWidget &root)
{
    QList<const QWidget *> widgets{&root};
    for (const QWidget *child : root.findChildren<QWidget *>())
        widgets.append(child);
    QStringList cuts;
    for (const QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            fit::label(*label, cuts);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            fit::button(*button, cuts);
        else if (const auto *bar = qobject_cast<const QTabBar *>(widget))
            fit::tabs(*bar, cuts);
        else if (const auto *header = qobject_cast<const QHeaderView *>(widget))
            fit::headers(*header, cuts);
    }
    return cuts;
}

} // namespace tarnel::testing
