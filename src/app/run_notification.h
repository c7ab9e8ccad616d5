// A desktop notification when a run ends while the main window is not the
// active one (minimised, or behind other windows): how it ended, and how
// many query pages link to the site. It goes to org.freedesktop.Notifications
// on the session bus, without waiting for an answer; where no such service
// (or no bus) is, nothing happens. Its default action (a click on it, where
// the desktop offers that) opens the history window at the run.
#pragma once

#include "contract/contract.h"
#include "proof/page_outcome.h"
#include "proof/reason_tally.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarnel::services {
class ProgramServices;
}

namespace tarnel::app {

// The text for a run's end; none for a run that ended with the program.
// When no page linked, it says why (run_result_texts.h).
std::optional<QString> runEndText(const QString &domain, ui::RunOutcome outcome,
    const QString &reason, const proof::RunCounts &counts,
    const proof::MainReason &pageReason = {});

class HistoryEntry;

class RunNotification final : public QObject {
    Q_OBJECT
public:
    // `windowIsActive` tells whether the user has the main window in front.
    RunNotification(services::ProgramServices &services, HistoryEntry &history,
        std::function<bool()> windowIsActive, QObject *parent = nullptr);

private Q_SLOTS:
    // Slots by name: Qt D-Bus connects signals of the bus to these only.
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id);

private:
    void runEnded(const QString &domain, ui::RunOutcome outcome, const QString &reason,
        const proof::RunCounts &counts, int historyRun, const proof::MainReason &pageReason);

    HistoryEntry &m_history;
    std::function<bool()> m_windowIsActive;
    QHash<uint, int> m_shown; // the history's run of each notification still on the desktop
};

} // namespace tarnel::app
