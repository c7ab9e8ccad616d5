// The making of the QApplication, watched: the toolkit aborts the process when
// it can open no display, with a hint to reinstall. The program says so in one
// line on standard error and exits with code 1 instead.
#pragma once

#include <QtGlobal>

namespace tarnel::app {

class ToolkitStart final {
public:
    // Make it just before the QApplication.
    ToolkitStart();
    ~ToolkitStart() { done(); }
    // Once the QApplication is made: what the toolkit said meanwhile goes out
    // as it would have.
    void done();

    ToolkitStart(const ToolkitStart &) = delete;
    ToolkitStart &operator=(const ToolkitStart &) = delete;

    static constexpr int exitCodeNoDisplay = 1;

private:
    QtMessageHandler m_previous;
    bool m_done = false;
};

} // namespace tarnel::app
