#include "editor/foundation/EditorLog.h"

#include "common/vb/LogText.h"
#include "common/vb/RegularFile.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/foundation/PrivateFolder.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/SharedRoutines.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int SeparatorLength = 80;
constexpr int ProcNameWidth = 40;

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Opens the log for writing when it is a regular file with no other name
// (or absent: then it is made). The kind and the count of names are judged
// on a handle that does not open the file (O_PATH, the link itself not
// followed), so a device or a pipe at the path is never opened and a file
// is emptied only once it is known to be the log alone. refusal names what
// is there when it is not used; -1 then, or on any other failure.
int openLogFile(const QByteArray& name, const QString& path, bool truncate, QString& refusal)
{
    const int writeFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (truncate ? 0 : O_APPEND);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int handle = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0) {
            if (errno != ENOENT)
                return -1;
            const int made = ::open(name.constData(), writeFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            if (made >= 0 || errno != EEXIST)
                return made;
            continue; // made by someone else meanwhile: judged as found
        }
        struct stat found {};
        if (::fstat(handle, &found) != 0) {
            ::close(handle);
            return -1;
        }
        if (!S_ISREG(found.st_mode) || found.st_nlink > 1) {
            ::close(handle);
            refusal = S_ISREG(found.st_mode) ? vb::HardLinkText(path, qint64(found.st_nlink))
                                             : vb::FileKindText(path, quint32(found.st_mode));
            return -1;
        }
        // The file the handle holds, opened for writing through it; where
        // the system has no such names, by name, and it must be the same.
        int fd = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(handle)).constData(), writeFlags);
        if (fd < 0 && errno == ENOENT)
            fd = ::open(name.constData(), writeFlags | O_NOFOLLOW);
        ::close(handle);
        if (fd < 0)
            return -1;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || opened.st_dev != found.st_dev || opened.st_ino != found.st_ino
            || !S_ISREG(opened.st_mode) || opened.st_nlink > 1 || (truncate && ::ftruncate(fd, 0) != 0)) {
            if (opened.st_ino == found.st_ino && opened.st_nlink > 1)
                refusal = vb::HardLinkText(path, qint64(opened.st_nlink));
            ::close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

QByteArray lineBytes(const QString& line)
{
    return (line + QStringLiteral("\r\n")).toUtf8();
}

} // namespace

EditorLog& EditorLog::instance()
{
    static EditorLog log;
    return log;
}

QString EditorLog::FileName()
{
    return QStringLiteral("TLEdt%1%2.LOG").arg(foundation::ProgramMajorVersion()).arg(foundation::ProgramMinorVersion());
}

QString EditorLog::Path()
{
    if (m_path.isEmpty()) {
        const QString folder = m_folder.isEmpty() ? foundation::PrivateUserFolder() : m_folder;
        if (!folder.isEmpty())
            m_path = foundation::JoinPath(folder, FileName());
    }
    return m_path;
}

void EditorLog::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

void EditorLog::SetFolder(const QString& folder)
{
    m_folder = folder;
    m_path.clear();
    m_saidNotAFile = false;
}

QString EditorLog::FormatLine(const QDateTime& time, const QString& text)
{
    if (text.isEmpty())
        return QString(SeparatorLength, QLatin1Char('-'));
    // Cut first, so the bound counts the text's own characters, then made
    // one line: a name with a line break in it cannot add a line of its own.
    return time.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + QLatin1Char(' ')
        + vb::LogLineText(Shortened(text, MaxLineText));
}

QString EditorLog::Shortened(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype kept = most;
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QStringLiteral(" [... %1 more characters cut]").arg(text.size() - kept);
}

bool EditorLog::Write(const QString& text, bool truncate)
{
    // A handler run from the message loop while a line is being written
    // waits for that line to be finished.
    while (m_busy)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_busy = true;

    bool written = false;
    const QString path = Path();
    if (!path.isEmpty()) {
        QString refusal;
        int fd = openLogFile(QFile::encodeName(path), path, truncate, refusal);
        if (fd < 0 && !refusal.isEmpty() && !m_saidNotAFile) {
            // The log stays off, and says so once.
            m_saidNotAFile = true;
            std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
        }
        if (fd >= 0) {
            const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
            const QByteArray line = lineBytes(FormatLine(now, text));
            struct stat opened {};
            const bool room = ::fstat(fd, &opened) == 0 && qint64(opened.st_size) + line.size() <= MaxLogBytes;
            written = room && writeAll(fd, line);
            if (room && !written) // keep what went wrong, as far as the file still takes it
                writeAll(fd, lineBytes(QString::fromLocal8Bit(std::strerror(errno))));
            ::close(fd);
        }
    }
    m_busy = false;
    return written;
}

namespace foundation {

void WriteLog(const QString& text, bool truncate)
{
    EditorLog::instance().Write(text, truncate);
}

QString ProcErrorText(const QString& procName, int number, const QString& description)
{
    return QStringLiteral("-> ") + procName.leftJustified(ProcNameWidth, QLatin1Char(' '), true)
           + QStringLiteral(" ERR '") + QString::number(number) + QStringLiteral("': ") + description;
}

void LogProcError(const QString& procName, int number, const QString& description)
{
    WriteLog(ProcErrorText(procName, number, description), false);
}

void LogProcError(const QString& procName, const vb::Error& error)
{
    LogProcError(procName, error.number(), error.description());
}

std::function<void(int, const QString&, const QString&)> RouteRecordedErrorsToLog()
{
    return vb::setErrorSink([](int number, const QString& description, const QString& source) {
        LogProcError(source, number, description);
    });
}

} // namespace foundation
