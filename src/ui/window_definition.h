// The main window as data: the window and its controls in list order, with
// parent, rectangle, flags, bindings and the stored property values, whose
// type gives the control its kind.
// Texts are written here as UTF-8 and become GBK when the window is built.
#pragma once

#include "contract/handler_id.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnel::ui {

enum class Kind {
    window,
    editBox,
    picBox,
    groupBox,
    label,
    button,
    checkBox,
    processBar,
    hyperLinker,
    timer,
    htmlViewer,
};

// Every member has a default, so that a table entry names only the values
// that differ from it: zero, false, black, the button face, the default GUI font.

struct Binding {
    std::int32_t definitionKey = 0;
    HandlerId handler = HandlerId::startUp;
};

struct Rect {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
};

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Absent: the system default colour, the platform's button face.
using Colour = std::optional<Rgb>;

// The platform's 60-byte logical font record.
struct FontRecord {
    std::int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::array<char, 32> faceName = {}; // GBK, zero-padded
};
static_assert(sizeof(FontRecord) == 60);

// Absent: the platform's default GUI font.
using Font = std::optional<FontRecord>;

enum class HorizontalAlignment { left = 0, centre = 1, right = 2 };
enum class VerticalAlignment { top = 0, centre = 1, bottom = 2 };

struct WindowProperties {
    static constexpr Kind kind = Kind::window;
    std::string_view caption = {};
    int border = 0; // 2: fixed frame
    bool controlBox = false, minimiseButton = false, maximiseButton = false;
    int startPosition = 0; // 1: centred on the screen
    bool movable = false;
    Colour backColour = std::nullopt;
    bool enterMovesFocus = false, escCloses = false, f1OpensHelp = false, shownInTaskBar = false,
         dragByClientArea = false;
    int shape = 0;
    bool alwaysOnTop = false, keepTitleBarActive = false;
    Font font = std::nullopt;
};

struct LabelProperties {
    static constexpr Kind kind = Kind::label;
    std::string_view caption = {};
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::left;
    bool wordWrap = false;
    VerticalAlignment verticalAlignment = VerticalAlignment::top;
    Rgb textColour = {};
    Colour backColour = std::nullopt;
    int border = 0;
    Font font = std::nullopt;
};

// Where an edit box's initial content comes from.
enum class ContentSource { stored, makersDomain };

struct EditBoxProperties {
    static constexpr Kind kind = Kind::editBox;
    ContentSource contentSource = ContentSource::stored;
    std::string_view content = {}; // used when contentSource is stored
    int border = 0; // 1: sunken client edge
    Rgb textColour = {};
    Colour backColour = std::nullopt;
    bool hideSelection = false;
    Font font = std::nullopt;
    // Until the user first clicks or types in the box, focus and a click
    // select the whole text, so that typing replaces it.
    bool selectAllUntilTouched = false;
    // The button whose click Enter raises; empty: Enter does nothing.
    std::string_view enterClicks = {};
    // A domain box: while its text names an international domain, the tip
    // under the pointer gives the ASCII form that a run sends.
    bool tipsAsciiDomain = false;
};

struct PicBoxProperties {
    static constexpr Kind kind = Kind::picBox;
    int border = 0;
    Colour backColour = std::nullopt;
    int displayMode = 0; // 1: stretched to the box
    Font font = std::nullopt;
};

struct GroupBoxProperties {
    static constexpr Kind kind = Kind::groupBox;
    std::string_view caption = {};
    Rgb textColour = {};
    Colour backColour = std::nullopt;
    Font font = std::nullopt;
};

struct ButtonProperties {
    static constexpr Kind kind = Kind::button;
    std::string_view caption = {};
    bool defaultButton = false;
    Font font = std::nullopt;
};

struct CheckBoxProperties {
    static constexpr Kind kind = Kind::checkBox;
    std::string_view caption = {};
    bool checked = false;
    Rgb textColour = {};
    Colour backColour = std::nullopt;
    Font font = std::nullopt;
};

struct ProcessBarProperties {
    static constexpr Kind kind = Kind::processBar;
    int border = 0; // 3: thin sunken edge
    bool vertical = false, smooth = false;
    std::int32_t minimum = 0, maximum = 0, position = 0;
};

struct HyperLinkerProperties {
    static constexpr Kind kind = Kind::hyperLinker;
    std::string_view caption = {};
    int linkKind = 0; // 0 e-mail, 1 web address
    std::string_view emailAddress = {};
    Rgb normalColour = {}, visitedColour = {}, hoverColour = {};
    Colour backColour = std::nullopt;
    int border = 0;
    Font font = std::nullopt;
};

struct TimerProperties {
    static constexpr Kind kind = Kind::timer;
    std::int32_t period = 0;
};

struct HtmlViewerProperties {
    static constexpr Kind kind = Kind::htmlViewer;
    std::int32_t fontSize = 2;
    bool offline = false;
    bool silent = false;
    std::string_view address = {};
};

using Properties = std::variant<WindowProperties, EditBoxProperties, PicBoxProperties,
    GroupBoxProperties, LabelProperties, ButtonProperties, CheckBoxProperties, ProcessBarProperties,
    HyperLinkerProperties, TimerProperties, HtmlViewerProperties>;

// A control's kind is that of its properties.
inline Kind kindOf(const Properties &properties)
{
    return std::visit([](const auto &alternative) { return alternative.kind; }, properties);
}

struct ControlDefinition {
    std::string_view name = {};
    std::string_view parent = {}; // empty: the main window
    Rect rect = {};
    bool visible = true, disabled = false, tabStop = false;
    std::int32_t tabKey = 0;
    std::vector<Binding> bindings = {};
    Properties properties = {};
    // The control whose caption names this one for assistive technology.
    std::string_view labelledBy = {};

    Kind kind() const { return kindOf(properties); }
};

// The main window first, then the controls in list order.
using WindowDefinition = std::vector<ControlDefinition>;

const WindowDefinition &mainWindowDefinition();

// A definition that the window can be built from: a window entry first,
// unique control names and known parents.
bool isReadable(const WindowDefinition &definition);

// Indices into the definition. Creation runs from the last control to the first.
std::vector<std::size_t> creationOrder(const WindowDefinition &definition);
// Siblings under `parent` from the top of the stacking order down.
std::vector<std::size_t> stackingOrder(const WindowDefinition &definition, std::string_view parent);
// Tab traversal among the controls that can take the focus: lower tab key
// first, equal keys in reverse list order.
std::vector<std::size_t> tabOrder(const WindowDefinition &definition);

bool canTakeFocus(Kind kind);

} // namespace tarnel::ui
