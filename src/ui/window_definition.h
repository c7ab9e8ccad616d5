// The main window as data: the window and its controls in list order, with
// kind, parent, rectangle, flags, bindings and the stored property values.
// Texts are written here as UTF-8 and become GBK when the window is built.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnel::ui {

enum class Kind {
    window,
    EditBox,
    PicBox,
    GroupBox,
    Label,
    Button,
    CheckBox,
    ProcessBar,
    HyperLinker,
    Timer,
    HtmlViewer,
};

// The handlers that the definition can bind; the frame supplies them.
enum class HandlerId {
    startUp,
    runController,
    progressTicker,
    bannerPress,
    speedBoxClick,
    loadFailure,
};

struct Binding {
    std::int32_t definitionKey;
    HandlerId handler;
};

struct Rect {
    std::int32_t left, top, width, height;
};

struct Rgb {
    std::uint8_t red, green, blue;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Absent: the system default colour, the platform's button face.
using Colour = std::optional<Rgb>;

// The platform's 60-byte logical font record.
struct FontRecord {
    std::int32_t height, width, escapement, orientation, weight;
    std::uint8_t italic, underline, strikeOut, charSet;
    std::uint8_t outPrecision, clipPrecision, quality, pitchAndFamily;
    std::array<char, 32> faceName; // GBK, zero-padded
};
static_assert(sizeof(FontRecord) == 60);

// Absent: the platform's default GUI font.
using Font = std::optional<FontRecord>;

enum class HorizontalAlignment { left = 0, centre = 1, right = 2 };
enum class VerticalAlignment { top = 0, centre = 1, bottom = 2 };

struct WindowProperties {
    std::string_view caption;
    int border; // 2: fixed frame
    bool controlBox, minimiseButton, maximiseButton;
    int startPosition; // 1: centred on the screen
    bool movable;
    Colour backColour;
    bool enterMovesFocus, escCloses, f1OpensHelp, shownInTaskBar, dragByClientArea;
    int shape;
    bool alwaysOnTop, keepTitleBarActive;
    Font font;
};

struct LabelProperties {
    std::string_view caption;
    HorizontalAlignment horizontalAlignment;
    bool wordWrap;
    VerticalAlignment verticalAlignment;
    Rgb textColour;
    Colour backColour;
    int border;
    Font font;
};

// Where an edit box's initial content comes from.
enum class ContentSource { stored, makersDomain };

struct EditBoxProperties {
    ContentSource contentSource;
    std::string_view content; // used when contentSource is stored
    int border; // 1: sunken client edge
    Rgb textColour;
    Colour backColour;
    bool hideSelection;
    Font font;
};

struct PicBoxProperties {
    int border;
    Colour backColour;
    int displayMode; // 1: stretched to the box
    Font font;
};

struct GroupBoxProperties {
    std::string_view caption;
    Rgb textColour;
    Colour backColour;
    Font font;
};

struct ButtonProperties {
    std::string_view caption;
    bool defaultButton;
    Font font;
};

struct CheckBoxProperties {
    std::string_view caption;
    bool checked;
    Rgb textColour;
    Colour backColour;
    Font font;
};

struct ProcessBarProperties {
    int border; // 3: thin sunken edge
    bool vertical, smooth;
    std::int32_t minimum, maximum, position;
};

struct HyperLinkerProperties {
    std::string_view caption;
    int linkKind; // 0 e-mail, 1 web address
    std::string_view emailAddress;
    Rgb normalColour, visitedColour, hoverColour;
    Colour backColour;
    int border;
    Font font;
};

struct TimerProperties {
    std::int32_t period;
};

struct HtmlViewerProperties {
    std::int32_t fontSize = 2;
    bool offline = false;
    bool silent = false;
    std::string_view address;
};

using Properties = std::variant<WindowProperties, EditBoxProperties, PicBoxProperties,
    GroupBoxProperties, LabelProperties, ButtonProperties, CheckBoxProperties, ProcessBarProperties,
    HyperLinkerProperties, TimerProperties, HtmlViewerProperties>;

struct ControlDefinition {
    std::string_view name;
    Kind kind;
    std::string_view parent; // empty: the main window
    Rect rect;
    bool visible, disabled, tabStop;
    std::int32_t tabKey;
    std::vector<Binding> bindings;
    Properties properties;
    // The control whose caption names this one for assistive technology.
    std::string_view labelledBy = {};
};

// The main window first, then the controls in list order.
using WindowDefinition = std::vector<ControlDefinition>;

const WindowDefinition &mainWindowDefinition();

// A definition that the window can be built from: a window entry first,
// unique control names, known parents, and properties matching each kind.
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
