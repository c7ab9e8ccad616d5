#include "web_page.h"

#include "browser_engine.h"
#include "page_dialogs.h"
#include "request_blocker.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineView>

namespace tarnel::browser {

namespace {

// The engine asks its leave-page question through javaScriptConfirm(), in
// these words.
bool isLeavePageQuestion(const QString &message)
{
    return message
        == QCoreApplication::translate("QWebEnginePage",
            "Are you sure you want to leave this page? Changes "
            "that you made may not be saved.");
}

} // namespace

WebPage::WebPage(Engine &engine, std::shared_ptr<PaneMode> mode, QObject *parent)
    : QWebEnginePage(engine.profile(), parent)
    , m_engine(engine)
    , m_mode(std::move(mode))
{
    // A child, so that it outlives the page's own teardown.
    auto *blocker = new RequestBlocker(m_mode, this);
    connect(blocker, &RequestBlocker::frameRequested, this, &WebPage::frameRequested);
    setUrlRequestInterceptor(blocker);

    connect(this, &QWebEnginePage::authenticationRequired, this,
        [this](const QUrl &url, QAuthenticator *authenticator) {
            authenticate(url, authenticator, QString());
        });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this, &WebPage::authenticate);
    connect(this, &QWebEnginePage::certificateError, this, &WebPage::answerCertificateError);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebPage::answerPermission);
}

WebPage::~WebPage()
{
    setUrlRequestInterceptor(nullptr);
}

QWidget *WebPage::dialogParent() const
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

QWebEnginePage *WebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    return m_engine.openPopup(m_mode);
}

QStringList WebPage::chooseFiles(
    FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes)
{
    if (silent())
        return {};
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

void WebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &message)
{
    if (!silent())
        dialogs::showAlert(dialogParent(), securityOrigin, message);
}

bool WebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &message)
{
    if (silent())
        return false;
    if (isLeavePageQuestion(message))
        return dialogs::askLeavePage(dialogParent(), securityOrigin);
    return dialogs::askConfirm(dialogParent(), securityOrigin, message);
}

bool WebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
    const QString &defaultValue, QString *result)
{
    if (silent())
        return false;
    const std::optional<QString> answer
        = dialogs::askPrompt(dialogParent(), securityOrigin, message, defaultValue);
    if (answer && result)
        *result = *answer;
    return answer.has_value();
}

void WebPage::authenticate(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost)
{
    std::optional<dialogs::Credentials> credentials;
    if (!silent())
        credentials
            = dialogs::askCredentials(dialogParent(), url, authenticator->realm(), proxyHost);
    if (!credentials) {
        // A null authenticator tells the engine the request was cancelled.
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(credentials->user);
    authenticator->setPassword(credentials->password);
}

void WebPage::answerCertificateError(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError pending = error;
    if (silent() || !pending.isOverridable()) {
        pending.rejectCertificate();
        return;
    }
    // Ask outside the engine's call, which must return before a dialog runs.
    pending.defer();
    QTimer::singleShot(0, this, [this, pending]() mutable {
        const QPointer<WebPage> self(this);
        const bool accepted = !silent()
            && dialogs::askCertificateException(
                dialogParent(), pending.url(), pending.description());
        if (!self)
            return;
        if (accepted)
            pending.acceptCertificate();
        else
            pending.rejectCertificate();
    });
}

void WebPage::answerPermission(const QUrl &origin, Feature feature)
{
    if (silent()) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
        return;
    }
    QTimer::singleShot(0, this, [this, origin, feature] {
        const QPointer<WebPage> self(this);
        const bool allowed = !silent() && dialogs::askPermission(dialogParent(), origin, feature);
        if (!self)
            return;
        setFeaturePermission(
            origin, feature, allowed ? PermissionGrantedByUser : PermissionDeniedByUser);
    });
}

} // namespace tarnel::browser
