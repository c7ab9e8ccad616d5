// The fixture of the window tests: the main window, built with a stub pane
// and shown, fresh for every case, with a sink that records its events.
#pragma once

#include "support/window_test_support.h"

#include <QObject>
#include <QTest>

#include <memory>

namespace tarnel::testing {

class WindowTest : public QObject {
    Q_OBJECT

protected:
    QWidget *widgetOf(std::string_view name) const
    {
        return tarnel::testing::widgetOf(*m_window, name);
    }

    std::unique_ptr<RecordingEvents> m_events;
    std::unique_ptr<ui::Window> m_window;

private Q_SLOTS:
    void initTestCase() { QVERIFY(waitForWindowManager()); }

    void init()
    {
        m_events = std::make_unique<RecordingEvents>();
        m_window = showMainWindow(*m_events);
        QVERIFY(m_window);
    }

    void cleanup()
    {
        m_window.reset();
        m_events.reset();
    }
};

} // namespace tarnel::testing
