// A page's own dialogs: shown as a browser shows them, also while the main
// window is minimised, unless the pane is silent, when nothing is shown and
// each gets its safe answer.
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "support/pane_test.h"
#include "support/standin_network.h"

#include <QCheckBox>
#include <QTest>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

// Plays small scripted pages in a browser pane and checks both what the page got back and which
// dialogs a DialogWatcher saw. Each test takes its case from a _data function, loads a page from
// the local server, puts the watcher in place before a dialog can open, and then provokes one by
// script, click or a new address. Script results come back as requests to /answer, so the tests
// read them from the server's log. The watcher's answers are functions carried as data columns,
// which is why their type is declared to the meta-type system here.
Q_DECLARE_METATYPE(tarnel::testing::DialogWatcher::Answer)

namespace {

// ask(kind) opens the dialog outside the calling script and reports its
// outcome to /answer?value=...
constexpr char askingPage[] = R"js(<!doctype html><title>asking</title>
<script>
function ask(kind) {
    setTimeout(() => {
        let value;
        if (kind === 'alert') {
            alert('注意：<b>价格</b> 1 元');
            value = 'done';
        } else if (kind === 'confirm') {
            value = confirm('继续查询吗？');
        } else {
            value = prompt('您的名字？', '默认');
        }
        fetch('/answer?value=' + encodeURIComponent(String(value)));
    }, 0);
    return true;
}
</script>)js";

// Keeps the user on the page once there was a gesture in it; a click on the
// page also opens the file chooser.
constexpr char keepingPage[] = R"js(<!doctype html><title>keeping</title>
<input type="file" id="file">
<script>
window.addEventListener('beforeunload', event => {
    event.preventDefault();
    event.returnValue = '';
});
document.addEventListener('click', () => {
    window.clicked = true;
    if (document.body.dataset.choose)
        document.getElementById('file').click();
});
</script>)js";

// Ten dialogs in a row without yielding, then the outcome of one more.
constexpr char floodingPage[] = R"js(<!doctype html><title>flooding</title>
<script>
function flood() {
    setTimeout(() => {
        for (let i = 1; i <= 10; ++i)
            alert('第 ' + i + ' 个');
        fetch('/answer?value=' + confirm('还要吗？'));
    }, 0);
    return true;
}
</script>)js";

} // namespace

class BrowserDialogsTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route("/asking", HttpResponse::html(askingPage));
        m_server.route("/keeping", HttpResponse::html(keepingPage));
        // The pages never read this reply; the query of the logged request is what carries the
        // outcome to the test.
        m_server.route("/answer", HttpResponse::text("ok"));
        // The title turns up as the pane's caption, by which leavePage sees that the new page has
        // really loaded.
        m_server.route("/elsewhere", HttpResponse::html("<title>elsewhere</title>"));
        m_server.route("/flooding", HttpResponse::html(floodingPage));
    }

    void scriptDialogs_data();
    void scriptDialogs();
    void leavePage_data();
    void leavePage();
    void fileChooser_data();
    void fileChooser();
    void pageCanBeStopped_data();
    void pageCanBeStopped();

private:
    // A click into the page, which gives it a user gesture.
    void clickIntoThePage();
};

// Clicks the middle of a pane made 100 by 100, at (50, 50), until the page itself reports the
// click through window.clicked. The events go to the view's focus proxy, the widget that takes
// input for the web content, so it must exist and be visible first.
void BrowserDialogsTest::clickIntoThePage()
{
    pane()->setGeometry(0, 0, 100, 100);
    QTRY_VERIFY(pane()->focusProxy() && pane()->focusProxy()->isVisible());
    // A click that comes before the page has its new size is lost; click again.
    const auto clicked
        = [&] { return evaluate(pane()->page(), u"window.clicked === true"_s).toBool(); };
    // The page is asked before each click, so clicking stops once one has landed; a further click
    // could open a second file chooser. With 20 attempts and 100 ms after each, it gives up after
    // two seconds or a little more.
    for (int attempt = 0; attempt < 20 && !clicked(); ++attempt) {
        QTest::mouseClick(pane()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::qWait(100);
    }
    QVERIFY(clicked());
}

void BrowserDialogsTest::scriptDialogs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<DialogWatcher::Answer>("answer");
    QTest::addColumn<QString>("outcome"); // what the page's script got back
    QTest::addColumn<QString>("shownText"); // null: no dialog may appear

    // Checks that the page's default text reached the input field before replacing it, so the row
    // covers both directions: the default going in and the typed name coming out.
    const DialogWatcher::Answer typeName = [](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        QCOMPARE(input->textValue(), u"默认"_s);
        input->setTextValue(u"张三"_s);
        input->accept();
    };

    // The rows wrap pressDefault and pressEscape in Answer because a value streamed into a row
    // must have exactly the column's type; typeName is already declared as one.
    QTest::newRow("alert") << u"alert"_s << false << DialogWatcher::Answer(pressDefault)
                           << u"done"_s << u"注意：<b>价格</b> 1 元"_s;
    QTest::newRow("confirm accepted")
        << u"confirm"_s << false << DialogWatcher::Answer(pressDefault) << u"true"_s
        << u"继续查询吗？"_s;
    QTest::newRow("confirm refused") << u"confirm"_s << false << DialogWatcher::Answer(pressEscape)
                                     << u"false"_s << u"继续查询吗？"_s;
    QTest::newRow("prompt answered")
        << u"prompt"_s << false << typeName << u"张三"_s << u"您的名字？"_s;
    QTest::newRow("prompt cancelled") << u"prompt"_s << false << DialogWatcher::Answer(pressEscape)
                                      << u"null"_s << u"您的名字？"_s;
    // Silent: whatever the watcher would answer, nothing may show up.
    QTest::newRow("silent alert") << u"alert"_s << true << DialogWatcher::Answer(pressDefault)
                                  << u"done"_s << QString();
    // The watcher would accept, which gives "true" as in the row "confirm accepted"; "false"
    // therefore shows that the pane answered by itself.
    QTest::newRow("silent confirm")
        << u"confirm"_s << true << DialogWatcher::Answer(pressDefault) << u"false"_s << QString();
    QTest::newRow("silent prompt") << u"prompt"_s << true << typeName << u"null"_s << QString();
}

void BrowserDialogsTest::scriptDialogs()
{
    QFETCH(QString, kind);
    QFETCH(bool, silent);
    QFETCH(DialogWatcher::Answer, answer);
    QFETCH(QString, outcome);
    QFETCH(QString, shownText);

    pane()->setSilent(silent);
    QCOMPARE(pane()->property("silent").toBool(), silent);
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/asking"_s));
    m_window->window->showMinimized();
    QTRY_VERIFY(m_window->window->isMinimized());

    DialogWatcher watcher(answer);
    // ask() only sets a timer and returns true, so this call has its result before the dialog
    // blocks the page's script.
    QVERIFY(evaluate(pane()->page(), u"ask('%1')"_s.arg(kind)).toBool());
    // The page sends this request only after its dialog call has returned, so once it is here the
    // dialog is over and the watcher's list can be checked.
    const auto reported = m_server.waitForRequest("/answer");
    QVERIFY(reported);
    // Cuts off the leading "value=" and undoes encodeURIComponent, which the Chinese name needs;
    // "value=true" gives "true".
    QCOMPARE(QUrl::fromPercentEncoding(reported->query.mid(int(qstrlen("value=")))), outcome);

    if (shownText.isNull()) {
        QCOMPARE(watcher.seen().size(), 0);
        return;
    }
    QCOMPARE(watcher.seen().size(), 1);
    const SeenDialog &shown = watcher.seen().constFirst();
    QCOMPARE(shown.text, shownText);
    QVERIFY2(shown.plainText, "the page's text was drawn as markup");
    QVERIFY2(shown.exposed, "the dialog did not reach the screen while the window was minimised");
    QVERIFY(m_window->window->isMinimized());
}

void BrowserDialogsTest::leavePage_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<DialogWatcher::Answer>("answer");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("shown");

    QTest::newRow("leave chosen") << false << DialogWatcher::Answer(pressDefault) << true << 1;
    QTest::newRow("stay chosen") << false << DialogWatcher::Answer(pressEscape) << false << 1;
    QTest::newRow("silent stays") << true << DialogWatcher::Answer(pressDefault) << false << 0;
}

// Navigates away from a page that objects in beforeunload. The click comes first because Chromium
// asks the user only about a page that has had a user gesture; without it the page would be left
// with no dialog at all.
void BrowserDialogsTest::leavePage()
{
    QFETCH(bool, silent);
    QFETCH(DialogWatcher::Answer, answer);
    QFETCH(bool, leaves);
    QFETCH(int, shown);

    pane()->setSilent(silent);
    const QString keeping = m_server.origin() + u"/keeping"_s;
    QVERIFY(loadAndWait(pane(), keeping));
    clickIntoThePage();

    DialogWatcher watcher(answer);
    pane()->setAddress(m_server.origin() + u"/elsewhere"_s);
    if (leaves) {
        QVERIFY(m_server.waitForRequest("/elsewhere"));
        QTRY_COMPARE(pane()->caption(), u"elsewhere"_s);
    } else {
        // That nothing happens cannot be waited for, so the page gets a second in which it could
        // wrongly leave; then no request may have gone out and the address must still be the old
        // one.
        QTest::qWait(1000);
        QCOMPARE(m_server.countFor("/elsewhere"), 0);
        QCOMPARE(pane()->address(), keeping);
    }
    QCOMPARE(watcher.seen().size(), shown);
    // The list is empty in the silent case, where constFirst() must not be called.
    if (shown)
        QCOMPARE(watcher.seen().constFirst().text, u"您所做的更改可能不会保存。"_s);
}

void BrowserDialogsTest::fileChooser_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("shown");
    QTest::newRow("shown") << false << 1;
    QTest::newRow("silent") << true << 0;
}

void BrowserDialogsTest::fileChooser()
{
    QFETCH(bool, silent);
    QFETCH(int, shown);

    pane()->setSilent(silent);
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/keeping"_s));
    // Must be set before the click: the page's click handler opens the chooser only when this is
    // there, which is how leavePage can click the same page without getting one.
    evaluate(pane()->page(), u"document.body.dataset.choose = 'yes'"_s);
    DialogWatcher watcher(pressEscape);
    clickIntoThePage();
    QTest::qWait(1000);

    QCOMPARE(watcher.seen().size(), shown);
    if (shown)
        QVERIFY(watcher.seen().constFirst().className.contains(u"FileDialog"_s));
    // Holds in both cases: a chooser dismissed with Escape and one that never appeared each leave
    // the input without a file.
    QCOMPARE(
        evaluate(pane()->page(), u"document.getElementById('file').files.length"_s).toInt(), 0);
}

// The flooding page asks 11 times, ten alerts and a confirm. Stopped at the second dialog, the
// other nine stay unseen and the confirm yields "false"; never stopped, all 11 appear and the
// default button yields "true".
void BrowserDialogsTest::pageCanBeStopped_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("stopped at the second") << true << 2 << u"false"_s;
    QTest::newRow("never stopped") << false << 11 << u"true"_s;
}

void BrowserDialogsTest::pageCanBeStopped()
{
    QFETCH(bool, stop);
    QFETCH(int, shown);
    QFETCH(QString, outcome);

    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/flooding"_s));
    // Gets one entry for each dialog in the order shown, saying whether it had the checkbox.
    QList<bool> offered;
    DialogWatcher watcher([&](QDialog *dialog) {
        auto *block = dialog->findChild<QCheckBox *>(u"blockDialogs"_s);
        offered.append(block != nullptr);
        if (block) {
            QCOMPARE(block->text(), u"阻止此网页显示更多对话框"_s);
            block->setChecked(stop);
        }
        pressDefault(dialog);
    });
    QVERIFY(evaluate(pane()->page(), u"flood()"_s).toBool());
    const auto reported = m_server.waitForRequest("/answer");
    QVERIFY(reported);
    QCOMPARE(QString::fromLatin1(reported->query), u"value="_s + outcome);
    QCOMPARE(watcher.seen().size(), shown);
    // The first dialog of a page offers nothing; every later one does.
    QCOMPARE(offered.value(0), false);
    // With the first dialog known to lack the checkbox, this count proves that the others all had
    // it: 1 of 2 when stopped, 10 of 11 when not.
    QCOMPARE(offered.count(true), shown - 1);

    // A new address from the program lets the page speak again.
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/flooding"_s));
    // Drops the first round's /answer, which would otherwise satisfy the wait below before the
    // second flood is over.
    m_server.clearLog();
    QVERIFY(evaluate(pane()->page(), u"flood()"_s).toBool());
    QVERIFY(m_server.waitForRequest("/answer"));
    // The same watcher counts on through both rounds, so the totals are 2 + 2 = 4 and 11 + 11 =
    // 22. Had the block outlived the new address, the first would have stayed at 2.
    QCOMPARE(watcher.seen().size(), shown + (stop ? 2 : 11));
}

int main(int argc, char **argv)
{
    return runEngineTest<BrowserDialogsTest>(argc, argv);
}

#include "browser_dialogs_test.moc"
