#include "app/frame.h"

#include "app/message_box.h"
#include "services/domain_names.h"

#include "contract/names.h"
#include "contract/settings.h"
#include "text/gbk.h"
#include "text/translated.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <limits>
#include <stdexcept>

namespace tarnel::app {

namespace {

// Raised for good at shutdown and on a fatal error.
constexpr int gateClosedForGood = std::numeric_limits<int>::max() / 2;

} // namespace

// Unwinds a handler to the frame, which reports the error and ends the program.
class Frame::FatalError final : public std::runtime_error {
public:
    explicit FatalError(QString reason)
        : std::runtime_error("fatal error")
        , m_reason(std::move(reason))
    {
    }
    // The text for the error box; what() holds only a fixed phrase.
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

Frame::Frame(run::Handlers handlers, ui::RunServices *services)
    : m_handlers(std::move(handlers))
    , m_services(services ? services : &m_buildServices)
{
}

Frame::~Frame()
{
    shutDown();
}

int Frame::run(const ui::WindowDefinition *definition, const ui::BrowserPaneFactory &createPane)
{
    if (!start(definition, createPane)) {
        shutDown();
        return exitCodeFatal;
    }
    // True only around exec(), since exit() does nothing without a running loop; a fatal error
    // before that reaches the caller through start() returning false.
    m_loopRunning = true;
    const int code = QApplication::exec();
    m_loopRunning = false;
    shutDown();
    return code;
}

bool Frame::start(const ui::WindowDefinition *definition, const ui::BrowserPaneFactory &createPane)
{
    QApplication::setQuitOnLastWindowClosed(false); // pop-ups never keep the program alive
    if (definition == nullptr || !ui::isReadable(*definition)) {
        showFatalError(QCoreApplication::translate("Frame", "载入窗口模板数据段出错!"));
        return false;
    }
    bind(*definition);

    ++m_gate;
    m_window = ui::Window::build(*definition, *this, createPane);
    --m_gate;
    if (!m_window) {
        showFatalError(QCoreApplication::translate("Frame", "载入启动窗口失败"));
        return false;
    }
    m_window->onClosed([this] {
        raise(ui::names::mainWindow, ui::closedKey, {});
        if (m_loopRunning)
            QCoreApplication::exit(exitCodeNormal);
    });

    raise(ui::names::mainWindow, ui::createdKey, {});
    return m_gate < gateClosedForGood;
}

void Frame::bind(const ui::WindowDefinition &definition)
{
    m_bindings.clear();
    for (const auto &entry : definition) {
        // A second binding for the same control and key replaces the first.
        for (const auto &binding : entry.bindings)
            m_bindings[{std::string(entry.name), binding.definitionKey}] = binding.handler;
    }
}

void Frame::raise(std::string_view control, std::int32_t definitionKey, const ui::EventArgs &args)
{
    if (m_gate > 0)
        return;
    const auto binding = m_bindings.find(std::make_pair(std::string(control), definitionKey));
    if (binding == m_bindings.end())
        return;
    const auto handler = m_handlers.find(binding->second);
    // An event without a binding, or whose handler id is unknown or has an empty function, is
    // dropped silently.
    if (handler == m_handlers.end() || !handler->second)
        return;
    try {
        handler->second(*this, *m_services, args);
    } catch (const FatalError &error) {
        showFatalError(error.reason());
    }
}

void Frame::fail(const QString &reason)
{
    throw FatalError(reason);
}

ui::Value Frame::read(std::string_view control, ui::Property property)
{
    try {
        if (m_window) {
            if (auto value = m_window->read(control, property))
                return *value;
        }
    } catch (const text::TextAllocationError &error) {
        fail(QCoreApplication::translate("Frame", "分配 %1 字节内存失败!")
                 .arg(qulonglong(error.bytes())));
    }
    // A property the control lacks reads as its type's empty value.
    return ui::Value(ui::Text());
}

void Frame::write(std::string_view control, ui::Property property, const ui::Value &value)
{
    if (!m_window)
        return;
    const auto *period = std::get_if<std::int32_t>(&value);
    if (property == ui::Property::period && period != nullptr && *period > 0
        && m_millisecondsPerSecond != realMillisecondsPerSecond) {
        const qint64 scaled = qint64(*period) * m_millisecondsPerSecond / realMillisecondsPerSecond;
        m_window->write(control, property, std::int32_t(std::max<qint64>(scaled, 1)));
        return;
    }
    m_window->write(control, property, value);
}

void Frame::showMessage(const ui::Text &message)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::translate("Frame", "信息："),
        text::fromGbk(message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // the message may quote what the user typed
    box.setWindowModality(Qt::ApplicationModal); // every window of the program waits
    dressMessageBox(box);
    box.exec();
}

ui::Text Frame::say(const ui::Words &words)
{
    return text::said(words);
}

void Frame::openAddress(const ui::Text &address)
{
    // The result is not examined; a failed open is silent.
    QDesktopServices::openUrl(QUrl(text::fromGbk(address), QUrl::TolerantMode));
}

ui::BatchService BuildServices::batchQueryService()
{
    // With no remote host in the build, the caller gets a problem to report instead of an empty
    // address.
    if (settings::batchQueryHost.empty())
        return {.problem = ui::ServiceProblem::cannotListen};
    return {.host = ui::Text(settings::batchQueryHost)};
}

ui::DomainCheck BuildServices::checkDomain(const ui::Text &typed)
{
    return services::checkDomain(typed);
}

void Frame::showFatalError(const QString &reason)
{
    m_gate = gateClosedForGood;
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("Frame", "错误"),
        QCoreApplication::translate("Frame", "运行时出错!\n\n错误信息：%1\n").arg(reason),
        QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    dressMessageBox(box);
    m_fatalBox = &box;
    box.exec();
    m_fatalBox = nullptr;
    if (m_loopRunning)
        QCoreApplication::exit(exitCodeFatal);
}

void Frame::close()
{
    // The fatal error's box is the last thing the program does: end it, and
    // the program ends as the box would.
    if (m_fatalBox) {
        // Ends exec() in showFatalError(), which then leaves the main loop with exitCodeFatal.
        m_fatalBox->reject();
        return;
    }
    // Closing the widget takes the same path as a user's click, so the closed handler runs before
    // the loop ends.
    if (m_window)
        m_window->widget()->close();
    else if (m_loopRunning)
        QCoreApplication::exit(exitCodeNormal);
}

void Frame::shutDown()
{
    // The gate goes first, so that events raised while the window is destroyed reach no handler. A
    // second call, from the destructor after run(), finds no window and changes nothing.
    m_gate = gateClosedForGood;
    m_window.reset();
}

} // namespace tarnel::app
