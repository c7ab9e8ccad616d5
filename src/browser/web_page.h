// The page behind a pane or a pop-up: answers the page's questions (through
// dialogs, or with the safe answer while silent), blocks the network while
// offline and has new windows opened as pop-ups by whoever made it.
//
// The pane's page is one the user cannot see: it gets no permission, no
// certificate exception and no download. Every page may be stopped by the
// user from showing more dialogs, and shows one dialog at a time.
#pragma once

#include "browser/page_noise.h"
#include "browser/pane_mode.h"
#include "browser/renderer_process.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAuthenticator;
class QWebEngineLoadingInfo;
class QWebEngineDownloadRequest;

namespace tarnel::browser {

class ArrivalGuard;
class RequestBlocker;
struct WalkPass;

namespace dialogs {
class DialogScope;
struct Asking;
} // namespace dialogs

class WebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    enum class Seen { hidden, shown };
    // Why this program ended the page's renderer, if it did since the last load began.
    enum class RendererEnd { none, stuck, outOfMemory };

    // Opens a pop-up window sharing `mode`, placed beside `anchor`, and
    // returns its page; nullptr when none may open now.
    using OpenPopup
        = std::function<QWebEnginePage *(const std::shared_ptr<PaneMode> &mode, QWidget *anchor)>;

    explicit WebPage(QWebEngineProfile &profile, OpenPopup openPopup,
        std::shared_ptr<PaneMode> mode, Seen seen, QObject *parent);
    ~WebPage() override;

    const std::shared_ptr<PaneMode> &mode() const { return m_mode; }
    bool silent() const { return m_mode->silent; }
    bool seenByUser() const { return m_seen == Seen::shown; }
    // The window that dialogs of this page are placed over; nullptr for a
    // page the user cannot see, whose dialogs stand on their own.
    QWidget *dialogParent() const;
    // The window that pop-ups of this page are placed beside.
    QWidget *anchorWindow() const;
    void setAnchorWindow(QWidget *window) { m_anchor = window; }

    // A new address from the program: dialogs open now end, and the page
    // may show dialogs again. A renderer that does not let go of the
    // document shown within the let-go time, and then does not answer, is
    // ended, so that the address loads in a fresh one.
    void startAfresh(const QUrl &target);
    static constexpr std::chrono::milliseconds defaultLetGoTime{3000};
    void setLetGoTime(std::chrono::milliseconds time);
    // The page's window is closing: dialogs open now end and later ones get
    // their safe answer. Returns whether one of them is still unwinding;
    // dialogsUnwound() follows once it has.
    bool closeDialogs();

    // Ends the page's renderer (and with it the page's document) for `reason`;
    // false when it could not be ended.
    bool endRenderer(RendererEnd reason);
    // The page's renderer is about to be ended for `reason`.
    void expectRendererEnd(RendererEnd reason);
    RendererEnd rendererEnd() const { return m_rendererEnd; }
    // The page's renderer as it was when this page first saw it; nullopt
    // while there is none, or where processes cannot be told apart.
    std::optional<renderer::Process> rendererProcess() const;

    // The pane's page: its own loads of the built-in walk page carry this pass.
    void setWalkPass(std::shared_ptr<const WalkPass> pass);

    // Asks the user about a download of this page, or refuses it.
    void answerDownload(QWebEngineDownloadRequest *download);

    // The console messages and the unshown dialogs of this page's documents so far.
    const PageNoise &noise() const { return m_noise; }

Q_SIGNALS:
    // The page's renderer ended, for `reason` when this program ended it;
    // `normal` for an orderly exit. The one place that hears of it from the
    // engine is this page, which logs it first.
    void rendererEnded(tarnel::browser::WebPage::RendererEnd reason, bool normal);
    void frameRequested(const QUrl &address, const QUrl &initiator);
    // The dialog that was up has returned into the page.
    void dialogsUnwound();

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
        const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
        const QString &defaultValue, QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
        int lineNumber, const QString &sourceID) override;

private:
    void logLoading(const QWebEngineLoadingInfo &info) const;
    void rendererTerminated(RenderProcessTerminationStatus status, int exitCode);
    void letGoTimeRanOut();
    // Ends the renderer of a document being left, once an address.
    void endStuckRenderer();
    // Calls `ask` with a dialog context, unless the page gets the safe answer
    // without asking; returns whether it asked and the page is still there.
    template <typename Ask> bool ask(const QUrl &origin, Ask &&ask);
    // True when a script's dialog from `securityOrigin` gets its safe answer
    // at once, unshown, and is counted.
    bool answeredUnseen(const QUrl &securityOrigin);

    void authenticate(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost);
    void answerCertificateError(const QWebEngineCertificateError &error);
    void answerPermission(const QUrl &origin, Feature feature);

    OpenPopup m_openPopup;
    std::shared_ptr<PaneMode> m_mode;
    Seen m_seen;
    QPointer<QWidget> m_anchor;
    dialogs::DialogScope *m_scope;
    ArrivalGuard *m_arrival;
    RequestBlocker *m_blocker;
    int m_dialogsAsked = 0;
    bool m_asking = false;
    bool m_dialogsBlocked = false;
    bool m_closing = false;
    bool m_leaving = false;
    QUrl m_leavingFor;
    int m_askedWhileLeaving = 0;
    quint64 m_leaves = 0; // addresses from the program so far
    bool m_endedWhileLeaving = false;
    QTimer m_letGoTimer;
    RendererEnd m_rendererEnd = RendererEnd::none;
    mutable std::optional<renderer::Process> m_renderer;
    PageNoise m_noise;
};

} // namespace tarnel::browser
