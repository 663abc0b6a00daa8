// The recent-files list in the registry: maximum, order, files whose names
// differ in letter case only, other names of one file, gaps, deleted files,
// empty names, ";" in a path.

#include "editor/shell/Application.h"

#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace {

using namespace UtilityGlobal;

const QString recentKey = foundation::ProductRegistryKey(true) + QStringLiteral("\\RecentFiles");

class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DeleteRegistryKey(HKEY_CURRENT_USER, recentKey);
        app.SetOption(QStringLiteral("maxrecentfiles"), 8);
        Application::Hooks hooks;
        hooks.updateRecentFilesMenu = [this] { ++menuUpdates; };
        app.SetHooks(hooks);
    }
    void TearDown() override { DeleteRegistryKey(HKEY_CURRENT_USER, recentKey); }

    QString file(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    QStringList files(int n, const QString& prefix = QStringLiteral("f"))
    {
        QStringList list;
        for (int i = 1; i <= n; ++i)
            list.append(file(prefix + QString::number(i) + QStringLiteral(".tlp")));
        return list;
    }
    static qint32 storedCount() { return ReadRegistryLong(HKEY_CURRENT_USER, recentKey, QString(), -1); }

    QTemporaryDir dir;
    Application app;
    int menuUpdates = 0;
};

TEST_F(RecentFilesTest, AddingKeepsTheMostRecentFirstUpToTheMaximum)
{
    const QStringList old = files(8);
    app.SetRecentFiles(old);
    EXPECT_EQ(app.GetRecentFiles(), old);

    const QString added = file(QStringLiteral("new.tlp"));
    app.AddRecentFile(added);
    // Written in full, read up to the maximum.
    EXPECT_EQ(storedCount(), 9);
    QStringList expected = QStringList{added} + old.mid(0, 7);
    EXPECT_EQ(app.GetRecentFiles(), expected);
    EXPECT_EQ(menuUpdates, 1);
}

TEST_F(RecentFilesTest, ListTable)
{
    const QString upper = file(QStringLiteral("Report.tlp"));
    const QString lower = file(QStringLiteral("report.tlp"));
    const QString other = file(QStringLiteral("other.tlp"));
    const QString semicolon = file(QStringLiteral("a;b.tlp"));
    const QString link = dir.filePath(QStringLiteral("link.tlp"));
    ASSERT_TRUE(QFile::link(lower, link));
    const QString hard = dir.filePath(QStringLiteral("hard.tlp"));
    ASSERT_EQ(::link(QFile::encodeName(lower).constData(), QFile::encodeName(hard).constData()), 0);
    const struct {
        const char* name;
        QStringList before;
        QString added;
        QStringList expected;
    } cases[] = {
        {"empty list", {}, other, {other}},
        // Two files whose names differ in letter case only are two files
        // here: neither drops the other from the list.
        {"another file in other letters stays", {other, lower}, upper, {upper, other, lower}},
        {"same path again moves to the front", {upper, other, lower}, lower, {lower, upper, other}},
        {"same entry again", {other, upper}, upper, {upper, other}},
        {"semicolon in a path", {other}, semicolon, {semicolon, other}},
        {"semicolon entry kept", {semicolon}, other, {other, semicolon}},
        // Another name of a listed file takes that file's place.
        {"a link to a listed file", {other, lower}, link, {link, other}},
        {"a hard link to a listed file", {lower, other}, hard, {hard, other}},
        {"the file of a listed link", {link, other}, lower, {lower, other}},
    };
    for (const auto& c : cases) {
        app.SetRecentFiles(c.before);
        app.AddRecentFile(c.added);
        EXPECT_EQ(app.GetRecentFiles(), c.expected) << c.name;
    }
}

TEST_F(RecentFilesTest, EmptyNameChangesNothing)
{
    const QStringList old = files(2);
    app.SetRecentFiles(old);
    app.AddRecentFile(QString());
    EXPECT_EQ(app.GetRecentFiles(), old);
    EXPECT_EQ(menuUpdates, 0);
}

TEST_F(RecentFilesTest, GapsAndDeletedFilesAreSkipped)
{
    const QStringList list = files(3);
    WriteRegistryValue(HKEY_CURRENT_USER, recentKey, QString(), qint16(5));
    WriteRegistryValue(HKEY_CURRENT_USER, recentKey, QStringLiteral("1"), list.at(0));
    WriteRegistryValue(HKEY_CURRENT_USER, recentKey, QStringLiteral("3"), list.at(2));
    EXPECT_EQ(app.GetRecentFiles(), (QStringList{list.at(0), list.at(2)}));

    // Deleted: gone at the next read, and from the registry at the next write.
    app.SetRecentFiles(list);
    ASSERT_TRUE(QFile::remove(list.at(1)));
    EXPECT_EQ(app.GetRecentFiles(), (QStringList{list.at(0), list.at(2)}));
    EXPECT_EQ(storedCount(), 3);
    app.SetRecentFiles(list);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, recentKey, QStringLiteral("2"), QString()), list.at(2));

    // Empty entries are not written; an empty list leaves no key.
    app.SetRecentFiles({QString(), list.at(0)});
    EXPECT_EQ(app.GetRecentFiles(), QStringList{list.at(0)});
    app.SetRecentFiles({});
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, recentKey));
    EXPECT_TRUE(app.GetRecentFiles().isEmpty());
}

} // namespace

namespace {

// A long list (the maximum is the user's to set, up to 32,767) is written
// to the settings file once, not once for each entry: each write reads and
// writes the whole file, so a list of thousands took minutes.
TEST_F(RecentFilesTest, ALongListIsWrittenAtOnce)
{
    constexpr int Count = 3000;
    app.SetOption(QStringLiteral("maxrecentfiles"), Count);
    const QStringList list = files(Count);
    const qint64 start = testsupport::threadCpuMilliseconds();
    app.SetRecentFiles(list);
    app.AddRecentFile(list.last());
    const qint64 cpu = testsupport::threadCpuMilliseconds() - start;
    std::cout << "[ info ] " << Count << " recent files written twice: " << cpu << " ms CPU\n";
    // A few hundred milliseconds of a debug build; each entry written on
    // its own took over a minute.
    EXPECT_LT(cpu, 5000);
    QStringList expected = list;
    expected.move(Count - 1, 0);
    EXPECT_EQ(app.GetRecentFiles(), expected);
}

} // namespace
