/*
 * Passes GBK text through Unicode to QUrl for the ASCII form, and turns ASCII names back into
 * readable Unicode.
 */
#include "app/domain_names.h"

#include "ui/gbk.h"

#include <QUrl>

namespace tarnel::app {

ui::Text asciiDomain(const ui::Text &domain)
{
    const QByteArray ascii = QUrl::toAce(ui::fromGbk(domain));
    return ui::Text(ascii.constData(), static_cast<std::size_t>(ascii.size()));
}

QString unicodeDomain(const QString &asciiDomain)
{
    return QUrl::fromAce(asciiDomain.toLatin1());
}

} // namespace tarnel::app
