#include "ui/fonts.h"

#include "text/gbk.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace tarnel::ui {

namespace {

// Song/Ming faces in order of preference. Where none is installed, the
// platform's font matching picks the nearest CJK face.
const QStringList &songFaces()
{
    static const QStringList faces{QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
        QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
        QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC")};
    return faces;
}

void registerSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(QStringLiteral("宋体"), songFaces());
        QFont::insertSubstitutions(QStringLiteral("新宋体"), songFaces());
    });
}

QFont songFace(int pixelSize)
{
    registerSubstitutions();
    QFont font;
    QStringList families{QStringLiteral("宋体")};
    families += songFaces();
    font.setFamilies(families);
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

QFont defaultGuiFont()
{
    return songFace(12);
}

QFont fontFromRecord(const FontRecord &record)
{
    registerSubstitutions();
    const auto faceEnd = std::find(record.faceName.begin(), record.faceName.end(), '\0');
    const auto face = text::fromGbk(
        std::string_view(record.faceName.data(), std::size_t(faceEnd - record.faceName.begin())));

    QFont font;
    QStringList families{face};
    families += songFaces();
    font.setFamilies(families);
    font.setStyleHint(QFont::Serif);
    // A negative height is the character height; a positive one includes the
    // internal leading, which is about an eighth of it for these faces.
    const int height = record.height == 0 ? 12 : std::abs(record.height);
    font.setPixelSize(record.height > 0 ? std::max(1, height * 7 / 8) : height);
    font.setWeight(
        record.weight == 0 ? QFont::Normal : QFont::Weight(std::clamp(record.weight, 1, 1000)));
    font.setItalic(record.italic != 0);
    font.setUnderline(record.underline != 0);
    font.setStrikeOut(record.strikeOut != 0);
    return font;
}

QFont resolveFont(const Font &font)
{
    return font ? fontFromRecord(*font) : defaultGuiFont();
}

} // namespace tarnel::ui
