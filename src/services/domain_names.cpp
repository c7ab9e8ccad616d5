#include "services/domain_names.h"

#include "text/gbk.h"

#include <QUrl>

#include <libpsl.h>

#include <algorithm>
#include <memory>

namespace tarnel::services {

namespace {

// Loaded once, on the first run: the newer of libpsl's built-in copy and the
// system's file (Debian's `publicsuffix`), so that an updated list counts
// without a new libpsl.
const psl_ctx_t *suffixList()
{
    static const std::unique_ptr<psl_ctx_t, decltype(&psl_free)> list(
        psl_latest(nullptr), &psl_free);
    return list.get();
}

// A browser reads a host whose last label is a number as an IPv4 address
// (the WHATWG URL rules): "127.0.0.1", "127.1", "0x7f.1".
bool endsInNumber(QStringView host)
{
    QStringView last = host.sliced(host.lastIndexOf(u'.') + 1);
    if (last.isEmpty())
        return false;
    const bool hex = last.startsWith(u"0x", Qt::CaseInsensitive);
    if (hex)
        last = last.sliced(2);
    return std::all_of(last.begin(), last.end(), [hex](QChar c) {
        return (c >= u'0' && c <= u'9')
            || (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
    });
}

} // namespace

QString unicodeDomain(const QString &asciiDomain)
{
    return QUrl::fromAce(asciiDomain.toLatin1());
}

QString registrableDomain(const QString &host)
{
    QString name = host.trimmed();
    while (name.endsWith(u'.'))
        name.chop(1);
    // IPv6 addresses have colons, in brackets or not.
    if (name.isEmpty() || name.contains(u':') || name.contains(u'[') || endsInNumber(name))
        return {};
    // The list's lookup wants lower-case; the ASCII form is that after toLower.
    const QByteArray ascii = QUrl::toAce(name).toLower();
    const psl_ctx_t *list = suffixList();
    if (ascii.isEmpty() || !list)
        return {};
    // A pointer into `ascii`, at the registrable domain's first label.
    const char *registrable = psl_registrable_domain(list, ascii.constData());
    return registrable ? QString::fromLatin1(registrable) : QString();
}

namespace {

class ProgramDomainNames final : public ui::DomainNames {
public:
    std::string asciiForm(const ui::Text &host) const override
    {
        return QUrl::toAce(text::fromGbk(host)).toStdString();
    }
    std::string unicodeForm(const std::string &ascii) const override
    {
        return unicodeDomain(QString::fromStdString(ascii)).toStdString();
    }
    std::string registrableDomain(const std::string &ascii) const override
    {
        return services::registrableDomain(QString::fromStdString(ascii)).toStdString();
    }
};

} // namespace

const ui::DomainNames &domainNames()
{
    static const ProgramDomainNames names;
    return names;
}

ui::DomainCheck checkDomain(const ui::Text &typed)
{
    return ui::RunDomain::check(typed, domainNames());
}

ui::DomainCheck checkDomain(const QString &typed)
{
    return checkDomain(text::toGbk(typed));
}

} // namespace tarnel::services
