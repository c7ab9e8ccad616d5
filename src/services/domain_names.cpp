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

ui::Text asciiDomain(const ui::Text &domain)
{
    const QByteArray ascii = QUrl::toAce(text::fromGbk(domain));
    return ui::Text(ascii.constData(), static_cast<std::size_t>(ascii.size()));
}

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

proof::DomainForms domainForms(const QString &domain)
{
    QString host = domain.trimmed();
    for (qsizetype i = 0; i < host.size(); ++i) {
        if (QStringView(u"/:?#").contains(host.at(i))) {
            host.truncate(i);
            break;
        }
    }
    if (const QString registrable = registrableDomain(host); !registrable.isEmpty())
        host = registrable;
    const QByteArray ace = QUrl::toAce(host);
    const QString ascii = ace.isEmpty() ? host.toLower() : QString::fromLatin1(ace).toLower();
    const QString unicode = ace.isEmpty() ? host.toLower() : QUrl::fromAce(ace).toLower();
    return {.unicode = unicode.toStdString(), .ascii = ascii.toStdString()};
}

} // namespace tarnel::services
