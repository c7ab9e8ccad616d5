#include "start/language.h"

#include <QLocale>
#include <QtGlobal>

namespace tarnel::start {

Language languageFor(const QString &chosen, const QStringList &uiLanguages)
{
    if (chosen == QLatin1String("en"))
        return Language::english;
    if (chosen == QLatin1String("zh_CN"))
        return Language::chinese;
    for (const QString &name : uiLanguages) {
        const QLocale locale(name);
        if (name == QLatin1String("C") || name == QLatin1String("POSIX")
            || locale.language() == QLocale::Chinese)
            return Language::chinese;
        if (locale.language() == QLocale::English)
            return Language::english;
    }
    return uiLanguages.isEmpty() ? Language::chinese : Language::english;
}

Language programLanguage()
{
    return languageFor(qEnvironmentVariable("TARNEL_LANGUAGE"), QLocale::system().uiLanguages());
}

} // namespace tarnel::start
