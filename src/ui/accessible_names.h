// Names of the window's controls for assistive technology.
#pragma once

#include "ui/controls/control.h"
#include "ui/window_definition.h"

#include <functional>
#include <string_view>

namespace tarnel::ui {

using ControlLookup = std::function<Control *(std::string_view name)>;

// Gives every control a meaningful name: edit boxes are named by the caption
// that labels them, the banner and the pane by what they are for.
void nameForAssistiveTechnology(const WindowDefinition &definition, const ControlLookup &find);

} // namespace tarnel::ui
