// The questions a page puts to the user, as a browser asks them. No dialog is
// modal: each runs a local event loop of its own, so that the program's
// windows keep working while it is up, and it ends, refused, when its page
// goes, when the page's scope ends it or when the program quits. `parent`
// only places the dialog. Page text is shown as plain text. Callers decide
// beforehand whether to ask at all.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <optional>

class QWidget;

namespace tarnel::browser::dialogs {

// Ends every dialog asked within it; a page holds one.
class DialogScope final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void end() { Q_EMIT ended(); }

Q_SIGNALS:
    void ended();
};

// How one question is asked.
struct Asking {
    QWidget *parent = nullptr;
    DialogScope *scope = nullptr;
    // Offer a check box that stops further dialogs from the page.
    bool offerBlock = false;
    // Set when the user ticked that box, whatever the answer.
    bool blockChosen = false;
};

void showAlert(Asking &asking, const QUrl &origin, const QString &message);
bool askConfirm(Asking &asking, const QUrl &origin, const QString &message);
// True when the user chose to leave a page that asked to be kept.
bool askLeavePage(Asking &asking, const QUrl &origin);
std::optional<QString> askPrompt(
    Asking &asking, const QUrl &origin, const QString &message, const QString &defaultValue);

struct Credentials {
    QString user;
    QString password;
};
// `proxyHost` is empty for the site's own authentication.
std::optional<Credentials> askCredentials(
    Asking &asking, const QUrl &url, const QString &realm, const QString &proxyHost);

// True only when the user chose to go on despite the error; refusal is the default.
bool askCertificateException(Asking &asking, const QUrl &url, const QString &description);

// The file to save to, or empty when the user cancelled. A path that is not
// absolute is taken in `folder`. Nothing about the choice is remembered.
QString askSavePath(Asking &asking, const QString &folder, const QString &fileName);

// True only when the user allowed it; denial is the default.
bool askPermission(Asking &asking, const QUrl &origin, QWebEnginePage::Feature feature);

} // namespace tarnel::browser::dialogs
