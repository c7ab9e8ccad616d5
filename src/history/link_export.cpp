/*
 * Turns the bytes of a search engine's link export into normalised links without repeats, or into
 * a refusal that says why. Data runs one way: readLinkExportFile bounds the reading and hands the
 * bytes to readLinkExport, which decodes them, splits them into records, samples the cells of each
 * column and settles which column is which. Those columns give the export's form, and the form
 * helps to tell the source when neither the caller nor the headers do. Only then are the records
 * read again, in full, into links. No state is carried from one call to the next; refusalText
 * words a refusal for the user.
 */
#include "history/link_export.h"

#include "history/export_text.h"
#include "history/link_address.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <array>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

// How many data lines decide what a column holds, and how many of its
// filled cells must hold it.
constexpr qsizetype linesSampled = 1000;
constexpr double share = 0.8;

enum class Role { linking, target, site, date };

// Words of the columns' names, lower case, as the tools write them in a few
// languages; a name holds one of them. Content decides where none does.
struct Naming {
    Role role;
    std::array<const char16_t *, 8> words;
};

// The order matters, as namedRole takes the first entry that fits: "被链接地址" holds both "被链接" and
// "链接地址", and is a target only because the targets are tried first.
const std::array namings = {
    Naming{.role = Role::target,
        .words = {u"target", u"被链接", u"目标", u"ziel", u"cible", u"linked page", u"destino",
            u"受链接"}},
    Naming{.role = Role::linking,
        .words = {u"linking page", u"source", u"链接地址", u"外链网址", u"外链地址", u"来源",
            u"verweisende", u"链接网页"}},
    Naming{.role = Role::site,
        .words = {u"site", u"网站", u"域名", u"domain", u"website", nullptr, nullptr, nullptr}},
    Naming{.role = Role::date,
        .words = {u"crawl", u"发现", u"时间", u"date", u"datum", u"抓取", u"日期", u"first seen"}},
};

// Names only one tool's export has, for telling whose it is.
struct Signature {
    LinkSource source;
    std::array<const char16_t *, 4> words;
};

const std::array signatures = {
    Signature{.source = LinkSource::baidu,
        .words = {u"链接地址", u"外链网址", u"被链接页面", u"发现时间"}},
    Signature{.source = LinkSource::bing,
        .words = {u"source url", u"target url", u"anchor text", u"source domain"}},
    Signature{.source = LinkSource::google,
        .words = {u"linking page", u"last crawled", u"linking site", u"target pages"}},
};

// The null words only fill up the arrays; without the test one would be an empty text, which every
// header contains.
bool names(const QString &header, const char16_t *word)
{
    return word != nullptr && header.contains(QStringView(word), Qt::CaseInsensitive);
}

// None for an empty header, so in a file without a header line the content alone decides.
std::optional<Role> namedRole(const QString &header)
{
    for (const Naming &naming : namings) {
        for (const char16_t *word : naming.words) {
            if (names(header, word))
                return naming.role;
        }
    }
    return std::nullopt;
}

// The order of the table outranks that of the columns: one header with a word of the first entry
// settles it, whatever the other headers hold.
std::optional<LinkSource> signedSource(const QStringList &headers)
{
    for (const Signature &signature : signatures) {
        for (const QString &header : headers) {
            for (const char16_t *word : signature.words) {
                if (names(header, word))
                    return signature.source;
            }
        }
    }
    return std::nullopt;
}

// A whole address: a scheme or a path says it is more than a site.
bool isAddress(const QString &cell)
{
    // normalisedAddress also takes a bare host, so "example.com" gets past this test and is turned
    // down by the next, while "example.com/a" passes both.
    if (normalisedAddress(cell).isEmpty())
        return false;
    return cell.contains(u"://"_s) || cell.contains(u'/');
}

// A bare host: its last label has a letter, or it is an IPv4 address of four
// figures; so that "8.1" and "01.03.2024" stay numbers and dates, whatever
// QUrl would make of them.
bool isHost(const QString &cell)
{
    // The "/" test keeps this apart from isAddress, which needs one: no cell is both, and
    // columnsOf may add the two counts.
    if (normalisedHost(cell).isEmpty() || cell.contains(u'/'))
        return false;
    const QStringList labels = cell.trimmed().split(u'.');
    static const QRegularExpression letter(u"[A-Za-z-]|[^\\x00-\\x7f]"_s);
    return labels.last().contains(letter) || labels.size() == 4;
}

// Day first where the column says so (a first figure over 12), else month
// first for "/" and day first for "." and "-", as spreadsheets write them.
enum class DayOrder { monthFirst, dayFirst };

// Tries year first, then year last, then English month names. A cell that fits one of the two
// patterns is settled there: "2024-13-01" gives an invalid date and is not tried further.
QDate dateOf(const QString &cell, DayOrder order)
{
    static const QRegularExpression yearFirst(
        u"^(\\d{4})[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?(?:$|[ T])"_s);
    // The \2 asks for the same separator twice, so "1/2-2024" is no date.
    static const QRegularExpression yearLast(u"^(\\d{1,2})([-/.])(\\d{1,2})\\2(\\d{4})(?:$| )"_s);
    if (const auto match = yearFirst.match(cell); match.hasMatch())
        return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
    if (const auto match = yearLast.match(cell); match.hasMatch()) {
        const int first = match.captured(1).toInt();
        const int second = match.captured(3).toInt();
        // "3/4/2024" is 4 March with monthFirst and 3 April with dayFirst; "3.4.2024" is 3 April
        // with either.
        const bool dayFirst = order == DayOrder::dayFirst || match.captured(2) != u"/"_s;
        return dayFirst ? QDate(match.captured(4).toInt(), second, first)
                        : QDate(match.captured(4).toInt(), first, second);
    }
    // Three words are kept so that a time after the date does no harm: "Jan 5, 2024 10:00" is read
    // as "Jan 5, 2024". The C locale keeps the month names English whatever the user's language.
    for (const QString &format : {u"MMM d, yyyy"_s, u"d MMM yyyy"_s, u"MMMM d, yyyy"_s}) {
        const QDate date = QLocale::c().toDate(cell.section(u' ', 0, 2), format);
        if (date.isValid())
            return date;
    }
    return {};
}

// Tallies of one column's sampled cells; empty cells count nowhere, so a sparse column is judged
// by what it does hold.
struct ColumnKind {
    int filled = 0;
    int addresses = 0;
    int hosts = 0;
    int dates = 0;
    bool dayFirst = false;

    // Of 10 filled cells 8 are enough and 7 are not. Without the test of `filled` an empty column
    // would pass as every kind, 0 being at least 0.
    bool mostly(int count) const { return filled > 0 && count >= share * filled; }
};

// `from` skips the header line, and `columns` is the width of the widest record; a shorter record
// adds nothing to the columns it lacks.
QList<ColumnKind> kindsOf(const QList<QStringList> &records, qsizetype from, qsizetype columns)
{
    QList<ColumnKind> kinds(columns);
    static const QRegularExpression firstFigure(u"^(\\d{1,2})/\\d{1,2}/\\d{4}"_s);
    const qsizetype end = std::min(records.size(), from + linesSampled);
    for (qsizetype line = from; line < end; ++line) {
        const QStringList &record = records.at(line);
        for (qsizetype c = 0; c < std::min(columns, record.size()); ++c) {
            const QString &cell = record.at(c);
            if (cell.isEmpty())
                continue;
            ColumnKind &kind = kinds[c];
            ++kind.filled;
            kind.addresses += int(isAddress(cell));
            kind.hosts += int(isHost(cell));
            // Both orders are tried because the column's own is not known yet: "25/12/2024" is a
            // date only day first, "12/25/2024" only month first.
            const bool date = dateOf(cell, DayOrder::monthFirst).isValid()
                || dateOf(cell, DayOrder::dayFirst).isValid();
            kind.dates += int(date);
            // Only "/" is looked at, since dateOf reads "." and "-" day first anyway. One cell
            // such as "25/12/2024" settles the whole column.
            if (const auto match = firstFigure.match(cell); match.hasMatch())
                kind.dayFirst = kind.dayFirst || match.captured(1).toInt() > 12;
        }
    }
    return kinds;
}

// A header line holds no address, host or date.
bool isHeader(const QStringList &record)
{
    for (const QString &cell : record) {
        if (isAddress(cell) || isHost(cell) || dateOf(cell, DayOrder::monthFirst).isValid())
            return false;
    }
    return true;
}

// Indexes into a record, -1 where there is no such column; dayFirst speaks of the date column
// only.
struct Columns {
    int linking = -1;
    int target = -1;
    int site = -1;
    int date = -1;
    bool dayFirst = false;
};

// Which column is which: among those that hold addresses, one named for the
// target is the target, and the first other the linking page; a second
// unnamed one is the target. Only without an address column is a column of
// hosts a list of linking sites.
Columns columnsOf(const QStringList &headers, const QList<ColumnKind> &kinds)
{
    Columns found;
    QList<int> addresses;
    for (int c = 0; c < kinds.size(); ++c) {
        const ColumnKind &kind = kinds.at(c);
        const std::optional<Role> named = namedRole(headers.value(c));
        // Bare hosts among whole addresses count towards the share, but at least one whole address
        // is needed; a column of hosts alone falls to the next branch.
        if (kind.mostly(kind.addresses + kind.hosts) && kind.addresses > 0) {
            if (named == Role::target && found.target < 0)
                found.target = c;
            else
                addresses.append(c);
        } else if (kind.mostly(kind.hosts) && found.site < 0) {
            found.site = c;
        } else if (kind.mostly(kind.dates)
            && (found.date < 0 || (named == Role::date && !namedRole(headers.value(found.date))))) {
            // The first column of dates holds until one named for a date comes, and gives way only
            // if its own name says nothing: "Last crawled" replaces "Added", but not "First seen".
            found.date = c;
            found.dayFirst = kind.dayFirst;
        }
    }
    if (!addresses.isEmpty()) {
        // The columns were gathered from left to right: with unnamed addresses in columns 0 and 2,
        // 0 is the linking page and 2 the target. Further ones are ignored.
        found.linking = addresses.takeFirst();
        if (found.target < 0 && !addresses.isEmpty())
            found.target = addresses.takeFirst();
        // The linking address gives the host as well, so a column of sites beside it is not
        // needed.
        found.site = -1;
    }
    return found;
}

// The linking column is asked first: without one the form is linkingSites, even if a target or a
// date was found.
ExportForm formOf(const Columns &columns)
{
    if (columns.linking < 0)
        return ExportForm::linkingSites;
    if (columns.target < 0)
        return ExportForm::latestLinks;
    return columns.date < 0 ? ExportForm::inboundLinks : ExportForm::datedInboundLinks;
}

// Whose export a form is when no name says it.
std::optional<LinkSource> sourceOfForm(ExportForm form, const QStringList &headers)
{
    static const QRegularExpression chinese(u"\\p{Han}"_s);
    switch (form) {
    case ExportForm::latestLinks:
    case ExportForm::linkingSites:
        return LinkSource::google;
    case ExportForm::inboundLinks:
        return LinkSource::bing;
    case ExportForm::datedInboundLinks:
        // No header line means no Chinese in it, so such a file gets no source here and is refused
        // unless the caller names one.
        if (headers.join(u' ').contains(chinese))
            return LinkSource::baidu;
        return std::nullopt;
    }
    return std::nullopt;
}

// Taken over the raw bytes, before decoding: the same table saved in another encoding has another
// hash.
QString fileHash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

QString sourceWord(LinkSource source)
{
    switch (source) {
    case LinkSource::google:
        return u"google"_s;
    case LinkSource::bing:
        return u"bing"_s;
    case LinkSource::baidu:
        return u"baidu"_s;
    }
    return {};
}

// The inverse of sourceWord in any case of letters, so "Bing" is found too; a source left out of
// this list could not be read back from its word.
std::optional<LinkSource> sourceOfWord(const QString &word)
{
    for (const LinkSource source : {LinkSource::google, LinkSource::bing, LinkSource::baidu}) {
        if (word.compare(sourceWord(source), Qt::CaseInsensitive) == 0)
            return source;
    }
    return std::nullopt;
}

QString sourceName(LinkSource source)
{
    switch (source) {
    case LinkSource::google:
        return u"Google"_s;
    case LinkSource::bing:
        return u"Bing"_s;
    case LinkSource::baidu:
        return QCoreApplication::translate("LinkImport", "百度");
    }
    return {};
}

// A source given by the caller outranks what the headers say, but it does not change how the
// columns are found.
ReadExport readLinkExport(const QByteArray &bytes, std::optional<LinkSource> source)
{
    if (bytes.size() > maxExportBytes)
        return RefusedExport{.why = ExportRefusal::tooLarge};
    const auto decoded = decodeExportText(bytes);
    if (const auto *problem = std::get_if<TextProblem>(&decoded)) {
        return RefusedExport{.why
            = *problem == TextProblem::binary ? ExportRefusal::binary : ExportRefusal::encoding};
    }
    const QList<QStringList> records = csvRecords(std::get<QString>(decoded));
    if (records.isEmpty())
        return RefusedExport{.why = ExportRefusal::noAddressColumn};
    const bool headed = isHeader(records.first());
    const QStringList headers = headed ? records.first() : QStringList();
    // The widest record counts, not the header: a column that only some lines have is sampled too.
    qsizetype width = 0;
    for (const QStringList &record : records)
        width = std::max(width, record.size());
    const qsizetype from = headed ? 1 : 0;
    const Columns columns = columnsOf(headers, kindsOf(records, from, width));
    // A target alone will not do, as a link needs a linking page or at least a linking site.
    if (columns.linking < 0 && columns.site < 0)
        return RefusedExport{.why = ExportRefusal::noAddressColumn};

    const ExportForm form = formOf(columns);
    // From the surest sign to the weakest: the caller's word, a name in the headers, then the form
    // alone.
    if (!source)
        source = signedSource(headers);
    if (!source)
        source = sourceOfForm(form, headers);
    if (!source)
        return RefusedExport{.why = ExportRefusal::unknownSource};

    LinkExport read{.source = *source, .form = form, .hash = fileHash(bytes).toLatin1()};
    QSet<QString> taken;
    const DayOrder order = columns.dayFirst ? DayOrder::dayFirst : DayOrder::monthFirst;
    for (qsizetype line = from; line < records.size(); ++line) {
        const QStringList &record = records.at(line);
        ExportedLink link;
        if (columns.linking >= 0) {
            link.linkingAddress = normalisedAddress(record.value(columns.linking));
            link.linkingHost = normalisedHost(record.value(columns.linking));
        } else {
            link.linkingHost = normalisedHost(record.value(columns.site));
        }
        // Drops blank lines, lines too short to reach the column (value() gives an empty text
        // there) and cells that are no web address.
        if (link.linkingHost.isEmpty())
            continue;
        if (columns.target >= 0)
            link.targetHost = normalisedHost(record.value(columns.target));
        // A date that cannot be read leaves `seen` invalid; the link is still kept.
        if (columns.date >= 0)
            link.seen = dateOf(record.value(columns.date), order);
        const QString key = link.linkingAddress + u'\n' + link.linkingHost + u'\n' + link.targetHost
            + u'\n' + link.seen.toString(Qt::ISODate);
        if (!taken.contains(key)) {
            taken.insert(key);
            read.links.append(link);
        }
    }
    if (read.links.isEmpty())
        return RefusedExport{.why = ExportRefusal::noLinks};
    return read;
}

ReadExport readLinkExportFile(const QString &path, std::optional<LinkSource> source)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RefusedExport{.why = ExportRefusal::cannotRead, .detail = file.errorString()};
    // A pipe or a file still growing says nothing of its size: read one byte
    // past the bound to know.
    if (file.size() > maxExportBytes)
        return RefusedExport{.why = ExportRefusal::tooLarge};
    // The byte past the bound is what makes readLinkExport refuse the file as too large; a read
    // cut off at the bound would pass for a whole file.
    const QByteArray bytes = file.read(maxExportBytes + 1);
    // A failed read may still hand over some bytes or none, so the error is asked for before they
    // are taken as the file.
    if (file.error() != QFileDevice::NoError)
        return RefusedExport{.why = ExportRefusal::cannotRead, .detail = file.errorString()};
    return readLinkExport(bytes, source);
}

// Only cannotRead carries a detail, the system's own message; the other texts stand by themselves.
QString refusalText(const RefusedExport &refused)
{
    switch (refused.why) {
    case ExportRefusal::cannotRead:
        return QCoreApplication::translate("LinkImport", "文件无法读取：%1").arg(refused.detail);
    case ExportRefusal::tooLarge:
        return QCoreApplication::translate(
            "LinkImport", "文件超过 %1 MiB，不像是外链数据的导出文件")
            .arg(maxExportBytes / (1024 * 1024));
    case ExportRefusal::binary:
        return QCoreApplication::translate("LinkImport", "文件含有 NUL 字节，不是文本文件（CSV）");
    case ExportRefusal::encoding:
        return QCoreApplication::translate("LinkImport",
            "文件既不是 UTF-8 也不是带字节顺序标记的 UTF-16 文本；请在表格软件中另存为“CSV UTF-8”");
    case ExportRefusal::noAddressColumn:
        return QCoreApplication::translate(
            "LinkImport", "文件中找不到网址列，不是搜索引擎的外链数据");
    case ExportRefusal::noLinks:
        return QCoreApplication::translate("LinkImport", "文件中没有一条外链");
    case ExportRefusal::unknownSource:
        return QCoreApplication::translate("LinkImport",
            "无法判断文件来自哪个搜索引擎；请指明来源（命令行的 --source，或导入框中的“来源”）");
    }
    return {};
}

} // namespace tarnel::history
