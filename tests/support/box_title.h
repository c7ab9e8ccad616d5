// A box's title as the window manager (openbox in the test's X session)
// draws it in the frame: the light pixels of its text across the title bar,
// which also holds the frame's buttons. The same title in a box that its
// text makes wide is shown whole; a frame too narrow cuts it to "…".
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace tarnel::testing {

// Waits until `box` is up on the screen, framed and active.
inline bool framedAndActive(const QWidget &box)
{
    const bool framed = QTest::qWaitFor(
        [&] {
            return box.windowHandle() != nullptr && box.windowHandle()->isExposed()
                && box.isActiveWindow() && box.windowHandle()->frameMargins().top() > 0;
        },
        5000);
    // The frame is drawn by the window manager once it has framed the box.
    if (framed)
        QTest::qWait(300);
    return framed;
}

inline int titleTextPixels(const QWidget &box)
{
    const QWindow *window = box.windowHandle();
    const QMargins frame = window->frameMargins();
    const QRect client = window->geometry();
    const QRect titleBar(client.left() - frame.left(), client.top() - frame.top(),
        client.width() + frame.left() + frame.right(), frame.top());
    const QImage strip
        = QGuiApplication::primaryScreen()
              ->grabWindow(0, titleBar.x(), titleBar.y(), titleBar.width(), titleBar.height())
              .toImage();
    int light = 0;
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            const QColor colour = strip.pixelColor(x, y);
            light += colour.red() > 200 && colour.green() > 200 && colour.blue() > 200;
        }
    }
    return light;
}

// A plain box with `title` over a text that makes it wide; shown.
inline std::unique_ptr<QMessageBox> wideBox(const QString &title)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title,
        QStringLiteral("这是一条很长的消息，长到窗口管理器一定能把标题完整地显示出来。"),
        QMessageBox::Ok);
    box->show();
    if (!framedAndActive(*box))
        return nullptr;
    return box;
}

// The light pixels of `title` drawn whole; 0 when no box could be shown.
inline int wholeTitlePixels(const QString &title)
{
    const auto box = wideBox(title);
    return box ? titleTextPixels(*box) : 0;
}

// Within a tenth of the whole title's pixels: the frame shows it whole.
inline bool showsWholeTitle(int shown, int whole)
{
    return whole > 0 && std::abs(shown - whole) * 10 <= whole;
}

} // namespace tarnel::testing
