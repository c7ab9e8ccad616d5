#include "ui/accessible_names.h"

#include "text/gbk.h"

#include <QCoreApplication>
#include <QWidget>

namespace tarnel::ui {

namespace {

// "速度：            秒 (…)" reads as "速度： 秒 (…)".
QString spokenCaption(const QString &caption)
{
    return caption.simplified();
}

QString captionOf(const ControlLookup &find, std::string_view name)
{
    auto *control = find(name);
    if (control == nullptr)
        return {};
    if (auto caption = control->read(Property::caption))
        return spokenCaption(text::fromGbk(std::get<Text>(*caption)));
    return control->widget() != nullptr ? spokenCaption(control->widget()->accessibleName())
                                        : QString();
}

} // namespace

void nameForAssistiveTechnology(const WindowDefinition &definition, const ControlLookup &find)
{
    for (const auto &entry : definition) {
        auto *control = find(entry.name);
        auto *widget = control != nullptr ? control->widget() : nullptr;
        if (widget == nullptr)
            continue;
        switch (entry.kind()) {
        case Kind::picBox:
            widget->setAccessibleName(QCoreApplication::translate("MainWindow", "横幅广告"));
            widget->setAccessibleDescription(
                QCoreApplication::translate("MainWindow", "打开赞助商网页"));
            break;
        case Kind::checkBox:
            widget->setAccessibleName(captionOf(find, entry.name));
            break;
        case Kind::htmlViewer:
            widget->setAccessibleName(QCoreApplication::translate("MainWindow", "后台浏览器"));
            break;
        default:
            break;
        }
        if (!entry.labelledBy.empty())
            widget->setAccessibleName(captionOf(find, entry.labelledBy));
    }
}

} // namespace tarnel::ui
