/*
 * Reads a text list of address templates and fills a domain into them. QueryPageTemplate::parse
 * swaps the placeholder for a marker so that QUrl can split the address, and keeps the marked URL.
 * expand works on a copy of that URL and puts the domain in part by part, encoded for each.
 * loadQueryPages bounds what is read and hands the bytes to parseQueryPages, which sorts the lines
 * into templates and skipped ones. queryPagesPath only chooses a path; it opens nothing.
 */
#include "service/query_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnel::service {

namespace {

using namespace Qt::StringLiterals;

const QString placeholder = u"{domain}"_s;
// Stands in for the domain while the template is parsed: plain lowercase
// letters survive every part of an address unchanged, the host included.
const QString marker = u"tarnelqdomainqmarker"_s;

// The domain as a host name in ASCII form, or empty when it is none.
QString hostName(const QString &domain)
{
    // Lower case is needed twice: the loop below takes no capitals, and expand() compares the
    // result with the host QUrl gives back, which is lower case.
    const QString ace = QString::fromLatin1(QUrl::toAce(domain)).toLower();
    if (ace.isEmpty() || ace.size() > 253)
        return {};
    const QStringList labels = ace.split(u'.');
    for (const QString &label : labels) {
        // An empty label comes from a doubled, leading or trailing dot, so "a..b" and
        // "example.com." are both refused.
        if (label.isEmpty() || label.size() > 63)
            return {};
        for (const QChar c : label) {
            const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
            if (!allowed)
                return {};
        }
    }
    return ace;
}

QString parts(const QUrl &url)
{
    // The spaces keep a marker from forming across two parts. User name, password, port and
    // fragment are left out, so a marker there lowers the count parse() compares.
    return url.host() + u' ' + url.path(QUrl::FullyEncoded) + u' ' + url.query(QUrl::FullyEncoded);
}

} // namespace

std::optional<QueryPageTemplate> QueryPageTemplate::parse(const QString &text, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<QueryPageTemplate> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const qsizetype places = text.count(placeholder);
    if (places == 0)
        return refuse(u"no {domain}"_s);
    // A marker already in the text would be counted as a place, and expand() would replace it with
    // the domain.
    if (text.contains(marker))
        return refuse(u"cannot be parsed"_s);
    QString withMarker = text;
    withMarker.replace(placeholder, marker);
    const QUrl url(withMarker, QUrl::StrictMode);
    // Without a scheme the address is relative, so a line such as "x.org/{domain}" stops here.
    if (!url.isValid() || url.isRelative())
        return refuse(u"cannot be parsed"_s);
    if (url.scheme() != u"http" && url.scheme() != u"https")
        return refuse(u"not http or https"_s);
    if (url.host().isEmpty())
        return refuse(u"cannot be parsed"_s);
    // The fragment stays in the browser: a query site never learns the domain.
    if (url.fragment(QUrl::FullyEncoded).contains(marker))
        return refuse(u"{domain} after '#' never reaches the site"_s);
    // In the user name, the password or the port the domain has no place.
    if (parts(url).count(marker) != places)
        return refuse(u"{domain} outside the host, path and query"_s);

    QueryPageTemplate parsed;
    parsed.m_text = text;
    parsed.m_url = url;
    return parsed;
}

std::optional<QUrl> QueryPageTemplate::expand(const QString &domain) const
{
    if (domain.isEmpty())
        return std::nullopt;
    QUrl url = m_url;

    // The tests below read m_url, not the copy being filled, so a domain that happens to contain
    // the marker text is not expanded a second time.
    const QString host = m_url.host();
    if (host.contains(marker)) {
        const QString name = hostName(domain);
        if (name.isEmpty())
            return std::nullopt;
        const QString expanded = QString(host).replace(marker, name);
        url.setHost(expanded, QUrl::StrictMode);
        // QUrl may reject or rewrite a host it is given; unless it comes back exactly as built,
        // the domain is refused.
        if (!url.isValid() || url.host() != expanded)
            return std::nullopt;
    }

    // Everything but the unreserved characters is escaped: no '/', '?', '#',
    // '&', '=', '+', ';' or '%' of the domain keeps its meaning.
    const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(domain));
    // Taken in encoded form, so that an escape in the template, such as %2F, stays an escape when
    // the path is written back. The domain "a/b" goes in as "a%2Fb".
    const QString path = m_url.path(QUrl::FullyEncoded);
    if (path.contains(marker)) {
        // A dot segment would climb the path, escaped or not.
        if (domain == u"." || domain == u"..")
            return std::nullopt;
        url.setPath(QString(path).replace(marker, escaped), QUrl::StrictMode);
    }
    const QString query = m_url.query(QUrl::FullyEncoded);
    if (query.contains(marker))
        url.setQuery(QString(query).replace(marker, escaped), QUrl::StrictMode);

    if (!url.isValid())
        return std::nullopt;
    return url;
}

QueryPageList parseQueryPages(const QByteArray &text)
{
    QueryPageList list;
    // Set before any line is read: an empty text is a readable list without templates, which
    // usable() turns down.
    list.readable = true;
    // Splitting before decoding is sound, as no multi-byte UTF-8 character contains the byte of
    // '\n'. The '\r' of a CRLF ending goes with trimmed().
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Measured in raw bytes before trimming, so trailing blanks count too. What earlier lines
        // gave is dropped, leaving no half-read list.
        if (lines.at(i).size() > longestQueryLineBytes) {
            list.readable = false;
            list.problem
                = u"line %1 is longer than %2 bytes"_s.arg(i + 1).arg(longestQueryLineBytes);
            list.templates.clear();
            list.skipped.clear();
            list.skippedCount = 0;
            return list;
        }
        QString line = QString::fromUtf8(lines.at(i)).trimmed();
        // trimmed() does not count a byte order mark as white space; left in place it would hide a
        // '#' on the first line.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QString why;
        if (auto page = QueryPageTemplate::parse(line, &why)) {
            list.templates.append(std::move(*page));
            continue;
        }
        if (list.skipped.size() < skippedLinesKept)
            list.skipped.append({.number = int(i + 1), .text = line, .reason = why});
        // Counted even when no longer kept: 130 bad lines give 100 entries and a count of 130.
        ++list.skippedCount;
    }
    return list;
}

QueryPageList loadQueryPages(const QString &path)
{
    const auto unreadable = [&path](const QString &problem) {
        QueryPageList list;
        list.path = path;
        list.problem = problem;
        return list;
    };
    // Not a device, a pipe or a folder: those may never end, or never answer.
    const QFileInfo info(path);
    if (!info.exists())
        return unreadable(u"it does not exist"_s);
    // isFile() follows symbolic links, so a link is judged by what it points to.
    if (!info.isFile())
        return unreadable(u"it is not a regular file"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    // One byte more than allowed, 262145, is enough to tell a file that is too large from one that
    // just fits, without reading the rest.
    const QByteArray text = file.read(largestQueryListBytes + 1);
    // A failed read also yields a short or empty array, so the error is checked before the text is
    // believed.
    if (file.error() != QFileDevice::NoError)
        return unreadable(file.errorString());
    if (text.size() > largestQueryListBytes)
        return unreadable(u"it is larger than %1 bytes"_s.arg(largestQueryListBytes));
    QueryPageList list = parseQueryPages(text);
    list.path = path;
    return list;
}

QString queryPagesPath()
{
    const QString name = u"tarnel/query-pages.txt"_s;
    const QString own
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + name;
    if (QFileInfo::exists(own))
        return own;
    // applicationDirPath() needs an application object, so this place is passed over when there is
    // none.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u"/query-pages.txt"_s;
        if (QFileInfo::exists(beside))
            return beside;
    }
    const QString shipped = QStandardPaths::locate(QStandardPaths::GenericDataLocation, name);
    return shipped.isEmpty() ? own : shipped;
}

} // namespace tarnel::service
