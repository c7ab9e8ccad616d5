// What the hidden pane and its pop-ups do, for whoever needs to see it:
// loads with their outcome, renderer exits, refused pop-ups and dialogs.
// Off by default; QT_LOGGING_RULES="tarnel.browser.debug=true" turns it on.
#pragma once

#include <QLoggingCategory>

namespace tarnel::browser {

Q_DECLARE_LOGGING_CATEGORY(browserLog)

} // namespace tarnel::browser
