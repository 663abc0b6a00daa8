#include "editor/foundation/EditorLog.h"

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
    return time.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + QLatin1Char(' ') + Shortened(text, MaxLineText);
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
        // O_NOFOLLOW: a symbolic link planted at the log's path is refused.
        // O_NONBLOCK: a named pipe there would keep the program waiting for
        // a reader at its first line; the kind is judged on the opened file.
        const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (truncate ? 0 : O_APPEND);
        int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
        struct stat status {};
        if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
            ::close(fd);
            fd = -1;
            errno = ENXIO;
        }
        if (fd < 0 && (errno == ENXIO || errno == EISDIR) && !m_saidNotAFile) {
            // The log stays off, and says so once.
            m_saidNotAFile = true;
            const QString why = vb::NotARegularFileText(path);
            std::fprintf(stderr, "%s\n", (why.isEmpty() ? path : why).toLocal8Bit().constData());
        }
        if (fd >= 0 && truncate && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            fd = -1;
        }
        if (fd >= 0) {
            const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
            written = writeAll(fd, lineBytes(FormatLine(now, text)));
            if (!written) // keep what went wrong, as far as the file still takes it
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
