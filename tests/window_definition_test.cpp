// The window definition as data, and the pure helpers the window is built
// with: creation, stacking and tab orders, readability, the stored texts.
#include "contract/names.h"
#include "text/gbk.h"
#include "ui/window_definition.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tarnel::ui;
using namespace tarnel::ui::names;
using tarnel::text::gbkFromUtf8;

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
        {"window with control properties",
            [](WindowDefinition &d) { d.front().properties = TimerProperties{0}; }},
    };
    for (const auto &[what, breakDefinition] : cases) {
        auto definition = mainWindowDefinition();
        breakDefinition(definition);
        EXPECT_FALSE(isReadable(definition)) << what;
    }
}

template <std::size_t... index>
std::vector<Kind> kindsOfEveryAlternative(std::index_sequence<index...>)
{
    return {kindOf(Properties(std::in_place_index<index>))...};
}

// A control's kind comes from its properties: each alternative names a kind
// of its own, and every kind has its alternative.
TEST(WindowDefinitionKinds, EveryKindHasPropertiesOfItsOwn)
{
    const auto kinds
        = kindsOfEveryAlternative(std::make_index_sequence<std::variant_size_v<Properties>>());
    const std::set<Kind> distinct(kinds.begin(), kinds.end());
    EXPECT_EQ(distinct.size(), kinds.size());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(Kind::htmlViewer) + 1);
    EXPECT_EQ(ControlDefinition{.properties = ButtonProperties{}}.kind(), Kind::button);
}

TEST(WindowDefinitionTexts, ExplanationIs178GbkBytesEndingInOneBlank)
{
    const auto &label = entryNamed(mainWindowDefinition(), 标签3);
    const auto caption = gbkFromUtf8(std::get<LabelProperties>(label.properties).caption);
    ASSERT_EQ(caption.size(), 178u);
    EXPECT_EQ(caption.back(), ' ');
    EXPECT_NE(caption[caption.size() - 2], ' ');
}

} // namespace
