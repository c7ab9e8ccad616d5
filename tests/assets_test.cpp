// The window's images: the hand pointer read from a cursor file, with its hot
// spot, and the plain arrow for a file that is not one.
#include "ui/assets.h"

#include <QBitmap>
#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {

using namespace tarnel::ui;

constexpr int side = 8;
constexpr int stride = 4; // one row of an 8-pixel, 1-bit mask, padded to 32 bits

// A well-formed 8 × 8 monochrome cursor: the top row clear, the left half
// black, the right half white; the hot spot at (2, 5).
QByteArray cursorFile()
{
    QByteArray file;
    auto put16 = [&](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        file.append(bytes, 2);
    };
    auto put32 = [&](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        file.append(bytes, 4);
    };
    constexpr quint32 infoHeader = 40, palette = 2 * 4, masks = 2 * stride * side;
    put16(0); // reserved
    put16(2); // a cursor
    put16(1); // one image
    file.append(char(side)).append(char(side)).append(char(2)).append(char(0));
    put16(2); // hot spot x
    put16(5); // hot spot y
    put32(infoHeader + palette + masks);
    put32(6 + 16); // the image follows the directory
    put32(infoHeader);
    put32(side);
    put32(2 * side); // the XOR and AND masks, stacked
    put16(1); // planes
    put16(1); // bits per pixel
    for (int field = 0; field < 6; ++field)
        put32(field == 4 ? 2 : 0); // two palette entries used
    put32(0x000000); // black
    put32(0xFFFFFF); // white
    for (int mask = 0; mask < 2; ++mask) {
        for (int row = side - 1; row >= 0; --row) { // bottom-up
            const bool clear = row == 0;
            const char bits = mask == 0 ? '\x0F' /* right half white */ : clear ? '\xFF' : '\x00';
            file.append(bits).append(QByteArray(stride - 1, '\0'));
        }
    }
    return file;
}

// '.' clear, '#' black, 'o' white.
char pixelOf(const QCursor &cursor, int x, int y)
{
    if (QColor(cursor.mask().toImage().pixel(x, y)) != Qt::black)
        return '.';
    return QColor(cursor.bitmap().toImage().pixel(x, y)) == Qt::black ? '#' : 'o';
}

QByteArray rowOf(const QCursor &cursor, int y)
{
    QByteArray row;
    for (int x = 0; x < cursor.bitmap().width(); ++x)
        row.append(pixelOf(cursor, x, y));
    return row;
}

void setWord(QByteArray &file, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, file.data() + offset);
}

void setDoubleWord(QByteArray &file, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, file.data() + offset);
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(QByteArray &)>)

class AssetsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cursorFileGivesShapeMaskAndHotSpot()
    {
        const auto cursor = cursorFromCurFile(cursorFile());
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), QPoint(2, 5));
        QCOMPARE(cursor.bitmap().size(), QSize(side, side));
        QCOMPARE(rowOf(cursor, 0), QByteArray("........"));
        for (int y = 1; y < side; ++y)
            QCOMPARE(rowOf(cursor, y), QByteArray("####oooo"));
    }

    void handPointerPointsWithItsFingertip()
    {
        const auto cursor = handPointer();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), QPoint(6, 1));
        QCOMPARE(cursor.bitmap().size(), QSize(32, 32));
        QCOMPARE(rowOf(cursor, 0).count('.'), 32);
        // The fingertip: a black outline around a white fill.
        QCOMPARE(rowOf(cursor, 1).mid(4, 5), QByteArray(".###."));
        QCOMPARE(rowOf(cursor, 2).mid(4, 5), QByteArray("#ooo#"));
    }

    void brokenCursorFileGivesTheArrow_data()
    {
        using Breakage = std::function<void(QByteArray &)>;
        QTest::addColumn<Breakage>("breakFile");
        QTest::newRow("empty") << Breakage([](QByteArray &file) { file.clear(); });
        QTest::newRow("header cut short") << Breakage([](QByteArray &file) { file.truncate(5); });
        QTest::newRow("directory entry cut short")
            << Breakage([](QByteArray &file) { file.truncate(6 + 15); });
        QTest::newRow("image cut short")
            << Breakage([](QByteArray &file) { file.chop(stride * side + 1); });
        QTest::newRow("reserved word set")
            << Breakage([](QByteArray &file) { setWord(file, 0, 1); });
        QTest::newRow("an icon, not a cursor")
            << Breakage([](QByteArray &file) { setWord(file, 2, 1); });
        QTest::newRow("unknown type") << Breakage([](QByteArray &file) { setWord(file, 2, 3); });
        QTest::newRow("zero images") << Breakage([](QByteArray &file) { setWord(file, 4, 0); });
        QTest::newRow("image offset past the end")
            << Breakage([](QByteArray &file) { setDoubleWord(file, 18, quint32(file.size())); });
        QTest::newRow("image offset far out")
            << Breakage([](QByteArray &file) { setDoubleWord(file, 18, 0xFFFFFFF0); });
    }

    void brokenCursorFileGivesTheArrow()
    {
        QFETCH(std::function<void(QByteArray &)>, breakFile);
        auto file = cursorFile();
        breakFile(file);
        QCOMPARE(cursorFromCurFile(file).shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(AssetsTest)
#include "assets_test.moc"
