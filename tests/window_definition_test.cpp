// The window definition as data, and the pure helpers the window is built
// with: orders, readability, centring, GBK texts, the maker's domain.
#include "gbk.h"
#include "names.h"
#include "settings.h"
#include "window.h"
#include "window_definition.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tarnel::ui;
using namespace tarnel::ui::names;

std::vector<std::string_view> namesAt(
    const WindowDefinition &definition, const std::vector<std::size_t> &indices)
{
    std::vector<std::string_view> result;
    for (const auto index : indices)
        result.push_back(definition.at(index).name);
    return result;
}

// Const or not, as the definition is.
template <typename Definition> auto &entryNamed(Definition &definition, std::string_view name)
{
    for (auto &entry : definition) {
        if (entry.name == name)
            return entry;
    }
    throw std::out_of_range(std::string(name));
}

using Names = std::vector<std::string_view>;

TEST(WindowDefinitionOrders, CreationRunsFromTheLastControlToTheFirst)
{
    const auto &definition = mainWindowDefinition();
    EXPECT_EQ(namesAt(definition, creationOrder(definition)),
        (Names{时钟2, 超文本浏览框1, 编辑框1, 标签1, 按钮1, 分组框1, 进度条1, 标签2, 超级链接框1,
            选择框1, 图片框1, 编辑框2, 标签3}));
}

TEST(WindowDefinitionOrders, StackingFollowsListOrderAmongSiblings)
{
    const auto &definition = mainWindowDefinition();
    EXPECT_EQ(namesAt(definition, stackingOrder(definition, mainWindow)),
        (Names{标签3, 编辑框2, 图片框1, 选择框1, 分组框1, 按钮1, 标签1, 编辑框1, 超文本浏览框1,
            时钟2}));
    EXPECT_EQ(namesAt(definition, stackingOrder(definition, 分组框1)),
        (Names{超级链接框1, 标签2, 进度条1}));
}

TEST(WindowDefinitionOrders, TabOrderOfTheMainWindow)
{
    const auto &definition = mainWindowDefinition();
    EXPECT_EQ(namesAt(definition, tabOrder(definition)), (Names{编辑框1, 按钮1, 选择框1, 编辑框2}));
}

TEST(WindowDefinitionOrders, TabOrderSortsByKeyThenReverseListOrder)
{
    auto definition = mainWindowDefinition();
    entryNamed(definition, 编辑框2).tabKey = -1; // first, whatever its place in the list
    entryNamed(definition, 按钮1).tabKey = 5; // last
    entryNamed(definition, 选择框1).tabStop = false;
    entryNamed(definition, 标签1).tabStop = true; // a label never takes the focus
    entryNamed(definition, 超文本浏览框1).tabKey = -2; // nor does the browser pane
    EXPECT_EQ(namesAt(definition, tabOrder(definition)), (Names{编辑框2, 编辑框1, 按钮1}));
}

TEST(WindowDefinitionReadability, TheMainWindowDefinitionIsReadable)
{
    EXPECT_TRUE(isReadable(mainWindowDefinition()));
}

TEST(WindowDefinitionReadability, BrokenDefinitionsAreRefused)
{
    using Breakage = std::function<void(WindowDefinition &)>;
    auto entry = [](WindowDefinition &d, std::string_view name) -> ControlDefinition & {
        return entryNamed(d, name);
    };
    const std::vector<std::pair<const char *, Breakage>> cases{
        {"empty", [](WindowDefinition &d) { d.clear(); }},
        {"no window first", [](WindowDefinition &d) { d.erase(d.begin()); }},
        {"window not first", [](WindowDefinition &d) { std::swap(d[0], d[1]); }},
        {"second window",
            [](WindowDefinition &d) {
                auto other = d.front();
                other.name = "窗口2";
                d.push_back(other);
            }},
        {"named window", [](WindowDefinition &d) { d.front().name = 标签3; }},
        {"duplicate name", [&](WindowDefinition &d) { entry(d, 编辑框2).name = 标签3; }},
        {"unnamed control", [&](WindowDefinition &d) { entry(d, 按钮1).name = {}; }},
        {"unknown parent", [&](WindowDefinition &d) { entry(d, 标签2).parent = "分组框2"; }},
        {"parent not a group box", [&](WindowDefinition &d) { entry(d, 标签2).parent = 按钮1; }},
        {"parent is itself", [&](WindowDefinition &d) { entry(d, 进度条1).parent = 进度条1; }},
        {"properties of another kind",
            [&](WindowDefinition &d) { entry(d, 按钮1).kind = Kind::Label; }},
        {"window with control properties",
            [](WindowDefinition &d) { d.front().properties = TimerProperties{0}; }},
    };
    for (const auto &[what, breakDefinition] : cases) {
        auto definition = mainWindowDefinition();
        breakDefinition(definition);
        EXPECT_FALSE(isReadable(definition)) << what;
    }
}

TEST(WindowDefinitionTexts, ExplanationIs178GbkBytesEndingInOneBlank)
{
    const auto &label = entryNamed(mainWindowDefinition(), 标签3);
    const auto caption = gbkFromUtf8(std::get<LabelProperties>(label.properties).caption);
    ASSERT_EQ(caption.size(), 178u);
    EXPECT_EQ(caption.back(), ' ');
    EXPECT_NE(caption[caption.size() - 2], ' ');
}

TEST(CentredOrigin, HalvesTruncateTowardZero)
{
    struct Case {
        QSize screen, outer;
        QPoint origin;
    };
    const Case cases[]{
        {{1024, 768}, {442, 373}, {291, 197}},
        {{1023, 767}, {442, 373}, {290, 197}},
        {{800, 600}, {442, 373}, {179, 113}},
        {{442, 373}, {442, 373}, {0, 0}},
        // Larger than the screen: negative, still toward zero rather than down.
        {{400, 300}, {442, 373}, {-21, -36}},
        {{441, 372}, {442, 373}, {0, 0}},
    };
    for (const auto &c : cases) {
        const auto origin = centredOrigin(c.screen, c.outer);
        EXPECT_EQ(origin.x(), c.origin.x()) << c.screen.width() << 'x' << c.screen.height();
        EXPECT_EQ(origin.y(), c.origin.y()) << c.screen.width() << 'x' << c.screen.height();
    }
}

TEST(Gbk, ChineseTextRoundTrips)
{
    EXPECT_EQ(gbkFromUtf8("开始"), "\xBF\xAA\xCA\xBC");
    const auto title = QStringLiteral("Tarnel外链添加助手：速度 15~30 秒");
    EXPECT_EQ(fromGbk(toGbk(title)), title);
    EXPECT_EQ(toGbk(QString()), Text());
}

TEST(Gbk, CharactersOutsideGbkBecomeQuestionMarks)
{
    // Hangul and Thai have no place in GBK.
    EXPECT_EQ(gbkFromUtf8("a한b"), "a?b");
    EXPECT_EQ(gbkFromUtf8("网ก址"), "\xCD\xF8?\xD6\xB7");
}

TEST(Gbk, LoneTrailingLeadByteDecodesToReplacementCharacter)
{
    EXPECT_EQ(fromGbk("a\xB0"), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(fromGbk("\xBF\xAA\xCA"), QStringLiteral("开\uFFFD"));
    EXPECT_EQ(fromGbk("\xB0"), QStringLiteral("\uFFFD"));
    // A lead byte with a trail byte after it is a character of its own.
    EXPECT_EQ(fromGbk("\xB0\xA1"), QStringLiteral("啊"));
}

TEST(Settings, DomainOfPageDropsSchemeAndClosingSlash)
{
    using tarnel::settings::domainOfPage;
    static_assert(domainOfPage("http://maker.tarnel.test/") == "maker.tarnel.test");
    const std::pair<std::string_view, std::string_view> cases[]{
        {"http://maker.tarnel.test/", "maker.tarnel.test"},
        {"http://a/", "a"},
        {"http://host", "host"},
        {"host/", "host"},
        {"https://host/", "https://host"},
        {"http://", ""},
        {"", ""},
        {"http://host//", "host/"},
    };
    for (const auto &[page, domain] : cases)
        EXPECT_EQ(domainOfPage(page), domain) << page;
}

} // namespace
