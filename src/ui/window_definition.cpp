#include "ui/window_definition.h"

#include "contract/batch_query.h"
#include "contract/contract.h"
#include "contract/names.h"
#include "contract/words.h"

#include <algorithm>
#include <set>
#include <string>

namespace tarnel::ui {

namespace {

using namespace names;

constexpr Rgb white{255, 255, 255};

// "宋体", 12-pixel character height, regular weight, underlined.
constexpr FontRecord hyperlinkFont{.height = -12,
    .weight = 400,
    .underline = 1,
    .charSet = 134,
    .faceName = {'\xCB', '\xCE', '\xCC', '\xE5'}};

// Every caption is a source text of the context "MainWindow" (ui::mainWindowContext);
// the controls show it translated (text::translatedGbk).
WindowDefinition buildDefinition()
{
    return {
        {.name = mainWindow,
            .rect = {50, 50, 442, 373},
            .bindings = {{createdKey, HandlerId::startUp}, {closedKey, HandlerId::windowClosed}},
            .properties
            = WindowProperties{.caption = TARNEL_TRANSLATE_NOOP("MainWindow", "Tarnel外链添加助手"),
                .border = 2,
                .controlBox = true,
                .minimiseButton = true,
                .startPosition = 1,
                .movable = true,
                .shownInTaskBar = true}},
        {.name = 标签3,
            .rect = {8, 144, 424, 48},
            .properties
            = LabelProperties{.caption = TARNEL_TRANSLATE_NOOP("MainWindow",
                                  "工作原理：当用户查询某个网站的Alexa 排名、Google "
                                  "PR值、搜索引擎收录等信息之后，"
                                  "这些工具网站都会把查询情况记录到数据库，并留下所查网站的链接，"
                                  "这样也就等于给自己的网站建立了外链。 "),
                .wordWrap = true,
                .verticalAlignment = VerticalAlignment::centre}},
        {.name = 编辑框2,
            .rect = {64, 224, 64, 24},
            .tabStop = true,
            .properties = EditBoxProperties{.content = "15",
                .border = 1,
                .backColour = white,
                .hideSelection = true,
                .selectAllUntilTouched = true,
                .enterClicks = 按钮1},
            .labelledBy = 选择框1},
        {.name = 图片框1,
            .rect = {5, 8, 424, 128},
            .bindings = {{leftButtonPressedKey, HandlerId::bannerPress}},
            .properties = PicBoxProperties{.displayMode = 1}},
        {.name = 选择框1,
            .rect = {8, 224, 288, 24},
            .tabStop = true,
            .bindings = {{clickKey, HandlerId::speedBoxClick}},
            .properties = CheckBoxProperties{.caption = TARNEL_TRANSLATE_NOOP("MainWindow",
                                                 "速度：            秒 (请填写15~30之间的数字)"),
                .checked = true}},
        {.name = 超级链接框1,
            .parent = 分组框1,
            .rect = {17, 16, 46, 24},
            .properties
            = HyperLinkerProperties{.caption = TARNEL_TRANSLATE_NOOP("MainWindow", "Tarnel软件"),
                .linkKind = 1,
                .normalColour = {0, 0, 255},
                .visitedColour = {128, 0, 0},
                .hoverColour = {49, 106, 197},
                .font = hyperlinkFont}},
        {.name = 标签2,
            .parent = 分组框1,
            .rect = {320, 16, 80, 24},
            .disabled = true,
            .properties = LabelProperties{.caption = batch_query::noPage,
                .horizontalAlignment = HorizontalAlignment::right,
                .verticalAlignment = VerticalAlignment::centre}},
        {.name = 进度条1,
            .parent = 分组框1,
            .rect = {17, 40, 382, 24},
            .properties
            = ProcessBarProperties{.border = 3, .smooth = true, .maximum = batch_query::pageCount}},
        {.name = 分组框1,
            .rect = {10, 256, 416, 80},
            .properties
            = GroupBoxProperties{.caption = TARNEL_TRANSLATE_NOOP("MainWindow", "进度")}},
        {.name = 按钮1,
            .rect = {384, 192, 48, 24},
            .tabStop = true,
            .bindings = {{clickKey, HandlerId::runController}},
            .properties = ButtonProperties{.caption = TARNEL_TRANSLATE_NOOP("MainWindow", "开始")}},
        {.name = 标签1,
            .rect = {8, 192, 80, 24},
            .disabled = true,
            .properties
            = LabelProperties{.caption = TARNEL_TRANSLATE_NOOP("MainWindow", "网址：http://"),
                .verticalAlignment = VerticalAlignment::centre}},
        {.name = 编辑框1,
            .rect = {88, 192, 280, 24},
            .tabStop = true,
            .properties = EditBoxProperties{.contentSource = ContentSource::makersDomain,
                .border = 1,
                .backColour = white,
                .hideSelection = true,
                .selectAllUntilTouched = true,
                .enterClicks = 按钮1,
                .tipsAsciiDomain = true},
            .labelledBy = 标签1},
        {.name = 超文本浏览框1,
            .rect = {0, 0, 0, 0},
            .tabStop = true,
            .bindings = {{loadFailedKey, HandlerId::loadFailure}},
            .properties = HtmlViewerProperties{}},
        {.name = 时钟2,
            .rect = {0, 0, 32, 32},
            .visible = false,
            .bindings = {{tickKey, HandlerId::progressTicker}},
            .properties = TimerProperties{}},
    };
}

} // namespace

const WindowDefinition &mainWindowDefinition()
{
    // Built on the first call and kept until the program ends, so references to it and views into
    // its entries can be held.
    static const WindowDefinition definition = buildDefinition();
    return definition;
}

bool isReadable(const WindowDefinition &definition)
{
    // empty() is tested first, since front() on an empty list is undefined. The window has to come
    // first because the loops elsewhere start at index 1 and take entry 0 for it.
    if (definition.empty() || definition.front().kind() != Kind::window
        || !definition.front().name.empty())
        return false;
    std::set<std::string_view> names;
    for (std::size_t i = 1; i < definition.size(); ++i) {
        // insert() reports false for a name already present. Names are the keys of Window's map,
        // where emplace() would drop the second control of that name; an empty one would clash
        // with the window.
        if (definition[i].name.empty() || !names.insert(definition[i].name).second)
            return false;
    }
    for (const auto &entry : definition) {
        if (entry.kind() == Kind::window)
            continue;
        if (entry.parent.empty())
            continue;
        const auto parent = std::find_if(definition.begin(), definition.end(),
            [&](const ControlDefinition &other) { return other.name == entry.parent; });
        // The parent may stand anywhere in the list, but it must exist and be a group box, since
        // moveIntoGroupBoxes() makes its widget the new parent.
        if (parent == definition.end() || parent->kind() != Kind::groupBox)
            return false;
    }
    // The first entry is known to be a window by now, so this turns down a second one further on.
    return std::count_if(definition.begin(), definition.end(), [](const ControlDefinition &entry) {
        return entry.kind() == Kind::window;
    }) == 1;
}

std::vector<std::size_t> creationOrder(const WindowDefinition &definition)
{
    std::vector<std::size_t> order;
    // The test compares before it decrements: with three entries the body sees 2 and then 1, and
    // index 0, the window, is left out. With an empty list 0 > 1 fails at once, so the wrapped
    // index is not used.
    for (std::size_t i = definition.size(); i-- > 1;)
        order.push_back(i);
    return order;
}

// Returns the siblings topmost first, as stackSiblings() expects. For 分组框1 the main definition
// gives 5, 6, 7; an empty parent gives the controls that sit directly in the window.
std::vector<std::size_t> stackingOrder(const WindowDefinition &definition, std::string_view parent)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 1; i < definition.size(); ++i) {
        if (definition[i].parent == parent)
            order.push_back(i);
    }
    return order;
}

// Shared by applyFlags() and tabOrder(), so the focus policy and the tab chain agree; tabStop on
// any other kind has no effect.
bool canTakeFocus(Kind kind)
{
    // The browser pane is 0x0 and unseen: keys typed into it would vanish, or
    // drive the service page behind the user's back.
    return kind == Kind::editBox || kind == Kind::button || kind == Kind::checkBox;
}

// The first index returned also gets the initial focus. The main definition sets no tab keys, so
// its order is 11, 9, 4, 2: 编辑框1, 按钮1, 选择框1, 编辑框2.
std::vector<std::size_t> tabOrder(const WindowDefinition &definition)
{
    std::vector<std::size_t> order;
    for (std::size_t i = definition.size(); i-- > 1;) {
        const auto &entry = definition[i];
        if (entry.tabStop && canTakeFocus(entry.kind()))
            order.push_back(i);
    }
    // The sort must be stable: entries with equal tabKey keep the last-to-first order of the loop
    // above, which a plain std::sort would not promise.
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return definition[a].tabKey < definition[b].tabKey; });
    return order;
}

} // namespace tarnel::ui
