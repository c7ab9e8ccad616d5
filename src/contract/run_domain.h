// The domain a run takes, checked once as the run starts: the text as typed,
// the host it names, that host's ASCII form (what is sent) and the site its
// pages are matched against. Nothing here depends on Qt.
#pragma once

#include "contract/contract.h"

#include <optional>
#include <string>

namespace tarnel::ui {

// The steps of the check that need Unicode's tables (IDNA) or the Public
// Suffix List: the program answers them with Qt and libpsl
// (services/domain_names.h), a test's services with their own.
class DomainNames {
public:
    // The cleaned host (GBK) as the network knows it: every label in ASCII,
    // an international one in its "xn--" form, letters in lower case. Empty
    // when the text is no domain name.
    virtual std::string asciiForm(const Text &host) const = 0;
    // An ASCII form's labels in their own script again (UTF-8).
    virtual std::string unicodeForm(const std::string &ascii) const = 0;
    // The registrable domain of an ASCII host, in ASCII form; empty for a
    // host that has none (an IP address, a public suffix, a single label).
    virtual std::string registrableDomain(const std::string &ascii) const = 0;

protected:
    ~DomainNames() = default;
};

// Why a typed text is no run's domain.
enum class DomainRefusal {
    none,
    empty, // nothing but blanks, a scheme or a slash
    notADomain,
};

struct DomainCheck;

// Made only by check(), never changed after: whoever holds one holds a
// domain that passed it. The run logic defines check() (src/run/domain.cpp).
class RunDomain final {
public:
    static DomainCheck check(const Text &typed, const DomainNames &names);

    const Text &typed() const { return m_typed; } // GBK, as typed
    const Text &host() const { return m_host; } // GBK, cleaned: what the box shows
    const std::string &ascii() const { return m_ascii; } // what the query address carries
    const std::string &readable() const { return m_readable; } // UTF-8, as users read it
    // The site a run's pages are matched against: the host's registrable
    // domain, or the host itself where it has none; UTF-8 and ASCII form.
    const std::string &siteUnicode() const { return m_siteUnicode; }
    const std::string &siteAscii() const { return m_siteAscii; }

    bool operator==(const RunDomain &) const = default;

private:
    RunDomain() = default;

    Text m_typed;
    Text m_host;
    std::string m_ascii;
    std::string m_readable;
    std::string m_siteUnicode;
    std::string m_siteAscii;
};

// A domain, or why there is none.
struct DomainCheck {
    std::optional<RunDomain> domain;
    DomainRefusal refusal = DomainRefusal::none;
};

} // namespace tarnel::ui
