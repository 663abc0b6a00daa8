// Profiles: the profile value with its default and write-back, the standard
// profile file and the special folders.

#include "common/profiles/Profiles.h"
#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder, so the profile file starts out missing.
class ProfilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("tlconv.ini"); }
};

} // namespace

TEST_F(ProfilesTest, DefaultIsWrittenBackOnceAndNotRewrittenWhenEqual)
{
    const QString list = "Access 97;8;Access 2000;9";
    // The key is missing and write-back is on, so the default comes back and is written as a plain
    // "key=value" line, without quotes, though it holds semicolons.
    EXPECT_EQ(Profiles::ReadIniValue("options", "access_versions", list, true, file()), list);
    EXPECT_EQ(testsupport::readFile(file()), "[options]\naccess_versions=Access 97;8;Access 2000;9\n");

    // A hand-edited layout of the same value is left as it is.
    const QByteArray edited("[options]\naccess_versions = \"Access 97;8;Access 2000;9\"\n");
    ASSERT_TRUE(testsupport::writeFile(file(), edited));
    // The stored value wins over the default "other"; the blanks and quotes of the edited line are
    // stripped as the profile rules read them.
    EXPECT_EQ(Profiles::ReadIniValue("options", "access_versions", "other", true, file()), list);
    // Writing the text already stored leaves the file byte for byte as it was, so the edited
    // layout stays.
    Profiles::WriteIniValue("options", "access_versions", list, file());
    EXPECT_EQ(testsupport::readFile(file()), edited);

    // Equal only when the case is equal too.
    Profiles::WriteIniValue("options", "access_versions", list.toUpper(), file());
    // The upper-case text differs from the stored one, so this write does reach the file; a null
    // default with no write-back then reads it back unchanged.
    EXPECT_EQ(Profiles::ReadIniValue("options", "access_versions", QVariant(), false, file()), list.toUpper());
}

TEST_F(ProfilesTest, ReadWithoutWriteBackOrDefault)
{
    // Without write-back the default is only returned: no file is made.
    EXPECT_EQ(Profiles::ReadIniValue("o", "k", "dflt", false, file()), "dflt");
    EXPECT_FALSE(QFileInfo::exists(file()));
    // A null default reads as empty text, and even with write-back on no file appears for it.
    EXPECT_EQ(Profiles::ReadIniValue("o", "k", QVariant(), true, file()), "");
    EXPECT_FALSE(QFileInfo::exists(file()));
    // An empty stored text takes the default; numbers are written as text.
    ASSERT_TRUE(testsupport::writeFile(file(), "[o]\nk=\n"));
    // An empty stored value counts as missing, so the default 12 is taken and written back as the
    // text "12", which the next read finds.
    EXPECT_EQ(Profiles::ReadIniValue("o", "k", 12, true, file()), "12");
    EXPECT_EQ(Profiles::ReadIniValue("o", "k", QVariant(), false, file()), "12");
}

TEST_F(ProfilesTest, UnwritableProfileOnlyLosesTheValue)
{
    const QString blocked = dir.filePath("plain-file");
    ASSERT_TRUE(testsupport::writeFile(blocked, "x"));
    // The parent path is a plain file, so the profile can never be created below it.
    const QString inside = blocked + "/tlconv.ini";
    EXPECT_EQ(Profiles::ReadIniValue("options", "access_versions", "A;1", true, inside), "A;1");
    // The second read still gets the default: the failed write-back only lost the value, nothing
    // else.
    EXPECT_EQ(Profiles::ReadIniValue("options", "access_versions", "A;1", true, inside), "A;1");
}

TEST(ProfilesFolders, SpecialFoldersAndTheStandardFile)
{
    struct Case {
        qint32 csidl;
        QString expected;
    } cases[] = {
        {Profiles::CSIDL_APPDATA, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)},
        {Profiles::CSIDL_SYSTEMX86, QCoreApplication::applicationDirPath()},
        {Profiles::CSIDL_PERSONAL, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)},
        {Profiles::CSIDL_PROFILE, QStandardPaths::writableLocation(QStandardPaths::HomeLocation)},
        {0x7F, QString()},
        {-1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csidl);
        // Numbers no case maps, such as 0x7F and -1, give an empty path.
        EXPECT_EQ(Profiles::GetSpecialFolderPath(c.csidl), c.expected);
    }
    EXPECT_FALSE(Profiles::GetSpecialFolderPath(Profiles::CSIDL_APPDATA).isEmpty());

    const QString folder = Profiles::ProfileFolder();
    EXPECT_FALSE(folder.endsWith('/'));
    // The profile folder is the application-data folder in absolute form without a trailing slash:
    // the folder of "<appdata>/x" yields exactly that.
    EXPECT_EQ(folder, QFileInfo(Profiles::GetSpecialFolderPath(Profiles::CSIDL_APPDATA) + "/x").absolutePath());
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower();
    EXPECT_EQ(Profiles::IniFilePath(), folder + "/" + program + ".ini");
    // Each call gives the same path.
    EXPECT_EQ(Profiles::IniFilePath(), Profiles::IniFilePath());
}
