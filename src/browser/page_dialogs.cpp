#include "browser/page_dialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnel::browser::dialogs {

namespace {

// Owns a dialog that its parent may delete first.
template <typename T> class Owned final {
public:
    explicit Owned(T *dialog)
        : m_dialog(dialog)
    {
    }
    // Null when the parent deleted the dialog during the wait; deleting null does nothing, so
    // there is no double delete.
    ~Owned() { delete m_dialog.data(); }
    Q_DISABLE_COPY_MOVE(Owned)
    T *get() const { return m_dialog.data(); }
    // Not checked for null: after a wait, use it only when `runDialog` returned true.
    T *operator->() const { return m_dialog.data(); }

private:
    QPointer<T> m_dialog;
};

// Made when asked, after the translators are installed.
QString blockText()
{
    return QCoreApplication::translate("PageDialogs", "阻止此网页显示更多对话框");
}

// Only the host is named, without scheme or port; an origin without a host leaves `what` alone as
// the title.
QString titleFor(const QString &what, const QUrl &origin)
{
    const QString host = origin.host();
    return host.isEmpty() ? what : what + QStringLiteral(" - ") + host;
}

// Shows `dialog` without blocking any window and waits, in a loop of its
// own, until it is answered or must end. Returns whether it was answered
// at all; an answer the dialog did not get counts as a refusal.
bool runDialog(QDialog *dialog, Asking &asking, QCheckBox *block)
{
    // Taken before the loop runs, as `dialog` itself cannot tell afterwards whether it was
    // deleted.
    const QPointer<QDialog> guard(dialog);
    dialog->setObjectName(QStringLiteral("tarnelPageDialog"));
    dialog->setWindowModality(Qt::NonModal);
    // A dialog never keeps the program alive.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);

    // Loops nest: when another dialog is asked during this wait, `exec` here returns only after
    // that inner loop has, even if this one was told to quit earlier. As the context of the
    // connection below, the loop also ends it on return, so the lambda cannot touch `answered`
    // later.
    QEventLoop loop;
    bool answered = false;
    // `finished` comes for accepting and refusing alike, so `answered` does not mean yes; callers
    // still look at the result or the button.
    QObject::connect(dialog, &QDialog::finished, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Without a scope, only an answer, the dialog's destruction or the program's quitting ends the
    // wait.
    if (asking.scope) {
        QObject::connect(asking.scope, &DialogScope::ended, &loop, &QEventLoop::quit);
        QObject::connect(asking.scope, &QObject::destroyed, &loop, &QEventLoop::quit);
    }
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    dialog->show();
    // Returns at once once the program is quitting.
    loop.exec();
    // Must come before `block` is touched: the check box is a child of the dialog and died with
    // it.
    if (!guard)
        return false;
    // Read even when the dialog was ended unanswered or refused. It is only ever set to true, so
    // an earlier choice in the same `Asking` stays.
    if (block && block->isChecked())
        asking.blockChosen = true;
    // Only hidden, not deleted: the caller still reads the fields or the clicked button, and its
    // `Owned` deletes the dialog afterwards.
    dialog->hide();
    return answered;
}

// A check box under a dialog's contents, when the page may be stopped.
QCheckBox *addBlockBox(QDialog *dialog, QBoxLayout *layout, int index, const Asking &asking)
{
    if (!asking.offerBlock || !layout)
        return nullptr;
    auto *box = new QCheckBox(blockText(), dialog);
    box->setObjectName(QStringLiteral("blockDialogs"));
    layout->insertWidget(index, box);
    return box;
}

QMessageBox *plainMessageBox(
    const Asking &asking, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::NoButton, asking.parent);
    box->setTextFormat(Qt::PlainText);
    if (asking.offerBlock) {
        auto *block = new QCheckBox(blockText(), box);
        block->setObjectName(QStringLiteral("blockDialogs"));
        box->setCheckBox(block);
    }
    return box;
}

// Runs a message box; true only when `accept` was pressed.
bool runMessage(Owned<QMessageBox> &box, QAbstractButton *accept, Asking &asking)
{
    QCheckBox *block = box->checkBox();
    const bool answered = runDialog(box.get(), asking, block);
    // The order matters: `box` may be null unless `answered` is true.
    return answered && box->clickedButton() == accept;
}

// A question with an accepting and a refusing button; Esc refuses. True only
// when the accepting button was pressed.
bool askQuestion(Asking &asking, QMessageBox::Icon icon, const QString &title, const QString &text,
    const QString &acceptText, const QString &refuseText, bool acceptByDefault)
{
    Owned<QMessageBox> box(plainMessageBox(asking, icon, title, text));
    QPushButton *accept = box->addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton *refuse = box->addButton(refuseText, QMessageBox::RejectRole);
    box->setDefaultButton(acceptByDefault ? accept : refuse);
    // Closing the window counts as this button too, so `clickedButton` is then `refuse` and the
    // answer is false.
    box->setEscapeButton(refuse);
    return runMessage(box, accept, asking);
}

} // namespace

void showAlert(Asking &asking, const QUrl &origin, const QString &message)
{
    Owned<QMessageBox> box(plainMessageBox(asking, QMessageBox::Information,
        titleFor(QCoreApplication::translate("PageDialogs", "网页消息"), origin), message));
    QAbstractButton *ok = box->addButton(
        QCoreApplication::translate("PageDialogs", "确定"), QMessageBox::AcceptRole);
    box->setDefaultButton(static_cast<QPushButton *>(ok));
    box->setEscapeButton(ok);
    runMessage(box, ok, asking);
}

bool askConfirm(Asking &asking, const QUrl &origin, const QString &message)
{
    return askQuestion(asking, QMessageBox::Question,
        titleFor(QCoreApplication::translate("PageDialogs", "网页消息"), origin), message,
        QCoreApplication::translate("PageDialogs", "确定"),
        QCoreApplication::translate("PageDialogs", "取消"), true);
}

bool askLeavePage(Asking &asking, const QUrl &origin)
{
    return askQuestion(asking, QMessageBox::Question,
        titleFor(QCoreApplication::translate("PageDialogs", "离开此页？"), origin),
        QCoreApplication::translate("PageDialogs", "您所做的更改可能不会保存。"),
        QCoreApplication::translate("PageDialogs", "离开"),
        QCoreApplication::translate("PageDialogs", "留下"), true);
}

std::optional<QString> askPrompt(
    Asking &asking, const QUrl &origin, const QString &message, const QString &defaultValue)
{
    Owned<QInputDialog> dialog(new QInputDialog(asking.parent));
    dialog->setWindowTitle(
        titleFor(QCoreApplication::translate("PageDialogs", "网页消息"), origin));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(message);
    dialog->setTextValue(defaultValue);
    dialog->setOkButtonText(QCoreApplication::translate("PageDialogs", "确定"));
    dialog->setCancelButtonText(QCoreApplication::translate("PageDialogs", "取消"));
    if (auto *label = dialog->findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // The input dialog lays out its label, edit box and buttons in a column.
    auto *layout = qobject_cast<QBoxLayout *>(dialog->layout());
    QCheckBox *block = addBlockBox(dialog.get(), layout, layout ? layout->count() - 1 : 0, asking);
    if (runDialog(dialog.get(), asking, block) && dialog->result() == QDialog::Accepted)
        return dialog->textValue();
    return std::nullopt;
}

std::optional<Credentials> askCredentials(
    Asking &asking, const QUrl &url, const QString &realm, const QString &proxyHost)
{
    Owned<QDialog> dialog(new QDialog(asking.parent));
    dialog->setWindowTitle(proxyHost.isEmpty()
            ? QCoreApplication::translate("PageDialogs", "需要登录")
            : QCoreApplication::translate("PageDialogs", "代理服务器需要登录"));
    auto *layout = new QVBoxLayout(dialog.get());
    const QString who = proxyHost.isEmpty() ? url.host() : proxyHost;
    QString text = QCoreApplication::translate("PageDialogs", "%1 要求提供用户名和密码。").arg(who);
    if (!realm.isEmpty())
        text += QStringLiteral("\n")
            + QCoreApplication::translate("PageDialogs", "该站点提示：%1").arg(realm);
    auto *label = new QLabel(text, dialog.get());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);

    auto *form = new QFormLayout;
    auto *user = new QLineEdit(dialog.get());
    user->setObjectName(QStringLiteral("userName"));
    auto *password = new QLineEdit(dialog.get());
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QCoreApplication::translate("PageDialogs", "用户名："), user);
    form->addRow(QCoreApplication::translate("PageDialogs", "密码："), password);
    layout->addLayout(form);
    QCheckBox *block = addBlockBox(dialog.get(), layout, layout->count(), asking);

    auto *buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    buttons->button(QDialogButtonBox::Ok)
        ->setText(QCoreApplication::translate("PageDialogs", "登录"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QCoreApplication::translate("PageDialogs", "取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);

    if (runDialog(dialog.get(), asking, block) && dialog->result() == QDialog::Accepted)
        return Credentials{user->text(), password->text()};
    return std::nullopt;
}

bool askCertificateException(Asking &asking, const QUrl &url, const QString &description)
{
    return askQuestion(asking, QMessageBox::Warning,
        QCoreApplication::translate("PageDialogs", "证书错误"),
        QCoreApplication::translate("PageDialogs", "%1 的安全证书有问题：\n%2\n\n仍要继续访问吗？")
            .arg(url.host(), description),
        QCoreApplication::translate("PageDialogs", "继续访问"),
        QCoreApplication::translate("PageDialogs", "不访问"), false);
}

QString askSavePath(Asking &asking, const QString &folder, const QString &fileName)
{
    // A dialog of its own: the platform's file dialog keeps its history and
    // last folder in a settings file of the user's.
    Owned<QDialog> dialog(new QDialog(asking.parent));
    dialog->setWindowTitle(QCoreApplication::translate("PageDialogs", "保存文件"));
    auto *layout = new QVBoxLayout(dialog.get());
    auto *label = new QLabel(
        QCoreApplication::translate("PageDialogs", "网页要保存文件到您的电脑："), dialog.get());
    layout->addWidget(label);
    auto *path = new QLineEdit(QDir(folder).filePath(fileName), dialog.get());
    path->setObjectName(QStringLiteral("savePath"));
    path->setMinimumWidth(360);
    layout->addWidget(path);
    QCheckBox *block = addBlockBox(dialog.get(), layout, layout->count(), asking);
    auto *buttons
        = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, dialog.get());
    buttons->button(QDialogButtonBox::Save)
        ->setText(QCoreApplication::translate("PageDialogs", "保存"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QCoreApplication::translate("PageDialogs", "取消"));
    // Saving is never the default: Enter alone must not put a file on disk.
    buttons->button(QDialogButtonBox::Save)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);

    if (!runDialog(dialog.get(), asking, block) || dialog->result() != QDialog::Accepted)
        return {};
    const QString chosen = path->text().trimmed();
    if (chosen.isEmpty())
        return {};
    return QDir::cleanPath(QDir(folder).absoluteFilePath(chosen));
}

bool askPermission(Asking &asking, const QUrl &origin, QWebEnginePage::Feature feature)
{
    QString what;
    switch (feature) {
    case QWebEnginePage::Notifications:
        what = QCoreApplication::translate("PageDialogs", "显示通知");
        break;
    case QWebEnginePage::Geolocation:
        what = QCoreApplication::translate("PageDialogs", "获取您的位置");
        break;
    case QWebEnginePage::MediaAudioCapture:
        what = QCoreApplication::translate("PageDialogs", "使用麦克风");
        break;
    case QWebEnginePage::MediaVideoCapture:
        what = QCoreApplication::translate("PageDialogs", "使用摄像头");
        break;
    case QWebEnginePage::MediaAudioVideoCapture:
        what = QCoreApplication::translate("PageDialogs", "使用摄像头和麦克风");
        break;
    case QWebEnginePage::MouseLock:
        what = QCoreApplication::translate("PageDialogs", "锁定鼠标指针");
        break;
    case QWebEnginePage::DesktopVideoCapture:
        what = QCoreApplication::translate("PageDialogs", "共享您的屏幕");
        break;
    case QWebEnginePage::DesktopAudioVideoCapture:
        what = QCoreApplication::translate("PageDialogs", "共享您的屏幕和声音");
        break;
    }
    return askQuestion(asking, QMessageBox::Question,
        titleFor(QCoreApplication::translate("PageDialogs", "权限请求"), origin),
        QCoreApplication::translate("PageDialogs", "%1 想要%2。")
            .arg(origin.toDisplayString(), what),
        QCoreApplication::translate("PageDialogs", "允许"),
        QCoreApplication::translate("PageDialogs", "拒绝"), false);
}

} // namespace tarnel::browser::dialogs
