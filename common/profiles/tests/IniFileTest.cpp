// The profile-file reader and writer: the Windows profile rules for names
// and values, and writes that keep the rest of the file as it was.

#include "common/profiles/IniFile.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The largest block asked of the allocator while a test watches: glibc's own
// allocator does the work, this binary only looks at the sizes asked.
#if !defined(__SANITIZE_ADDRESS__)
#define TABULON_WATCHES_ALLOCATIONS 1
namespace {
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largestBlock{0};
void noteBlock(std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    std::size_t seen = g_largestBlock.load(std::memory_order_relaxed);
    while (size > seen && !g_largestBlock.compare_exchange_weak(seen, size)) {
    }
}
} // namespace
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* malloc(std::size_t size)
{
    noteBlock(size);
    return __libc_malloc(size);
}
void* realloc(void* block, std::size_t size)
{
    noteBlock(size);
    return __libc_realloc(block, size);
}
void* calloc(std::size_t count, std::size_t size)
{
    noteBlock(count * size);
    return __libc_calloc(count, size);
}
}
#endif

using inifile::readIniString;
using inifile::writeIniString;

namespace {

struct ReadCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    std::optional<QString> expected;
};

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("sub/test.ini"); }
};

} // namespace

TEST_F(IniFileTest, ReadsByTheProfileRules)
{
    const QByteArray umlautsAnsi("[Opt]\nname=K\xE4se\n");
    const QByteArray umlautsUtf8("[Opt]\nname=K\xC3\xA4se\n");
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2)
        + QByteArray(reinterpret_cast<const char*>(u"[Opt]\r\nname=W\u00FCrze\r\n"), 2 * 17);
    const ReadCase cases[] = {
        {"plain", "[options]\nkey=value\n", "options", "key", QString("value")},
        {"names ignore case and blanks", "[ Options ]\n  KEY  =  value  \n", "options", "key", QString("value")},
        {"double quotes stripped", "[o]\nk=\"a;b, c\"\n", "o", "k", QString("a;b, c")},
        {"single quotes stripped", "[o]\nk='x'\n", "o", "k", QString("x")},
        {"unmatched quote kept", "[o]\nk=\"x\n", "o", "k", QString("\"x")},
        {"commas are text", "[o]\nk=a,b,c\n", "o", "k", QString("a,b,c")},
        {"first key wins", "[o]\nk=1\nk=2\n", "o", "k", QString("1")},
        {"first section wins", "[o]\nk=1\n[o]\nk=2\n", "o", "k", QString("1")},
        {"key of another section", "[a]\nk=1\n[b]\nj=2\n", "b", "k", std::nullopt},
        {"missing section", "[a]\nk=1\n", "b", "k", std::nullopt},
        {"empty value", "[a]\nk=\n", "a", "k", QString("")},
        {"equals in value", "[a]\nk=x=y\n", "a", "k", QString("x=y")},
        {"CRLF lines", "[a]\r\nk=v\r\n", "a", "k", QString("v")},
        {"no final line end", "[a]\nk=v", "a", "k", QString("v")},
        {"ANSI umlauts", umlautsAnsi, "Opt", "name", QString::fromUtf8("K\xC3\xA4se")},
        {"UTF-8 umlauts", umlautsUtf8, "Opt", "name", QString::fromUtf8("K\xC3\xA4se")},
        {"UTF-16 with mark", utf16, "Opt", "name", QString::fromUtf8("W\xC3\xBCrze")},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::writeFile(path(), c.file));
        EXPECT_EQ(readIniString(path(), c.section, c.key), c.expected);
    }
    EXPECT_EQ(readIniString(dir.filePath("missing.ini"), "a", "k"), std::nullopt);
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile)
{
    struct WriteCase {
        const char* name;
        QByteArray before; // empty: no file
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    };
    const WriteCase cases[] = {
        {"new file", "", "options", "k", "v", "[options]\nk=v\n"},
        {"replaces the first key, keeps the others", "; note\n[o]\nK = old\nj=2\n[p]\nk=3\n", "O", "k", "new",
         "; note\n[o]\nk=new\nj=2\n[p]\nk=3\n"},
        {"adds a key after the section's last line", "[o]\na=1\n\n[p]\nb=2\n", "o", "k", "v",
         "[o]\na=1\nk=v\n\n[p]\nb=2\n"},
        {"adds a section at the end", "[o]\na=1\n", "p", "k", "v", "[o]\na=1\n\n[p]\nk=v\n"},
        {"keeps CRLF", "[o]\r\na=1\r\n", "o", "a", "2", "[o]\r\na=2\r\n"},
        {"ANSI stays ANSI", "[o]\na=\xE4\n", "o", "b", QString::fromUtf8("\xC3\xB6"), "[o]\na=\xE4\nb=\xF6\n"},
        {"beyond ANSI becomes UTF-8", "[o]\na=1\n", "o", "b", QString::fromUtf8("\xD0\x96"),
         "[o]\na=1\nb=\xD0\x96\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[o]\na=1\n", "o", "a", "2", "\xEF\xBB\xBF[o]\na=2\n"},
        {"value with separators as is", "", "o", "list", "A;8;B, C;9", "[o]\nlist=A;8;B, C;9\n"},
        // Read as ANSI for the one byte that is no UTF-8; without it the rest
        // would read as UTF-8 and a key the write never touched would change.
        {"ANSI that would read as UTF-8 becomes UTF-8", "[o]\ne\xEF\xBB\xBFio=1\nbad=\xFF\n", "o", "bad", "x",
         "[o]\ne\xC3\xAF\xC2\xBB\xC2\xBFio=1\nbad=x\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(testsupport::writeFile(path(), c.before));
        }
        EXPECT_TRUE(writeIniString(path(), c.section, c.key, c.value));
        EXPECT_EQ(testsupport::readFile(path()), c.after);
        EXPECT_EQ(readIniString(path(), c.section, c.key), c.value);
    }
    // The untouched key of the last case still reads as it did.
    EXPECT_EQ(readIniString(path(), "o", QString::fromUtf8("e\xC3\xAF\xC2\xBB\xC2\xBFio")), QStringLiteral("1"));
}

TEST_F(IniFileTest, RefusesWritesThatWouldChangeTheStructure)
{
    const QByteArray before("[o]\na=1\n");
    ASSERT_TRUE(testsupport::writeFile(path(), before));
    struct Bad {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"o", "a", "1\n[evil]\nx=y"}, {"o", "a=b", "1"}, {"o\n", "a", "1"}, {"o]x", "a", "1"},
        {"", "a", "1"},                {"o", " ", "1"},   {"o", "[x", "1"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_FALSE(writeIniString(path(), c.section, c.key, c.value));
    }
    EXPECT_EQ(testsupport::readFile(path()), before);
}

TEST_F(IniFileTest, AWriteBeyondTheReadersLimitIsRefusedAndKeepsTheFile)
{
    // Such a write once succeeded, and afterwards every key of the file read
    // as missing.
    // UTF-8 with a byte-order mark: the quickest encoding to write again.
    const QByteArray head("\xEF\xBB\xBF[o]\na=1\n;");
    const QByteArray near = head + QByteArray(inifile::kMaxIniFileSize - head.size() - 101, 'x') + "\n";
    struct Case {
        const char* what;
        QByteArray before;   // "" for no file
        qsizetype valueSize; // of the value written to [o] b
        bool written;
    };
    const Case cases[] = {
        {"a file near the limit takes a short value", near, 90, true},
        {"one that passes the limit", near, 100, false},
        {"a value larger than the limit into no file", "", inifile::kMaxIniFileSize, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path());
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(testsupport::writeFile(path(), c.before));
        }
        const QString value(c.valueSize, QLatin1Char('v'));
        QString error;
        EXPECT_EQ(writeIniString(path(), "o", "b", value, &error), c.written);
        if (c.written) {
            EXPECT_EQ(readIniString(path(), "o", "b"), value);
            EXPECT_LE(QFileInfo(path()).size(), inifile::kMaxIniFileSize);
        } else {
            EXPECT_TRUE(error.contains(QString::number(inifile::kMaxIniFileSize))) << error.toStdString();
            EXPECT_EQ(QFile::exists(path()), !c.before.isEmpty());
            if (!c.before.isEmpty()) {
                EXPECT_TRUE(testsupport::readFile(path()) == c.before);
                EXPECT_EQ(readIniString(path(), "o", "a"), QStringLiteral("1"));
            }
        }
    }
}


// What stands at the profile file's path and is no file (a named pipe,
// with or without a writer, a link to an endless device, a folder) reads
// as missing at once, and a write leaves it as it is. Watched far above
// the quiet figure.
TEST_F(IniFileTest, WhatIsNoFileReadsAsMissingAtOnceAndIsNotWritten)
{
    const testsupport::Deadline deadline(60, "a profile file that is no file");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
    const QByteArray name = QFile::encodeName(path());
    const struct {
        const char* what;
        bool (*make)(const QByteArray& name);
    } cases[] = {
        {"a named pipe", [](const QByteArray& name) { return ::mkfifo(name.constData(), 0600) == 0; }},
        {"a link to an endless device", [](const QByteArray& name) { return ::symlink("/dev/zero", name.constData()) == 0; }},
        {"a folder", [](const QByteArray& name) { return QDir().mkdir(QFile::decodeName(name)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make(name));
        EXPECT_EQ(readIniString(path(), "o", "a"), std::nullopt);
        // A writer holding a pipe open, sending nothing: no read waits for it.
        const int writer = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        EXPECT_EQ(readIniString(path(), "o", "a"), std::nullopt);
        QString error;
        EXPECT_FALSE(writeIniString(path(), "o", "a", "1", &error));
        if (writer >= 0)
            ::close(writer);
        struct stat kind {};
        ASSERT_EQ(::lstat(name.constData(), &kind), 0);
        EXPECT_FALSE(S_ISREG(kind.st_mode)) << "replaced by a file";
        if (S_ISDIR(kind.st_mode))
            QDir().rmdir(path());
        else
            ::unlink(name.constData());
    }
}

// The largest block one read of a value asks for.
static std::size_t largestBlockOf(const std::function<void()>& work)
{
#ifdef TABULON_WATCHES_ALLOCATIONS
    g_largestBlock = 0;
    g_watching = true;
    work();
    g_watching = false;
    return g_largestBlock;
#else
    work();
    return 0;
#endif
}

// A read of one value costs what the file holds, not the bound: a buffer of
// the bound for a file of a few bytes made every value read map and unmap
// megabytes. The bound itself holds as before, also against a file that
// grows while it is read.
TEST_F(IniFileTest, AValueReadCostsWhatTheFileHoldsAndTheBoundStillHolds)
{
#ifndef TABULON_WATCHES_ALLOCATIONS
    GTEST_SKIP() << "allocations are not watched under the address sanitizer";
#endif
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
    const QByteArray small = "[o]\r\na=1\r\nbbb=zwei12\r\n";
    ASSERT_EQ(small.size(), 22);
    const QByteArray filler = "; " + QByteArray(1000, 'x') + "\n";
    const auto ofSize = [&](qint64 size) {
        QByteArray bytes = "[o]\na=1\n";
        while (bytes.size() + filler.size() <= size)
            bytes += filler;
        bytes += QByteArray(qsizetype(size - bytes.size()), ';');
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray file;
        std::optional<QString> expected;
        std::size_t largestBlock;
    } cases[] = {
        {"22 bytes", small, QStringLiteral("1"), 64 * 1024},
        {"100 kB", ofSize(100 * 1000), QStringLiteral("1"), 2 * 1024 * 1024},
        {"at the bound", ofSize(inifile::kMaxIniFileSize), QStringLiteral("1"), std::size_t(3 * inifile::kMaxIniFileSize)},
        {"one byte past it", ofSize(inifile::kMaxIniFileSize + 1), std::nullopt, std::size_t(3 * inifile::kMaxIniFileSize)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeFile(path(), c.file));
        std::optional<QString> read;
        const std::size_t largest = largestBlockOf([&] { read = readIniString(path(), "o", "a"); });
        EXPECT_EQ(read, c.expected);
        EXPECT_LE(largest, c.largestBlock);
    }

    // A source that never ends (a file growing while it is read) stops one
    // byte past the bound; what a short one holds is read whole.
    class Endless : public QIODevice {
    public:
        Endless() { open(QIODevice::ReadOnly); }
        bool isSequential() const override { return true; }
        qint64 given = 0;

    protected:
        qint64 readData(char* data, qint64 size) override
        {
            std::fill(data, data + size, 'x');
            given += size;
            return size;
        }
        qint64 writeData(const char*, qint64) override { return -1; }
    };
    Endless endless;
    QByteArray bytes;
    EXPECT_TRUE(vb::ReadBounded(endless, 1000, bytes));
    EXPECT_EQ(bytes.size(), 1001);
    QFile file(path());
    ASSERT_TRUE(testsupport::writeFile(path(), small));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(vb::ReadBounded(file, inifile::kMaxIniFileSize, bytes));
    EXPECT_EQ(bytes, small);
}
