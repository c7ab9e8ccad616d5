#include "ui/assets.h"

#include <QBitmap>
#include <QFile>
#include <QtEndian>

namespace tarnel::ui {

namespace {

QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The icon directory's header (reserved, type, count) and its first entry.
constexpr qsizetype directoryWithOneEntry = 6 + 16;

quint16 wordAt(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

} // namespace

QCursor cursorFromCurFile(const QByteArray &data)
{
    // A cursor file is an icon file of type 2 whose first directory entry
    // holds the hot spot where an icon has its planes and bit count. Qt's
    // icon reader takes the image itself.
    if (data.size() < directoryWithOneEntry || wordAt(data, 0) != 0 || wordAt(data, 2) != 2
        || wordAt(data, 4) < 1)
        return QCursor(Qt::ArrowCursor);
    const auto image = QImage::fromData(data, "ICO").convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);

    // Monochrome, as the file is: opaque pixels are black or white.
    QImage shape(image.size(), QImage::Format_MonoLSB);
    QImage mask(image.size(), QImage::Format_MonoLSB);
    const QList<QRgb> monochrome{qRgb(255, 255, 255), qRgb(0, 0, 0)};
    shape.setColorTable(monochrome);
    mask.setColorTable(monochrome);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool opaque = qAlpha(pixel) >= 128;
            const bool black = qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 3 * 128;
            mask.setPixel(x, y, opaque ? 1 : 0);
            shape.setPixel(x, y, opaque && black ? 1 : 0);
        }
    }
    return QCursor(
        QBitmap::fromImage(shape), QBitmap::fromImage(mask), wordAt(data, 10), wordAt(data, 12));
}

QImage bannerPicture()
{
    return decodeJpeg(resource(QStringLiteral(":/tarnel/banner.jpg")));
}

QCursor handPointer()
{
    return cursorFromCurFile(resource(QStringLiteral(":/tarnel/hand.cur")));
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/tarnel/icons/tarnel-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tarnel::ui
