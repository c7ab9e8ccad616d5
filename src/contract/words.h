// Words the program shows, kept Qt-free: the run logic names them, the Qt
// side translates them (Qt Linguist, translations/).
#pragma once

#include <string_view>

// Marks a literal for lupdate as QT_TRANSLATE_NOOP does (tools/update-translations
// gives lupdate this name), where no Qt header may be included.
#define TARNEL_TRANSLATE_NOOP(context, source) source

namespace tarnel::ui {

// The context of the main window's texts: its definition's captions and the
// run's own words share it, so that a caption the run writes and compares
// (开始, 取消) has one translation.
inline constexpr const char *mainWindowContext = "MainWindow";

// One text: its source (the Chinese words, UTF-8, as translators know it in
// mainWindowContext) and the same words as GBK bytes, which is what the
// contract carries where no translation is at hand.
struct Words {
    const char *source;
    std::string_view gbk;
};

} // namespace tarnel::ui
