// The questions a page puts to the user, as a browser asks them. Every
// dialog is modal to `parent` (a pane's or pop-up's window) and shows page
// text as plain text. Callers decide beforehand whether to ask at all.
#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <optional>

class QWidget;

namespace tarnel::browser::dialogs {

void showAlert(QWidget *parent, const QUrl &origin, const QString &message);
bool askConfirm(QWidget *parent, const QUrl &origin, const QString &message);
// True when the user chose to leave a page that asked to be kept.
bool askLeavePage(QWidget *parent, const QUrl &origin);
std::optional<QString> askPrompt(
    QWidget *parent, const QUrl &origin, const QString &message, const QString &defaultValue);

struct Credentials {
    QString user;
    QString password;
};
// `proxyHost` is empty for the site's own authentication.
std::optional<Credentials> askCredentials(
    QWidget *parent, const QUrl &url, const QString &realm, const QString &proxyHost);

// True only when the user chose to go on despite the error; refusal is the default.
bool askCertificateException(QWidget *parent, const QUrl &url, const QString &description);

// The file to save to, or empty when the user cancelled.
QString askSavePath(QWidget *parent, const QString &suggestedPath);

// True only when the user allowed it; denial is the default.
bool askPermission(QWidget *parent, const QUrl &origin, QWebEnginePage::Feature feature);

} // namespace tarnel::browser::dialogs
