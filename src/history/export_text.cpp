#include "history/export_text.h"

#include <QStringDecoder>

#include <array>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

struct Mark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

// UTF-8's mark first: a UTF-16 one is never its prefix.
const std::array marks = {
    Mark{.bytes = "\xEF\xBB\xBF", .encoding = QStringConverter::Utf8},
    Mark{.bytes = "\xFF\xFE", .encoding = QStringConverter::Utf16LE},
    Mark{.bytes = "\xFE\xFF", .encoding = QStringConverter::Utf16BE},
};

QChar separatorOf(QStringView firstRecord)
{
    const std::array<QChar, 3> candidates = {u',', u';', u'\t'};
    std::array<int, 3> counts = {};
    bool quoted = false;
    for (const QChar c : firstRecord) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\n' || c == u'\r')
            break;
        for (std::size_t k = 0; k < candidates.size(); ++k)
            counts.at(k) += int(!quoted && c == candidates.at(k));
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < candidates.size(); ++k) {
        if (counts.at(k) > counts.at(best))
            best = k;
    }
    return candidates.at(best);
}

} // namespace

std::variant<QString, TextProblem> decodeExportText(const QByteArray &bytes)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QByteArrayView body = bytes;
    bool marked = false;
    for (const Mark &mark : marks) {
        if (body.startsWith(mark.bytes)) {
            encoding = mark.encoding;
            body = body.sliced(mark.bytes.size());
            marked = true;
            break;
        }
    }
    // UTF-16 without its mark is all NUL bytes to this reader: told as binary.
    if (!marked || encoding == QStringConverter::Utf8) {
        if (body.contains('\0'))
            return TextProblem::binary;
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return TextProblem::encoding;
    if (text.contains(QChar(0)))
        return TextProblem::binary;
    return text;
}

QList<QStringList> csvRecords(const QString &text)
{
    QStringView rest = text;
    QChar separator;
    if (rest.startsWith(u"sep="_s, Qt::CaseInsensitive) && rest.size() > 4) {
        separator = rest.at(4);
        const qsizetype end = rest.indexOf(u'\n');
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
    } else {
        separator = separatorOf(rest);
    }

    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool any = false; // the record has a character that is not a separator
    const auto endField = [&] {
        record.append(field.trimmed());
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        if (any)
            records.append(record);
        record.clear();
        any = false;
    };
    for (qsizetype k = 0; k < rest.size(); ++k) {
        const QChar c = rest.at(k);
        if (quoted) {
            if (c != u'"')
                field.append(c);
            else if (k + 1 < rest.size() && rest.at(k + 1) == u'"')
                field.append(rest.at(++k));
            else
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && k + 1 < rest.size() && rest.at(k + 1) == u'\n')
                ++k;
            endRecord();
        } else {
            field.append(c);
            any = any || !c.isSpace();
        }
    }
    if (!field.isEmpty() || !record.isEmpty() || any)
        endRecord();
    return records;
}

} // namespace tarnel::history
