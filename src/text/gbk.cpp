#include "text/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <new>

namespace tarnel::text {

namespace {
constexpr auto codecName = "GBK";
constexpr auto codecFlags = QStringConverter::Flag::Stateless;

// A lead byte that ends the text, with no trail byte after it.
bool endsInLoneLeadByte(std::string_view gbk)
{
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte < 0x81 || byte > 0xFE)
            continue;
        if (i + 1 == gbk.size())
            return true;
        ++i; // its trail byte
    }
    return false;
}
} // namespace

QString fromGbk(std::string_view gbk)
{
    QStringDecoder decoder(codecName, codecFlags);
    QString text = decoder.decode(QByteArrayView(gbk.data(), qsizetype(gbk.size())));
    // The converter holds an unfinished character back instead of flushing it.
    if (endsInLoneLeadByte(gbk))
        text.append(QChar::ReplacementCharacter);
    return text;
}

ui::Text toGbk(const QString &text)
{
    QStringEncoder encoder(codecName, codecFlags);
    QByteArray bytes;
    try {
        bytes = encoder.encode(text);
        return ui::Text(bytes.constData(), std::size_t(bytes.size()));
    } catch (const std::bad_alloc &) {
        // The platform asks for the text plus its terminating zero.
        const auto asked
            = bytes.isEmpty() ? std::size_t(text.size()) * 2 : std::size_t(bytes.size());
        throw TextAllocationError(asked + 1);
    }
}

ui::Text gbkFromUtf8(std::string_view utf8)
{
    return toGbk(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

} // namespace tarnel::text
