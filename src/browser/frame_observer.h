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

#include "service/walk_settings.h"

#include <QString>

class QJsonObject;
class QWebEngineProfile;

namespace tarnel::browser {

// Puts the observer with these settings into the profile in place of any
// earlier one; empty settings take it out.
// `slot`: one observer a walk going on at once, each with its own run's
// secret; a walk takes only its own's messages.
void installFrameObserver(
    QWebEngineProfile &profile, const service::WalkSettings &settings, int slot = 0);

// The script's source for these settings.
QString frameObserverSource(const service::WalkSettings &settings);

// A script of the browser's resources, its @CONFIG@ replaced by `config`.
QString scriptWithConfig(const QString &resource, const QJsonObject &config);

} // namespace tarnel::browser
