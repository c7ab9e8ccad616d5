// The handlers of a run, driven against a window that records what they do.
#include "contract/names.h"
#include "contract/run_domain.h"
#include "contract/settings.h"
#include "run/domain.h"
#include "run/outward_links.h"
#include "run/progress_ticker.h"
#include "run/run_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tarnel::ui::names;
using tarnel::ui::Property;
using tarnel::ui::Text;
using tarnel::ui::Value;
namespace settings = tarnel::settings;

// GBK bytes, written out here rather than shared with the code under test.
const Text start = "\xBF\xAA\xCA\xBC"; // 开始
// Shared by several tests as the caption a completed run leaves on the button. A click from this
// caption starts a run, just as one from start does.
const Text finished = "\xCD\xEA\xB3\xC9"; // 完成
const Text cancelCaption = "\xC8\xA1\xCF\xFB"; // 取消
const Text enterDomain = "\xC7\xEB\xCA\xE4\xC8\xEB\xCD\xF8\xD6\xB7\xA1\xA3"; // 请输入网址。
const Text enterSpeed = "\xC7\xEB\xCA\xE4\xC8\xEB\xCB\xD9\xB6\xC8\xA1\xA3"; // 请输入速度。
// Refuses a speed outside the accepted range as well as text that is no number. The cases below
// put 14 and 31 outside it and accept 15 up to 30.999.
const Text wrongSpeed = "\xCB\xD9\xB6\xC8\xB4\xED\xCE\xF3\xA1\xA3"; // 速度错误。
// 网址错误，请输入网站的域名，例如 www.example.com。
const Text notADomain = "\xCD\xF8\xD6\xB7\xB4\xED\xCE\xF3\xA3\xAC\xC7\xEB\xCA\xE4\xC8\xEB\xCD\xF8"
                        "\xD5\xBE\xB5\xC4\xD3\xF2\xC3\xFB\xA3\xAC\xC0\xFD\xC8\xE7"
                        " www.example.com\xA1\xA3";
// Its bytes are all GBK except the dot, so it exercises the conversion path that plain ASCII
// domains skip.
const Text example = "\xC0\xFD\xD7\xD3.\xD6\xD0\xB9\xFA"; // 例子.中国
// Each label is converted by itself and carries its own xn-- prefix; the dot between them stays.
const Text exampleAscii = "xn--fsqu00a.xn--fiqs8s";

// One thing a handler did. All four kinds share this shape so that a single list keeps them in the
// order they happened; fields a kind has no use for stay empty, and the helpers below fill them
// the same way for expected and recorded events.
struct Event {
    enum class Kind { write, message, open, record };
    // PrintTo indexes its name table by these enumerators, so a new kind needs an entry there at
    // the same position.
    Kind kind = Kind::write;
    std::string control;
    Property property = Property::visible;
    Value value;

    // Compares all four fields. Value is a variant, so the type held counts too: the number 1 and
    // the text "1" are different events.
    bool operator==(const Event &) const = default;
};

// The argument's type picks the alternative that Value holds, so pass positions and periods as
// integers, flags as bool and strings as Text, or an otherwise equal event will not match.
Event wrote(std::string_view control, Property property, Value value)
{
    return {Event::Kind::write, std::string(control), property, std::move(value)};
}
Event message(const Text &text)
{
    return {Event::Kind::message, {}, {}, text};
}
Event opened(std::string_view address)
{
    return {Event::Kind::open, {}, {}, Text(address)};
}
// The domain goes into the control field behind "start " and the address into the value, so one
// comparison covers both arguments of the record call.
Event recordedStart(const Text &domain, const Text &address)
{
    return {Event::Kind::record, "start " + domain, {}, address};
}
// Packs the outcome's number and the reason into one text. Without a reason the text still ends in
// the separating space; the recorded and the expected event both come from here, so they agree on
// that.
Event recordedEnd(tarnel::ui::RunOutcome outcome, const Text &reason = {})
{
    return {
        Event::Kind::record, "end", {}, std::to_string(static_cast<int>(outcome)) + " " + reason};
}

// GoogleTest finds this through argument-dependent lookup and uses it to show events in failure
// output; it must stay in the namespace of Event.
void PrintTo(const Event &event, std::ostream *out)
{
    static constexpr const char *kinds[] = {"write", "message", "open", "record"};
    *out << kinds[static_cast<int>(event.kind)] << ' ' << event.control << " #"
         << static_cast<int>(event.property) << " := ";
    // Prints whichever alternative is held. Text comes out in quotes, so 15 and "15" can be told
    // apart in a failed comparison.
    std::visit([out](const auto &value) { *out << testing::PrintToString(value); }, event.value);
}

using Log = std::vector<Event>;

// The main window as the handlers see it: a value per (control, property),
// clamped like the real controls, and every write, message and opened
// address in order. Touching anything not set up here is a fault.
// The program's conversion for the one international domain used here;
// ASCII as it is, and nothing else. No host has a registrable domain.
class StandInNames final : public tarnel::ui::DomainNames {
public:
    std::string asciiForm(const Text &host) const override
    {
        if (host == example)
            return exampleAscii;
        return std::all_of(host.begin(), host.end(),
                   [](char c) { return static_cast<unsigned char>(c) < 0x80; })
            ? host
            : Text();
    }
    std::string unicodeForm(const std::string &ascii) const override { return ascii; }
    std::string registrableDomain(const std::string &) const override { return {}; }
};

class RecordingWindow final : public tarnel::ui::WindowAccess, public tarnel::ui::RunServices {
public:
    using State = std::map<std::pair<std::string, Property>, Value>;

    // Sets up an idle window whose domain and speed are acceptable, so a bare click starts a run.
    // The type given to each entry here also fixes the type that write will accept for it later.
    RecordingWindow()
    {
        set(runButton, Property::caption, start);
        set(domainBox, Property::content, Text(settings::makersDomain()));
        set(domainBox, Property::disabled, false);
        set(speedBox, Property::content, Text("15"));
        set(speedBox, Property::disabled, false);
        set(progressBar, Property::position, 0);
        set(runTimer, Property::period, 0);
        set(progressText, Property::caption, Text("0/52"));
        set(pane, Property::address, Text(settings::makersPage));
        set(speedCheckBox, Property::checked, false);
    }

    // Reads are not logged. An unknown entry marks the test as failed but returns an empty Value,
    // so the handler can go on and the rest of its behaviour still shows.
    Value read(std::string_view control, Property property) override
    {
        const auto found = m_state.find(key(control, property));
        if (found == m_state.end()) {
            ADD_FAILURE() << "read of " << control << " #" << static_cast<int>(property);
            return Value{};
        }
        return found->second;
    }

    void write(std::string_view control, Property property, const Value &value) override
    {
        // Logged before the checks and before clamping: the log holds what the handler asked for,
        // the state what the control kept. Writing 32768 to the progress bar logs 32768 and stores
        // 32767.
        log.push_back(wrote(control, property, value));
        const auto found = m_state.find(key(control, property));
        // A different index means another type than the one set up, such as text written to a
        // numeric property. Such a write fails the test and leaves the state as it was.
        if (found == m_state.end() || found->second.index() != value.index()) {
            ADD_FAILURE() << "unexpected write: " << testing::PrintToString(log.back());
            return;
        }
        found->second = clamped(control, property, value);
    }

    void showMessage(const Text &text) override { log.push_back(message(text)); }
    void openAddress(const Text &address) override { log.push_back(opened(address)); }
    tarnel::ui::BatchService batchQueryService() override { return service; }
    tarnel::ui::DomainCheck checkDomain(const Text &typed) override
    {
        return tarnel::ui::RunDomain::check(typed, StandInNames());
    }
    bool claimDomain(const tarnel::ui::RunDomain &domain) override
    {
        claimed.push_back(domain.host());
        return !heldElsewhere;
    }
    void recordRunStart(const tarnel::ui::RunDomain &domain, const Text &address) override
    {
        log.push_back(recordedStart(domain.host(), address));
        told.emplace_back("start");
    }
    void recordRunEnd(tarnel::ui::RunOutcome outcome, const Text &reason) override
    {
        log.push_back(recordedEnd(outcome, reason));
        static constexpr const char *words[] = {"completed", "cancelled", "failed", "closed"};
        told.push_back(std::string("end ") + words[static_cast<int>(outcome)]);
    }
    void noteStartRefused(tarnel::ui::StartRefusal refusal) override
    {
        refusals.push_back(refusal);
    }
    void notePageShown(std::int32_t page, std::int32_t count) override
    {
        told.push_back(std::to_string(page) + " of " + std::to_string(count));
    }

    // Arranges state for a test: nothing is logged, nothing is clamped, and the entry may be new
    // or change its type.
    void set(std::string_view control, Property property, Value value)
    {
        m_state[key(control, property)] = std::move(value);
    }
    // Throws for an entry that was never set up, unlike read, which reports a failure and goes on.
    const Value &get(std::string_view control, Property property) const
    {
        return m_state.at(key(control, property));
    }
    const State &state() const { return m_state; }

    // Runs one handler and hands back what it did.
    template <typename Handler> Log run(Handler handler)
    {
        // Starts from an empty log, so the result holds this handler's events alone while the
        // window state carries over from earlier handlers.
        log.clear();
        // Handlers that also need the run services take two arguments. This object plays both
        // parts, so window writes and record calls land in one log and their relative order can be
        // checked.
        if constexpr (std::is_invocable_v<Handler, RecordingWindow &, RecordingWindow &>)
            handler(*this, *this);
        else
            handler(*this);
        return log;
    }

    Log log;
    tarnel::ui::BatchService service{.host = Text(settings::batchQueryHost)};
    bool heldElsewhere = false; // another process runs the domain
    std::vector<Text> claimed;
    std::vector<tarnel::ui::StartRefusal> refusals;
    std::vector<std::string> told; // the pages shown and the end, in order, across runs

private:
    // Copies the name into a string of its own, so the map never depends on the storage behind the
    // caller's view.
    static State::key_type key(std::string_view control, Property property)
    {
        return {std::string(control), property};
    }

    // Limits two properties the way the controls do: the bar position to 0 through 32767, and the
    // timer period to no less than 0. Everything else is kept as written.
    static Value clamped(std::string_view control, Property property, const Value &value)
    {
        if (control == progressBar && property == Property::position)
            return std::clamp(std::get<std::int32_t>(value), 0, 32767);
        if (control == runTimer && property == Property::period)
            return std::max(std::get<std::int32_t>(value), 0);
        return value;
    }

    State m_state;
};

const auto click = tarnel::run::runControllerClick;
const auto tick = tarnel::run::progressTickerTick;

// Back to idle, and the pane leaves the service page.
const Log stopWrites = {
    wrote(progressBar, Property::position, 0),
    wrote(progressText, Property::caption, Text("0/52")),
    wrote(runButton, Property::caption, start),
    wrote(runTimer, Property::period, 0),
    wrote(domainBox, Property::disabled, false),
    wrote(speedBox, Property::disabled, false),
    wrote(pane, Property::address, Text("about:blank")),
};

// Cancelling is the common return to idle followed by its record. The record comes last, after the
// window has been put back.
Log cancelWrites()
{
    Log log = stopWrites;
    log.push_back(recordedEnd(tarnel::ui::RunOutcome::cancelled));
    return log;
}

TEST(RunController, RefusalsShowOneMessageAndChangeNothing)
{
    using Refusal = tarnel::ui::StartRefusal;
    struct Case {
        Text domain;
        Text speed;
        Text message;
        Refusal refusal;
    };
    const Case cases[] = {
        {"", "", enterDomain, Refusal::emptyDomain}, {"", "15", enterDomain, Refusal::emptyDomain},
        {"maker.tarnel.test", "", enterSpeed, Refusal::emptySpeed},
        {"maker.tarnel.test", "14", wrongSpeed, Refusal::wrongSpeed},
        {"maker.tarnel.test", "31", wrongSpeed, Refusal::wrongSpeed},
        {"maker.tarnel.test", "abc", wrongSpeed, Refusal::wrongSpeed},
        {"maker.tarnel.test", "-20", wrongSpeed, Refusal::wrongSpeed},
        {"maker.tarnel.test", "1e400", wrongSpeed, Refusal::wrongSpeed}, // reads as 1 whole second
        {" ", "14.9", enterDomain, Refusal::emptyDomain}, // blanks are trimmed away
        {"http:// ", "", enterDomain, Refusal::emptyDomain},
        {"www.exa mple.com", "", notADomain, Refusal::wrongDomain},
        {"a.com/page", "15", notADomain, Refusal::wrongDomain},
        {"a..com", "15", notADomain, Refusal::wrongDomain},
        {"\xC0\xFD.com", "15", notADomain, Refusal::wrongDomain}, // the conversion refuses it
        // The whole seconds pass, but the timer would not run at that speed.
        {"maker.tarnel.test", "15e-2", wrongSpeed, Refusal::wrongSpeed}, // 150 ms
        {"maker.tarnel.test", "15e3", wrongSpeed, Refusal::wrongSpeed}, // four hours
        {"maker.tarnel.test", "15e-9", wrongSpeed, Refusal::wrongSpeed}, // 0 ms: never ticks
        {"maker.tarnel.test", "20e6", wrongSpeed,
            Refusal::wrongSpeed}, // wraps to a negative period
        {"maker.tarnel.test", "29e6", wrongSpeed, Refusal::wrongSpeed},
        {"maker.tarnel.test", "4294967311", wrongSpeed,
            Refusal::wrongSpeed}, // wraps to 15 whole seconds
        {"maker.tarnel.test", "15e1", wrongSpeed, Refusal::wrongSpeed},
        {"maker.tarnel.test", "3.1e1", wrongSpeed, Refusal::wrongSpeed}, // 3 whole seconds
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.domain) + " / " + testing::PrintToString(c.speed));
        RecordingWindow window;
        window.set(domainBox, Property::content, c.domain);
        window.set(speedBox, Property::content, c.speed);
        const RecordingWindow::State before = window.state();
        EXPECT_EQ(window.run(click), Log{message(c.message)});
        EXPECT_EQ(window.state(), before);
        EXPECT_EQ(window.refusals, std::vector{c.refusal});
    }
}

TEST(RunController, StartWritesInOrderFromStartOrFinished)
{
    for (const Text &caption : {start, finished}) {
        SCOPED_TRACE(testing::PrintToString(caption));
        RecordingWindow window;
        window.set(runButton, Property::caption, caption);
        const Log expected = {
            wrote(domainBox, Property::disabled, true),
            wrote(speedBox, Property::disabled, true),
            wrote(pane, Property::address,
                Text("http://batch.tarnel.test/seo/seo.asp?url=maker.tarnel.test/"
                     "&page=52&auto=yes&ttime=15")),
            wrote(runTimer, Property::period, 15000),
            wrote(progressText, Property::caption, Text("1/52")),
            wrote(progressBar, Property::position, 1),
            wrote(runButton, Property::caption, cancelCaption),
            recordedStart(Text(settings::makersDomain()),
                "http://batch.tarnel.test/seo/seo.asp?url=maker.tarnel.test/"
                "&page=52&auto=yes&ttime=15"),
        };
        EXPECT_EQ(window.run(click), expected);
        EXPECT_TRUE(window.refusals.empty());
    }
}

// The period comes from the number read out of the text, while the address carries the typed text,
// escaped. In "15&page=1" the ampersand becomes %26, since otherwise the address would gain a
// second page parameter; " 20" becomes %20 followed by 20, hence %2020.
TEST(RunController, AcceptedSpeedGivesItsPeriodAndOneParameter)
{
    struct Case {
        Text speed;
        std::int32_t period;
        Text parameter;
    };
    // Fractions survive to the millisecond, 30.999 giving 30999, and characters after the number
    // do not refuse it. GBK bytes go into the address unescaped.
    const Case cases[] = {
        {"15", 15000, "15"},
        {"30", 30000, "30"},
        {"30.9", 30900, "30.9"},
        {"30.999", 30999, "30.999"},
        {"20.5", 20500, "20.5"},
        {" 20", 20000, "%2020"},
        {"+20", 20000, "%2B20"},
        {"\xA3\xB2\xA3\xB0", 20000, "\xA3\xB2\xA3\xB0"}, // ２０
        {"20\xCB\xD9", 20000, "20\xCB\xD9"}, // 20速
        {"15&page=1", 15000, "15%26page=1"},
        {"15#x", 15000, "15%23x"},
        {"20\t", 20000, "20%09"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.speed));
        RecordingWindow window;
        window.set(speedBox, Property::content, c.speed);
        window.run(click);
        EXPECT_EQ(window.get(pane, Property::address),
            Value("http://batch.tarnel.test/seo/seo.asp?url=maker.tarnel.test/"
                  "&page=52&auto=yes&ttime="
                + c.parameter));
        EXPECT_EQ(window.get(runTimer, Property::period), Value(c.period));
        EXPECT_EQ(window.get(runButton, Property::caption), Value(cancelCaption));
    }
}

TEST(RunController, CleanedDomainGoesOutInItsAsciiForm)
{
    struct Case {
        Text typed;
        Text parameter;
    };
    const Case cases[] = {
        {"www.example.com", "www.example.com"},
        {" https://www.example.com/ ", "www.example.com"},
        {"HTTP://Example.com", "Example.com"},
        {example, exampleAscii},
        {"http://" + example + "/", exampleAscii},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        RecordingWindow window;
        window.set(domainBox, Property::content, c.typed);
        const Log log = window.run(click);
        const Text address = "http://batch.tarnel.test/seo/seo.asp?url=" + c.parameter
            + "/&page=52&auto=yes&ttime=15";
        EXPECT_EQ(window.get(pane, Property::address), Value(address));
        // The box shows what the run took; the record gets it beside the address.
        const Text cleaned = tarnel::run::cleanedDomain(c.typed);
        EXPECT_EQ(window.get(domainBox, Property::content), Value(cleaned));
        // The record is the last event of a start, so back() finds it whether or not the domain
        // box was rewritten earlier.
        EXPECT_EQ(log.back(), recordedStart(cleaned, address));
        const bool rewritten
            = std::find(log.begin(), log.end(), wrote(domainBox, Property::content, cleaned))
            != log.end();
        EXPECT_EQ(rewritten, cleaned != c.typed);
    }
}

TEST(RunController, ServiceProblemIsReportedBeforeAnyWrite)
{
    using tarnel::ui::ServiceProblem;
    const Text noPages = "\xB2\xE9\xD1\xAF\xD2\xB3\xC3\xE6\xC1\xD0\xB1\xED\xCE\xAA\xBF\xD5"
                         "\xBB\xF2\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA/x/pages.txt\xA1\xA3";
    const Text cannotListen = "\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xC4\xDA\xD6\xC3\xB5\xC4\xC5\xFA"
                              "\xC1\xBF\xB2\xE9\xD1\xAF\xB7\xFE\xCE\xF1\xA1\xA3";
    for (const auto &[service, text] :
        {std::pair{tarnel::ui::BatchService{.problem = ServiceProblem::cannotListen}, cannotListen},
            std::pair{tarnel::ui::BatchService{
                          .problem = ServiceProblem::noQueryPages, .detail = "/x/pages.txt"},
                noPages}}) {
        RecordingWindow window;
        window.service = service;
        const RecordingWindow::State before = window.state();
        EXPECT_EQ(window.run(click), Log{message(text)});
        EXPECT_EQ(window.state(), before);
        EXPECT_EQ(window.refusals, std::vector{tarnel::ui::StartRefusal::serviceProblem});
    }
}

// Another process runs the domain: nothing starts. The domain is claimed as
// cleaned, once every other check has passed.
TEST(RunController, ADomainHeldElsewhereIsRefusedBeforeAnyWrite)
{
    const Text inUse = "\xC1\xED\xD2\xBB\xB8\xF6 tarnel \xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0"
                       "\xD5\xE2\xB8\xF6\xCD\xF8\xD6\xB7\xA3\xAC\xC7\xEB\xB5\xC8\xCB\xFC"
                       "\xBD\xE1\xCA\xF8\xBA\xF3\xD4\xD9\xBF\xAA\xCA\xBC\xA1\xA3";
    RecordingWindow window;
    window.set(domainBox, Property::content, Text(" https://shop.example/ "));
    window.heldElsewhere = true;
    const RecordingWindow::State before = window.state();
    EXPECT_EQ(window.run(click), Log{message(inUse)});
    EXPECT_EQ(window.state(), before);
    EXPECT_EQ(window.claimed, std::vector<Text>{"shop.example"});
    EXPECT_EQ(window.refusals, std::vector{tarnel::ui::StartRefusal::domainBusy});

    RecordingWindow refusedSpeed;
    refusedSpeed.set(speedBox, Property::content, Text("5"));
    refusedSpeed.run(click);
    EXPECT_TRUE(refusedSpeed.claimed.empty());
}

// The host is put into the address as given, with its port and without escaping the colon.
TEST(RunController, BuiltInServiceIsTheHostOfTheAddress)
{
    RecordingWindow window;
    window.service = {.host = "127.0.0.1:40123"};
    window.run(click);
    EXPECT_EQ(window.get(pane, Property::address),
        Value(Text("http://127.0.0.1:40123/seo/seo.asp?url=maker.tarnel.test/"
                   "&page=52&auto=yes&ttime=15")));
}

// Start and finished are matched byte for byte, and anything else counts as a run in progress. No
// run was started here, yet the full list of writes is expected: cancelling does not look at which
// values need resetting.
TEST(RunController, AnyOtherCaptionCancelsAndSendsThePaneToABlankPage)
{
    const Text captions[] = {
        cancelCaption,
        "",
        "开始", // the same characters in UTF-8 are not the caption
        start + " ",
        "\xBF\xAA",
    };
    for (const Text &caption : captions) {
        SCOPED_TRACE(testing::PrintToString(caption));
        RecordingWindow window;
        window.set(runButton, Property::caption, caption);
        window.set(domainBox, Property::content, Text()); // no refusal on cancel
        EXPECT_EQ(window.run(click), cancelWrites());
    }
}

// The text is opening, reason and end joined, and the same text goes to the record and to the
// message. The window is idle again and the end recorded before the message is shown.
TEST(RunController, LoadFailureEndsTheRunAndSaysWhy)
{
    using tarnel::ui::LoadFailure;
    const Text address = "http://batch.tarnel.test/seo/seo.asp?url=a/&page=52&auto=yes&ttime=15";
    const Text opening = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA " + address + "\xA3\xBA"; // 无法打开 …：
    const Text end = "\xA1\xA3"; // 。
    struct Case {
        LoadFailure failure;
        std::int32_t status;
        Text reason;
    };
    // What status means depends on the failure. For timedOut a positive value is the wait in
    // milliseconds, so 1500 reads as 1.5 seconds, while a negative one is an engine code and the
    // text names no time. For httpStatus and network the number itself is appended.
    const Case cases[] = {
        {LoadFailure::unknownHost, 0,
            "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3\xCD\xF8\xD5\xBE\xB5\xC4\xB7\xFE"
            "\xCE\xF1\xC6\xF7"}, // 找不到该网站的服务器
        {LoadFailure::refused, 0,
            "\xB7\xFE\xCE\xF1\xC6\xF7\xBE\xDC\xBE\xF8\xC1\xCB\xC1\xAC\xBD\xD3"},
        {LoadFailure::unreachable, 0, "\xCD\xF8\xC2\xE7\xB2\xBB\xBF\xC9\xB4\xEF"}, // 网络不可达
        // 服务器在 <the pane's wait> 秒内没有送来页面
        {LoadFailure::timedOut, 30000,
            "\xB7\xFE\xCE\xF1\xC6\xF7\xD4\xDA 30 \xC3\xEB\xC4\xDA\xC3\xBB\xD3\xD0"
            "\xCB\xCD\xC0\xB4\xD2\xB3\xC3\xE6"},
        {LoadFailure::timedOut, 45000,
            "\xB7\xFE\xCE\xF1\xC6\xF7\xD4\xDA 45 \xC3\xEB\xC4\xDA\xC3\xBB\xD3\xD0"
            "\xCB\xCD\xC0\xB4\xD2\xB3\xC3\xE6"},
        {LoadFailure::timedOut, 1500,
            "\xB7\xFE\xCE\xF1\xC6\xF7\xD4\xDA 1.5 \xC3\xEB\xC4\xDA\xC3\xBB\xD3\xD0"
            "\xCB\xCD\xC0\xB4\xD2\xB3\xC3\xE6"},
        // 服务器没有及时送来页面: the engine's own connect timeout
        {LoadFailure::timedOut, -118,
            "\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xBB\xD3\xD0\xBC\xB0\xCA\xB1\xCB\xCD\xC0\xB4"
            "\xD2\xB3\xC3\xE6"},
        {LoadFailure::unresponsive, 0,
            "\xD2\xB3\xC3\xE6\xC3\xBB\xD3\xD0\xCF\xEC\xD3\xA6"}, // 页面没有响应
        {LoadFailure::httpStatus, 503,
            "\xB7\xFE\xCE\xF1\xC6\xF7\xB7\xB5\xBB\xD8\xC1\xCB\xB4\xED\xCE\xF3 503"},
        {LoadFailure::certificate, 0,
            "\xCD\xF8\xD5\xBE\xB5\xC4\xB0\xB2\xC8\xAB\xD6\xA4\xCA\xE9\xCE\xDE"
            "\xD0\xA7"},
        {LoadFailure::crashed, 0, "\xD2\xB3\xC3\xE6\xB1\xC0\xC0\xA3\xC1\xCB"}, // 页面崩溃了
        {LoadFailure::outOfMemory, 0,
            "\xD2\xB3\xC3\xE6\xD5\xBC\xD3\xC3\xB5\xC4\xC4\xDA\xB4\xE6\xB9\xFD"
            "\xB6\xE0\xA3\xAC\xD2\xD1\xB1\xBB\xCD\xA3\xD6\xB9"},
        {LoadFailure::network, -118, "\xCD\xF8\xC2\xE7\xB4\xED\xCE\xF3 -118"}, // 网络错误 -118
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        RecordingWindow window;
        window.run(click);
        // Moves the run past its first page, so the failure arrives in the middle of a run and the
        // progress has something to reset.
        window.run(tick);
        const Text text = opening + c.reason + end;
        Log expected = stopWrites;
        expected.push_back(recordedEnd(tarnel::ui::RunOutcome::failed, text));
        expected.push_back(message(text));
        EXPECT_EQ(window.run([&](auto &w, auto &s) {
            tarnel::run::paneLoadFailed(
                w, s, {.failure = c.failure, .status = c.status, .address = address});
        }),
            expected);
    }
}

// Whether a run is on is told from the button caption. Closing records the end and writes nothing
// to the window, nor does it show a message.
TEST(RunController, ClosingTheWindowEndsARunAsClosed)
{
    const auto closed = tarnel::run::mainWindowClosed;
    RecordingWindow window;
    window.run(click);
    window.run(tick);
    EXPECT_EQ(window.run(closed), Log{recordedEnd(tarnel::ui::RunOutcome::closed)});

    // Idle, before a run or after one, there is no run to end.
    for (const Text &caption : {start, finished}) {
        RecordingWindow idle;
        idle.set(runButton, Property::caption, caption);
        EXPECT_EQ(idle.run(closed), Log{});
    }
}

// A failure that arrives while the button shows start or finished must not record an end or show a
// message, as there is no run for it to belong to.
TEST(RunController, LoadFailureOutsideARunDoesNothing)
{
    for (const Text &caption : {start, finished}) {
        RecordingWindow window;
        window.set(runButton, Property::caption, caption);
        EXPECT_EQ(window.run([](auto &w, auto &s) {
            tarnel::run::paneLoadFailed(w, s, {.failure = tarnel::ui::LoadFailure::refused});
        }),
            Log{});
    }
}

// The click shows page 1, the loop covers pages 2 to 51 in 50 ticks, and the 51st tick reaches 52
// and ends the run.
TEST(ProgressTicker, FiftyOneTicksCountToTheEndAndFinish)
{
    RecordingWindow window;
    window.run(click);
    for (int page = 2; page < 52; ++page) {
        SCOPED_TRACE(page);
        const Log expected = {
            wrote(progressBar, Property::position, page),
            wrote(progressText, Property::caption, std::to_string(page) + "/52"),
        };
        // An assertion that stops the test, because after one wrong tick the later pages would be
        // off as well and repeat the same failure.
        ASSERT_EQ(window.run(tick), expected);
    }
    // The last page is shown like the others before the finish begins. The timer is then stopped,
    // the bar returns to 0 while the text stays at 52/52, and the pane goes to the maker's page,
    // not to the blank page used on cancel.
    const Log last = {
        wrote(progressBar, Property::position, 52),
        wrote(progressText, Property::caption, Text("52/52")),
        wrote(runTimer, Property::period, 0),
        wrote(progressBar, Property::position, 0),
        wrote(progressText, Property::caption, Text("52/52")),
        wrote(runButton, Property::caption, finished),
        wrote(domainBox, Property::disabled, false),
        wrote(speedBox, Property::disabled, false),
        wrote(pane, Property::address, Text(settings::makersPage)),
        recordedEnd(tarnel::ui::RunOutcome::completed),
    };
    EXPECT_EQ(window.run(tick), last);

    // From 完成 the next click starts a new run.
    window.run(click);
    EXPECT_EQ(window.get(runButton, Property::caption), Value(cancelCaption));
    EXPECT_EQ(window.get(progressBar, Property::position), Value(1));
}

// What follows a run without the window hears: its start, each page shown
// from the first, and its end, in order.
TEST(ProgressTicker, ARunIsToldPageByPageToItsEnd)
{
    using Told = std::vector<std::string>;
    Told completed = {"start"};
    for (int page = 1; page <= 52; ++page)
        completed.push_back(std::to_string(page) + " of 52");
    completed.emplace_back("end completed");
    struct Case {
        const char *name;
        int ticks;
        void (*end)(RecordingWindow &);
        Told told;
    };
    const Case cases[] = {
        {"cancelled", 2, [](RecordingWindow &window) { window.run(click); },
            {"start", "1 of 52", "2 of 52", "3 of 52", "end cancelled"}},
        {"failed", 1,
            [](RecordingWindow &window) {
                window.run([](RecordingWindow &w, RecordingWindow &s) {
                    tarnel::run::paneLoadFailed(
                        w, s, {.failure = tarnel::ui::LoadFailure::refused});
                });
            },
            {"start", "1 of 52", "2 of 52", "end failed"}},
        {"closed", 0, [](RecordingWindow &window) { window.run(tarnel::run::mainWindowClosed); },
            {"start", "1 of 52", "end closed"}},
        {"completed", 51, [](RecordingWindow &) {}, completed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow window;
        window.run(click);
        for (int tickCount = 0; tickCount < c.ticks; ++tickCount)
            window.run(tick);
        c.end(window);
        EXPECT_EQ(window.told, c.told);
    }
}

// The ticker writes position + 1, then reads the bar back for its text: 32768 is asked for, 32767
// is kept and shown. Being past 52 does not finish the run, and the tick goes ahead though the
// button still shows the start caption.
TEST(ProgressTicker, CaptionShowsThePositionTheBarKept)
{
    RecordingWindow window;
    window.set(progressBar, Property::position, 32767);
    const Log expected = {
        wrote(progressBar, Property::position, 32768),
        wrote(progressText, Property::caption, Text("32767/52")),
    };
    EXPECT_EQ(window.run(tick), expected);
}

// The bar position is the count, so there must be no other counter that survives a cancel. One
// from the click plus ten ticks gives 11; after the cancel and a new click the next tick has to
// give 2, not 12.
TEST(ProgressTicker, CancelAfterTenTicksThenStartCountsFromOne)
{
    RecordingWindow window;
    window.run(click);
    for (int i = 0; i < 10; ++i)
        window.run(tick);
    ASSERT_EQ(window.get(progressBar, Property::position), Value(11));

    // This click cancels because the button now shows the cancel caption; the one after it finds
    // start again and begins a run.
    EXPECT_EQ(window.run(click), cancelWrites());
    window.run(click);
    EXPECT_EQ(window.get(progressBar, Property::position), Value(1));
    EXPECT_EQ(window.get(progressText, Property::caption), Value(Text("1/52")));
    window.run(tick);
    EXPECT_EQ(window.get(progressBar, Property::position), Value(2));
    EXPECT_EQ(window.get(progressText, Property::caption), Value(Text("2/52")));
}

// The handler is called directly, not through run, so the log is not cleared in between and holds
// both openings. The differing press details and modifier keys must not change the result.
TEST(OutwardLinks, BannerPressOpensTheSponsorPageEachTime)
{
    RecordingWindow window;
    tarnel::run::bannerPress(window, {});
    tarnel::run::bannerPress(window, {3, 4, tarnel::ui::keyStateCtrl | tarnel::ui::keyStateShift});
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // separator between macro arguments.
    EXPECT_EQ(window.log, (Log{opened(settings::sponsorPage), opened(settings::sponsorPage)}));
}

// The second click writes true again: the handler sets the box and does not toggle it.
TEST(OutwardLinks, SpeedBoxClickChecksTheBox)
{
    RecordingWindow window;
    EXPECT_EQ(
        window.run(tarnel::run::speedBoxClick), Log{wrote(speedCheckBox, Property::checked, true)});
    EXPECT_EQ(
        window.run(tarnel::run::speedBoxClick), Log{wrote(speedCheckBox, Property::checked, true)});
}

} // namespace
