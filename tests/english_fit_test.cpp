// The English window (TARNEL_LANGUAGE=en) in the test's X session: each
// control's text fits the control's own geometry, which stays the Chinese
// window's, so that no word is cut off (as the Chinese window's do); and the
// language follows the locale.
#include "contract/names.h"
#include "start/language.h"
#include "start/start_up.h"
#include "support/text_fit.h"
#include "support/window_test_support.h"
#include "ui/window.h"
#include "ui/window_definition.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using namespace Qt::StringLiterals;
using tarnel::start::Language;

// Two data-driven tests, each fed by its _data method, whose column names and types have to match
// the QFETCH lines. The first hands languageFor a choice and a list of interface languages and
// compares the answer. The second switches the language, shows the main window, confirms its
// title, then walks the window definition and measures each control it finds against its defined
// rectangle and its own text. It ends with the one place where two controls overlap: a check box
// caption with the speed box lying in its gap.
class EnglishFitTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(tarnel::testing::waitForWindowManager()); }

    void languageFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<Language>("expected");
        // Shared by the en_US row and the row that chooses Chinese, so those two rows differ in
        // the choice alone.
        const QStringList english{u"en-US"_s, u"en-Latn-US"_s, u"en"_s};
        QTest::newRow("C.UTF-8") << QString() << QStringList{u"C"_s} << Language::chinese;
        QTest::newRow("nothing") << QString() << QStringList{} << Language::chinese;
        QTest::newRow("en_US") << QString() << english << Language::english;
        QTest::newRow("en_GB") << QString() << QStringList{u"en-GB"_s} << Language::english;
        QTest::newRow("zh_CN") << QString() << QStringList{u"zh-CN"_s, u"zh"_s}
                               << Language::chinese;
        QTest::newRow("zh_TW") << QString() << QStringList{u"zh-TW"_s} << Language::chinese;
        QTest::newRow("German, then English")
            << QString() << QStringList{u"de"_s, u"de-DE"_s, u"en"_s} << Language::english;
        // An unsupported first language does not settle the matter: the search goes on down the
        // list and takes zh-CN.
        QTest::newRow("German, then Chinese")
            << QString() << QStringList{u"de"_s, u"zh-CN"_s} << Language::chinese;
        // A real locale with neither language falls to English, while "C" or an empty list falls
        // to Chinese.
        QTest::newRow("German alone") << QString() << QStringList{u"de-DE"_s} << Language::english;
        QTest::newRow("chosen English under C")
            << u"en"_s << QStringList{u"C"_s} << Language::english;
        QTest::newRow("chosen Chinese under en_US") << u"zh_CN"_s << english << Language::chinese;
        // A choice that is not recognised counts as no choice: the list then decides, and "C"
        // gives Chinese.
        QTest::newRow("no such choice") << u"fr"_s << QStringList{u"C"_s} << Language::chinese;
    }

    void languageFollowsTheLocale()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, uiLanguages);
        QFETCH(Language, expected);
        QCOMPARE(tarnel::start::languageFor(chosen, uiLanguages), expected);
    }

    void captionsFitTheirControls_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << QByteArray("en") << u"Tarnel Link Helper"_s;
        QTest::newRow("zh_CN") << QByteArray("zh_CN") << u"Tarnel外链添加助手"_s;
    }

    void captionsFitTheirControls()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, title);
        // The language is set before the window is built; the title check below proves that it
        // took effect before any geometry is judged.
        tarnel::testing::useLanguage(language.constData());
        const bool english = language == "en";
        tarnel::testing::RecordingEvents events;
        const auto window = tarnel::testing::showMainWindow(events);
        QVERIFY(window);
        QCOMPARE(window->widget()->windowTitle(), title);

        for (const auto &entry : tarnel::ui::mainWindowDefinition()) {
            QWidget *widget = tarnel::testing::widgetOf(*window, entry.name);
            // Entries without a widget have nothing to measure, and the main window itself is not
            // compared with its rectangle.
            if (widget == nullptr || widget == window->widget())
                continue;
            const QString name = QString::fromUtf8(entry.name.data(), entry.name.size());
            // A link's rectangle narrower than its caption grows to the right,
            // as "Tarnel软件"'s does: the English window keeps every rectangle.
            const bool link
                = std::holds_alternative<tarnel::ui::HyperLinkerProperties>(entry.properties);
            // Chinese links may be wider than defined, so only their height is compared; the other
            // controls must match in both directions.
            if (english || !link)
                QCOMPARE(widget->geometry().size(), QSize(entry.rect.width, entry.rect.height));
            else
                QCOMPARE(widget->height(), entry.rect.height);
            const QFontMetrics metrics(widget->font());
            // The fit helpers add a line here for each text that is cut off; an empty list means
            // that all fits.
            QStringList cuts;
            if (const auto *button = qobject_cast<QAbstractButton *>(widget)) {
                // A Han character in an English button caption is a text left untranslated. The
                // test is skipped for the Chinese window.
                QVERIFY2(!english || !button->text().contains(QRegularExpression(u"\\p{Han}"_s)),
                    qPrintable(name + u": "_s + button->text()));
                tarnel::testing::fit::button(*button, cuts);
            } else if (const auto *label = qobject_cast<QLabel *>(widget)) {
                tarnel::testing::fit::label(*label, cuts);
            } else if (const auto *group = qobject_cast<QGroupBox *>(widget)) {
                // A group title must take less than half of the box's width, so in a box 300 wide
                // it has to stay under 150.
                QVERIFY2(metrics.horizontalAdvance(group->title()) < group->width() / 2,
                    qPrintable(name + u": "_s + group->title()));
            }
            QVERIFY2(cuts.isEmpty(), qPrintable(name + u": "_s + cuts.join(u'\n')));
        }

        // The speed box sits in the check box's blanks: "Speed:" ends before
        // it, the rest starts after it.
        auto *checkBox = qobject_cast<QAbstractButton *>(
            tarnel::testing::widgetOf(*window, tarnel::ui::names::speedCheckBox));
        QWidget *speedBox = tarnel::testing::widgetOf(*window, tarnel::ui::names::speedBox);
        QVERIFY(checkBox != nullptr && speedBox != nullptr);
        QStyleOptionButton option;
        // Fills in the check box's size, state and font, from which the style works out where the
        // caption starts, past the indicator.
        option.initFrom(checkBox);
        // The contents rectangle is relative to the check box, so its x is added to get a position
        // comparable with speedBox->x().
        const int textLeft = checkBox->x()
            + checkBox->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, checkBox).x();
        const QString caption = checkBox->text();
        // The first two spaces in a row mark the gap. Requiring more than 0 rejects both a caption
        // without a gap (-1) and one with no word before it.
        const qsizetype blanks = caption.indexOf(u"  "_s);
        QVERIFY(blanks > 0);
        const QFontMetrics metrics(checkBox->font());
        QVERIFY2(textLeft + metrics.horizontalAdvance(caption.left(blanks)) <= speedBox->x(),
            qPrintable(caption));
        // For a caption "Speed:", six spaces and "s", blanks is 6 and after is 12, so left(after)
        // spans the word and the whole gap and its width is where the rest begins.
        const qsizetype after = caption.indexOf(QRegularExpression(u"\\S"_s), blanks);
        QVERIFY2(textLeft + metrics.horizontalAdvance(caption.left(after))
                >= speedBox->x() + speedBox->width(),
            qPrintable(caption));
    }
};

int main(int argc, char **argv)
{
    // Set before the application object exists, so that the locale of the machine running the test
    // does not reach Qt.
    qputenv("LC_ALL", "C");
    QApplication application(argc, argv);
    EnglishFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "english_fit_test.moc"
