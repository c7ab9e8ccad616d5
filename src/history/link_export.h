// What the search engines' webmaster tools export of the links to a site:
// Google Search Console's latest links and top linking sites, Bing
// Webmaster Tools' inbound links, and Baidu's 外链分析. The columns are found
// by what they hold (addresses, hosts, dates), their names only helping to
// tell which is which and whose export it is, since each tool names them in
// the user's language.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace tarnel::history {

enum class LinkSource { google, bing, baidu };

enum class ExportForm {
    latestLinks, // a linking page a line, with the day it was crawled
    linkingSites, // a linking site a line, with counts
    inboundLinks, // a linking page and the page it links to
    datedInboundLinks, // ...and the day it was found
};

// As the history keeps them: "google", "bing", "baidu".
QString sourceWord(LinkSource source);
std::optional<LinkSource> sourceOfWord(const QString &word);
// As the user reads them: Google, Bing, 百度.
QString sourceName(LinkSource source);

struct ExportedLink {
    QString linkingAddress = {}; // normalised (link_address.h); empty: the site alone is known
    QString linkingHost = {}; // normalised
    QString targetHost = {}; // normalised; empty: the export does not say
    QDate seen = {}; // invalid: the export does not say
    bool operator==(const ExportedLink &) const = default;
};

struct LinkExport {
    LinkSource source = LinkSource::google;
    ExportForm form = ExportForm::latestLinks;
    QByteArray hash = {}; // SHA-256 of the file's bytes, in hex
    QList<ExportedLink> links = {}; // each once, in the file's order
};

enum class ExportRefusal {
    cannotRead,
    tooLarge,
    binary,
    encoding,
    noAddressColumn,
    noLinks,
    unknownSource,
};

struct RefusedExport {
    ExportRefusal why = ExportRefusal::cannotRead;
    QString detail = {}; // the system's words for a file that cannot be read
};

using ReadExport = std::variant<LinkExport, RefusedExport>;

inline constexpr qint64 maxExportBytes = 64 * 1024 * 1024;

// `source`, when given, is whose export it is, whatever the columns' names say.
ReadExport readLinkExport(const QByteArray &bytes, std::optional<LinkSource> source = {});
// Refuses a file past maxExportBytes without reading it.
ReadExport readLinkExportFile(const QString &path, std::optional<LinkSource> source = {});

// Why, in the user's words (context "LinkImport").
QString refusalText(const RefusedExport &refused);

} // namespace tarnel::history
