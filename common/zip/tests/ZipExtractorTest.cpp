/*
 * Tests ZipExtractor against archives made for each case, most by ziptest::writeZip and some byte
 * by byte, inside a temporary folder each test owns. Each case writes the archive to the same
 * path, clears the output folder, runs Extract (or Begin and then Continue in steps) and checks
 * the result code, the entries listed, which files exist afterwards and the full or partial
 * ErrorText. Refusals are checked to leave no file behind, including the harmless entry placed
 * before the bad one, which shows that checking comes before writing. Hand-built ZIP64 archives
 * claim sizes whose 64-bit sum would wrap.
 */
#include "common/zip/ZipExtractor.h"
#include "common/zip/tests/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using ziptest::ZipEntry;

namespace {

// root is a fresh temporary folder for each test and is removed with everything in it when the
// test ends; the archive and the output folder both live inside it.
class ZipExtractorTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString zipPath() const { return root.filePath(QStringLiteral("archive.zip")); }
    QString outFolder() const { return root.filePath(QStringLiteral("out")); }

    // Writes the archive and returns an extractor set up for it. EXPECT is used instead of ASSERT
    // because gtest's ASSERT macros only work in functions returning void, so a failed write is
    // reported and then also shows up as a failed extraction.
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
    // One entry is a folder entry ending in a slash, so EntryCount counts folder entries too and
    // the indices run from 1 to 3.
    ZipExtractor zip = extractorFor({{"setup.exe", "MZ"}, {"docs/", ""}, {"docs/read me.txt", "hello"}});
    ASSERT_EQ(zip.Extract(), ZipExtractor::Extracted);
    ASSERT_EQ(zip.EntryCount(), 3);
    EXPECT_EQ(zip.EntryName(1), "setup.exe");
    EXPECT_EQ(zip.EntryName(3), "docs/read me.txt");
    // Indices start at 1: both 0 and one past the count give an empty name.
    EXPECT_EQ(zip.EntryName(0), "");
    EXPECT_EQ(zip.EntryName(4), "");
    // The file lands under docs/ with its space kept and its content unchanged.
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
    // Each case starts from an empty output folder, because the archive path is reused and
    // overwritten. good.txt comes first, so its absence proves nothing was written before the bad
    // entry was seen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        QDir(outFolder()).removeRecursively();
        ZipExtractor zip = extractorFor(c.entries);
        // With root as the destination, the folder holds archive.zip, so these names resolve to
        // the archive's own path.
        if (c.intoArchivesFolder)
            zip.Destination = root.path();
        EXPECT_EQ(zip.Extract(), ZipExtractor::Refused);
        EXPECT_EQ(zip.EntryCount(), 0);
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("good.txt"))));
        // Root is checked as well, because good.txt would land there in the cases that unpack
        // beside the archive.
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("good.txt"))));
        // '../x' taken from the output folder would land in root as x.
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("x"))));
        // Only the quoted name and the reason are matched, not the whole sentence.
        EXPECT_TRUE(zip.ErrorText().contains(c.reason)) << zip.ErrorText().toStdString();
    }
}

TEST_F(ZipExtractorTest, ArchivesBeyondTheBoundAreRefusedAndLeaveNoFiles)
{
    // A 200000-byte payload of one letter, set beside the one-byte first.txt in every bound case.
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
        // The test expects the size exactly twice, in the local header and in the directory copy.
        // Any other count fails the case instead of patching the wrong bytes.
        if (bytes.count(le32(200000)) != 2)
            why = QStringLiteral("the stored size is not there twice");
        // The replacement has the same length, so every offset in the archive stays valid and
        // writing the bytes back from the start needs no truncation.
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
    // Worked numbers: first.txt (1) plus big.txt (200000) claim 200001, which fits a bound of
    // 200001 but not 200000. Patched, the claim is 1 + 10 = 11, under 1000, so only the bytes
    // actually unpacked can pass the bound.
    const Case cases[] = {
        {"no bound", 0, false, ZipExtractor::Extracted},
        {"within the bound", 200001, false, ZipExtractor::Extracted},
        {"entries claiming more", 200000, false, ZipExtractor::TooLarge},
        {"an entry longer than it claims", 1000, true, ZipExtractor::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outFolder()).removeRecursively();
        // first.txt comes first, so a run stopped after writing has a file to remove.
        ZipExtractor zip = extractorFor({{"first.txt", "1"}, {"big.txt", big}});
        if (c.patch) {
            QString why;
            lying(why);
            // ASSERT ends the test if the patch could not be made, rather than running a case
            // whose archive no longer claims too little.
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
            // The bound is quoted in the error with English digit grouping, for example 1000 as
            // "1,000".
            EXPECT_TRUE(zip.ErrorText().contains(QLocale(QLocale::English).toString(c.bound)));
        }
    }
}

TEST_F(ZipExtractorTest, AFileThatIsNoArchiveFails)
{
    // Opening the file write-only creates it empty, and an empty file is no readable archive.
    ASSERT_TRUE(QFile(zipPath()).open(QIODevice::WriteOnly));
    ZipExtractor zip;
    zip.ZipFile = zipPath();
    zip.Destination = outFolder();
    EXPECT_EQ(zip.Extract(), ZipExtractor::Failed);
    // A failure lists no entries.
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
    // Each name comes after good.txt, so the refusal has to happen before good.txt is written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outFolder()).removeRecursively();
        ZipExtractor zip = extractorFor({{"good.txt", "1"}, {c.name, "MZ"}});
        EXPECT_EQ(zip.Extract(), ZipExtractor::Refused);
        EXPECT_EQ(zip.EntryCount(), 0);
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("good.txt"))));
        EXPECT_TRUE(zip.ErrorText().contains(QLatin1String("control characters"))) << zip.ErrorText().toStdString();
        // The error quotes the name, yet it must not contain control or format characters itself;
        // the name appears in an escaped form.
        for (const QChar ch : zip.ErrorText()) {
            EXPECT_NE(ch.category(), QChar::Other_Control);
            EXPECT_NE(ch.category(), QChar::Other_Format);
        }
    }
    // Removes what the last case of the loop left, then checks that real accents are not taken for
    // control characters.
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
        // Makes the named pipe and opens it read-write and non-blocking, so this open never waits;
        // the result is -1 if either step fails.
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
        // The place in the way is either a second archive path in root or the spot in the output
        // folder where setup.msi would be written.
        const QString place = c.archive ? root.filePath(QStringLiteral("other.zip"))
                                        : QDir(outFolder()).filePath(QStringLiteral("setup.msi"));
        // The output folder has to exist first, so that a pipe or folder can be made inside it.
        ASSERT_TRUE(QDir().mkpath(outFolder()));
        int held = -1;
        // The expected wording decides what is placed there: a folder, or else a pipe.
        if (QLatin1String(c.says) == QLatin1String("it is a folder")) {
            ASSERT_TRUE(QDir().mkpath(place));
        } else {
            // The descriptor stays open until the end of the case.
            held = pipe(place);
            ASSERT_GE(held, 0);
        }
        // In the archive cases the extractor reads the folder or pipe instead of the archive just
        // written.
        if (c.archive)
            zip.ZipFile = place;
        EXPECT_EQ(zip.Extract(), ZipExtractor::Failed);
        EXPECT_TRUE(zip.ErrorText().contains(QLatin1String(c.says))) << zip.ErrorText().toStdString();
        // The error must name the exact path that is in the way.
        EXPECT_TRUE(zip.ErrorText().contains(place)) << zip.ErrorText().toStdString();
        // What was in the way is left, what was written before goes.
        EXPECT_TRUE(QFileInfo::exists(place));
        EXPECT_FALSE(QFileInfo(place).isFile());
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("good.txt"))));
        // Cleanup is needed: other.zip sits in root, which lasts across cases, and the pipe's
        // descriptor has to be closed.
        if (held >= 0)
            ::close(held);
        if (QFileInfo(place).isDir())
            QDir(place).removeRecursively();
        else
            QFile::remove(place);
    }
}

namespace {

// Little-endian fields of a zip archive written by hand.
void put16(QByteArray& bytes, quint16 value)
{
    // Each helper appends its value in little-endian byte order, which is the order of every zip
    // field.
    char field[2];
    qToLittleEndian(value, field);
    bytes.append(field, 2);
}
void put32(QByteArray& bytes, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}
void put64(QByteArray& bytes, quint64 value)
{
    char field[8];
    qToLittleEndian(value, field);
    bytes.append(field, 8);
}

// An archive of an empty "first.txt" followed by one deflated entry per
// claim, each two bytes long (an empty stream) and claiming, in its ZIP64
// extra field, to unpack to that many bytes.
QByteArray zip64Claiming(const std::vector<quint64>& claims)
{
    // One entry: its name, its compression method (0 stored, 8 deflated), the bytes stored,
    // whether its sizes go into a ZIP64 extra field, and the size it claims to unpack to.
    struct Item {
        QByteArray name;
        quint16 method;
        QByteArray data;
        bool zip64;
        quint64 size;
    };
    // first.txt is stored and empty, so it claims 0 bytes and would be the first file written.
    std::vector<Item> items{{"first.txt", 0, QByteArray(), false, 0}};
    // The entries are named big0.bin, big1.bin and so on; each holds two stored bytes while
    // claiming claims[i].
    for (size_t i = 0; i < claims.size(); ++i)
        items.push_back(
            {"big" + QByteArray::number(qulonglong(i)) + ".bin", 8, QByteArray("\x03\x00", 2), true, claims[i]});
    QByteArray archive;
    QByteArray directory;
    for (const Item& item : items) {
        // The local header's offset is taken before the header is written, so the directory record
        // can point back to it.
        const auto offset = quint32(archive.size());
        QByteArray extra;
        // ZIP64 extended information field: tag 1 and a length of 16, then the uncompressed size
        // and the compressed size, 8 bytes each.
        if (item.zip64) {
            put16(extra, 0x0001);
            put16(extra, 16);
            put64(extra, item.size);
            put64(extra, quint64(item.data.size()));
        }
        // 0xFFFFFFFF in a 32-bit size field tells a reader to take the real size from the ZIP64
        // field.
        const quint32 compressed = item.zip64 ? 0xFFFFFFFFu : quint32(item.data.size());
        const quint32 size = item.zip64 ? 0xFFFFFFFFu : quint32(item.size);
        // Local file header: signature, version needed (45, the ZIP64 level), flags, method, time
        // and date, CRC, the two sizes, and the lengths of the name and the extra field.
        put32(archive, 0x04034b50);
        put16(archive, 45);
        put16(archive, 0);
        put16(archive, item.method);
        put32(archive, 0); // time and date
        put32(archive, 0); // CRC-32 of nothing
        put32(archive, compressed);
        put32(archive, size);
        put16(archive, quint16(item.name.size()));
        put16(archive, quint16(extra.size()));
        archive += item.name + extra + item.data;
        // Central directory record: the same fields plus the version made by, the comment length,
        // the disk number, the attributes and the local header's offset.
        put32(directory, 0x02014b50);
        put16(directory, 45);
        put16(directory, 45);
        put16(directory, 0);
        put16(directory, item.method);
        put32(directory, 0);
        put32(directory, 0);
        put32(directory, compressed);
        put32(directory, size);
        put16(directory, quint16(item.name.size()));
        put16(directory, quint16(extra.size()));
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += item.name + extra;
    }
    // The directory follows the data of the last entry; its start is recorded for the end record.
    const auto directoryOffset = quint32(archive.size());
    archive += directory;
    // End of central directory record: disk numbers 0, the entry count twice (on this disk and in
    // total), the directory's size and offset, and an empty comment.
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint16(items.size()));
    put16(archive, quint16(items.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

} // namespace

// Claimed sizes are summed where they cannot wrap: a crafted ZIP64 archive
// whose entries claim more than a count holds is refused before anything
// of it is written, whatever the bound.
TEST_F(ZipExtractorTest, ClaimsPastWhatACountHoldsAreRefusedBeforeUnpacking)
{
    // 2^63, half of what an unsigned 64-bit count holds.
    constexpr quint64 half = quint64(1) << 63;
    const struct {
        const char* what;
        std::vector<quint64> claims;
        qint64 bound;
    } cases[] = {
        {"one claim of 2^64 - 1 and another", {~quint64(0), 2}, 0},
        {"two halves of 2^64", {half, half}, 0},
        {"three claims each short of 2^63", {half - 1, half - 1, half - 1}, 0},
        {"a claim wrapping below the bound", {100, ~quint64(0) - 49}, 1000},
    };
    // Worked sums in 64 bits: 2^64 - 1 plus 2 wraps to 1, two halves wrap to 0, three times 2^63 -
    // 1 wraps to 2^63 - 3, and 100 plus 2^64 - 50 wraps to 50, under the bound of 1000. Each
    // archive must be refused even though its wrapped sum looks acceptable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outFolder()).removeRecursively();
        QFile file(zipPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The archive is built byte by byte because these claimed sizes cannot come from real
        // data.
        file.write(zip64Claiming(c.claims));
        file.close();
        ZipExtractor zip;
        zip.ZipFile = zipPath();
        zip.Destination = outFolder();
        zip.MaxBytes = c.bound;
        EXPECT_EQ(zip.Extract(), ZipExtractor::TooLarge) << zip.ErrorText().toStdString();
        // The text is compared exactly and carries no number, unlike the message for a bound that
        // is passed.
        EXPECT_EQ(zip.ErrorText(), "The archive claims more data than can be unpacked.");
        EXPECT_EQ(zip.EntryCount(), 0);
        // first.txt comes before the claims, so its absence shows the sum was checked before
        // anything was written.
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("first.txt"))));
    }
}

// What the archive is refused for is told in the language the caller chose.
TEST_F(ZipExtractorTest, RefusalsAreToldInTheChosenLanguage)
{
    const struct {
        const char* what;
        QByteArray archive;
        qint64 bound;
        const char* german;
        const char* english;
    } cases[] = {
        {"a look-alike slash", QByteArray(), 0,
         "Der Archiveintrag 'dir%E2%88%95evil.txt' hat Zeichen im Namen, die wie andere Zeichen aussehen.",
         "The archive entry 'dir%E2%88%95evil.txt' has characters in its name that look like other characters."},
        {"claims past a count", zip64Claiming({~quint64(0), 2}), 0,
         "Das Archiv gibt mehr Daten an, als entpackt werden können.",
         "The archive claims more data than can be unpacked."},
        {"past the bound", zip64Claiming({600, 600}), 1000, "Das Archiv ergibt entpackt mehr als 1.000 Bytes.",
         "The archive unpacks to more than 1,000 bytes."},
        {"no archive", QByteArray("no zip at all"), 0, "Die Datei ist kein lesbares ZIP-Archiv.",
         "The file is no readable zip archive."},
    };
    for (const auto& c : cases) {
        // Language 1 selects German; 2 stands for any other number and so gives English.
        for (const qint16 language : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(language));
            // An empty archive field marks the look-alike case, which is written as a real archive
            // with a division slash in the name.
            if (c.archive.isEmpty()) {
                ASSERT_TRUE(ziptest::writeZip(zipPath(), {{QStringLiteral("dir\u2215evil.txt"), "x"}}));
            } else {
                QFile file(zipPath());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(c.archive);
            }
            ZipExtractor zip;
            zip.ZipFile = zipPath();
            zip.Destination = outFolder();
            zip.MaxBytes = c.bound;
            zip.Language = language;
            // The result code differs by case (Refused, TooLarge, Failed), so only the text is
            // compared exactly.
            EXPECT_NE(zip.Extract(), ZipExtractor::Extracted);
            // In the bound case, 600 + 600 claimed is more than 1000, and the bound is written per
            // language: 1.000 in German, 1,000 in English.
            EXPECT_EQ(zip.ErrorText(), QString::fromUtf8(language == 1 ? c.german : c.english));
        }
    }
}

// An archive that is no file, or none at all, is named in the chosen
// language too, whatever language the program installed.
TEST_F(ZipExtractorTest, AnArchiveThatIsNoFileIsNamedInTheChosenLanguage)
{
    const QString folder = root.filePath(QStringLiteral("folder.zip"));
    const QString missing = root.filePath(QStringLiteral("missing.zip"));
    // A folder given an archive's name; missing.zip is never created.
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString path;
        const char* german;
        const char* english;
    } cases[] = {
        {folder, "Die Datei \"%1\" wird nicht verwendet: sie ist ein Ordner.", "The file \"%1\" is not used: it is a folder."},
        {missing, "Die Datei \"%1\" ist nicht vorhanden.", "The file \"%1\" does not exist."},
    };
    for (const auto& c : cases) {
        for (const qint16 language : {1, 2}) {
            SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(language));
            ZipExtractor zip;
            zip.ZipFile = c.path;
            zip.Destination = outFolder();
            zip.Language = language;
            EXPECT_NE(zip.Extract(), ZipExtractor::Extracted);
            // The path is put into the expected text with arg, so the message must quote it
            // exactly.
            EXPECT_EQ(zip.ErrorText(), QString::fromUtf8(language == 1 ? c.german : c.english).arg(c.path));
        }
    }
}

// Names are judged by the characters they show, a character beyond the first
// plane as one: letters of any script and emoji are names, while characters
// that show as a blank, a slash or a full stop, a compatibility form that
// shows as another name, and a Latin word with letters of another script in
// it make the archive refused.
TEST_F(ZipExtractorTest, JudgesEntryNamesByTheCharactersTheyShow)
{
    const QString invisible = QStringLiteral("has control characters or invisible format characters in its name.");
    const QString lookAlike = QStringLiteral("has characters in its name that look like other characters.");
    const QString mixed = QStringLiteral("mixes Latin letters with letters of another script in one word of its name.");
    const QString accepted;
    const struct {
        const char* what;
        QString name;
        QString refusal; // "" for a name that is unpacked
    } cases[] = {
        {"ASCII", QStringLiteral("Setup 2.1/setup.msi"), accepted},
        {"German umlauts", QString::fromUtf8("Übersicht für Größen/Straße.txt"), accepted},
        {"an umlaut as a combining mark", QStringLiteral("U") + QChar(0x0308) + QStringLiteral("bersicht.txt"),
         accepted},
        {"an emoji", QString::fromUtf8("Bericht \U0001F600.txt"), accepted},
        {"a CJK Extension B character", QString::fromUtf8("\U00020000\U00020001.txt"), accepted},
        {"all Cyrillic", QString::fromUtf8("Отчёты/Инструкция.pdf"), accepted},
        {"all Greek", QString::fromUtf8("Αναφορά.txt"), accepted},
        {"all Chinese", QString::fromUtf8("安装程序.msi"), accepted},
        {"all Japanese", QString::fromUtf8("説明書/セットアップ.exe"), accepted},
        {"Arabic", QString::fromUtf8("تقرير.txt"), accepted},
        {"a tag beyond the first plane", QString::fromUtf8("setup\U000E0041.msi"), invisible},
        {"a variation selector beyond the first plane", QString::fromUtf8("setup\U000E0100.msi"), invisible},
        {"braille blank", QString::fromUtf8("setup\u2800.msi"), lookAlike},
        {"ideographic space", QString::fromUtf8("setup\u3000.msi"), lookAlike},
        {"no-break space", QString::fromUtf8("setup\u00A0.msi"), lookAlike},
        {"figure space", QString::fromUtf8("setup\u2007.msi"), lookAlike},
        {"ogham space mark", QString::fromUtf8("setup\u1680.msi"), lookAlike},
        {"division slashes", QString::fromUtf8("a\u2215..\u2215b.msi"), lookAlike},
        {"fraction slash", QString::fromUtf8("a\u2044b.msi"), lookAlike},
        {"fullwidth full stops as a folder", QString::fromUtf8("a/\uFF0E\uFF0E/b.msi"), lookAlike},
        {"one dot leaders as a folder", QString::fromUtf8("a/\u2024\u2024/b.msi"), lookAlike},
        {"Lisu dots as a folder", QString::fromUtf8("a/\uA4F8\uA4F8/b.msi"), lookAlike},
        {"fullwidth letters", QString::fromUtf8("\uFF53\uFF45\uFF54\uFF55\uFF50.msi"), lookAlike},
        {"a ligature", QString::fromUtf8("\uFB01le.txt"), lookAlike},
        {"Cyrillic е in setup", QString::fromUtf8("s\u0435tup.msi"), mixed},
        {"Cyrillic е in the extension", QString::fromUtf8("setup.\u0435xe"), mixed},
        {"Greek omicron in a folder", QString::fromUtf8("Pr\u03BFgram/setup.exe"), mixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outFolder()).removeRecursively();
        // good.txt is entry 1 and the case's name is entry 2.
        ZipExtractor zip = extractorFor({{"good.txt", "1"}, {c.name, "MZ"}});
        // An accepted name must unpack under exactly that name and be listed unchanged.
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(zip.Extract(), ZipExtractor::Extracted) << zip.ErrorText().toStdString();
            EXPECT_EQ(zip.EntryName(2), c.name);
            EXPECT_TRUE(QFile::exists(QDir(outFolder()).filePath(c.name)));
            continue;
        }
        EXPECT_EQ(zip.Extract(), ZipExtractor::Refused);
        EXPECT_EQ(zip.EntryCount(), 0);
        EXPECT_FALSE(QFile::exists(QDir(outFolder()).filePath(QStringLiteral("good.txt"))));
        // The name is shown by its bytes, so that what it imitates shows.
        const QString shown = QString::fromLatin1(c.name.toUtf8().toPercentEncoding("/ "));
        EXPECT_EQ(zip.ErrorText(), "The archive entry '" + shown + "' " + c.refusal);
    }
}

// An archive of many empty entries is checked and unpacked in steps, as a
// large one is: each step takes a bounded number of entries, so that
// progress shows and a cancel is heard between them; an entry refused at
// the end is found before anything is written.
TEST_F(ZipExtractorTest, ManyEmptyEntriesComeInBoundedSteps)
{
    // With a budget of StepEntries * EntryBytes and every entry empty, one Continue can take at
    // most 64 entries, whether checking or writing.
    constexpr int Entries = 5000;
    constexpr int StepEntries = 64;
    std::vector<ZipEntry> entries;
    for (int i = 0; i < Entries; ++i)
        entries.push_back({QStringLiteral("e%1.txt").arg(i), QByteArray()});
    QDir out(outFolder());
    const struct {
        const char* what;
        const char* last; // the last entry's name
        bool cancel;      // cancelled once something was written
        qint16 result;
    } cases[] = {
        {"whole", "last.txt", false, ZipExtractor::Extracted},
        {"cancelled", "last.txt", true, ZipExtractor::Cancelled},
        {"refused at the end", "../last.txt", false, ZipExtractor::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        out.removeRecursively();
        // Only the last entry changes between cases; in the refused case it is the single bad
        // name, found only after the 4999 good ones are checked.
        entries.back().name = QString::fromLatin1(c.last);
        ZipExtractor zip = extractorFor(entries);
        // Begin only opens the archive; nothing has been checked or written yet.
        ASSERT_EQ(zip.Begin(), ZipExtractor::Unpacking);
        // The entries are written in order: the files so far are those up
        // to the first missing one.
        int written = 0;
        int steps = 0;
        int mostInAStep = 0;
        qint16 result = ZipExtractor::Unpacking;
        // The cap of 3 * Entries steps ends a run that keeps answering Unpacking.
        while (result == ZipExtractor::Unpacking && steps <= 3 * Entries) {
            result = zip.Continue(StepEntries * ZipExtractor::EntryBytes);
            ++steps;
            const int before = written;
            // Moves past the files that now exist in a row; the number gained is what this step
            // wrote.
            while (written < Entries && QFile::exists(out.filePath(entries[size_t(written)].name)))
                ++written;
            mostInAStep = std::max(mostInAStep, written - before);
            // Cancels at the first step that wrote something while the run still had work left.
            if (c.cancel && written > 0 && result == ZipExtractor::Unpacking) {
                zip.Cancel();
                result = ZipExtractor::Cancelled;
            }
        }
        EXPECT_EQ(result, c.result) << zip.ErrorText().toStdString();
        // No step may write more entries than its budget allows.
        EXPECT_LE(mostInAStep, StepEntries);
        if (c.cancel) {
            EXPECT_LE(written, StepEntries);
        } else {
            // Checked in steps, then written in steps.
            EXPECT_GE(steps, (c.result == ZipExtractor::Extracted ? 2 : 1) * Entries / StepEntries);
            EXPECT_EQ(written, c.result == ZipExtractor::Extracted ? Entries : 0);
        }
        // A cancel removes what was written, and a refusal never wrote anything, so e0.txt is gone
        // in both cases.
        if (c.result != ZipExtractor::Extracted) {
            EXPECT_FALSE(QFile::exists(out.filePath(entries.front().name)));
        }
    }
}
