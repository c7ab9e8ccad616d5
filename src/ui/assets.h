// The window's image assets, read from the program's built-in resources.
#pragma once

#include <QByteArray>
#include <QCursor>
#include <QIcon>
#include <QImage>

namespace tarnel::ui {

// Decodes a baseline JPEG with libjpeg; a null image when the data is not one.
QImage decodeJpeg(const QByteArray &data);

// A monochrome Windows cursor file (.cur), with its hot spot; a null bitmap
// cursor (Qt::ArrowCursor) when the data is not one.
QCursor cursorFromCurFile(const QByteArray &data);

QImage bannerPicture();
QCursor handPointer();
QIcon programIcon();

} // namespace tarnel::ui
