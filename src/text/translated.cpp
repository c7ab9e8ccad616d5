#include "text/translated.h"

#include "text/gbk.h"

#include <QCoreApplication>

#include <string>

namespace tarnel::text {

ui::Text translatedGbk(std::string_view utf8Source)
{
    if (utf8Source.empty())
        return {};
    const std::string source(utf8Source);
    return toGbk(QCoreApplication::translate(ui::mainWindowContext, source.c_str()));
}

ui::Text said(const ui::Words &words)
{
    return translatedGbk(words.source);
}

} // namespace tarnel::text
