// The main window's words in the language of the installed translators
// (start::installTranslators), as GBK for the contract.
#pragma once

#include "contract/contract.h"

#include <string_view>

namespace tarnel::text {

// A text of the window's definition (UTF-8, a source text in the context
// ui::mainWindowContext), translated; the empty text stays empty.
ui::Text translatedGbk(std::string_view utf8Source);

// What WindowAccess::say answers in the program's windows.
ui::Text said(const ui::Words &words);

} // namespace tarnel::text
