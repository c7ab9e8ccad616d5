// The site a typed domain belongs to, from the Public Suffix List, and the
// spellings a run's pages are matched against.
#include "services/domain_names.h"

#include <gtest/gtest.h>

namespace {

using tarnel::services::domainForms;
using tarnel::services::registrableDomain;

TEST(DomainNames, RegistrableDomainIsTheListsOwn)
{
    struct Case {
        const char *host;
        const char *registrable;
    };
    const Case cases[] = {
        {"www.shop.example", "shop.example"},
        {"shop.example", "shop.example"},
        {"blog.shop.example", "shop.example"},
        {"a.b.shop.example", "shop.example"},
        {"WWW.Shop.Example", "shop.example"},
        {"www.shop.example.", "shop.example"},
        {"www.bbc.co.uk", "bbc.co.uk"},
        // Both forms of a name in another script give the ASCII form.
        {"www.例子.中国", "xn--fsqu00a.xn--fiqs8s"},
        {"例子.中国", "xn--fsqu00a.xn--fiqs8s"},
        {"www.xn--fsqu00a.xn--fiqs8s", "xn--fsqu00a.xn--fiqs8s"},
        {"WWW.XN--FSQU00A.XN--FIQS8S", "xn--fsqu00a.xn--fiqs8s"},
        {"www.bücher.de", "xn--bcher-kva.de"},
        // The list's private suffixes and wildcards count as it says.
        {"www.foo.github.io", "foo.github.io"},
        {"a.b.foo.github.io", "foo.github.io"},
        {"www.shop.eu-west-1.compute.amazonaws.com", "shop.eu-west-1.compute.amazonaws.com"},
        {"shop.b.ck", "shop.b.ck"},
        {"www.ck", "www.ck"}, // the exception to "*.ck"
        // None: the host itself is matched.
        {"co.uk", ""},
        {"github.io", ""},
        {"b.ck", ""},
        {"eu-west-1.compute.amazonaws.com", ""},
        {"localhost", ""},
        {"example", ""},
        {"中国", ""},
        {"127.0.0.1", ""},
        {"127.1", ""},
        {"0x7f.1", ""},
        {"::1", ""},
        {"[::1]", ""},
        {"", ""},
        {".", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(registrableDomain(QString::fromUtf8(c.host)).toStdString(), c.registrable);
    }
}

TEST(DomainNames, PagesAreMatchedAgainstTheSiteOrTheHostAsTyped)
{
    struct Case {
        const char *domain;
        const char *unicode;
        const char *ascii;
    };
    const Case cases[] = {
        {"www.shop.example", "shop.example", "shop.example"},
        {"Blog.Shop.Example", "shop.example", "shop.example"},
        {"www.例子.中国", "例子.中国", "xn--fsqu00a.xn--fiqs8s"},
        {"www.xn--fsqu00a.xn--fiqs8s", "例子.中国", "xn--fsqu00a.xn--fiqs8s"},
        {"www.shop.example/path", "shop.example", "shop.example"},
        {"a.foo.github.io", "foo.github.io", "foo.github.io"},
        {"localhost", "localhost", "localhost"},
        {"LocalHost:8080", "localhost", "localhost"},
        {"127.0.0.1", "127.0.0.1", "127.0.0.1"},
        {"co.uk", "co.uk", "co.uk"},
        {"github.io", "github.io", "github.io"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.domain);
        const tarnel::proof::DomainForms forms = domainForms(QString::fromUtf8(c.domain));
        EXPECT_EQ(forms.unicode, c.unicode);
        EXPECT_EQ(forms.ascii, c.ascii);
    }
}

} // namespace
