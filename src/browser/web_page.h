// The page behind a pane or a pop-up: answers the page's questions (through
// dialogs, or with the safe answer while silent), blocks the network while
// offline and opens new windows as pop-ups of the same engine.
#pragma once

#include "pane_mode.h"

#include <QUrl>
#include <QWebEnginePage>

#include <memory>

class QAuthenticator;

namespace tarnel::browser {

class Engine;

class WebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    explicit WebPage(Engine &engine, std::shared_ptr<PaneMode> mode, QObject *parent);
    ~WebPage() override;

    const std::shared_ptr<PaneMode> &mode() const { return m_mode; }
    bool silent() const { return m_mode->silent; }
    // The window that dialogs of this page belong to; nullptr without a view.
    QWidget *dialogParent() const;

Q_SIGNALS:
    void frameRequested(const QUrl &address, const QUrl &initiator);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
        const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
        const QString &defaultValue, QString *result) override;

private:
    void authenticate(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost);
    void answerCertificateError(const QWebEngineCertificateError &error);
    void answerPermission(const QUrl &origin, Feature feature);

    Engine &m_engine;
    std::shared_ptr<PaneMode> m_mode;
};

} // namespace tarnel::browser
