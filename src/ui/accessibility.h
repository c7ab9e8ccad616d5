// Roles and names for assistive technology.
#pragma once

#include "window_definition.h"

#include <QAccessible>

class QWidget;

namespace tarnel::ui {

class Window;

// Gives a drawn widget its role, and for pressable ones a press action that
// goes through the same path as a real left-button press. Call it in the
// widget's constructor, before the widget is first asked for.
void setAccessibleRole(QWidget &widget, QAccessible::Role role, bool pressable = false);

// Gives every control a meaningful role and name: edit boxes are named by the
// caption that labels them, the drawn controls get roles of their own.
void describeForAssistiveTechnology(const WindowDefinition &definition, Window &window);

} // namespace tarnel::ui
