// The query pages of the built-in service: address templates, one a line,
// with {domain} where the domain goes.
//
// The shipped list is share/tarnel/query-pages.txt; a user's own list at
// ~/.config/tarnel/query-pages.txt replaces it. Blank lines and lines that
// start with '#' are comments.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tarnel::service {

// One template. The domain may go in the host, the path or the query, and is
// encoded for the part it lands in, so that no domain can reach beyond that
// part. After '#' it would never reach the site, so such a line is refused.
class QueryPageTemplate final {
public:
    // nullopt, with the reason in `why`, when the text is no usable template.
    static std::optional<QueryPageTemplate> parse(const QString &text, QString *why = nullptr);

    // The address for `domain`; nullopt when the domain cannot stand where
    // the template puts it (a host that is no host name, a path segment of
    // "." or "..").
    std::optional<QUrl> expand(const QString &domain) const;

    const QString &text() const { return m_text; }

private:
    QueryPageTemplate() = default;

    QString m_text;
    QUrl m_url; // with the marker where the domain goes
};

struct SkippedLine {
    int number = 0; // 1-based
    QString text;
    QString reason;
};

// A list is a short text file: one past these is refused whole, so that no
// file (a symlink to /dev/zero, a line of megabytes) holds up a run's start.
inline constexpr qint64 largestQueryListBytes = 256 * 1024;
inline constexpr qsizetype longestQueryLineBytes = 4096;
// Skipped lines kept with their reasons; the rest are only counted.
inline constexpr qsizetype skippedLinesKept = 100;

struct QueryPageList {
    QString path; // where it was read from
    bool readable = false;
    QString problem; // why it is not readable, when it is not
    QList<QueryPageTemplate> templates;
    QList<SkippedLine> skipped; // the first skippedLinesKept
    qsizetype skippedCount = 0; // all of them

    bool usable() const { return readable && !templates.isEmpty(); }
};

// Reads the list's text (UTF-8). A line longer than longestQueryLineBytes
// makes the whole list unreadable.
QueryPageList parseQueryPages(const QByteArray &text);
// Reads a regular file of at most largestQueryListBytes; anything else is
// not readable.
QueryPageList loadQueryPages(const QString &path);

// The list in effect now: the user's own when it exists, else the copy next
// to the executable (a build that is not installed), else the shipped one.
// When none exists, the user's path, where one may be put.
QString queryPagesPath();

} // namespace tarnel::service
