#include "assets.h"

#include <QBitmap>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace tarnel::ui {

namespace {

QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename T> bool readLittleEndian(const QByteArray &data, qsizetype offset, T &value)
{
    if (offset < 0 || offset + qsizetype(sizeof(T)) > data.size())
        return false;
    value = qFromLittleEndian<T>(data.constData() + offset);
    return true;
}

} // namespace

QCursor cursorFromCurFile(const QByteArray &data)
{
    quint16 reserved = 1, type = 0, count = 0, hotX = 0, hotY = 0;
    quint32 imageOffset = 0, headerSize = 0;
    qint32 width = 0, doubledHeight = 0;
    quint16 bitCount = 0;
    if (!readLittleEndian(data, 0, reserved) || !readLittleEndian(data, 2, type)
        || !readLittleEndian(data, 4, count) || reserved != 0 || type != 2 || count < 1
        || !readLittleEndian(data, 10, hotX) || !readLittleEndian(data, 12, hotY)
        || !readLittleEndian(data, 18, imageOffset)
        || !readLittleEndian(data, imageOffset, headerSize)
        || !readLittleEndian(data, imageOffset + 4, width)
        || !readLittleEndian(data, imageOffset + 8, doubledHeight)
        || !readLittleEndian(data, imageOffset + 14, bitCount))
        return QCursor(Qt::ArrowCursor);
    const int height = doubledHeight / 2;
    if (bitCount != 1 || width <= 0 || width > 256 || height <= 0 || height > 256)
        return QCursor(Qt::ArrowCursor);

    const qsizetype palette = imageOffset + headerSize;
    const qsizetype stride = ((width + 31) / 32) * 4;
    const qsizetype xorMask = palette + 2 * 4;
    const qsizetype andMask = xorMask + stride * height;
    if (andMask + stride * height > data.size())
        return QCursor(Qt::ArrowCursor);

    auto bit = [&](qsizetype mask, int x, int y) {
        // Rows are stored bottom-up, most significant bit first.
        const auto byte = quint8(data[mask + (height - 1 - y) * stride + x / 8]);
        return (byte >> (7 - x % 8)) & 1;
    };
    auto isBlack = [&](int index) {
        const auto *entry
            = reinterpret_cast<const quint8 *>(data.constData() + palette + index * 4);
        return int(entry[0]) + entry[1] + entry[2] < 3 * 128; // stored blue, green, red
    };

    QImage shape(width, height, QImage::Format_MonoLSB);
    QImage mask(width, height, QImage::Format_MonoLSB);
    const QList<QRgb> monochrome{qRgb(255, 255, 255), qRgb(0, 0, 0)};
    shape.setColorTable(monochrome);
    mask.setColorTable(monochrome);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool opaque = bit(andMask, x, y) == 0;
            mask.setPixel(x, y, opaque ? 1 : 0);
            shape.setPixel(x, y, opaque && isBlack(bit(xorMask, x, y)) ? 1 : 0);
        }
    }
    return QCursor(QBitmap::fromImage(shape), QBitmap::fromImage(mask), hotX, hotY);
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
