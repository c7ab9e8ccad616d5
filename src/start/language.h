// The language the program speaks: the window, its boxes, the history
// window, the notification and the command line's words alike.
#pragma once

#include <QString>
#include <QStringList>

namespace tarnel::start {

enum class Language { chinese, english };

// `chosen` is TARNEL_LANGUAGE ("en" or "zh_CN"; anything else is not a
// choice). Without a choice, the first of the user's languages (as
// QLocale::uiLanguages lists them, LANGUAGE first) that is Chinese or
// English decides. C and POSIX, and an empty list, are Chinese: the
// program's own language, and what a default Debian system (C.UTF-8) gets.
// A list of other languages only gets English, which its reader is likelier
// to read than Chinese.
Language languageFor(const QString &chosen, const QStringList &uiLanguages);

// TARNEL_LANGUAGE and QLocale::system().
Language programLanguage();

} // namespace tarnel::start
