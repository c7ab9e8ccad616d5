// Which messages are the engine's own lines, and where they go once routed:
// to tarnel.browser's debug lines, never on to the handler before.
#include "browser/engine_messages.h"

#include <QLoggingCategory>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using tarnel::browser::isEngineMessage;

// The verdict rests on type, category and text together. Under "default" only the text tells an
// engine line from the toolkit's, and "qt.webenginecontext" counts as the engine's at info level
// but not when fatal. "jsonish" guards against matching "js" as a mere prefix.
TEST(EngineMessages, TheEnginesOwnLinesAreKnown)
{
    struct Case {
        QtMsgType type;
        const char *category;
        const char *text;
        bool engine;
    };
    const Case cases[] = {
        {QtWarningMsg, "js", "crbug/1173575, non-JS module files deprecated.", true},
        {QtInfoMsg, "js", "a page's console.log", true},
        {QtInfoMsg, "qt.webenginecontext", "GL Type: disabled", true},
        {QtWarningMsg, "qt.webengine.compositor", "anything", true},
        {QtInfoMsg, "default", "Sandboxing disabled by user.", true},
        {QtWarningMsg, "default", "WebEngineContext used before QtWebEngineCore::initialize()",
            true},
        {QtWarningMsg, "default", "No suitable graphics backend found", true},
        // An engine that cannot start says why.
        {QtFatalMsg, "default", "Could not find QtWebEngineProcess", false},
        {QtFatalMsg, "qt.webenginecontext", "anything", false},
        // The program's own, and the toolkit's.
        {QtWarningMsg, "tarnel.record", "cannot write runs.csv", false},
        {QtDebugMsg, "tarnel.browser", "load finished", false},
        {QtWarningMsg, "default", "QStandardPaths: wrong permissions on runtime directory", false},
        {QtWarningMsg, "jsonish", "a category that only begins alike", false},
        {QtWarningMsg, "qt.qpa.xcb", "could not connect to display", false},
    };
    for (const Case &item : cases) {
        // File, line and function are left blank, so a row can be told only by its type, category
        // and text.
        const QMessageLogContext context(nullptr, 0, nullptr, item.category);
        EXPECT_EQ(isEngineMessage(item.type, context, QString::fromUtf8(item.text)), item.engine)
            << item.category << ": " << item.text;
    }
}

// What reached the handler before, as category and UTF-8 text.
std::vector<std::pair<std::string, std::string>> passedOn;

// The message handler is a plain function pointer and can capture nothing, which is why the list
// it fills stands at namespace scope.
void keep(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    passedOn.emplace_back(context.category, text.toStdString());
}

TEST(EngineMessages, RoutedToTheBrowsersDebugLinesOnly)
{
    // The order matters: routing passes on to the handler it finds in place, so keep has to be
    // there first. Installed afterwards, it would take routing's place and receive the engine's
    // lines too.
    const QtMessageHandler before = qInstallMessageHandler(keep);
    tarnel::browser::routeEngineMessages();
    const QLoggingCategory js("js");

    // One line known by its category, one by its text under "default", and one that is not the
    // engine's; only the last may reach keep.
    qCWarning(js) << "crbug/1173575, non-JS module files deprecated.";
    qInfo("Sandboxing disabled by user.");
    qWarning("a toolkit warning");
    ASSERT_EQ(passedOn.size(), 1U) << "off by default, the engine's lines go nowhere";
    EXPECT_EQ(passedOn.front().first, "default");
    EXPECT_EQ(passedOn.front().second, "a toolkit warning");

    // Emptied so that the count of one below is the next message alone.
    passedOn.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("tarnel.browser.debug=true"));
    qCWarning(js) << "crbug/1173575";
    ASSERT_EQ(passedOn.size(), 1U);
    EXPECT_EQ(passedOn.front().first, "tarnel.browser");
    // The line changes category on its way, so its old one is kept in the text: "js" and
    // "crbug/1173575" become "engine (js): crbug/1173575".
    EXPECT_EQ(passedOn.front().second, "engine (js): crbug/1173575");

    // Filter rules and handler belong to the whole process, so both are put back for the tests
    // that follow.
    QLoggingCategory::setFilterRules({});
    qInstallMessageHandler(before);
}

} // namespace
