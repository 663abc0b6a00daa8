/*
 * Tests the path and file helpers: SplitPath and CombinePath on many shapes of path, existence
 * checks and the temp folder, ReadTextFile's encoding detection and size bound, and SameFile's
 * idea of identity. Failures surface as vb::Error, with 53 for a missing file and 75 for one over
 * the bound.
 */
#include "common/utility/UtilityFiles.h"

#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
#include <gtest/gtest.h>

using namespace UtilityGlobal;

TEST(SplitPath, SplitsIntoParts)
{
    struct Case {
        const char* path;
        bool ok;
        const char* folder;
        const char* base;
        const char* ext;
    };
    // The extension is what follows the last dot of the name, so "archive.tar.gz" splits into
    // "archive.tar" and "gz". A leading dot belongs to the name, a trailing dot gives no
    // extension, and dots in folders are ignored.
    const Case cases[] = {
        {"/home/u/report.tlr", true, "/home/u/", "report", "tlr"},
        {"/home/u/archive.tar.gz", true, "/home/u/", "archive.tar", "gz"},
        {"report.tlr", true, "", "report", "tlr"},
        {"/home/u/.profile", true, "/home/u/", ".profile", ""},
        {"/home/u/noext", true, "/home/u/", "noext", ""},
        {"/home/u/", true, "/home/u/", "", ""},
        {"/home/my.dir/file", true, "/home/my.dir/", "file", ""},
        {"/x/name.", true, "/x/", "name", ""},
        {"", false, "", "", ""},
        {"   ", false, "", "", ""},
    };
    for (const Case& c : cases) {
        PathParts parts;
        // "stale" must be overwritten even when splitting fails: blank input still leaves every
        // part empty.
        parts.Folder = "stale";
        EXPECT_EQ(SplitPath(c.path, parts), c.ok) << c.path;
        EXPECT_EQ(parts.Drive, "");
        EXPECT_EQ(parts.Folder, QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(parts.BaseName, QString::fromUtf8(c.base)) << c.path;
        EXPECT_EQ(parts.Extension, QString::fromUtf8(c.ext)) << c.path;
        // FullPath always holds the input exactly as given, blanks included.
        EXPECT_EQ(parts.FullPath, QString::fromUtf8(c.path));
    }
    PathParts parts;
    // A name with an embedded NUL character is refused.
    EXPECT_FALSE(SplitPath(QStringLiteral("a") + QChar(0) + "b", parts));
}

TEST(CombinePath, ExactlyOneSeparator)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp", "a.txt", "/tmp/a.txt"},   {"/tmp/", "a.txt", "/tmp/a.txt"}, {"/tmp//", "/a.txt", "/tmp/a.txt"},
        {"/tmp\\", "a.txt", "/tmp/a.txt"}, {"/", "a.txt", "/a.txt"},        {"", "a.txt", "a.txt"},
        {"/tmp", "", "/tmp/"},             {"/tmp", "sub/a", "/tmp/sub/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombinePath(c.folder, c.name), QString::fromUtf8(c.expected)) << c.folder << " + " << c.name;
}

TEST(Files, ExistsTempAndReadText)
{
    // The temp folder always ends with '/', so names can be joined onto it directly.
    EXPECT_TRUE(GetTempFolder().endsWith('/'));
    EXPECT_TRUE(FolderExists(GetTempFolder()));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString utf8 = CombinePath(dir.path(), "utf8.txt");
    const QString bom = CombinePath(dir.path(), "bom.txt");
    const QString latin = CombinePath(dir.path(), "latin.txt");
    // The three files are UTF-8 without a BOM, UTF-8 with a BOM, and bytes that are not valid
    // UTF-8.
    ASSERT_TRUE(testsupport::writeFile(utf8, QByteArray("Gr\xC3\xB6\xC3\x9F" "e\r\nZeile")));
    ASSERT_TRUE(testsupport::writeFile(bom, QByteArray("\xEF\xBB\xBF" "abc")));
    ASSERT_TRUE(testsupport::writeFile(latin, QByteArray("Gr\xF6\xDF" "e \x80")));

    EXPECT_TRUE(FileExists(utf8));
    // FileExists and FolderExists each reject the other kind, and an empty path exists as neither.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FolderExists(utf8));
    EXPECT_FALSE(FileExists(""));
    // Line ends are left as they are. The BOM is dropped, and the invalid bytes decode to "Größe
    // €", as the expected text shows.
    EXPECT_EQ(ReadTextFile(utf8), QString::fromUtf8("Größe\r\nZeile"));
    EXPECT_EQ(ReadTextFile(bom), "abc");
    EXPECT_EQ(ReadTextFile(latin), QString::fromUtf8("Größe €"));
    try {
        // A missing file throws vb::Error 53 instead of returning empty text.
        ReadTextFile(CombinePath(dir.path(), "missing.txt"));
        ADD_FAILURE() << "a missing file must fail";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

// A text file is read up to its bound and no further: one larger is
// refused before it is read (error 75), naming the file and the bound.
TEST(Files, ReadTextFileReadsAFileWithinItsBoundOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = CombinePath(dir.path(), "small.txt");
    ASSERT_TRUE(testsupport::writeFile(small, QByteArray("zehn Bytes")));
    const QString huge = CombinePath(dir.path(), "huge.txt");
    {
        QFile file(huge); // sparse: it takes no room on the disk
        // One byte past MaxTextFileBytes, which is just enough to trip the default bound.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(MaxTextFileBytes + 1));
    }
    const struct {
        const char* name;
        QString path;
        qint64 bound; // 0: the default
        bool read;
    } cases[] = {
        {"at the bound", small, 10, true},
        {"one byte over", small, 9, false},
        {"under the default bound", small, 0, true},
        {"over the default bound", huge, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A bound of 0 calls the one-argument overload to exercise the default.
            const QString text = c.bound > 0 ? ReadTextFile(c.path, c.bound) : ReadTextFile(c.path);
            EXPECT_TRUE(c.read);
            EXPECT_EQ(text, "zehn Bytes");
        } catch (const vb::Error& e) {
            EXPECT_FALSE(c.read) << e.description().toStdString();
            EXPECT_EQ(e.number(), 75);
            EXPECT_TRUE(e.description().contains(c.path)) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains("larger than")) << e.description().toStdString();
        }
    }
}

// One file under several names is one file; names of two files, or names
// of files that are not there, are told apart by their absolute paths.
TEST(Files, SameFileTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The canonical path takes out any link in the temp folder's own path, so the expected results
    // depend only on the links made below.
    const QString root = QDir(dir.path()).canonicalPath();
    const auto path = [&](const char* name) { return CombinePath(root, QString::fromUtf8(name)); };
    ASSERT_TRUE(QDir(root).mkdir("sub"));
    ASSERT_TRUE(testsupport::writeFile(path("report.tlp"), "a"));
    // These are two distinct files, which requires a file system that tells letter case apart.
    ASSERT_TRUE(testsupport::writeFile(path("Report.tlp"), "b"));
    ASSERT_TRUE(testsupport::writeFile(path("same.tlp"), "a"));
    ASSERT_TRUE(QFile::link(path("report.tlp"), path("link.tlp")));
    ASSERT_TRUE(QFile::link(path("sub"), path("sublink")));
    // This link points at gone.tlp, which is never created.
    ASSERT_TRUE(QFile::link(path("gone.tlp"), path("dangling.tlp")));
    // A hard link gives a second name to the same file, with no link file to follow.
    ASSERT_EQ(::link(QFile::encodeName(path("report.tlp")).constData(), QFile::encodeName(path("hard.tlp")).constData()), 0);
    ASSERT_TRUE(testsupport::writeFile(path("sub/inner.tlp"), "c"));

    const QString before = QDir::currentPath();
    // Relative names in the cases resolve against sub, and the original folder is put back after
    // the loop.
    ASSERT_TRUE(QDir::setCurrent(path("sub")));
    const struct {
        const char* name;
        QString a;
        QString b;
        bool same;
    } cases[] = {
        {"one path", path("report.tlp"), path("report.tlp"), true},
        {"a symbolic link and its target", path("link.tlp"), path("report.tlp"), true},
        {"through a linked folder", path("sublink/inner.tlp"), path("sub/inner.tlp"), true},
        {"two hard links", path("hard.tlp"), path("report.tlp"), true},
        {"a relative path", QStringLiteral("inner.tlp"), path("sub/inner.tlp"), true},
        {"a relative path out of the folder", QStringLiteral("../report.tlp"), path("report.tlp"), true},
        {"with . and ..", path("sub/../report.tlp"), path("./report.tlp"), true},
        {"two files named in other letters", path("Report.tlp"), path("report.tlp"), false},
        {"another case of a file that is not there", path("REPORT.tlp"), path("report.tlp"), false},
        {"two files of the same content", path("same.tlp"), path("report.tlp"), false},
        {"a file that is not there, twice", path("gone.tlp"), path("sub/../gone.tlp"), true},
        {"a relative name of a file that is not there", QStringLiteral("gone.tlp"), path("sub/gone.tlp"), true},
        {"two files that are not there", path("gone.tlp"), path("away.tlp"), false},
        {"a file that is not there and one that is", path("gone.tlp"), path("report.tlp"), false},
        {"a link to a file that is not there", path("dangling.tlp"), path("gone.tlp"), false},
        {"a folder and a file in it", path("sub"), path("sub/inner.tlp"), false},
        {"no name", QString(), path("report.tlp"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.name;
        // Every case is checked in both orders, so SameFile has to be symmetric.
        EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.name << " (turned round)";
    }
    QDir::setCurrent(before);
}
