#include "cli/domain_list.h"

#include <QIODevice>
#include <QStringDecoder>

namespace tarnel::cli {

namespace {

using namespace Qt::StringLiterals;

constexpr char separator = '\0';

// The domain of a line, empty for a comment or a blank line.
QString domainOfLine(QString line)
{
    if (const qsizetype comment = line.indexOf(u'#'); comment >= 0)
        line.truncate(comment);
    return line.trimmed(); // a CR of a Windows line end too
}

} // namespace

void DomainList::append(QStringView domain)
{
    m_bytes += domain.toUtf8();
    m_bytes += separator;
    ++m_count;
}

std::optional<QString> DomainList::next(qsizetype &position) const
{
    if (position < 0 || position >= m_bytes.size())
        return std::nullopt;
    qsizetype end = m_bytes.indexOf(separator, position);
    if (end < 0)
        end = m_bytes.size();
    QString domain = QString::fromUtf8(QByteArrayView(m_bytes).sliced(position, end - position));
    position = end + 1;
    return domain;
}

std::optional<QString> readDomains(QIODevice &input, DomainList &into)
{
    qint64 read = 0;
    for (qint64 number = 1;; ++number) {
        // One byte past the longest line and its end, to tell a longer one.
        QByteArray line = input.readLine(longestDomainsLineBytes + 3);
        if (line.isEmpty())
            break; // the end, or an error the caller's device tells of
        read += line.size();
        if (read > largestDomainsBytes)
            return u"is larger than %1 MiB"_s.arg(largestDomainsBytes / (1024 * 1024));
        if (line.contains(separator))
            return u"is not text (a NUL byte on line %1)"_s.arg(number);
        // A line without its end came whole only at the file's end, and was short then.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.size() > longestDomainsLineBytes)
            return u"has a line longer than %1 bytes (line %2)"_s.arg(longestDomainsLineBytes)
                .arg(number);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(line);
        if (utf8.hasError())
            return u"is not UTF-8 text (line %1)"_s.arg(number);
        if (number == 1 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const QString domain = domainOfLine(std::move(text));
        if (domain.isEmpty())
            continue;
        if (into.heldBytes() + domain.toUtf8().size() > largestDomainsBytes)
            return u"brings the domains to more than %1 MiB"_s.arg(
                largestDomainsBytes / (1024 * 1024));
        into.append(domain);
    }
    return std::nullopt;
}

} // namespace tarnel::cli
