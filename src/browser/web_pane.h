// The browser pane of the main window: a QWebEngineView that the window sees
// through ui::BrowserPane. It is normally 0x0 and unseen; its page walks
// itself through the service by script, at full speed even while hidden.
#pragma once

#include "browser/web_page.h"
#include "ui/browser_pane.h"

#include <QPointer>
#include <QWebEngineView>

#include <chrono>
#include <memory>

namespace tarnel::browser {

class LoadWatch;
struct PaneMode;

class WebPane final : public QWebEngineView, public ui::BrowserPane {
    Q_OBJECT
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize)
    Q_PROPERTY(bool offline READ offline WRITE setOffline)
    Q_PROPERTY(bool silent READ silent WRITE setSilent)
    Q_PROPERTY(QString address READ address WRITE setAddress)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString caption READ caption)
public:
    static constexpr int smallestFontSize = 0;
    static constexpr int normalFontSize = 2;
    static constexpr int largestFontSize = 4;

    // A pane of `profile`, whose page has its pop-ups opened by `openPopup`.
    // Engine::createPane() makes them and keeps track of them.
    explicit WebPane(QWebEngineProfile &profile, WebPage::OpenPopup openPopup, QWidget *parent);
    ~WebPane() override;

    QWidget *widget() override { return this; }

    void setAddress(const QString &address) override;
    QString address() const override;

    void setFontSize(int step) override;
    int fontSize() const override { return m_fontSize; }

    void setOffline(bool offline) override;
    bool offline() const override;

    void setSilent(bool silent) override;
    bool silent() const override;

    // The handler hears of the address last written: its load failed (an
    // error status included) or its server sent no page within the load
    // timeout; and, for as long as any page of it runs, of its renderer's end.
    void onLoadFailed(std::function<void(const ui::PaneLoadFailure &)> handler) override;
    // Tells the handler now, with the address last written, and stops
    // watching that address's load.
    void reportLoadFailure(ui::LoadFailure failure, int status = 0);
    // For whoever ends the renderer on purpose: the renderer's next end is
    // reported as `reportAs` instead of `crashed`; LoadFailure::none reports
    // nothing (after a reportLoadFailure() of one's own).
    void expectRendererEnd(ui::LoadFailure reportAs);
    // How long a server may keep the page it accepted a request for; 30 s.
    void setLoadTimeout(std::chrono::milliseconds timeout);
    // How long the document shown may keep its renderer from a new address
    // before the renderer is asked for a sign of life; 3 s.
    void setLetGoTime(std::chrono::milliseconds time);

    QString statusText() const override { return m_statusText; }
    QString caption() const override;

    // The page shown, or nullptr once it has been released.
    WebPage *webPage() const;
    // The profile is going away: the page goes first, and the pane stays inert.
    void releasePage();
    // The address text as a request: the text as it stands, scheme added when absent.
    static QUrl urlFromText(const QString &text);
    static qreal zoomFactorFor(int step);

Q_SIGNALS:
    void statusTextChanged(const QString &text);

protected:
    bool event(QEvent *event) override;

private:
    void rendererEnded(WebPage::RendererEnd reason, bool normal);

    std::shared_ptr<PaneMode> m_mode;
    QPointer<WebPage> m_page;
    QPointer<LoadWatch> m_loadWatch; // goes with the page
    QString m_writtenAddress;
    int m_fontSize = normalFontSize;
    QString m_statusText;
    std::function<void(const ui::PaneLoadFailure &)> m_loadFailed;
};

} // namespace tarnel::browser
