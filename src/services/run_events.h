// What ProgramServices tells of a run besides its pages' results
// (pageResult) and its end (runEnded), as plain values: the window's views
// and the command line follow a run by these rather than by the window's
// captions and boxes.
#pragma once

#include <QString>

namespace tarnel::services {

// The window shows page `page` of `count` of the run of `domain` (as users read it).
struct RunProgress {
    QString domain;
    int page = 0;
    int count = 0;

    bool operator==(const RunProgress &) const = default;
};

} // namespace tarnel::services
