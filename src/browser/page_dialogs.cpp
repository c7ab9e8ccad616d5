#include "page_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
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

QString titleFor(const QString &what, const QUrl &origin)
{
    const QString host = origin.host();
    return host.isEmpty() ? what : what + QStringLiteral(" - ") + host;
}

// Runs `dialog` and reports whether `accept` was pressed; a dialog whose
// parent went away while it was open counts as refused.
bool runMessage(QMessageBox &box, QAbstractButton *accept)
{
    const QPointer<QMessageBox> guard(&box);
    box.exec();
    return guard && box.clickedButton() == accept;
}

QMessageBox *plainMessageBox(
    QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("tarnelPageDialog"));
    return box;
}

// A question with an accepting and a refusing button; Esc refuses. True only
// when the accepting button was pressed.
bool askQuestion(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
    const QString &acceptText, const QString &refuseText, bool acceptByDefault)
{
    QPointer<QMessageBox> box = plainMessageBox(parent, icon, title, text);
    QPushButton *accept = box->addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton *refuse = box->addButton(refuseText, QMessageBox::RejectRole);
    box->setDefaultButton(acceptByDefault ? accept : refuse);
    box->setEscapeButton(refuse);
    const bool accepted = runMessage(*box, accept);
    delete box;
    return accepted;
}

} // namespace

void showAlert(QWidget *parent, const QUrl &origin, const QString &message)
{
    QPointer<QMessageBox> box = plainMessageBox(
        parent, QMessageBox::Information, titleFor(QStringLiteral("网页消息"), origin), message);
    QAbstractButton *ok = box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box->setDefaultButton(static_cast<QPushButton *>(ok));
    box->setEscapeButton(ok);
    runMessage(*box, ok);
    delete box;
}

bool askConfirm(QWidget *parent, const QUrl &origin, const QString &message)
{
    return askQuestion(parent, QMessageBox::Question, titleFor(QStringLiteral("网页消息"), origin),
        message, QStringLiteral("确定"), QStringLiteral("取消"), true);
}

bool askLeavePage(QWidget *parent, const QUrl &origin)
{
    return askQuestion(parent, QMessageBox::Question,
        titleFor(QStringLiteral("离开此页？"), origin),
        QStringLiteral("您所做的更改可能不会保存。"), QStringLiteral("离开"),
        QStringLiteral("留下"), true);
}

std::optional<QString> askPrompt(
    QWidget *parent, const QUrl &origin, const QString &message, const QString &defaultValue)
{
    QPointer<QInputDialog> dialog = new QInputDialog(parent);
    dialog->setObjectName(QStringLiteral("tarnelPageDialog"));
    dialog->setWindowTitle(titleFor(QStringLiteral("网页消息"), origin));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(message);
    dialog->setTextValue(defaultValue);
    dialog->setOkButtonText(QStringLiteral("确定"));
    dialog->setCancelButtonText(QStringLiteral("取消"));
    if (auto *label = dialog->findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    const int result = dialog->exec();
    std::optional<QString> answer;
    if (dialog && result == QDialog::Accepted)
        answer = dialog->textValue();
    delete dialog;
    return answer;
}

std::optional<Credentials> askCredentials(
    QWidget *parent, const QUrl &url, const QString &realm, const QString &proxyHost)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("tarnelPageDialog"));
    dialog->setWindowTitle(
        proxyHost.isEmpty() ? QStringLiteral("需要登录") : QStringLiteral("代理服务器需要登录"));
    auto *layout = new QVBoxLayout(dialog);
    const QString who = proxyHost.isEmpty() ? url.host() : proxyHost;
    QString text = QStringLiteral("%1 要求提供用户名和密码。").arg(who);
    if (!realm.isEmpty())
        text += QStringLiteral("\n") + QStringLiteral("该站点提示：%1").arg(realm);
    auto *label = new QLabel(text, dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);

    auto *form = new QFormLayout;
    auto *user = new QLineEdit(dialog);
    user->setObjectName(QStringLiteral("userName"));
    auto *password = new QLineEdit(dialog);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名："), user);
    form->addRow(QStringLiteral("密码："), password);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    const int result = dialog->exec();
    std::optional<Credentials> answer;
    if (dialog && result == QDialog::Accepted)
        answer = Credentials{user->text(), password->text()};
    delete dialog;
    return answer;
}

bool askCertificateException(QWidget *parent, const QUrl &url, const QString &description)
{
    return askQuestion(parent, QMessageBox::Warning, QStringLiteral("证书错误"),
        QStringLiteral("%1 的安全证书有问题：\n%2\n\n仍要继续访问吗？")
            .arg(url.host(), description),
        QStringLiteral("继续访问"), QStringLiteral("不访问"), false);
}

QString askSavePath(QWidget *parent, const QString &suggestedPath)
{
    QPointer<QFileDialog> dialog
        = new QFileDialog(parent, QStringLiteral("保存文件"), suggestedPath);
    dialog->setObjectName(QStringLiteral("tarnelPageDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const int result = dialog->exec();
    QString path;
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().constFirst();
    delete dialog;
    return path;
}

bool askPermission(QWidget *parent, const QUrl &origin, QWebEnginePage::Feature feature)
{
    QString what;
    switch (feature) {
    case QWebEnginePage::Notifications:
        what = QStringLiteral("显示通知");
        break;
    case QWebEnginePage::Geolocation:
        what = QStringLiteral("获取您的位置");
        break;
    case QWebEnginePage::MediaAudioCapture:
        what = QStringLiteral("使用麦克风");
        break;
    case QWebEnginePage::MediaVideoCapture:
        what = QStringLiteral("使用摄像头");
        break;
    case QWebEnginePage::MediaAudioVideoCapture:
        what = QStringLiteral("使用摄像头和麦克风");
        break;
    case QWebEnginePage::MouseLock:
        what = QStringLiteral("锁定鼠标指针");
        break;
    case QWebEnginePage::DesktopVideoCapture:
        what = QStringLiteral("共享您的屏幕");
        break;
    case QWebEnginePage::DesktopAudioVideoCapture:
        what = QStringLiteral("共享您的屏幕和声音");
        break;
    }
    return askQuestion(parent, QMessageBox::Question, titleFor(QStringLiteral("权限请求"), origin),
        QStringLiteral("%1 想要%2。").arg(origin.toDisplayString(), what), QStringLiteral("允许"),
        QStringLiteral("拒绝"), false);
}

} // namespace tarnel::browser::dialogs
