// The frame observer of the built-in service's walks: a user script that the
// profile runs in every frame's own document, in a world apart from the
// page's (frame_observer.js). It is made anew for every run, with that run's
// secret, the walk page's origin and the domain's spellings.
//
// Measured on Qt WebEngine 6.4.2 (Chromium 102): a script in
// QWebEngineScript::ApplicationWorld with runsOnSubFrames runs inside a
// cross-origin frame's document, also in an out-of-process frame, reads its
// text and links, and does not see the page's own variables, nor the page
// its. The walk page cannot read such a frame itself, and a frame's script
// cannot read its own HTTP status.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QJsonObject;
class QWebEngineProfile;

namespace tarnel::browser {

struct FrameObserverSettings {
    QByteArray secret; // empty: no observer
    QString walkOrigin; // e.g. "http://127.0.0.1:4711"
    QStringList domains; // the domain's spellings, lower-case
    QByteArray walkPass; // what the pane's load of the run's walk page carries (walk_pass.h)
};

// Puts the observer with these settings into the profile in place of any
// earlier one; empty settings take it out.
void installFrameObserver(QWebEngineProfile &profile, const FrameObserverSettings &settings);

// The script's source for these settings.
QString frameObserverSource(const FrameObserverSettings &settings);

// A script of the browser's resources, its @CONFIG@ replaced by `config`.
QString scriptWithConfig(const QString &resource, const QJsonObject &config);

} // namespace tarnel::browser
