// Roles of the drawn controls for assistive technology.
#pragma once

#include <QAccessible>

class QWidget;

namespace tarnel::ui {

// Gives a drawn widget its role, and for pressable ones a press action that
// goes through the same path as a real left-button press. Call it in the
// widget's constructor, before the widget is first asked for.
void setAccessibleRole(QWidget &widget, QAccessible::Role role, bool pressable = false);

} // namespace tarnel::ui
