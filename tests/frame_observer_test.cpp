// What the frame observer really sends, and what that comes to: the real
// script in the real engine reads stand-in query pages of the local server
// in a built-in walk, the service takes what the walk forwarded, and
// proof::classify judges it. Each page holds what could crowd out or hide
// the domain: look-alike links and names before the real ones, text in
// shadow roots, in sections the engine skips while off screen, or hidden.
#include "browser/frame_observer.h"
#include "service/batch_query_server.h"
#include "service/query_pages.h"
#include "support/engine_test_main.h"
#include "support/pane_test.h"

#include <QTest>

#include <map>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// Each PageCase pairs a page body with the verdict expected of it. The test serves the cases of
// one domain as numbered pages, gives the service and the engine the same run settings, installs
// the observer and loads the walk's address in the pane. Messages then flow from the engine to the
// service, whose observations are collected by page number. Once the last page is finished, the
// readings of each page are classified, the strongest is kept and compared with its case. A case's
// index fixes its path, its host and its page number.
struct PageCase {
    const char *name;
    QByteArray body;
    proof::Outcome outcome;
    // Link, rel and robots are compared for equality, so a case that leaves one out demands that
    // the verdict carries none.
    std::string link = {};
    std::string rel = {};
    std::string robots = {};
    std::string excerpt = {}; // a part of the excerpt of a named page
    std::string canonical = {}; // its rel=canonical, resolved; "@" for the page's own host
};

// Every "#" in the html becomes the number of the round, counted from 0: 25 rounds of "/#" give
// "/0" to "/24". The copy is needed because replace changes the array it is called on.
QByteArray repeated(const QByteArray &html, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += QByteArray(html).replace("#", QByteArray::number(i));
    return out;
}

// An element with an open shadow root holding `html`, made by the page's script.
QByteArray shadowHost(const QByteArray &id, const QByteArray &html)
{
    // The html lands inside a single-quoted script string, so it must hold no single quote, line
    // break or closing script tag. The script follows its div directly, so the element exists when
    // it is looked up.
    return "<div id=" + id + "></div><script>document.getElementById('" + id
        + "').attachShadow({mode:'open'}).innerHTML='" + html + "'</script>";
}

QList<PageCase> shopCases()
{
    using proof::Outcome;
    // 400 paragraphs push the section that follows them well below the visible part of the page;
    // the same text also pads that section.
    const QByteArray filler = repeated("<p>line # of the report</p>", 400);
    return {
        {"look-alike links before the real one",
            repeated("<a href=\"http://myshop.example/#\">x</a>", 25)
                + "<a href=\"http://shop.example.evil/\">x</a>"
                + "<a href=\"https://WWW.Shop.Example/real\">x</a>",
            Outcome::linked, "https://www.shop.example/real"},
        {"look-alike names before the real one",
            repeated("<p>myshop.example #</p>", 12) + "<p>shop.example.cn</p>"
                + "<p>Report for shop.example</p>",
            Outcome::named, {}, {}, {}, "Report for shop.example"},
        {"look-alikes only",
            "<a href=\"http://myshop.example/\">myshop.example</a> shop.examples "
            "<a href=\"http://other.example/shop.example\">x</a> my-shop.example",
            Outcome::shown},
        {"host with a closing dot", "<a href=\"http://shop.example./x\">x</a>", Outcome::linked,
            "http://shop.example./x"},
        {"svg link", "<svg><a href=\"http://shop.example/svg\"><text>x</text></a></svg>",
            Outcome::linked, "http://shop.example/svg"},
        {"link in nested shadow roots",
            shadowHost("outer", "<p>widget</p><span id=inner></span>")
                + "<script>document.getElementById('outer').shadowRoot.getElementById('inner')"
                  ".attachShadow({mode:'open'}).innerHTML='<a href=http://shop.example/deep>x</a>'"
                  "</script>",
            Outcome::linked, "http://shop.example/deep"},
        {"name in a shadow root",
            "<p>the rank</p>" + shadowHost("host", "<p>rank of shop.example: 7</p>"),
            Outcome::named, {}, {}, {}, "rank of shop.example: 7"},
        {"name in an off-screen content-visibility auto section",
            filler + "<section style=\"content-visibility:auto\"><p>Docs of shop.example</p>"
                + filler + "</section>",
            Outcome::named, {}, {}, {}, "Docs of shop.example"},
        {"hidden names only",
            "<div style=\"display:none\"><p>shop.example</p></div><p hidden>shop.example</p>"
            "<span style=\"visibility:hidden\">shop.example</span>"
            "<div style=\"content-visibility:hidden\">shop.example</div>"
            "<script>var site='shop.example'</script><style>/* shop.example */</style>"
            "<template><p>shop.example</p></template><noscript>shop.example</noscript>"
            "<svg><title>shop.example</title><desc>shop.example</desc></svg>"
                + shadowHost("slotless", "<p>no slot</p>")
                + "<script>document.getElementById('slotless').append('shop.example')</script>",
            Outcome::shown},
        {"hidden names before a shown one",
            repeated("<p hidden>shop.example #</p>", 10) + "<p>At last shop.example</p>",
            Outcome::named, {}, {}, {}, "At last shop.example"},
        {"name in a table cell after another", "<table><tr><td>Visit</td><td>shop.example</td>",
            Outcome::named, {}, {}, {}, "shop.example"},
        {"ugc and sponsored links, robots for crawlers",
            "<meta name=robots content=\"index, follow\"><meta name=googlebot content=nofollow>"
            "<meta name=BaiduSpider content=noindex><meta name=otherbot content=none>"
            "<a href=\"http://shop.example/u\" rel=\"UGC\">x</a>"
            "<a href=\"http://shop.example/s\" rel=\"sponsored noopener\">x</a>",
            Outcome::linked, "http://shop.example/u", "ugc",
            "googlebot: nofollow; baiduspider: noindex"},
        {"nothing", "<p>nothing to see</p>", Outcome::shown},
        {"canonical, relative", "<link rel=\"Alternate CANONICAL\" href=\"/other?x=1\">",
            Outcome::shown, {}, {}, {}, {}, "http://@/other?x=1"},
        {"first canonical counts",
            "<link rel=stylesheet href=/s.css><link rel=canonical href=\"https://c.example/a\">"
            "<link rel=canonical href=\"https://c.example/b\">",
            Outcome::shown, {}, {}, {}, {}, "https://c.example/a"},
    };
}

QList<PageCase> booksCases()
{
    using proof::Outcome;
    // The page spells the domain in Unicode capitals or in its xn-- form. The link is expected in
    // ASCII and lower case, while the excerpt keeps the page's own spelling.
    return {
        {"idn link in unicode", "<a href=\"http://www.BÜCHER.example/\">x</a>", Outcome::linked,
            "http://www.xn--bcher-kva.example/"},
        {"idn name in unicode", "<p>Über BÜCHER.EXAMPLE heute</p>", Outcome::named, {}, {}, {},
            "Über BÜCHER.EXAMPLE"},
        {"idn name in ascii", "<p>see xn--bcher-kva.example</p>", Outcome::named, {}, {}, {},
            "see xn--bcher-kva.example"},
    };
}

} // namespace

class FrameObserverTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    void initTestCase();
    void whatItSendsComesToTheOutcome_data();
    void whatItSendsComesToTheOutcome();

private:
    service::BatchQueryServer m_service{100}; // 1.5 s a page
};

void FrameObserverTest::initTestCase()
{
    // Listening starts once for both domains, before the test asks the service for its origin and
    // host. The same service then serves both rows, so each row has to undo its connections.
    QVERIFY(m_service.listen());
}

void FrameObserverTest::whatItSendsComesToTheOutcome_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("ascii");
    QTest::newRow("shop.example") << u"shop.example"_s << u"shop.example"_s;
    // The tag is not ASCII and becomes part of the paths, which is why the test percent-encodes
    // it.
    QTest::newRow("bücher.example") << u"bücher.example"_s << u"xn--bcher-kva.example"_s;
}

void FrameObserverTest::whatItSendsComesToTheOutcome()
{
    QFETCH(QString, domain);
    QFETCH(QString, ascii);
    const QList<PageCase> cases = domain == u"shop.example"_s ? shopCases() : booksCases();
    QByteArray list;
    for (int i = 0; i < cases.size(); ++i) {
        // The first page of the first row gets /shop.example/0. With the tag in the path, the two
        // rows never share a route.
        const QByteArray path = "/" + QByteArray(QTest::currentDataTag()).toPercentEncoding() + "/"
            + QByteArray::number(i);
        // The wrapper adds a title without the domain, so whatever is found comes from the case's
        // body. The charset is needed for the pages that spell the domain with an umlaut.
        m_server.route(path,
            HttpResponse::html("<!doctype html><meta charset=utf-8><title>rank"
                               "</title><body>"
                + cases.at(i).body));
        // One line for each page, in case order, each on its own host: case 0 is on
        // q0.tarnel.test. The order ties page i + 1 to case i.
        list += "http://q" + QByteArray::number(i) + ".tarnel.test" + path + "?d={domain}\n";
    }
    m_service.setQueryPages(service::parseQueryPages(list));
    // As a run does: its secret, and the pass of its one walk.
    const service::WalkSettings run{.secret = service::BatchQueryServer::makeSecret(),
        .walkOrigin = m_service.origin(),
        .domains = {domain, ascii},
        .walkPass = service::BatchQueryServer::makeSecret()};
    // The service has to hold the same secret and pass as the settings given to the engine and the
    // observer; a second makeSecret call here would not match them.
    m_service.setObservationSecret(run.secret);
    m_service.armWalk(run.walkPass);
    m_engine->setRunWalk(run);
    // Installed before the pane gets its address, so that the script is in place when the first
    // page loads.
    browser::installFrameObserver(*m_engine->profile(), run);
    // Connected before the walk begins, so that no message of the first page is lost.
    connect(m_engine.get(), &browser::Engine::walkMessage, &m_service,
        &service::BatchQueryServer::takeWalkMessage);

    // Keyed by the page number, which starts at 1. A page that was never observed reads as an
    // empty list and ends as the outcome unknown, which fails its case by name.
    std::map<int, QList<service::PageObservation>> seen;
    connect(&m_service, &service::BatchQueryServer::pageObserved, this,
        [&seen](const service::PageObservation &observation) {
            seen[observation.page].append(observation);
        });
    // The page count equals the number of cases, so the walk covers the whole list. All three
    // values go in with one call, so a percent sign in one of them is not taken for a placeholder.
    pane()->setAddress(u"http://%1/seo/seo.asp?url=%2/&page=%3&auto=yes&ttime=15"_s.arg(
        m_service.host(), domain, QString::number(cases.size())));
    // A page can be observed several times; it is finished once one of its observations is marked
    // as the last.
    const auto lastOf = [&seen](int page) {
        for (const service::PageObservation &observation : seen[page]) {
            if (observation.last)
                return true;
        }
        return false;
    };
    // Allows 1.5 s for each page and 10 s on top: 15 shop cases give 32.5 s, 3 book cases 14.5 s.
    // Waiting for the final page is enough because the pages are walked in order.
    QTRY_VERIFY_WITH_TIMEOUT(lastOf(int(cases.size())), int(cases.size()) * 1500 + 10000);
    // The connected function writes into the local map, so it must be cut off before this method
    // returns.
    disconnect(&m_service, nullptr, this, nullptr);
    // Without this the next row would connect a second time and the service would take each
    // message twice.
    disconnect(m_engine.get(), nullptr, &m_service, nullptr);
    m_engine->setRunWalk({});

    const proof::DomainForms forms{.unicode = domain.toStdString(), .ascii = ascii.toStdString()};
    for (int i = 0; i < cases.size(); ++i) {
        const PageCase &c = cases.at(i);
        // The most any reading of the page showed, as the service keeps it.
        proof::Verdict best{.outcome = proof::Outcome::unknown, .evidence = {}};
        std::string canonical;
        for (const service::PageObservation &observation : seen[i + 1]) {
            const proof::Verdict verdict = proof::classify(observation.observation, forms);
            // Relies on the outcomes being declared from weakest to strongest. With >= a later
            // reading of equal strength replaces the earlier one. Readings not marked as seen do
            // not count, however strong, and the canonical address is taken from the same reading
            // as the verdict.
            if (observation.seen && verdict.outcome >= best.outcome) {
                best = verdict;
                canonical = observation.observation.canonical;
            }
        }
        std::string expectedCanonical = c.canonical;
        if (const std::size_t at = expectedCanonical.find('@'); at != std::string::npos)
            expectedCanonical.replace(at, 1, "q" + std::to_string(i) + ".tarnel.test");
        // Kept in a named string because the checks below pass its characters on by pointer.
        const std::string where = std::string(c.name) + ": "
            + std::string(proof::outcomeWord(best.outcome)) + " | " + best.evidence.linkHref + " | "
            + best.evidence.linkRel + " | " + best.evidence.robots + " | " + best.evidence.excerpt;
        QVERIFY2(best.outcome == c.outcome, where.c_str());
        QVERIFY2(best.evidence.linkHref == c.link, where.c_str());
        QVERIFY2(best.evidence.linkRel == c.rel, where.c_str());
        QVERIFY2(best.evidence.robots == c.robots, where.c_str());
        // Searched for rather than compared, since the excerpt may carry more of the page's text
        // around the expected part.
        QVERIFY2(best.evidence.excerpt.find(c.excerpt) != std::string::npos, where.c_str());
        QVERIFY2(canonical == expectedCanonical, (where + " | " + canonical).c_str());
    }
}

int main(int argc, char **argv)
{
    return runEngineTest<FrameObserverTest>(argc, argv);
}

#include "frame_observer_test.moc"
