// One run of a domain at a time: the lock's name for every spelling of a
// host, and a second lock of the same domain refused while the first is held.
#include "services/domain_lock.h"
#include "services/domain_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tarnel::services::DomainLock;
using namespace Qt::StringLiterals;

tarnel::ui::RunDomain domain(const QString &typed)
{
    return *tarnel::services::checkDomain(typed).domain;
}

QString nameOf(const QString &typed)
{
    return DomainLock::fileNameFor(QString::fromStdString(domain(typed).ascii()));
}

TEST(DomainLock, OneNameForEverySpellingOfAHost)
{
    const QString name = nameOf(u"shop.example"_s);
    EXPECT_EQ(name, u"run-shop.example.lock"_s);
    for (const QString &spelling :
        {u"  Shop.Example "_s, u"http://shop.example/"_s, u"HTTPS://SHOP.EXAMPLE"_s}) {
        EXPECT_EQ(nameOf(spelling), name) << spelling.toStdString();
    }
    EXPECT_EQ(nameOf(u"例子.中国"_s), nameOf(u"xn--fsqu00a.xn--fiqs8s"_s));
    // A host, not its site: another host of the same site runs beside it.
    EXPECT_NE(nameOf(u"blog.shop.example"_s), name);
    EXPECT_NE(nameOf(u"blog.example"_s), name);
}

TEST(DomainLock, NamesStayInsideTheFolder)
{
    for (const QString &domain :
        {u"../../etc/passwd"_s, u"a/b"_s, u"."_s, u".."_s, u"x"_s.repeated(300), u"a\\b"_s}) {
        const QString name = DomainLock::fileNameFor(domain);
        EXPECT_FALSE(name.contains(u'/')) << name.toStdString();
        EXPECT_FALSE(name.contains(u'\\')) << name.toStdString();
        // The domain of 300 characters has to come out shortened, as file systems commonly allow
        // about 255 for a name.
        EXPECT_LT(name.size(), 200);
        EXPECT_TRUE(name.startsWith(u"run-"_s) && name.endsWith(u".lock"_s));
    }
}

TEST(DomainLock, SecondLockOfADomainIsBusyUntilTheFirstGoes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString locks = folder.filePath(u"tarnel"_s); // made when needed
    {
        const DomainLock first(domain(u"shop.example"_s), locks);
        ASSERT_EQ(first.state(), DomainLock::State::held);
        const DomainLock second(domain(u"HTTP://Shop.Example/"_s), locks);
        EXPECT_EQ(second.state(), DomainLock::State::busy);
        EXPECT_EQ(second.holder(), QCoreApplication::applicationPid());
        EXPECT_EQ(DomainLock(domain(u"blog.example"_s), locks).state(), DomainLock::State::held);
    }
    EXPECT_EQ(DomainLock(domain(u"shop.example"_s), locks).state(), DomainLock::State::held);
}

TEST(DomainLock, AFolderThatCannotBeMadeStopsNoRun)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(u"not-a-folder"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(DomainLock(domain(u"shop.example"_s), file.fileName() + u"/tarnel"_s).state(),
        DomainLock::State::unavailable);
}

TEST(DomainLock, ARuntimeFolderThatCannotBeWrittenGivesWayToTheStateFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString state = home.filePath(u"state"_s);
    const QString readOnly = home.filePath(u"read-only"_s);
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    qputenv("XDG_STATE_HOME", state.toLocal8Bit());
    // /proc takes no folder even from root; a folder without write permission
    // takes none from anyone else.
    for (const QString &runtime : {u"/proc"_s, readOnly}) {
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        const DomainLock first(domain(u"shop.example"_s));
        ASSERT_EQ(first.state(), DomainLock::State::held) << runtime.toStdString();
        if (QFileInfo(runtime).isWritable())
            continue; // root writes it all the same: the lock is where it was
        EXPECT_EQ(first.path(), state + u"/tarnel/locks/run-shop.example.lock"_s);
        EXPECT_EQ(DomainLock(domain(u"Shop.Example"_s)).state(), DomainLock::State::busy);
    }
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_STATE_HOME");
}

} // namespace
