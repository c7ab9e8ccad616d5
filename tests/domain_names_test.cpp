// The site a typed domain belongs to, from the Public Suffix List, and the
// program's check of a typed domain: the value a run takes, or its refusal.
#include "services/domain_names.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace {

using tarnel::services::checkDomain;
using tarnel::services::registrableDomain;
using tarnel::ui::DomainRefusal;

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

// Checked once at a run's start: the host as the box shows it, its ASCII
// form (sent), the form users read, and the site its pages are matched
// against (the host itself where it has no registrable domain).
TEST(DomainNames, ATypedDomainIsCheckedOnce)
{
    struct Case {
        const char *typed;
        DomainRefusal refusal;
        const char *host = "";
        const char *ascii = "";
        const char *readable = "";
        const char *siteUnicode = "";
        const char *siteAscii = "";
    };
    const Case cases[] = {
        {"shop.example", DomainRefusal::none, "shop.example", "shop.example", "shop.example",
            "shop.example", "shop.example"},
        {"www.shop.example", DomainRefusal::none, "www.shop.example", "www.shop.example",
            "www.shop.example", "shop.example", "shop.example"},
        {" \t https://Blog.Shop.Example/\u3000", DomainRefusal::none, "Blog.Shop.Example",
            "blog.shop.example", "blog.shop.example", "shop.example", "shop.example"},
        {"www.例子.中国", DomainRefusal::none, "www.例子.中国", "www.xn--fsqu00a.xn--fiqs8s",
            "www.例子.中国", "例子.中国", "xn--fsqu00a.xn--fiqs8s"},
        {"HTTP://例子。中国", DomainRefusal::none, "例子。中国", "xn--fsqu00a.xn--fiqs8s",
            "例子.中国", "例子.中国", "xn--fsqu00a.xn--fiqs8s"},
        {"WWW.XN--FSQU00A.XN--FIQS8S", DomainRefusal::none, "WWW.XN--FSQU00A.XN--FIQS8S",
            "www.xn--fsqu00a.xn--fiqs8s", "www.例子.中国", "例子.中国", "xn--fsqu00a.xn--fiqs8s"},
        {"a.foo.github.io", DomainRefusal::none, "a.foo.github.io", "a.foo.github.io",
            "a.foo.github.io", "foo.github.io", "foo.github.io"},
        {"localhost", DomainRefusal::none, "localhost", "localhost", "localhost", "localhost",
            "localhost"},
        {"127.0.0.1", DomainRefusal::none, "127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1",
            "127.0.0.1"},
        {"co.uk", DomainRefusal::none, "co.uk", "co.uk", "co.uk", "co.uk", "co.uk"},
        {"", DomainRefusal::empty},
        {" \u3000\t ", DomainRefusal::empty},
        {"https://", DomainRefusal::empty},
        {" http:/// ", DomainRefusal::empty},
        {"shop.example.", DomainRefusal::notADomain}, // a closing dot: an empty label
        {"shop..example", DomainRefusal::notADomain},
        {"shop example", DomainRefusal::notADomain},
        {"www.shop.example/path", DomainRefusal::notADomain},
        {"LocalHost:8080", DomainRefusal::notADomain},
        {"-shop.example", DomainRefusal::notADomain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const tarnel::ui::DomainCheck checked = checkDomain(QString::fromUtf8(c.typed));
        EXPECT_EQ(checked.refusal, c.refusal);
        ASSERT_EQ(checked.domain.has_value(), c.refusal == DomainRefusal::none);
        if (!checked.domain)
            continue;
        EXPECT_EQ(checked.domain->typed(), tarnel::text::toGbk(QString::fromUtf8(c.typed)));
        EXPECT_EQ(tarnel::text::fromGbk(checked.domain->host()).toStdString(), c.host);
        EXPECT_EQ(checked.domain->ascii(), c.ascii);
        EXPECT_EQ(checked.domain->readable(), c.readable);
        EXPECT_EQ(checked.domain->siteUnicode(), c.siteUnicode);
        EXPECT_EQ(checked.domain->siteAscii(), c.siteAscii);
    }
}

} // namespace
