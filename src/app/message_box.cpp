#include "app/message_box.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace tarnel::app {

namespace {

using namespace Qt::StringLiterals;

// Wide enough for a short title and a frame's menu, minimise and close
// buttons; a narrower frame (openbox's) cuts the title to "…".
constexpr int minimumBoxWidth = 240;

QString chineseName(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return u"确定"_s;
    case QMessageBox::Cancel:
        return u"取消"_s;
    case QMessageBox::Yes:
        return u"是"_s;
    case QMessageBox::No:
        return u"否"_s;
    case QMessageBox::Close:
        return u"关闭"_s;
    default:
        return {};
    }
}

} // namespace

void dressMessageBox(QMessageBox &box)
{
    for (QAbstractButton *button : box.buttons()) {
        const QString name = chineseName(box.standardButton(button));
        if (!name.isEmpty())
            button->setText(name);
    }
    // QMessageBox sizes itself to its text and ignores a minimum width; a
    // spacer across the bottom of its layout holds it open.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(new QSpacerItem(minimumBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
}

} // namespace tarnel::app
