/*
 * Races a timer against a trivial script: both share one Probe, and whichever tells first settles
 * the answer.
 */
#include "browser/renderer_probe.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace tarnel::browser {

void probeRenderer(QWebEnginePage &page, std::chrono::milliseconds wait, QObject *context,
    std::function<void(bool responded)> answer)
{
    struct Probe {
        std::function<void(bool)> answer;
        bool answered = false;
        void tell(bool responded)
        {
            // The loser of the race may still arrive, such as a reply after the timeout, and is
            // dropped here.
            if (answered)
                return;
            answered = true;
            answer(responded);
        }
    };
    const auto probe = std::make_shared<Probe>(Probe{std::move(answer)});
    if (page.renderProcessPid() <= 0) {
        QTimer::singleShot(0, context, [probe] { probe->tell(true); });
        return;
    }
    QTimer::singleShot(wait, context, [probe] { probe->tell(false); });
    page.runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
        [probe, guard = QPointer<QObject>(context)](const QVariant &) {
            // The script callback, unlike the timers, is not tied to the context, so the guard
            // drops a reply once that is destroyed.
            if (guard)
                probe->tell(true);
        });
}

} // namespace tarnel::browser
