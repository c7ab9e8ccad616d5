/*
 * Turns the text of host rules into an ordered list of MAP entries and a list of EXCLUDE patterns,
 * then tells where a given host and port connect. Switch text is split into arguments, the last
 * matching switch supplies the rules, and the constructor fills both lists, which a lookup only
 * reads. Patterns are lowered when stored and hosts when looked up, so the matcher itself compares
 * characters exactly. A rule that cannot be parsed is dropped silently and the others stay in
 * force.
 */
#include "service/host_rules.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <utility>

namespace tarnel::service {

namespace {

using namespace Qt::StringLiterals;

constexpr QStringView notFoundHost = u"~NOTFOUND";

// Chromium's wildcard match: '*' any run, '?' one character or none.
bool matches(QStringView text, QStringView pattern)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    QChar first = pattern.front();
    // Tries what follows the stars against each suffix of the text, the empty one included:
    // "*.test" takes "a.test", and "*" alone takes even an empty text. Neighbouring stars are
    // merged first, since each extra one would repeat the whole search.
    if (first == u'*') {
        while (!pattern.isEmpty() && pattern.front() == u'*')
            pattern = pattern.mid(1);
        for (qsizetype skip = 0; skip <= text.size(); ++skip) {
            if (matches(text.mid(skip), pattern))
                return true;
        }
        return false;
    }
    if (first == u'?')
        return matches(text, pattern.mid(1))
            || (!text.isEmpty() && matches(text.mid(1), pattern.mid(1)));
    qsizetype used = 1;
    // A backslash that ends the pattern has nothing to escape and is compared as itself.
    if (first == u'\\' && pattern.size() > 1) {
        first = pattern.at(1);
        used = 2;
    }
    return !text.isEmpty() && text.front() == first && matches(text.mid(1), pattern.mid(used));
}

// "host", "host:port" or "[v6]:port"; false for anything else.
bool parseHostAndPort(QStringView text, QString &host, int &port)
{
    QStringView name = text;
    QStringView portText;
    bool hasPort = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return false;
        name = text.mid(1, close - 1);
        const QStringView after = text.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return false;
        hasPort = !after.isEmpty();
        portText = after.mid(1);
    } else if (const qsizetype colon = text.indexOf(u':'); colon >= 0) {
        if (text.indexOf(u':', colon + 1) >= 0)
            return false; // an IPv6 address needs its brackets
        name = text.left(colon);
        portText = text.mid(colon + 1);
        hasPort = true;
    }
    if (name.isEmpty())
        return false;
    port = -1;
    if (hasPort) {
        bool ok = false;
        const uint value = portText.toUInt(&ok);
        // Keeps out forms that toUInt may accept besides plain digits, such as a sign. An empty
        // port, as in "host:", already fails the conversion.
        const bool digitsOnly
            = std::all_of(portText.begin(), portText.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !digitsOnly || value > 65535)
            return false;
        port = int(value);
    }
    host = name.toString();
    return true;
}

// QTWEBENGINE_CHROMIUM_FLAGS as Qt WebEngine splits it into arguments.
QStringList splitFlags(const QString &flags)
{
    QStringList arguments;
    QString argument;
    bool quoted = false;
    bool inArgument = false;
    for (const QChar c : flags) {
        if (c == u'"') {
            // Quotes are dropped and only turn splitting off and on, so an empty pair still yields
            // an empty argument.
            quoted = !quoted;
            inArgument = true;
        } else if (c == u' ' && !quoted) {
            if (inArgument)
                arguments.append(std::exchange(argument, {}));
            inArgument = false;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(argument);
    return arguments;
}

} // namespace

HostRules::HostRules(QStringView rules)
{
    // An EXCLUDE goes into a list of its own, so it counts wherever it stands, even after the MAP
    // it limits. Both lists copy their text, so the caller's string need not outlive this call.
    for (const QStringView rule : rules.split(u',')) {
        const QList<QStringView> parts = rule.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 2 && parts.at(0).compare(u"exclude", Qt::CaseInsensitive) == 0) {
            m_excludes.append(parts.at(1).toString().toLower());
        } else if (parts.size() == 3 && parts.at(0).compare(u"map", Qt::CaseInsensitive) == 0) {
            MapRule map{.pattern = parts.at(1).toString().toLower()};
            // The target keeps its case, so ~NOTFOUND is recognised later only in capitals; here
            // it passes as an ordinary name without a port.
            if (parseHostAndPort(parts.at(2), map.host, map.port))
                m_maps.append(std::move(map));
        }
    }
}

HostRules HostRules::fromChromiumFlags(QByteArrayView flags)
{
    constexpr QStringView name = u"host-resolver-rules";
    std::optional<QString> rules;
    for (const QString &argument : splitFlags(QString::fromLocal8Bit(flags))) {
        if (argument == u"--"_s)
            break; // the switches end here
        QStringView body = argument;
        if (body.startsWith(u"--"))
            body = body.mid(2);
        else if (body.startsWith(u'-'))
            body = body.mid(1);
        else
            continue;
        if (!body.startsWith(name))
            continue;
        // A bare switch sets empty rules and so cancels an earlier one; a longer switch name that
        // merely begins the same changes nothing.
        const QStringView value = body.mid(name.size());
        if (value.isEmpty())
            rules = QString();
        else if (value.startsWith(u'='))
            rules = value.mid(1).toString();
    }
    return rules ? HostRules(*rules) : HostRules();
}

HostRules HostRules::ofThisProcess()
{
    return fromChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

HostRoute HostRules::route(const QString &host, int port) const
{
    const QString name = host.toLower();
    // As the engine writes it: an IPv6 address in brackets.
    const QString nameAndPort
        = (name.contains(u':') ? u'[' + name + u']' : name) + u':' + QString::number(port);
    for (const MapRule &map : m_maps) {
        if (!matches(name, map.pattern) && !matches(nameAndPort, map.pattern))
            continue;
        // Excludes are tried against the name without its port, and a hit ends the lookup: later
        // MAPs are not consulted.
        for (const QString &exclude : m_excludes) {
            if (matches(name, exclude))
                return {};
        }
        if (map.host == notFoundHost)
            return {.kind = HostRoute::Kind::notFound};
        return {.kind = HostRoute::Kind::mapped,
            .host = map.host,
            .port = map.port < 0 ? port : map.port};
    }
    return {};
}

} // namespace tarnel::service
