#include "common/zip/ZipExtractor.h"
#include "common/zip/tests/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const QString leaves = QStringLiteral("would leave the destination folder");
    const QString overwrites = QStringLiteral("would overwrite the archive itself");
    const struct {
        std::vector<ZipEntry> entries;
        bool intoArchivesFolder;
        QString reason;
    } cases[] = {
        {{{"good.txt", "1"}, {"../x", "2"}}, false, "'../x' " + leaves},
        {{{"good.txt", "1"}, {"sub/../../x", "2"}}, false, "'sub/../../x' " + leaves},
        {{{"good.txt", "1"}, {"/abs/x", "2"}}, false, "'/abs/x' " + leaves},
        {{{"good.txt", "1"}, {"..\\x", "2"}}, false, "'..\\x' " + leaves},
        {{{"good.txt", "1"}, {"C:/x", "2"}}, false, "'C:/x' " + leaves},
        {{{"good.txt", "1"}, {"link", "/etc/passwd", true}}, false, "'link' " + leaves},
        {{{"good.txt", "1"}, {"../archive.zip", "2"}}, false, "'../archive.zip' " + leaves},
        // Unpacked beside itself, an entry of the archive's own name stays
        // inside the folder: it is refused for what it would overwrite.
        {{{"archive.zip", "2"}}, true, "'archive.zip' " + overwrites},
        {{{"good.txt", "1"}, {"./archive.zip", "2"}}, true, "'./archive.zip' " + overwrites},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        QDir(outFolder()).removeRecursively();
        ZipExtractor zip = extractorFor(c.entries);
        if (c.intoArchivesFolder)
            zip.Destination = root.path();
        EXPECT_EQ(zip.Extract(), ZipExtractor::Refused);
        EXPECT_EQ(zip.EntryCount(), 0);
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("good.txt"))));
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("good.txt"))));
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("x"))));
        EXPECT_TRUE(zip.ErrorText().contains(c.reason)) << zip.ErrorText().toStdString();
    }
}

TEST_F(ZipExtractorTest, ArchivesBeyondTheBoundAreRefusedAndLeaveNoFiles)
{
    const QByteArray big(200000, 'a');
    // The entry's stored size patched to 10 bytes: it claims little and
    // unpacks to much.
    const auto lying = [&](QString& why) {
        QFile file(zipPath());
        if (!file.open(QIODevice::ReadWrite)) {
            why = file.errorString();
            return;
        }
        QByteArray bytes = file.readAll();
        const auto le32 = [](quint32 v) {
            QByteArray bytes(4, 0);
            qToLittleEndian(v, bytes.data());
            return bytes;
        };
        if (bytes.count(le32(200000)) != 2)
            why = QStringLiteral("the stored size is not there twice");
        bytes.replace(le32(200000), le32(10));
        file.seek(0);
        file.write(bytes);
    };
    struct Case {
        const char* what;
        qint64 bound;
        bool patch;
        qint16 result;
    };
    const Case cases[] = {
        {"no bound", 0, false, ZipExtractor::Extracted},
        {"within the bound", 200001, false, ZipExtractor::Extracted},
        {"entries claiming more", 200000, false, ZipExtractor::TooLarge},
        {"an entry longer than it claims", 1000, true, ZipExtractor::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outFolder()).removeRecursively();
        ZipExtractor zip = extractorFor({{"first.txt", "1"}, {"big.txt", big}});
        if (c.patch) {
            QString why;
            lying(why);
            ASSERT_EQ(why, QString());
        }
        zip.MaxBytes = c.bound;
        EXPECT_EQ(zip.Extract(), c.result) << zip.ErrorText().toStdString();
        const QDir out(outFolder());
        if (c.result == ZipExtractor::Extracted) {
            EXPECT_EQ(QFileInfo(out.filePath("big.txt")).size(), big.size());
        } else {
            EXPECT_EQ(zip.EntryCount(), 0);
            EXPECT_FALSE(QFile::exists(out.filePath("first.txt")));
            EXPECT_FALSE(QFile::exists(out.filePath("big.txt")));
            EXPECT_TRUE(zip.ErrorText().contains(QString::number(c.bound)));
        }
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

TEST_F(ZipExtractorTest, RefusesEntryNamesWithControlCharacters)
{
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"return and tab", QStringLiteral("a\rb/c\td.msi")},
        {"line break", QStringLiteral("setup\n.exe")},
        {"delete", QStringLiteral("setup\x7f.exe")},
        {"a C1 control", QString(QStringLiteral("setup")) + QChar(0x85) + QStringLiteral(".exe")},
        // Invisible format and separator characters show the name as another.
        {"right-to-left override", QStringLiteral("invoice") + QChar(0x202E) + QStringLiteral("gpj.msi")},
        {"left-to-right isolate", QStringLiteral("setup") + QChar(0x2066) + QStringLiteral(".msi")},
        {"right-to-left mark", QStringLiteral("setup") + QChar(0x200F) + QStringLiteral(".msi")},
        {"zero-width space", QStringLiteral("set") + QChar(0x200B) + QStringLiteral("up.msi")},
        {"zero-width joiner", QStringLiteral("set") + QChar(0x200D) + QStringLiteral("up.msi")},
        {"byte-order mark", QChar(0xFEFF) + QStringLiteral("setup.msi")},
        {"soft hyphen", QStringLiteral("set") + QChar(0x00AD) + QStringLiteral("up.msi")},
        {"line separator", QStringLiteral("setup") + QChar(0x2028) + QStringLiteral(".msi")},
        {"paragraph separator", QStringLiteral("setup") + QChar(0x2029) + QStringLiteral(".msi")},
        {"in a folder name", QStringLiteral("a") + QChar(0x202E) + QStringLiteral("b/setup.msi")},
        // Characters a listing shows as nothing, or as a box.
        {"combining grapheme joiner", QStringLiteral("set") + QChar(0x034F) + QStringLiteral("up.msi")},
        {"variation selector", QStringLiteral("setup") + QChar(0xFE0F) + QStringLiteral(".msi")},
        {"Hangul filler", QStringLiteral("invoice") + QChar(0x3164) + QStringLiteral(".msi")},
        {"halfwidth Hangul filler", QStringLiteral("invoice") + QChar(0xFFA0) + QStringLiteral(".msi")},
        {"Hangul choseong filler", QChar(0x115F) + QStringLiteral("setup.msi")},
        {"Mongolian free variation selector", QStringLiteral("setup") + QChar(0x180B) + QStringLiteral(".msi")},
        {"Khmer inherent vowel", QStringLiteral("setup") + QChar(0x17B4) + QStringLiteral(".msi")},
        {"Arabic letter mark", QStringLiteral("setup") + QChar(0x061C) + QStringLiteral(".msi")},
        {"private use", QStringLiteral("setup") + QChar(0xE000) + QStringLiteral(".msi")},
        {"unassigned", QStringLiteral("setup") + QChar(0x0378) + QStringLiteral(".msi")},
        {"noncharacter", QStringLiteral("setup") + QChar(0xFDD0) + QStringLiteral(".msi")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outFolder()).removeRecursively();
        ZipExtractor zip = extractorFor({{"good.txt", "1"}, {c.name, "MZ"}});
        EXPECT_EQ(zip.Extract(), ZipExtractor::Refused);
        EXPECT_EQ(zip.EntryCount(), 0);
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("good.txt"))));
        EXPECT_TRUE(zip.ErrorText().contains(QLatin1String("control characters"))) << zip.ErrorText().toStdString();
        for (const QChar ch : zip.ErrorText()) {
            EXPECT_NE(ch.category(), QChar::Other_Control);
            EXPECT_NE(ch.category(), QChar::Other_Format);
        }
    }
    QDir(outFolder()).removeRecursively();
    // Accents, composed or as combining marks, are letters of a name.
    ZipExtractor plain = extractorFor({{QString::fromUtf8("Übersicht – neu/setup.msi"), "MZ"},
                                       {QStringLiteral("U") + QChar(0x0308) + QStringLiteral("bersicht.txt"), "1"}});
    EXPECT_EQ(plain.Extract(), ZipExtractor::Extracted);
}

// An archive, or an entry's place in the destination, that is no regular
// file is named by its kind and never waited for; what is in the way stays.
TEST_F(ZipExtractorTest, WhatIsNoFileIsNamedAndNeverWaitedFor)
{
    // A pipe held open here: an unpacking that opened it would not wait,
    // but write into it or read from it.
    const auto pipe = [](const QString& path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0
            ? ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK)
            : -1;
    };
    const struct {
        const char* what;
        bool archive; // the archive itself, else the entry "setup.msi"
        const char* says;
    } cases[] = {
        {"an archive that is a folder", true, "it is a folder"},
        {"an archive that is a pipe", true, "it is a named pipe"},
        {"an entry's place that is a pipe", false, "it is a named pipe"},
        {"an entry's place that is a folder", false, "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outFolder()).removeRecursively();
        ZipExtractor zip = extractorFor({{"good.txt", "1"}, {"setup.msi", "MZ"}});
        const QString place = c.archive ? root.filePath(QStringLiteral("other.zip"))
                                        : QDir(outFolder()).filePath(QStringLiteral("setup.msi"));
        ASSERT_TRUE(QDir().mkpath(outFolder()));
        int held = -1;
        if (QLatin1String(c.says) == QLatin1String("it is a folder")) {
            ASSERT_TRUE(QDir().mkpath(place));
        } else {
            held = pipe(place);
            ASSERT_GE(held, 0);
        }
        if (c.archive)
            zip.ZipFile = place;
        EXPECT_EQ(zip.Extract(), ZipExtractor::Failed);
        EXPECT_TRUE(zip.ErrorText().contains(QLatin1String(c.says))) << zip.ErrorText().toStdString();
        EXPECT_TRUE(zip.ErrorText().contains(place)) << zip.ErrorText().toStdString();
        // What was in the way is left, what was written before goes.
        EXPECT_TRUE(QFileInfo::exists(place));
        EXPECT_FALSE(QFileInfo(place).isFile());
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("good.txt"))));
        if (held >= 0)
            ::close(held);
        if (QFileInfo(place).isDir())
            QDir(place).removeRecursively();
        else
            QFile::remove(place);
    }
}
