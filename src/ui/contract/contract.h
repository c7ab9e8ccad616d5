// The control contract: how handlers see the main window.
//
// Handlers reach the controls only through WindowAccess, by control name and
// property. Texts cross this surface as GBK byte strings; an absent text and
// the empty text are the same value. Nothing here depends on Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tarnel::ui {

using Text = std::string; // GBK bytes, compared byte for byte

enum class Property {
    visible,
    disabled,
    caption,
    content,
    checked,
    position,
    minimum,
    maximum,
    period,
    address,
};

using Value = std::variant<bool, std::int32_t, Text>;

// Arguments of `left button pressed`; the other events carry none.
struct EventArgs {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t keyState = 0; // 1 Ctrl, 2 Shift, 4 Alt
};

inline constexpr std::int32_t keyStateCtrl = 1;
inline constexpr std::int32_t keyStateShift = 2;
inline constexpr std::int32_t keyStateAlt = 4;

// The definition keys under which events are bound.
inline constexpr std::int32_t createdKey = 0;
inline constexpr std::int32_t clickKey = 0;
inline constexpr std::int32_t tickKey = 0;
inline constexpr std::int32_t leftButtonPressedKey = -1;

// What a handler may do: read and write control properties (synchronously,
// clamping included), show the "信息：" message box, and open an address in
// the user's web browser. The main window itself is named by the empty name.
class WindowAccess {
public:
    virtual Value read(std::string_view control, Property property) = 0;
    virtual void write(std::string_view control, Property property, const Value &value) = 0;

    // Task-modal box titled "信息：" with one OK button and no icon.
    virtual void showMessage(const Text &message) = 0;

    // The platform's own open operation, with no owner window.
    virtual void openAddress(const Text &address) = 0;

    Text readText(std::string_view control, Property property)
    {
        return std::get<Text>(read(control, property));
    }
    std::int32_t readInteger(std::string_view control, Property property)
    {
        return std::get<std::int32_t>(read(control, property));
    }
    bool readBoolean(std::string_view control, Property property)
    {
        return std::get<bool>(read(control, property));
    }

protected:
    ~WindowAccess() = default;
};

} // namespace tarnel::ui
