// What the documents of a hidden page said and asked that nobody was shown:
// console messages, and dialogs of frames of another origin than the page's
// own document. Counted, never kept or printed: a query page that loops on
// console.log() or alert() grows neither the program's output nor its memory.
#pragma once

#include <QtGlobal>

namespace tarnel::browser {

class PageNoise final {
public:
    // The page's own document may have this many console lines of a load
    // logged (as tarnel.browser debug lines); the rest are only counted.
    static constexpr int loggedPerLoad = 20;

    // A console message; true when it may be logged.
    bool noteConsoleMessage(bool pageOwn)
    {
        ++m_consoleMessages;
        return pageOwn && m_loggedThisLoad < loggedPerLoad && ++m_loggedThisLoad > 0;
    }
    void noteDialogAnswered() { ++m_dialogsAnswered; }
    // A new load of the page: its document may log a few lines again.
    void newLoad() { m_loggedThisLoad = 0; }

    quint64 consoleMessages() const { return m_consoleMessages; }
    quint64 dialogsAnswered() const { return m_dialogsAnswered; }

private:
    quint64 m_consoleMessages = 0;
    quint64 m_dialogsAnswered = 0;
    int m_loggedThisLoad = 0;
};

} // namespace tarnel::browser
