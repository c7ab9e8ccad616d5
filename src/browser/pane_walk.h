// The pane's side of a built-in run's walk: the run's pass on the pane's own
// load of the batch page (walk_pass.h), the walk script in the program's
// world of that page (walk.js), and the web channel over which that script
// hands the program what the frame observer saw.
//
// The channel is registered in QWebEngineScript::ApplicationWorld: no page's
// script reaches it (measured on Qt WebEngine 6.4.2, tests/walk_channel_test),
// and no other process can write to it. The walk script takes the run's
// secret over it (WalkReceiver::run); the secret is never in what the service
// serves.
#pragma once

#include "browser/frame_observer.h"
#include "browser/walk_pass.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>

class QWebChannel;

namespace tarnel::browser {

class WebPage;

// The one object on the channel, as the walk script sees it.
// Answers a walk's question which of its pages goes next (the program's
// service, BatchQueryServer::nextPage); an empty answer: the next in order.
using WalkAsker = std::function<QJsonObject(const QJsonObject &)>;

class WalkReceiver final : public QObject {
    Q_OBJECT
public:
    explicit WalkReceiver(std::shared_ptr<const WalkAsker> asker, QObject *parent = nullptr)
        : QObject(parent)
        , m_asker(std::move(asker))
    {
    }
    // The run now: its secret and the walk's origin; empty between runs.
    Q_INVOKABLE QJsonObject run() const { return m_run; }
    Q_INVOKABLE void send(const QJsonObject &message) { Q_EMIT received(message); }
    Q_INVOKABLE QJsonObject next(const QJsonObject &message) const
    {
        return m_asker && *m_asker ? (*m_asker)(message) : QJsonObject();
    }
    void setRun(QJsonObject run) { m_run = std::move(run); }

Q_SIGNALS:
    void received(const QJsonObject &message);

private:
    std::shared_ptr<const WalkAsker> m_asker;
    QJsonObject m_run;
};

class PaneWalk final : public QObject {
    Q_OBJECT
public:
    // A child of `page`, the pane's; the walk script is in the page from now on.
    explicit PaneWalk(WebPage &page, std::shared_ptr<const WalkAsker> asker = {});

    // The run starting now (its secret, pass and walk origin); empty
    // settings end the walk's part in the page.
    void setRun(const service::WalkSettings &settings);

Q_SIGNALS:
    // A message of the walk script, as it sent it.
    void message(const QJsonObject &message);

private:
    WalkReceiver *m_receiver;
    std::shared_ptr<WalkPass> m_pass;
    QString m_source; // of the walk script, Qt's channel client before it
};

} // namespace tarnel::browser
