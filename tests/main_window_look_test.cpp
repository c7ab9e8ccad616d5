// How the real main window looks: labels, the banner and the speed row,
// read back from the painted widgets.
#include "support/window_test.h"
#include "text/gbk.h"
#include "ui/assets.h"

#include <QCheckBox>
#include <QStyleOptionButton>

#include <cstdlib>

namespace {

using namespace tarnel::ui;
using namespace tarnel::text;
using namespace tarnel::ui::names;

// Scans from the top and returns the first row holding a pixel darker than middle grey, or -1 when
// there is none. Any dark pixel counts, so a drawn border would be taken for text as well.
int firstRowWithInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        }
    }
    return -1;
}

// Compares channel by channel, limit included, and ignores alpha: with a tolerance of 24, reds of
// 100 and 124 still match, 100 and 125 do not.
bool closeColours(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class MainWindowLookTest final : public tarnel::testing::WindowTest {
    Q_OBJECT

private Q_SLOTS:
    void disabledLabelPaintsLikeEnabled_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("标签1") << QStringLiteral("标签1");
        QTest::newRow("标签2") << QStringLiteral("标签2");
    }
    void disabledLabelPaintsLikeEnabled()
    {
        QFETCH(QString, label);
        const auto name = label.toStdString();
        // The label must start out disabled, or the first picture would not show the state under
        // test.
        QCOMPARE(m_window->read(name, Property::disabled), Value(true));
        const auto disabled = widgetOf(name)->grab().toImage();
        QVERIFY(m_window->write(name, Property::disabled, false));
        const auto enabled = widgetOf(name)->grab().toImage();
        // Two blank pictures would be equal too, so the label must have painted something.
        QVERIFY(firstRowWithInk(enabled) >= 0);
        QCOMPARE(disabled, enabled);
    }

    void explanationStartsAtTheTopEdge()
    {
        auto *label = widgetOf(标签3);
        const auto image = label->grab().toImage();
        const QFontMetrics metrics(label->font());
        // The first line's tallest ink, on a baseline one ascent below the top.
        const auto firstLine = QStringLiteral("工作原理：当用户查询某个网站的");
        // The rectangle is measured from the baseline, so its top is negative: with an ascent of
        // 12 and ink reaching 11 above the baseline, the first inked row is 12 - 11 = 1.
        const int expected = metrics.ascent() + metrics.tightBoundingRect(firstLine).top();
        const auto caption = fromGbk(std::get<Text>(*m_window->read(标签3, Property::caption)));
        // Height of the whole caption wrapped to the label's width, needed to work out where
        // centred text would begin.
        const int textHeight
            = metrics.boundingRect(label->rect(), Qt::AlignTop | Qt::TextWordWrap, caption)
                  .height();
        // Centred, the ink would start this much lower.
        const int centring = (label->height() - textHeight) / 2;
        // The check below lets the ink start one row late. If centring moved the text by no more
        // than that, a centred label would pass unnoticed.
        QVERIFY(centring >= 4);
        const int inkTop = firstRowWithInk(image);
        QVERIFY2(inkTop >= expected && inkTop <= expected + 1, qPrintable(QString::number(inkTop)));
    }

    void bannerFillsThePictureBox()
    {
        auto *box = widgetOf(图片框1);
        const auto shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The corners below are written out for this size, 423 and 127 being the last column and
        // row, so a change of size must change them too.
        QCOMPARE(shown.size(), QSize(424, 128));
        // Stretched to the box without regard to its proportions, and brought to the same pixel
        // format as the grab, so that corners can be compared one to one.
        const auto banner
            = bannerPicture()
                  .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!banner.isNull());
        const auto background = box->palette().color(QPalette::Button).rgb();
        for (const QPoint corner :
            {QPoint(0, 0), QPoint(423, 0), QPoint(0, 127), QPoint(423, 127)}) {
            const auto pixel = shown.pixel(corner);
            QVERIFY2(
                closeColours(pixel, banner.pixel(corner), 24), qPrintable(QColor(pixel).name()));
            // A corner tells a painted banner from bare background only where the banner's own
            // colour there differs from the background. Where they are within 8 of each other,
            // this check is skipped.
            if (!closeColours(banner.pixel(corner), background, 8))
                QVERIFY(!closeColours(pixel, background, 8));
        }
    }

    // The caption's twelve blanks are where the speed box sits, so that no
    // character is hidden under it.
    void speedCaptionLeavesRoomForTheSpeedBox()
    {
        auto *checkBox = qobject_cast<QCheckBox *>(widgetOf(选择框1));
        QVERIFY(checkBox);
        const auto speedBox = widgetOf(编辑框2)->geometry();
        // initFrom takes over the widget's state, rectangle and font metrics but not its text,
        // which is set separately before the style is asked for the contents rectangle.
        QStyleOptionButton option;
        option.initFrom(checkBox);
        option.text = checkBox->text();
        const auto contents
            = checkBox->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, checkBox);
        const auto *style = checkBox->style();
        // The label starts right of the indicator.
        QVERIFY(
            contents.left() >= style->pixelMetric(QStyle::PM_IndicatorWidth, &option, checkBox));
        const QFontMetrics metrics(checkBox->font());
        // The contents rectangle is relative to the check box. Adding x() brings it into the
        // parent's coordinates, in which the speed box's geometry is given.
        const int textLeft = checkBox->x() + contents.left();
        const auto caption = checkBox->text();
        // The widths below are measured on this literal prefix, so it must be what the check box
        // really shows.
        QVERIFY(caption.startsWith(QStringLiteral("速度：            秒")));
        const int speedEnd = textLeft + metrics.horizontalAdvance(QStringLiteral("速度："));
        const int secondsStart
            = textLeft + metrics.horizontalAdvance(QStringLiteral("速度：            "));
        // With the box from 64 to 128, the text before the blanks must end by 64 and the 秒 start
        // at 128 or later. The twelve blanks thus have to span at least 64 pixels, a little over 5
        // each, which depends on the font.
        QVERIFY2(speedEnd <= speedBox.left(), qPrintable(QString::number(speedEnd)));
        QVERIFY2(secondsStart >= speedBox.left() + speedBox.width(),
            qPrintable(QString::number(secondsStart)));
        QCOMPARE(speedBox.left(), 64);
        QCOMPARE(speedBox.left() + speedBox.width(), 128);
    }
};

QTEST_MAIN(MainWindowLookTest)
#include "main_window_look_test.moc"
