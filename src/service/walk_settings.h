// What the program gives a built-in run's walk: the run's secret, that only
// the program's own scripts hold; the walk page's origin; the domain's
// spellings that the frame observer matches; and the pass that the pane's
// load of the run's one walk carries. The browser installs them; the server
// checks what comes back against them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarnel::service {

struct WalkSettings {
    QByteArray secret; // empty: no observer
    QString walkOrigin; // e.g. "http://127.0.0.1:4711"
    QStringList domains; // the domain's spellings, lower-case
    QByteArray walkPass; // the header of the pane's load of its walk (browser/walk_pass.h)
};

} // namespace tarnel::service
