// A run's result in the user's words, for the result box over the main
// window and the desktop notification: the pages' counts as
// proof::RunCounts has them, and, when none linked, why, with the pages'
// reasons in the history window's words (the record keeps its codes). Each
// text is marked for Qt Linguist in the context "RunResult".
#pragma once

#include "contract/contract.h"
#include "proof/page_outcome.h"
#include "proof/reason_tally.h"

#include <QString>

namespace tarnel::app {

// "完成：example.com" or "已取消：example.com"; empty for another end.
QString runResultTitle(const QString &domain, ui::RunOutcome outcome);
// The counts, a line each (the linked pages' followed, indexable and seen rungs
// beside them), and the reason below them when no page linked.
QString runResultDetails(const proof::RunCounts &counts, const proof::MainReason &pageReason);
// Why no page linked: the reason most of them gave, or, when more pages
// were shown than gave it, that none of those shown linked. Empty when a
// page linked or none was requested.
QString noLinkReason(const proof::RunCounts &counts, const proof::MainReason &pageReason);

} // namespace tarnel::app
