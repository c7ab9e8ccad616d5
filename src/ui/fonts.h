// Fonts of the window: the default GUI font, and fonts made from stored records.
#pragma once

#include "ui/window_definition.h"

#include <QFont>

namespace tarnel::ui {

// A 12-pixel Song/Ming face, as the default GUI font is on Chinese desktops.
// Its half-width blanks are half a character wide, which the speed row's
// caption relies on to leave room for the speed box.
QFont defaultGuiFont();

// The font a stored record describes, with the record's character set,
// precision, quality and pitch replaced by the defaults.
QFont fontFromRecord(const FontRecord &record);

QFont resolveFont(const Font &font);

} // namespace tarnel::ui
