#include "window_definition.h"

#include "contract.h"
#include "names.h"

#include <algorithm>
#include <set>
#include <string>

namespace tarnel::ui {

namespace {

using namespace names;

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Colour buttonFace = std::nullopt;
constexpr Font defaultGuiFont = std::nullopt;

// "宋体", 12-pixel character height, regular weight, underlined.
constexpr FontRecord hyperlinkFont{
    -12, 0, 0, 0, 400, 0, 1, 0, 134, 0, 0, 0, 0, {'\xCB', '\xCE', '\xCC', '\xE5'}};

WindowDefinition buildDefinition()
{
    const LabelProperties plainLabel{{}, HorizontalAlignment::left, false,
        VerticalAlignment::centre, black, buttonFace, 0, defaultGuiFont};
    const EditBoxProperties plainEditBox{
        ContentSource::stored, {}, 1, black, white, true, defaultGuiFont};

    auto explanation = plainLabel;
    explanation.caption
        = "工作原理：当用户查询某个网站的Alexa 排名、Google PR值、搜索引擎收录等信息之后，"
          "这些工具网站都会把查询情况记录到数据库，并留下所查网站的链接，"
          "这样也就等于给自己的网站建立了外链。 ";
    explanation.wordWrap = true;

    auto addressCaption = plainLabel;
    addressCaption.caption = "网址：http://";

    auto progressText = plainLabel;
    progressText.caption = "0/52";
    progressText.horizontalAlignment = HorizontalAlignment::right;

    auto speedBox = plainEditBox;
    speedBox.content = "15";

    auto domainBox = plainEditBox;
    domainBox.contentSource = ContentSource::makersDomain;

    return {
        {mainWindow, Kind::window, {}, {50, 50, 442, 373}, true, false, false, 0,
            {{createdKey, HandlerId::startUp}},
            WindowProperties{"Tarnel外链添加助手", 2, true, true, false, 1, true, buttonFace, false,
                false, false, true, false, 0, false, false, defaultGuiFont}},
        {标签3, Kind::Label, {}, {8, 144, 424, 48}, true, false, false, 0, {}, explanation},
        {编辑框2, Kind::EditBox, {}, {64, 224, 64, 24}, true, false, true, 0, {}, speedBox,
            选择框1},
        {图片框1, Kind::PicBox, {}, {5, 8, 424, 128}, true, false, false, 0,
            {{leftButtonPressedKey, HandlerId::bannerPress}},
            PicBoxProperties{0, buttonFace, 1, defaultGuiFont}},
        {选择框1, Kind::CheckBox, {}, {8, 224, 288, 24}, true, false, true, 0,
            {{clickKey, HandlerId::speedBoxClick}},
            CheckBoxProperties{"速度：            秒 (请填写15~30之间的数字)", true, black,
                buttonFace, defaultGuiFont}},
        {超级链接框1, Kind::HyperLinker, 分组框1, {17, 16, 46, 24}, true, false, false, 0, {},
            HyperLinkerProperties{"Tarnel软件", 1, {}, {0, 0, 255}, {128, 0, 0}, {49, 106, 197},
                buttonFace, 0, hyperlinkFont}},
        {标签2, Kind::Label, 分组框1, {320, 16, 80, 24}, true, true, false, 0, {}, progressText},
        {进度条1, Kind::ProcessBar, 分组框1, {17, 40, 382, 24}, true, false, false, 0, {},
            ProcessBarProperties{3, false, true, 0, 52, 0}},
        {分组框1, Kind::GroupBox, {}, {10, 256, 416, 80}, true, false, false, 0, {},
            GroupBoxProperties{"进度", black, buttonFace, defaultGuiFont}},
        {按钮1, Kind::Button, {}, {384, 192, 48, 24}, true, false, true, 0,
            {{clickKey, HandlerId::runController}},
            ButtonProperties{"开始", false, defaultGuiFont}},
        {标签1, Kind::Label, {}, {8, 192, 80, 24}, true, true, false, 0, {}, addressCaption},
        {编辑框1, Kind::EditBox, {}, {88, 192, 280, 24}, true, false, true, 0, {}, domainBox,
            标签1},
        {超文本浏览框1, Kind::HtmlViewer, {}, {0, 0, 0, 0}, true, false, true, 0,
            {{loadFailedKey, HandlerId::loadFailure}}, HtmlViewerProperties{}},
        {时钟2, Kind::Timer, {}, {0, 0, 32, 32}, false, false, false, 0,
            {{tickKey, HandlerId::progressTicker}}, TimerProperties{0}},
    };
}

// The kind that each alternative of Properties belongs to, in variant order.
constexpr std::array<Kind, std::variant_size_v<Properties>> kindOfProperties{Kind::window,
    Kind::EditBox, Kind::PicBox, Kind::GroupBox, Kind::Label, Kind::Button, Kind::CheckBox,
    Kind::ProcessBar, Kind::HyperLinker, Kind::Timer, Kind::HtmlViewer};

} // namespace

const WindowDefinition &mainWindowDefinition()
{
    static const WindowDefinition definition = buildDefinition();
    return definition;
}

bool isReadable(const WindowDefinition &definition)
{
    if (definition.empty() || definition.front().kind != Kind::window
        || !definition.front().name.empty())
        return false;
    std::set<std::string_view> names;
    for (std::size_t i = 1; i < definition.size(); ++i) {
        if (definition[i].name.empty() || !names.insert(definition[i].name).second)
            return false;
    }
    for (const auto &entry : definition) {
        if (kindOfProperties[entry.properties.index()] != entry.kind)
            return false;
        if (entry.kind == Kind::window)
            continue;
        if (entry.parent.empty())
            continue;
        const auto parent = std::find_if(definition.begin(), definition.end(),
            [&](const ControlDefinition &other) { return other.name == entry.parent; });
        if (parent == definition.end() || parent->kind != Kind::GroupBox)
            return false;
    }
    return std::count_if(definition.begin(), definition.end(), [](const ControlDefinition &entry) {
        return entry.kind == Kind::window;
    }) == 1;
}

std::vector<std::size_t> creationOrder(const WindowDefinition &definition)
{
    std::vector<std::size_t> order;
    for (std::size_t i = definition.size(); i-- > 1;)
        order.push_back(i);
    return order;
}

std::vector<std::size_t> stackingOrder(const WindowDefinition &definition, std::string_view parent)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 1; i < definition.size(); ++i) {
        if (definition[i].parent == parent)
            order.push_back(i);
    }
    return order;
}

bool canTakeFocus(Kind kind)
{
    // The browser pane is 0x0 and unseen: keys typed into it would vanish, or
    // drive the service page behind the user's back.
    return kind == Kind::EditBox || kind == Kind::Button || kind == Kind::CheckBox;
}

std::vector<std::size_t> tabOrder(const WindowDefinition &definition)
{
    std::vector<std::size_t> order;
    for (std::size_t i = definition.size(); i-- > 1;) {
        const auto &entry = definition[i];
        if (entry.tabStop && canTakeFocus(entry.kind))
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return definition[a].tabKey < definition[b].tabKey; });
    return order;
}

} // namespace tarnel::ui
