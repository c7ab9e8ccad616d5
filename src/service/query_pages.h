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

struct QueryPageList {
    QString path; // where it was read from
    bool readable = false;
    QList<QueryPageTemplate> templates;
    QList<SkippedLine> skipped;

    bool usable() const { return readable && !templates.isEmpty(); }
    // `count` addresses for `domain`, the templates taken in order and from
    // the first again when they run out; those that cannot take the domain
    // are left out. Empty when none can.
    QList<QUrl> addresses(const QString &domain, int count) const;
    // The templates that cannot take `domain`, as written.
    QStringList unusableFor(const QString &domain) const;
};

// Reads the list's text (UTF-8).
QueryPageList parseQueryPages(const QByteArray &text);
QueryPageList loadQueryPages(const QString &path);

// The list in effect now: the user's own when it exists, else the copy next
// to the executable (a build that is not installed), else the shipped one.
// When none exists, the user's path, where one may be put.
QString queryPagesPath();

} // namespace tarnel::service
