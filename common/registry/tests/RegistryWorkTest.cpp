// The work of a registry call, counted: a read of a hive already in memory
// builds nothing (neither the hive file's name nor a list of the key's
// parts), and a write reads the hive file again only when another process
// replaced it. Every program start reads and writes hundreds of values, and
// the references dialog reads thousands.

#include "common/registry/Registry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

// The heap blocks this thread asks for while a count runs. A sanitizer
// keeps the heap itself: there the count is left out.
#if defined(__SANITIZE_ADDRESS__)
#define REGISTRY_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REGISTRY_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef REGISTRY_COUNTS_ALLOCATIONS
#define REGISTRY_COUNTS_ALLOCATIONS 1
#endif

#if REGISTRY_COUNTS_ALLOCATIONS
namespace {
thread_local long t_allocations = -1; // -1: no count runs
}

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept
{
    if (t_allocations >= 0)
        ++t_allocations;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    if (t_allocations >= 0)
        ++t_allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    if (t_allocations >= 0)
        ++t_allocations;
    return __libc_realloc(block, size);
}

void free(void* block) noexcept
{
    __libc_free(block);
}
}
#endif

using namespace registry;

namespace {

class RegistryWorkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_old = qgetenv("TABULON_REGISTRY_DIR");
        qputenv("TABULON_REGISTRY_DIR", m_dir.path().toUtf8());
        reset();
    }
    void TearDown() override
    {
        qputenv("TABULON_REGISTRY_DIR", m_old);
        reset();
    }

    QTemporaryDir m_dir;
    QByteArray m_old;
};

const QString kKey = QStringLiteral("SOFTWARE\\VORLENK\\Tabulon\\5.0\\Editor");

TEST_F(RegistryWorkTest, AReadOfAHiveInMemoryAllocatesNothing)
{
#if !REGISTRY_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer keeps the heap";
#else
    ASSERT_TRUE(write(Hive::CurrentUser, kKey, "Zoom", 150));
    ASSERT_TRUE(write(Hive::CurrentUser, kKey, "Title", QStringLiteral("Report")));
    ASSERT_TRUE(write(Hive::CurrentUser, kKey, "", QStringLiteral("default")));
    struct Case {
        const char* what;
        QString key;
        QString name;
        std::optional<QVariant> expected;
    };
    const Case cases[] = {
        {"a number", kKey, "Zoom", QVariant::fromValue<qint32>(150)},
        {"a text", kKey, "Title", QVariant(QStringLiteral("Report"))},
        {"the default value", kKey, "", QVariant(QStringLiteral("default"))},
        {"another spelling", kKey.toLower(), "ZOOM", QVariant::fromValue<qint32>(150)},
        {"blanks and empty parts", " SOFTWARE \\\\VORLENK\\Tabulon\\ 5.0\\Editor\\", "Title",
         QVariant(QStringLiteral("Report"))},
        {"a missing key", kKey + "\\Missing", "Zoom", std::nullopt},
        {"a missing value", kKey, "Missing", std::nullopt},
    };
    constexpr int Reads = 100;
    for (const Case& c : cases) {
        ASSERT_EQ(read(Hive::CurrentUser, c.key, c.name), c.expected) << c.what;
        t_allocations = 0;
        int found = 0;
        for (int i = 0; i < Reads; ++i)
            found += read(Hive::CurrentUser, c.key, c.name).has_value();
        const long allocations = t_allocations;
        t_allocations = -1;
        EXPECT_EQ(found, c.expected ? Reads : 0) << c.what;
        EXPECT_EQ(allocations, 0) << c.what << ": " << Reads << " reads";
    }
#endif
}

// The opens of the hive file "HKCU.xml" the watch saw since the last call.
int hiveOpens(int watch)
{
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return opens;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_OPEN) && event->len > 0 && std::strcmp(event->name, "HKCU.xml") == 0)
                ++opens;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

TEST_F(RegistryWorkTest, AWriteReadsTheHiveFileAgainOnlyWhenAnotherProcessReplacedIt)
{
    ASSERT_TRUE(write(Hive::CurrentUser, kKey, "Count", 0));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(m_dir.path()).constData(), IN_OPEN), 0) << std::strerror(errno);

    constexpr int Writes = 20;
    for (int i = 1; i <= Writes; ++i)
        ASSERT_TRUE(write(Hive::CurrentUser, kKey, "Count", i));
    EXPECT_EQ(hiveOpens(watch), 0) << Writes << " writes in a row";

    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(REGISTRY_TEST_WRITER, {kKey, "Theirs", "1"});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0);
    hiveOpens(watch); // the other process's own

    ASSERT_TRUE(write(Hive::CurrentUser, kKey, "Count", Writes + 1));
    EXPECT_EQ(hiveOpens(watch), 1) << "a write after another process replaced the file";
    ::close(watch);

    // Both values are on disk.
    reset();
    EXPECT_EQ(read(Hive::CurrentUser, kKey, "Count"), QVariant::fromValue<qint32>(Writes + 1));
    EXPECT_EQ(read(Hive::CurrentUser, kKey, "Theirs0"), QVariant::fromValue<qint32>(0));
}

} // namespace
