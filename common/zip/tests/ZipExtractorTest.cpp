#include "common/zip/ZipExtractor.h"
#include "common/zip/tests/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ziptest::ZipEntry;

namespace {

class ZipExtractorTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString zipPath() const { return root.filePath(QStringLiteral("archive.zip")); }
    QString outFolder() const { return root.filePath(QStringLiteral("out")); }

    ZipExtractor extractorFor(const std::vector<ZipEntry>& entries)
    {
        EXPECT_TRUE(ziptest::writeZip(zipPath(), entries));
        ZipExtractor zip;
        zip.ZipFile = zipPath();
        zip.UseFolderNames = true;
        zip.Destination = outFolder();
        zip.Overwrite = true;
        return zip;
    }
};

TEST_F(ZipExtractorTest, ExtractsEveryEntryAndListsThemFromOne)
{
    ZipExtractor zip = extractorFor({{"setup.exe", "MZ"}, {"docs/", ""}, {"docs/read me.txt", "hello"}});
    ASSERT_EQ(zip.Extract(), ZipExtractor::Extracted);
    ASSERT_EQ(zip.EntryCount(), 3);
    EXPECT_EQ(zip.EntryName(1), "setup.exe");
    EXPECT_EQ(zip.EntryName(3), "docs/read me.txt");
    EXPECT_EQ(zip.EntryName(0), "");
    EXPECT_EQ(zip.EntryName(4), "");
    QFile file(QDir(outFolder()).filePath(QStringLiteral("docs/read me.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "hello");
}

TEST_F(ZipExtractorTest, RefusesArchivesWithEntriesLeavingTheDestination)
{
    const std::vector<std::vector<ZipEntry>> cases = {
        {{"good.txt", "1"}, {"../x", "2"}},
        {{"good.txt", "1"}, {"sub/../../x", "2"}},
        {{"good.txt", "1"}, {"/abs/x", "2"}},
        {{"good.txt", "1"}, {"..\\x", "2"}},
        {{"good.txt", "1"}, {"C:/x", "2"}},
        {{"good.txt", "1"}, {"link", "/etc/passwd", true}},
        {{"good.txt", "1"}, {"../archive.zip", "2"}},
        {{"archive.zip", "2"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        QDir(outFolder()).removeRecursively();
        ZipExtractor zip = extractorFor(cases[i]);
        if (i == cases.size() - 1)
            zip.Destination = root.path(); // an entry that would overwrite the archive itself
        EXPECT_EQ(zip.Extract(), ZipExtractor::Refused);
        EXPECT_EQ(zip.EntryCount(), 0);
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("good.txt"))));
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("x"))));
        EXPECT_FALSE(zip.ErrorText().isEmpty());
    }
}

TEST_F(ZipExtractorTest, AFileThatIsNoArchiveFails)
{
    ASSERT_TRUE(QFile(zipPath()).open(QIODevice::WriteOnly));
    ZipExtractor zip;
    zip.ZipFile = zipPath();
    zip.Destination = outFolder();
    EXPECT_EQ(zip.Extract(), ZipExtractor::Failed);
    EXPECT_EQ(zip.EntryCount(), 0);
}

} // namespace
