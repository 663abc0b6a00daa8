/*
 * Opens files for reading or writing only when they turn out to be regular files, and words each
 * refusal in English or German. Both openers open the path with O_NONBLOCK and pass the descriptor
 * to adopt, which judges kind and size with fstat on that same descriptor before QFile takes it
 * over. A failed open goes to failedOpen, which tells a folder, pipe or socket apart from a
 * missing or unreadable file. FileOpeningText turns the resulting FileOpening into a message. The
 * German for each message comes from kTexts, which is registered on the first call of text.
 */
#include "common/vb/RegularFile.h"

#include "common/vb/GermanTexts.h"
#include "common/vb/SystemError.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {
namespace {

// Each key must equal, character for character, the English passed to text(), because the lookup
// goes by the exact English text.
const GermanText kTexts[] = {
    {"The file \"%1\" is not used: it is a folder.", "Die Datei \"%1\" wird nicht verwendet: sie ist ein Ordner."},
    {"The file \"%1\" is not used: it is a named pipe.",
     "Die Datei \"%1\" wird nicht verwendet: sie ist eine benannte Pipe."},
    {"The file \"%1\" is not used: it is a socket.", "Die Datei \"%1\" wird nicht verwendet: sie ist ein Socket."},
    {"The file \"%1\" is not used: it is a device.", "Die Datei \"%1\" wird nicht verwendet: sie ist ein Gerät."},
    {"The file \"%1\" is not used: it is a symbolic link.",
     "Die Datei \"%1\" wird nicht verwendet: sie ist eine symbolische Verknüpfung."},
    {"The file \"%1\" is not used: it has %2 names (hard links), and writing it would change the others.",
     "Die Datei \"%1\" wird nicht verwendet: sie hat %2 Namen (harte Verknüpfungen), und sie zu schreiben "
     "änderte die anderen."},
    {"The file \"%1\" is not used: it is no regular file.",
     "Die Datei \"%1\" wird nicht verwendet: sie ist keine gewöhnliche Datei."},
    {"The file \"%1\" is not used: it is larger than %2 MB.",
     "Die Datei \"%1\" wird nicht verwendet: sie ist größer als %2 MB."},
    {"The file \"%1\" does not exist.", "Die Datei \"%1\" ist nicht vorhanden."},
    {"The file \"%1\" cannot be used: %2", "Die Datei \"%1\" kann nicht verwendet werden: %2"},
};

// No language given: the one the program installed.
constexpr int InstalledLanguage = 0;

// A text in the language: German for 1, English for any other number, the
// installed translator's for InstalledLanguage.
QString text(const char* english, int language = InstalledLanguage)
{
    // The function-local static registers kTexts once, before the first lookup; a second
    // registration would change nothing anyway.
    static const bool added = (addGermanTexts(kTexts), true);
    Q_UNUSED(added);
    if (language == InstalledLanguage)
        return translated(english);
    // germanText gives an empty string for an unknown text, so German then falls back to the
    // English.
    if (language == 1) {
        if (const QString german = germanText(english); !german.isEmpty())
            return german;
    }
    return QString::fromUtf8(english);
}

QString reasonText(int errnum, int language)
{
    // Picks the overload the same way text does: the installed language for InstalledLanguage,
    // otherwise the number given.
    return language == InstalledLanguage ? SystemErrorText(errnum) : SystemErrorText(errnum, language);
}

// mode is an st_mode value. Any kind not tested here, a regular file included, gets the general
// "no regular file" text.
QString kindText(const QString& path, quint32 mode, int language = InstalledLanguage)
{
    const mode_t m = mode_t(mode);
    if (S_ISDIR(m))
        return text("The file \"%1\" is not used: it is a folder.", language).arg(path);
    if (S_ISFIFO(m))
        return text("The file \"%1\" is not used: it is a named pipe.", language).arg(path);
    if (S_ISSOCK(m))
        return text("The file \"%1\" is not used: it is a socket.", language).arg(path);
    if (S_ISCHR(m) || S_ISBLK(m))
        return text("The file \"%1\" is not used: it is a device.", language).arg(path);
    if (S_ISLNK(m))
        return text("The file \"%1\" is not used: it is a symbolic link.", language).arg(path);
    return text("The file \"%1\" is not used: it is no regular file.", language).arg(path);
}

QString openingText(const QString& path, const FileOpening& opening, int language)
{
    using Result = FileOpening::Result;
    switch (opening.result) {
    case Result::Opened:
        return QString();
    case Result::Missing:
        return text("The file \"%1\" does not exist.", language).arg(path);
    case Result::NotAFile:
        return kindText(path, opening.mode, language);
    case Result::TooLarge:
        // The bound is shown in whole megabytes, rounded down and at least 1: a bound of 1,572,864
        // bytes shows as 1 MB, and so does a bound of 100 bytes.
        return text("The file \"%1\" is not used: it is larger than %2 MB.", language)
            .arg(path)
            .arg(qMax<qint64>(opening.bound >> 20, 1));
    case Result::Unreadable:
        // When an Unreadable result carries no errno, as when QFile refuses the descriptor, EIO is
        // reported so that the message still names a reason.
        return text("The file \"%1\" cannot be used: %2", language)
            .arg(path, reasonText(opening.error != 0 ? opening.error : EIO, language));
    }
    return QString();
}

// Judges an opened descriptor; closes it unless it is handed to file.
FileOpening adopt(int fd, QFile& file, qint64 maxBytes, QIODevice::OpenMode mode, bool truncate)
{
    using Result = FileOpening::Result;
    struct stat status {};
    // fstat on the open descriptor judges the very file that was opened, not whatever the path may
    // name a moment later.
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return {Result::Unreadable, 0, error};
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return {Result::NotAFile, quint32(status.st_mode), 0};
    }
    // A negative maxBytes means no bound; the writer passes -1.
    if (maxBytes >= 0 && status.st_size > maxBytes) {
        ::close(fd);
        return {Result::TooLarge, quint32(status.st_mode), 0, maxBytes};
    }
    // Truncating here rather than with O_TRUNC at open means a file refused for its kind is closed
    // before anything is cut.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return {Result::Unreadable, quint32(status.st_mode), error};
    }
    // Known to be a regular file: reads and writes may block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // After a successful open, AutoCloseHandle makes the QFile close fd when it closes; on failure
    // fd is closed here.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {Result::Unreadable, quint32(status.st_mode), 0};
    }
    return {Result::Opened, quint32(status.st_mode), 0};
}

FileOpening failedOpen(int error, const QByteArray& name)
{
    using Result = FileOpening::Result;
    // A folder opened for writing answers EISDIR; a pipe without a reader
    // opened for writing without waiting answers ENXIO, and so does a
    // socket opened at all: its kind tells which it is.
    if (error == EISDIR)
        return {Result::NotAFile, quint32(S_IFDIR), 0};
    // ENXIO alone does not tell the kind, so the path is looked at again. If stat fails or finds a
    // regular file, a pipe is assumed.
    if (error == ENXIO) {
        struct stat status {};
        if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return {Result::NotAFile, quint32(status.st_mode), 0};
        return {Result::NotAFile, quint32(S_IFIFO), 0};
    }
    // Only ENOENT counts as missing. Any other errno, EACCES for example, is Unreadable and keeps
    // the errno for the message.
    return {error == ENOENT ? Result::Missing : Result::Unreadable, 0, error};
}

} // namespace

FileOpening OpenRegularFileForReading(const QString& path, QFile& file, qint64 maxBytes)
{
    using Result = FileOpening::Result;
    // An empty path is reported as missing with ENOENT, without calling open.
    if (path.isEmpty())
        return {Result::Missing, 0, ENOENT};
    // A path starting with ':' names a Qt resource, which has no descriptor. It is opened through
    // QFile alone, and any failure is reported as missing.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        return {file.open(QIODevice::ReadOnly) ? Result::Opened : Result::Missing, 0, 0};
    }
    const QByteArray name = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal from becoming the controlling terminal, O_CLOEXEC keeps the
    // descriptor out of child processes, and O_NONBLOCK lets a pipe with no writer open at once
    // instead of waiting.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failedOpen(errno, name);
    return adopt(fd, file, maxBytes, QIODevice::ReadOnly, false);
}

bool ReadBounded(QIODevice& file, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    // Reads at most one byte beyond maxBytes, so a result longer than maxBytes shows the file was
    // over the bound: with maxBytes 10, a 20-byte file yields 11 bytes. A negative maxBytes acts
    // as 0.
    const qint64 limit = std::max<qint64>(maxBytes, 0) + 1;
    // The size the file tells is a first guess only: it may grow or shrink.
    if (!file.isSequential())
        bytes.reserve(qsizetype(std::clamp<qint64>(file.size() - file.pos(), 0, limit)));
    char piece[16 * 1024];
    while (bytes.size() < limit) {
        // Each read asks for no more than the piece size and no more than what is left up to
        // limit, so bytes never grows past limit.
        const qint64 got = file.read(piece, std::min<qint64>(qint64(sizeof piece), limit - bytes.size()));
        if (got < 0)
            return false;
        // A read of 0 is end of file. A read error makes the function return false, with the bytes
        // read so far left in bytes.
        if (got == 0)
            break;
        bytes.append(piece, qsizetype(got));
    }
    return true;
}

FileOpening OpenRegularFileForWriting(const QString& path, QFile& file, bool append)
{
    using Result = FileOpening::Result;
    if (path.isEmpty())
        return {Result::Missing, 0, ENOENT};
    const QByteArray name = QFile::encodeName(path);
    // O_CREAT without O_TRUNC: an existing file is cut to zero only in adopt, once it is known to
    // be regular. With append set nothing is cut. The mode 0666 is narrowed by the process umask.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0),
                          0666);
    if (fd < 0)
        return failedOpen(errno, name);
    return adopt(fd, file, -1, append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly, !append);
}

QString FileOpeningText(const QString& path, const FileOpening& opening)
{
    return openingText(path, opening, InstalledLanguage);
}

// Any number but 1 is mapped to 2, which text reads as English, so 0 here does not mean the
// installed language.
QString FileOpeningText(const QString& path, const FileOpening& opening, int language)
{
    // Any number but German is English, as for the callers' other texts.
    return openingText(path, opening, language == 1 ? 1 : 2);
}

QString FileKindText(const QString& path, quint32 mode)
{
    // A regular file gives the empty string; any other st_mode gives its kind text.
    return S_ISREG(mode_t(mode)) ? QString() : kindText(path, mode);
}

QString HardLinkText(const QString& path, qint64 names)
{
    return text("The file \"%1\" is not used: it has %2 names (hard links), and writing it would change the others.")
        .arg(path)
        .arg(names);
}

QString NotARegularFileText(const QString& path)
{
    // Empty paths and ':' resource paths are not examined and give the empty string.
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')))
        return QString();
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // stat follows symbolic links, so a link that leads to a regular file passes.
    if (::stat(name.constData(), &status) == 0)
        return S_ISREG(status.st_mode) ? QString() : kindText(path, quint32(status.st_mode));
    const int error = errno;
    // A link that leads nowhere is absent; a loop of links is named.
    if (error == ELOOP)
        return text("The file \"%1\" cannot be used: %2").arg(path, SystemErrorText(ELOOP));
    return QString();
}

QString ImmutableDatabaseUri(const QString& path)
{
    // SQLite keeps the log beside the file a link names, so both places are
    // looked at: a log missed would leave its rows unread without a word.
    const QString target = QFileInfo(path).canonicalFilePath();
    // Both the path as given and its canonical target are checked. canonicalFilePath is empty when
    // the path does not exist, and the loop skips that case.
    for (const QString& place : {path, target}) {
        if (place.isEmpty())
            continue;
        for (const char* side : {"-wal", "-journal"}) {
            // A -wal or -journal file beside either place gives an empty string instead of a URI.
            if (QFileInfo::exists(place + QLatin1String(side)))
                return {};
        }
    }
    // A name's "?" and "#" are encoded and so are not taken for the query.
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded())
        + QStringLiteral("?immutable=1");
}

} // namespace vb
