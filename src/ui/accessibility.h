// Roles and names for assistive technology.
#pragma once

#include "window_definition.h"

namespace tarnel::ui {

class Window;

// Gives every control a meaningful role and name: edit boxes are named by the
// caption that labels them, the drawn controls get roles of their own.
void describeForAssistiveTechnology(const WindowDefinition &definition, Window &window);

} // namespace tarnel::ui
