/*
 * Tests how Profiles parses a command line into a flat list of items and how its switch lookups
 * and administrator check behave. ParseCommandLine with only a text fills the state that HasSwitch
 * and GetSwitchValue consult afterwards. A user counts as administrator when the given program
 * folder is writable or the process runs as root.
 */
#include "common/profiles/Profiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct SwitchCase {
    const char* commandLine;
    QStringList items;
};

TEST(ProfilesSwitches, ParseCommandLineGivesTheSwitchList)
{
    // Every switch is followed by its value item, empty when it has none; a bare word gets a
    // numbered switch such as "/1", and a trailing lone switch gets no value item.
    const std::vector<SwitchCase> cases = {
        {R"(/app="My App" /lang=2)", {"/app", "My App", "/lang", "2"}},
        {"/a /b=1", {"/a", "", "/b", "1"}},
        {"x y", {"/1", "x", "/2", "y"}},
        {"abc /x=1", {"/1", "abc", "/x", "1"}},
        {"/a=1  /b=2", {"/a", "1", "/2", "", "/b", "2"}},
        {"/a=b=c", {"/a", "b=c"}},
        {"/a=", {"/a", ""}},
        {"/flag", {"/flag"}},
        {"/url=http://H/x", {"/url", "", "//H/x"}},
        // A value holding "|" stays one item, so the switch after it is found.
        {R"(/a="x|y" /b=1)", {"/a", "x|y", "/b", "1"}},
        {R"(  /u="http://h/a b=c" /e="" )", {"/u", "http://h/a b=c", "/e", ""}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        QStringList list;
        ASSERT_TRUE(Profiles::ParseCommandLine(QString::fromUtf8(c.commandLine), &list));
        EXPECT_EQ(list, c.items);
    }
    QStringList untouched{"kept"};
    // An empty command line fails and leaves the caller's list untouched.
    EXPECT_FALSE(Profiles::ParseCommandLine(QString(), &untouched));
    EXPECT_EQ(untouched, QStringList{"kept"});
    EXPECT_FALSE(Profiles::HasSwitch("/1"));
}

TEST(ProfilesSwitches, HasSwitchIgnoresCaseAndGetSwitchValueTakesTheFirstMatch)
{
    ASSERT_TRUE(Profiles::ParseCommandLine(R"(/A=1 /a=2 /lang=2 /flag)"));
    EXPECT_TRUE(Profiles::HasSwitch("/LANG"));
    EXPECT_TRUE(Profiles::HasSwitch("/Flag"));
    // "2" is a value of "/lang", not a switch.
    EXPECT_FALSE(Profiles::HasSwitch("/2")); // a value is no switch
    // "/A=1" comes first and matches "/a" without regard to case.
    EXPECT_EQ(Profiles::GetSwitchValue("/a"), "1");
    EXPECT_EQ(Profiles::GetSwitchValue("/lang"), "2");
    EXPECT_EQ(Profiles::GetSwitchValue("/flag"), "");
    EXPECT_EQ(Profiles::GetSwitchValue("/none"), "");
}

TEST(ProfilesAdmin, WritableProgramFolderOrRootMeansAdministrator)
{
    EXPECT_TRUE(Profiles::IsWindowsNT());
    QTemporaryDir folder;
    EXPECT_TRUE(Profiles::IsUserAdmin(folder.path()));
    // With read and execute only, the folder is not writable, so only root counts as
    // administrator.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(Profiles::IsUserAdmin(folder.path()), geteuid() == 0);
    EXPECT_EQ(Profiles::IsUserAdmin(QString()), geteuid() == 0);
    // Write access is given back so the temporary folder can be removed.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The test program's own folder is the build tree, which the user writes.
    EXPECT_TRUE(Profiles::IsUserAdmin());
}

} // namespace
