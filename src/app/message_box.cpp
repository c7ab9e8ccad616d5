#include "app/message_box.h"

#include <QCoreApplication>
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

QString buttonName(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return QCoreApplication::translate("MessageBox", "确定");
    case QMessageBox::Cancel:
        return QCoreApplication::translate("MessageBox", "取消");
    case QMessageBox::Yes:
        return QCoreApplication::translate("MessageBox", "是");
    case QMessageBox::No:
        return QCoreApplication::translate("MessageBox", "否");
    case QMessageBox::Close:
        return QCoreApplication::translate("MessageBox", "关闭");
    default:
        return {};
    }
}

} // namespace

void dressMessageBox(QMessageBox &box)
{
    for (QAbstractButton *button : box.buttons()) {
        const QString name = buttonName(box.standardButton(button));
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
