/*
 * Draws a domain's runs as stacked bars, linked below and named on top, on a scale that fits the
 * tallest run. setRuns keeps the list, writes the same figures into the accessible description and
 * asks for a repaint; paintEvent then works out the whole layout anew from the kept list and the
 * widget's present size. The runs must come oldest first, because the bars go from left to right
 * in list order and the dates below are taken from the two ends.
 */
#include "history_window/domain_chart.h"

#include "history_window/window_texts.h"

#include <QPainter>

#include <algorithm>

namespace tarnel::history_window {

namespace {

using namespace Qt::StringLiterals;

const QColor linkedColour(0x2e, 0x7d, 0x32);
const QColor namedColour(0xf9, 0xa8, 0x25);

} // namespace

DomainChart::DomainChart(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(texts::tr(texts::chartName));
    setMinimumHeight(120);
}

QSize DomainChart::sizeHint() const
{
    return {480, 150};
}

void DomainChart::setRuns(QList<RunCounts> runs)
{
    m_runs = std::move(runs);
    // A screen reader gets the figures that the bars show.
    QStringList figures;
    for (const RunCounts &run : m_runs) {
        figures.append(texts::tr(texts::chartRun)
                           .arg(run.started.toLocalTime().toString(u"MM-dd HH:mm"_s))
                           .arg(run.linked)
                           .arg(run.named));
    }
    setAccessibleDescription(figures.isEmpty() ? texts::tr(texts::chartNoRuns)
                                               : figures.join(texts::tr(texts::chartRunSeparator)));
    update();
}

void DomainChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();
    painter.setPen(palette().text().color());
    painter.drawText(QRect(8, 4, width() - 16, line), Qt::AlignLeft | Qt::AlignVCenter,
        texts::tr(texts::chartTitle));
    if (m_runs.isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter, texts::tr(texts::chartEmpty));
        return;
    }

    // Starting at 1 keeps the divisions below from dividing by zero when no run linked or named.
    int top = 1;
    for (const RunCounts &run : m_runs)
        top = std::max(top, run.linked + run.named);
    const int labelWidth = metrics.horizontalAdvance(QString::number(top)) + 12;
    // The title and half of the top label fit above the plot, the dates below it. With a height of
    // 150 and lines of 16, the plot starts at 40 and is 90 high, which leaves 20 for the dates.
    const QRect plot(labelWidth, 8 + 2 * line, width() - labelWidth - 8, height() - 12 - 3 * line);
    painter.drawText(QRect(0, plot.top() - line / 2, plot.left() - 4, line),
        Qt::AlignRight | Qt::AlignVCenter, QString::number(top));
    painter.drawText(QRect(0, plot.bottom() - line / 2, plot.left() - 4, line),
        Qt::AlignRight | Qt::AlignVCenter, u"0"_s);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    // The return above for an empty list is what keeps this division, and first() and last()
    // below, valid.
    const double slot = double(plot.width()) / double(m_runs.size());
    // A bar a run, no wider than a thumb when the runs are few.
    const double bar = std::clamp(slot * 0.7, 1.0, 36.0);
    // Each bar is centred in its slot: 4 runs on a width of 400 give slots of 100, bars held to 36
    // and 32 free on either side. Heights share one scale: with a top of 10 and a plot 90 high, 4
    // linked take 36 and 3 named take 27, drawn from where the linked part ends.
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        const RunCounts &run = m_runs.at(i);
        const double x = plot.left() + i * slot + (slot - bar) / 2;
        const double linkedHeight = plot.height() * double(run.linked) / top;
        const double namedHeight = plot.height() * double(run.named) / top;
        painter.fillRect(QRectF(x, plot.bottom() - linkedHeight, bar, linkedHeight), linkedColour);
        painter.fillRect(
            QRectF(x, plot.bottom() - linkedHeight - namedHeight, bar, namedHeight), namedColour);
    }
    // A single run shows its date at both ends.
    const QString first = m_runs.first().started.toLocalTime().toString(u"yyyy-MM-dd"_s);
    const QString last = m_runs.last().started.toLocalTime().toString(u"yyyy-MM-dd"_s);
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), line),
        Qt::AlignLeft | Qt::AlignVCenter, first);
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), line),
        Qt::AlignRight | Qt::AlignVCenter, last);
}

} // namespace tarnel::history_window
