#include "browser/web_page.h"

#include "browser/arrival_guard.h"
#include "browser/browser_log.h"
#include "browser/page_dialogs.h"
#include "browser/renderer_probe.h"
#include "browser/renderer_process.h"
#include "browser/request_blocker.h"
#include "service/origin.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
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

constexpr int asksBeforeEndingLeftDocument = 100;
constexpr qsizetype maxLoggedConsoleText = 200;
// How long a renderer that has not let go has to answer before it is ended.
constexpr std::chrono::milliseconds letGoProbe{2000};

QString downloadFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

WebPage::WebPage(QWebEngineProfile &profile, OpenPopup openPopup, std::shared_ptr<PaneMode> mode,
    Seen seen, QObject *parent)
    : QWebEnginePage(&profile, parent)
    , m_openPopup(std::move(openPopup))
    , m_mode(std::move(mode))
    , m_seen(seen)
    , m_scope(new dialogs::DialogScope(this))
    , m_arrival(new ArrivalGuard(*this))
    // A child, so that it outlives the page's own teardown.
    , m_blocker(new RequestBlocker(m_mode, this))
{
    connect(m_arrival, &ArrivalGuard::pageKeepsLeaving, this, &WebPage::endStuckRenderer);
    connect(m_blocker, &RequestBlocker::frameRequested, this, &WebPage::frameRequested);
    setUrlRequestInterceptor(m_blocker);

    connect(this, &QWebEnginePage::authenticationRequired, this,
        [this](const QUrl &url, QAuthenticator *authenticator) {
            authenticate(url, authenticator, QString());
        });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this, &WebPage::authenticate);
    connect(this, &QWebEnginePage::certificateError, this, &WebPage::answerCertificateError);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebPage::answerPermission);
    // The dialogs of a document end with it.
    connect(this, &QWebEnginePage::loadStarted, m_scope, &dialogs::DialogScope::end);
    connect(this, &QWebEnginePage::loadFinished, this, [this] {
        m_leaving = false;
        m_letGoTimer.stop();
    });
    // A document of the new address, or of its redirect, has taken the
    // document's place: the renderer let go.
    connect(this, &QWebEnginePage::urlChanged, &m_letGoTimer, &QTimer::stop);
    m_letGoTimer.setSingleShot(true);
    m_letGoTimer.setInterval(defaultLetGoTime);
    connect(&m_letGoTimer, &QTimer::timeout, this, &WebPage::letGoTimeRanOut);
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &WebPage::rendererTerminated);
    // Known as the page's renderer from its first load on: an id read much
    // later may by then belong to another process.
    connect(this, &QWebEnginePage::loadStarted, this, [this] { rendererProcess(); });
    connect(
        this, &QWebEnginePage::loadStarted, this, [this] { m_rendererEnd = RendererEnd::none; });
    connect(this, &QWebEnginePage::loadingChanged, this, &WebPage::logLoading);
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_noise.newLoad(); });
}

void WebPage::logLoading(const QWebEngineLoadingInfo &info) const
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        qCDebug(browserLog) << "load started:" << info.url();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        qCDebug(browserLog) << "load stopped:" << info.url();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        qCDebug(browserLog) << "load finished:" << info.url() << "status" << info.status()
                            << "domain" << info.errorDomain() << "code" << info.errorCode()
                            << info.errorString();
        break;
    }
}

void WebPage::rendererTerminated(RenderProcessTerminationStatus status, int exitCode)
{
    qCDebug(browserLog) << "renderer of" << url() << "ended, status" << status << "code"
                        << exitCode;
    Q_EMIT rendererEnded(m_rendererEnd, status == NormalTerminationStatus);
}

void WebPage::setWalkPass(std::shared_ptr<const WalkPass> pass)
{
    m_blocker->setWalkPass(std::move(pass));
}

WebPage::~WebPage()
{
    setUrlRequestInterceptor(nullptr);
}

QWidget *WebPage::dialogParent() const
{
    if (!seenByUser())
        return nullptr;
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

QWidget *WebPage::anchorWindow() const
{
    if (m_anchor)
        return m_anchor;
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

void WebPage::startAfresh(const QUrl &target)
{
    // Until the new address has loaded, what another site's document asks
    // gets its safe answer: that document is being left, and while it keeps
    // asking, it cannot be left.
    m_arrival->expect(target);
    m_leavingFor = target;
    m_leaving = true;
    m_askedWhileLeaving = 0;
    ++m_leaves;
    m_endedWhileLeaving = false;
    if (renderProcessPid() > 0)
        m_letGoTimer.start();
    else
        m_letGoTimer.stop();
    m_scope->end();
    m_dialogsAsked = 0;
    m_dialogsBlocked = false;
}

std::optional<renderer::Process> WebPage::rendererProcess() const
{
    // The engine names no new renderer by a signal (Qt 6.4 sends none): the
    // first look at a new id notes what process it is.
    const qint64 pid = renderProcessPid();
    if (pid <= 0)
        return std::nullopt;
    if (!m_renderer || m_renderer->pid != pid) {
        m_renderer = renderer::identify(pid);
        qCDebug(browserLog) << "renderer of" << url() << "is process" << pid;
    }
    return m_renderer;
}

void WebPage::setLetGoTime(std::chrono::milliseconds time)
{
    m_letGoTimer.setInterval(time);
}

void WebPage::letGoTimeRanOut()
{
    // A renderer waiting for the user's answer to a dialog is not stuck.
    if (!m_leaving || m_asking)
        return;
    // Slow to let go is no fault while the renderer answers: the server may
    // still be sending the new page.
    probeRenderer(*this, letGoProbe, this, [this, leave = m_leaves](bool responded) {
        if (responded || !m_leaving || m_asking || leave != m_leaves)
            return;
        qCDebug(browserLog) << "renderer of" << url() << "does not let go of it";
        endStuckRenderer();
    });
}

void WebPage::endStuckRenderer()
{
    if (m_endedWhileLeaving)
        return;
    m_endedWhileLeaving = true;
    endRenderer(RendererEnd::stuck);
}

bool WebPage::endRenderer(RendererEnd reason)
{
    // The engine hears of the end only from the event loop, after this.
    const std::optional<renderer::Process> process = rendererProcess();
    if (!process || !renderer::end(*process))
        return false;
    expectRendererEnd(reason);
    return true;
}

void WebPage::expectRendererEnd(RendererEnd reason)
{
    m_rendererEnd = reason;
    // Its dialogs go with its document.
    m_scope->end();
}

bool WebPage::closeDialogs()
{
    m_closing = true;
    m_scope->end();
    return m_asking;
}

template <typename Ask> bool WebPage::ask(const QUrl &origin, Ask &&ask)
{
    // One dialog at a time: what comes while one is up gets the safe answer,
    // as does what a document being left asks.
    const bool leftDocument = m_leaving && !service::sameOrigin(origin, m_leavingFor);
    if (silent() || m_dialogsBlocked || m_closing || m_asking || leftDocument) {
        qCDebug(browserLog) << "dialog of" << origin << "refused";
        // A document being left that asks on and on without yielding never
        // lets its renderer take the new address: end the renderer. What a
        // page the user silenced asks is no reason: that page may stay.
        if (leftDocument && ++m_askedWhileLeaving == asksBeforeEndingLeftDocument)
            endStuckRenderer();
        return false;
    }
    dialogs::Asking asking;
    asking.parent = dialogParent();
    asking.scope = m_scope;
    // From the second dialog on, the user may stop the page.
    asking.offerBlock = m_dialogsAsked > 0;
    ++m_dialogsAsked;
    m_asking = true;
    const QPointer<WebPage> self(this);
    ask(asking);
    if (!self)
        return false;
    m_asking = false;
    Q_EMIT dialogsUnwound();
    if (asking.blockChosen)
        m_dialogsBlocked = true;
    return true;
}

QWebEnginePage *WebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    return m_openPopup ? m_openPopup(m_mode, anchorWindow()) : nullptr;
}

QStringList WebPage::chooseFiles(
    FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes)
{
    if (silent())
        return {};
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

bool WebPage::answeredUnseen(const QUrl &securityOrigin)
{
    // A frame of another site in a page nobody sees (a query page in the
    // walk's frame) asks nobody: it gets its answer at once, and may go on.
    if (seenByUser() || service::sameOrigin(securityOrigin, url()))
        return false;
    m_noise.noteDialogAnswered();
    return true;
}

void WebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &message)
{
    if (answeredUnseen(securityOrigin))
        return;
    ask(securityOrigin,
        [&](dialogs::Asking &asking) { dialogs::showAlert(asking, securityOrigin, message); });
}

bool WebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &message)
{
    bool confirmed = false;
    if (answeredUnseen(securityOrigin))
        return confirmed;
    ask(securityOrigin, [&](dialogs::Asking &asking) {
        confirmed = isLeavePageQuestion(message)
            ? dialogs::askLeavePage(asking, securityOrigin)
            : dialogs::askConfirm(asking, securityOrigin, message);
    });
    return confirmed;
}

bool WebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
    const QString &defaultValue, QString *result)
{
    std::optional<QString> answer;
    if (answeredUnseen(securityOrigin))
        return false;
    ask(securityOrigin, [&](dialogs::Asking &asking) {
        answer = dialogs::askPrompt(asking, securityOrigin, message, defaultValue);
    });
    if (answer && result)
        *result = *answer;
    return answer.has_value();
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
    int lineNumber, const QString &sourceID)
{
    // The engine's own handler prints every line to stderr: a page looping
    // on console.log() would fill the disk behind a redirected stderr.
    if (!m_noise.noteConsoleMessage(service::sameOrigin(QUrl(sourceID), url())))
        return;
    qCDebug(browserLog).noquote() << "console" << level << sourceID << lineNumber
                                  << message.left(maxLoggedConsoleText);
}

void WebPage::authenticate(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost)
{
    const QPointer<WebPage> self(this);
    std::optional<dialogs::Credentials> credentials;
    ask(url, [&](dialogs::Asking &asking) {
        credentials = dialogs::askCredentials(asking, url, authenticator->realm(), proxyHost);
    });
    if (!self)
        return;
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
    if (!seenByUser() || silent() || !pending.isOverridable()) {
        qCDebug(browserLog) << "certificate error of" << pending.url() << "refused";
        pending.rejectCertificate();
        return;
    }
    // Ask outside the engine's call, which must return before a dialog runs.
    pending.defer();
    QTimer::singleShot(0, this, [this, pending]() mutable {
        const QPointer<WebPage> self(this);
        bool accepted = false;
        ask(pending.url(), [&](dialogs::Asking &asking) {
            accepted
                = dialogs::askCertificateException(asking, pending.url(), pending.description());
        });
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
    if (!seenByUser() || silent()) {
        qCDebug(browserLog) << "permission" << feature << "of" << origin << "refused";
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
        return;
    }
    QTimer::singleShot(0, this, [this, origin, feature] {
        const QPointer<WebPage> self(this);
        bool allowed = false;
        ask(origin, [&](dialogs::Asking &asking) {
            allowed = dialogs::askPermission(asking, origin, feature);
        });
        if (!self)
            return;
        setFeaturePermission(
            origin, feature, allowed ? PermissionGrantedByUser : PermissionDeniedByUser);
    });
}

void WebPage::answerDownload(QWebEngineDownloadRequest *download)
{
    // An unanswered request is cancelled when this returns, so ask right here.
    // A page the user cannot see never puts a file on the disk.
    if (!seenByUser()) {
        qCDebug(browserLog) << "download of" << download->url() << "refused";
        download->cancel();
        return;
    }
    const QPointer<QWebEngineDownloadRequest> request(download);
    QString path;
    ask(download->url(), [&](dialogs::Asking &asking) {
        path = dialogs::askSavePath(asking, downloadFolder(), download->downloadFileName());
    });
    if (!request)
        return;
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

} // namespace tarnel::browser
