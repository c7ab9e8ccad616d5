// The start-up steps around the toolkit: its own texts speak Chinese even
// under the C locale, as the window does.
#include "start/start_up.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class StartUpTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("C"));
        tarnel::start::installTranslators();
    }

    void standardButtonsReadChinese()
    {
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
            | QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), u"确定"_s);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
        QVERIFY(buttons.button(QDialogButtonBox::Yes)->text().startsWith(u"是"_s));
        QVERIFY(buttons.button(QDialogButtonBox::No)->text().startsWith(u"否"_s));
        QVERIFY(buttons.button(QDialogButtonBox::Close)->text().startsWith(u"关闭"_s));
    }

    // What a right click on an edit box offers.
    void editMenuReadsChinese()
    {
        QLineEdit box;
        const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->text().section(u'\t', 0, 0));
        QVERIFY2(texts.contains(u"全选"_s), qPrintable(texts.join(u", "_s)));
        QVERIFY2(texts.contains(u"粘贴(&P)"_s), qPrintable(texts.join(u", "_s)));
    }
};

int main(int argc, char **argv)
{
    // The toolkit must not take its language from the environment.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    QApplication application(argc, argv);
    StartUpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "start_up_test.moc"
