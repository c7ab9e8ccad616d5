// The fixture of the whole-program tests: the real window with the standard
// handlers and the real engine, against the local server. Its helpers read
// the window's texts and press its run button as the user does.
#pragma once

#include "app/frame.h"
#include "browser/browser_engine.h"
#include "contract/names.h"
#include "support/local_http_server.h"
#include "text/gbk.h"

#include <QObject>
#include <QTest>

#include <memory>
#include <string_view>

namespace tarnel::testing {

// Texts as the contract carries them (GBK), from the tests' UTF-8 or Unicode.
inline ui::Text gbk(const char *utf8)
{
    return text::gbkFromUtf8(utf8);
}
inline ui::Text gbk(const QString &text)
{
    return text::toGbk(text);
}

class ProgramTest : public QObject {
protected:
    explicit ProgramTest(LocalHttpServer &server)
        : m_server(server)
    {
    }

    // Builds and shows the main window on the engine, which the test has
    // made; the handlers get `services`, or the frame's own.
    [[nodiscard]] bool startProgram(ui::RunServices *services = nullptr)
    {
        m_frame = std::make_unique<app::Frame>(run::standardHandlers(), services);
        return m_frame->start(&ui::mainWindowDefinition(), m_engine->paneFactory())
            && QTest::qWaitForWindowExposed(m_frame->window()->widget());
    }

    ui::Text text(std::string_view control, ui::Property property)
    {
        return m_frame->readText(control, property);
    }

    QWidget *widgetOf(std::string_view control) const
    {
        return m_frame->window()->find(control)->widget();
    }

    // 开始, or 取消 while a run goes on.
    void clickStart() { QTest::mouseClick(widgetOf(ui::names::runButton), Qt::LeftButton); }

    LocalHttpServer &m_server;
    std::unique_ptr<browser::Engine> m_engine;
    std::unique_ptr<app::Frame> m_frame;
};

} // namespace tarnel::testing
