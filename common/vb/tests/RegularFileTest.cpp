// Opening files named from outside: only a regular file is read or written,
// judged at once and without waiting, whatever else has the name.

#include "common/vb/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

namespace {

using Result = vb::FileOpening::Result;

// A Unix socket bound at path (kept bound till the program ends).
QString bound(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return QString();
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? path : QString();
}

TEST(RegularFile, OnlyARegularFileIsOpenedForReadingOrWriting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        const char* what;
        std::function<QString()> make; // the path, made
        Result reading;
        Result writing;
        const char* says; // in FileOpeningText of the reading
    } cases[] = {
        {"a file", [&] { QFile f(dir.filePath("f")); f.open(QIODevice::WriteOnly); f.write("abc"); return f.fileName(); },
         Result::Opened, Result::Opened, ""},
        {"nothing", [&] { return dir.filePath("missing"); }, Result::Missing, Result::Opened, "does not exist"},
        {"a named pipe", [&] { return pipe; }, Result::NotAFile, Result::NotAFile, "it is a named pipe"},
        {"a link to a pipe", [&] { QFile::link(pipe, dir.filePath("l")); return dir.filePath("l"); }, Result::NotAFile,
         Result::NotAFile, "it is a named pipe"},
        {"a folder", [&] { QDir(dir.path()).mkdir("d"); return dir.filePath("d"); }, Result::NotAFile,
         Result::NotAFile, "it is a folder"},
        {"a device", [] { return QStringLiteral("/dev/null"); }, Result::NotAFile, Result::NotAFile, "it is a device"},
        {"a loop of links", [&] { QFile::link(dir.filePath("o"), dir.filePath("o")); return dir.filePath("o"); },
         Result::Unreadable, Result::Unreadable, "symbolic links"},
        // A socket refuses to be opened as a pipe without a reader does: it
        // is named as what it is.
        {"a socket", [&] { return bound(dir.filePath("s")); }, Result::NotAFile, Result::NotAFile, "it is a socket"},
        {"a link to a socket", [&] { QFile::link(dir.filePath("s"), dir.filePath("ls")); return dir.filePath("ls"); },
         Result::NotAFile, Result::NotAFile, "it is a socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        QFile reading;
        const vb::FileOpening read = vb::OpenRegularFileForReading(path, reading);
        EXPECT_EQ(read.result, c.reading);
        EXPECT_EQ(reading.isOpen(), c.reading == Result::Opened);
        EXPECT_TRUE(vb::FileOpeningText(path, read).contains(QLatin1String(c.says)))
            << vb::FileOpeningText(path, read).toStdString();
        if (c.reading == Result::Opened) {
            EXPECT_EQ(reading.readAll(), "abc");
        }
        reading.close();
        EXPECT_EQ(vb::NotARegularFileText(path).isEmpty(), c.reading == Result::Opened || c.reading == Result::Missing);
        QFile writing;
        EXPECT_EQ(vb::OpenRegularFileForWriting(path, writing, true).result, c.writing);
        if (c.writing == Result::Opened) {
            EXPECT_EQ(writing.write("d"), 1);
        }
    }
    // Appending keeps what a file holds; writing anew empties it.
    const QString file = dir.filePath("f");
    QFile f;
    ASSERT_TRUE(vb::OpenRegularFileForReading(file, f).opened());
    EXPECT_EQ(f.readAll(), "abcd");
    f.close();
    ASSERT_TRUE(vb::OpenRegularFileForWriting(file, f, false).opened());
    f.close();
    EXPECT_EQ(QFileInfo(file).size(), 0);
    // A bound on the size: a larger file is not opened.
    QFile big(dir.filePath("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.write(QByteArray(2048, 'x')) == 2048);
    big.close();
    QFile bounded;
    const vb::FileOpening tooLarge = vb::OpenRegularFileForReading(big.fileName(), bounded, 1024);
    EXPECT_EQ(tooLarge.result, Result::TooLarge);
    EXPECT_FALSE(bounded.isOpen());
}

} // namespace
