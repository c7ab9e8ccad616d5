// Presses in the real window: `left button pressed` and its arguments, real
// double-clicks, and the hyperlink's opening and colours.
#include "support/window_test.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QProcess>
#include <QUrl>
#include <QWindow>

#include <memory>

namespace {

using namespace tarnel::ui;
using namespace tarnel::ui::names;

using tarnel::testing::Raised;

// Stands in for the desktop's web browser.
class OpenedAddresses final : public QObject {
    Q_OBJECT

public:
    OpenedAddresses() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~OpenedAddresses() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    QList<QUrl> addresses;

public Q_SLOTS:
    void open(const QUrl &address) { addresses.append(address); }
};

int pixelsOf(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return n;
}

const QRgb normalColour = qRgb(0, 0, 255);
const QRgb visitedColour = qRgb(128, 0, 0);
const QRgb hoverColour = qRgb(49, 106, 197);

} // namespace

class MouseEventsTest final : public tarnel::testing::WindowTest {
    Q_OBJECT

private Q_SLOTS:
    void leftButtonPressedCarriesPositionAndKeys()
    {
        auto *bannerWidget = widgetOf(banner);
        QTest::mousePress(
            bannerWidget, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(10, 20));
        QTest::mouseRelease(
            bannerWidget, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(10, 20));
        const auto presses = m_events->of(banner);
        QCOMPARE(int(presses.size()), 1);
        QCOMPARE(presses.front().definitionKey, leftButtonPressedKey);
        QCOMPARE(presses.front().args.x, 10);
        QCOMPARE(presses.front().args.y, 20);
        QCOMPARE(presses.front().args.keyState, keyStateCtrl | keyStateShift);
        // The press that the banner leaves to its window is not raised again there.
        QCOMPARE(m_events->count(mainWindow), 0);
    }

    // Raised before the control's own handling: the hyperlink has not opened
    // its page yet when its press is raised.
    void leftButtonPressedComesBeforeTheControlsOwnHandling()
    {
        OpenedAddresses opened;
        int openedWhileRaising = -1;
        m_events->whileRaising([&](const Raised &event) {
            if (event.control == 超级链接框1 && event.definitionKey == leftButtonPressedKey)
                openedWhileRaising = int(opened.addresses.size());
        });
        QTest::mouseClick(widgetOf(超级链接框1), Qt::LeftButton, {}, QPoint(5, 12));
        QCOMPARE(openedWhileRaising, 0);
        QCOMPARE(int(opened.addresses.size()), 1);
    }

    void realDoubleClickOnTheBannerIsOnePress()
    {
        auto *bannerWidget = widgetOf(banner);
        QVERIFY(doubleClickWithPointer(bannerWidget));
        QCOMPARE(m_events->count(banner), 1);
        QCOMPARE(m_events->of(banner).front().definitionKey, leftButtonPressedKey);
    }

    void hyperlinkOpensTheMakersPageOncePerPress()
    {
        OpenedAddresses opened;
        auto *link = widgetOf(超级链接框1);
        const QUrl makersPage(QStringLiteral("http://maker.tarnel.test/"));
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 12));
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 12));
        QCOMPARE(opened.addresses, QList<QUrl>({makersPage, makersPage}));
        opened.addresses.clear();
        QVERIFY(doubleClickWithPointer(link));
        QCOMPARE(opened.addresses, QList<QUrl>({makersPage}));
    }

    // Hovering is the X server's business: the real pointer moves, so no
    // crossing event that the server sends later can undo a synthetic one.
    void hyperlinkColours()
    {
        OpenedAddresses opened;
        auto *link = widgetOf(超级链接框1);
        auto *elsewhere = widgetOf(progressBar);
        QVERIFY(movePointer(elsewhere, QPoint(200, 12)));
        QTRY_VERIFY(pixelsOf(link->grab().toImage(), normalColour) > 0);
        auto image = link->grab().toImage();
        QCOMPARE(pixelsOf(image, hoverColour), 0);
        QCOMPARE(pixelsOf(image, visitedColour), 0);

        QVERIFY(movePointer(link, QPoint(5, 12)));
        QTRY_VERIFY(pixelsOf(link->grab().toImage(), hoverColour) > 0);
        QCOMPARE(pixelsOf(link->grab().toImage(), normalColour), 0);

        QCOMPARE(QProcess::execute(
                     QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}),
            0);
        QTRY_COMPARE(int(opened.addresses.size()), 1);
        QVERIFY(movePointer(elsewhere, QPoint(200, 12)));
        QTRY_VERIFY(pixelsOf(link->grab().toImage(), visitedColour) > 0);
        image = link->grab().toImage();
        QCOMPARE(pixelsOf(image, hoverColour), 0);
        QCOMPARE(pixelsOf(image, normalColour), 0);
    }

private:
    // Puts the X server's pointer on `position` of the widget, placed by the
    // server relative to the window itself: while the window manager frames
    // the window, Qt's idea of where it is on the screen can be off by the
    // frame for a while, and a pointer placed by screen position misses.
    // The move counts once Qt has seen the pointer arrive there.
    static bool movePointer(QWidget *widget, QPoint position)
    {
        class Motion final : public QObject {
        public:
            QPoint at{-1, -1};
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::MouseMove)
                    at = static_cast<QMouseEvent *>(event)->position().toPoint();
                return false;
            }
        } motion;
        auto *window = widget->window()->windowHandle();
        const auto id = QString::number(widget->window()->winId());
        const auto target = widget->mapTo(widget->window(), position);
        window->installEventFilter(&motion);
        // By way of a neighbouring pixel, so that the server reports a motion.
        const int status = QProcess::execute(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                QString::number(target.x() + 1), QString::number(target.y()),
                QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                QString::number(target.x()), QString::number(target.y())});
        const bool arrived
            = status == 0 && QTest::qWaitFor([&] { return motion.at == target; }, 5000);
        window->removeEventFilter(&motion);
        return arrived;
    }

    // A double-click by the X server's own pointer, in the middle of the
    // widget; true once the widget has had both releases and one double-click.
    bool doubleClickWithPointer(QWidget *widget)
    {
        class ClickCounter final : public QObject {
        public:
            int releases = 0;
            int doubleClicks = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                releases += event->type() == QEvent::MouseButtonRelease;
                doubleClicks += event->type() == QEvent::MouseButtonDblClick;
                return false;
            }
        } counter;
        widget->installEventFilter(&counter);
        const int status = !movePointer(widget, widget->rect().center())
            ? 1
            : QProcess::execute(QStringLiteral("xdotool"),
                {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                    QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("1")});
        const bool done
            = status == 0 && QTest::qWaitFor([&] { return counter.releases >= 2; }, 5000);
        widget->removeEventFilter(&counter);
        return done && counter.releases == 2 && counter.doubleClicks == 1;
    }
};

QTEST_MAIN(MouseEventsTest)
#include "mouse_events_test.moc"
