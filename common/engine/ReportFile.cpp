#include "common/engine/ReportFile.h"
#include "common/vb/GermanTexts.h"
#include "common/vb/RegularFile.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportArchive.h"
#include "common/engine/ReportSideFile.h"
#include "common/vb/SystemError.h"
#include "common/xml/Xml.h"

#include <QFile>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace engine {

namespace {

bool looksLikeZip(const QByteArray& bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

bool parseDocument(pugi::xml_document& doc, const QByteArray& bytes, LoadFailure& failure)
{
    const xml::LoadResult r = xml::loadBytes(doc, bytes);
    if (!r.ok)
        failure = {errNotXml, vb::translated("The report definition is not well-formed XML (%1).").arg(r.error)};
    return r.ok;
}

class ByteArrayWriter : public pugi::xml_writer {
public:
    explicit ByteArrayWriter(QByteArray& out) : m_out(out) {}
    void write(const void* data, size_t size) override { m_out.append(static_cast<const char*>(data), qsizetype(size)); }

private:
    QByteArray& m_out;
};

QByteArray serialize(const pugi::xml_document& doc)
{
    QByteArray bytes;
    ByteArrayWriter writer(bytes);
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
    return bytes;
}

// A name that cannot be followed to anything although it is there: a loop
// of symbolic links, a folder on the way that may not be entered.
QString unreachableText(const QString& path, int error)
{
    if (error == ELOOP)
        return vb::translated("The file \"%1\" is not read: it is a loop of symbolic links.").arg(path);
    return vb::translated("The file \"%1\" cannot be read: %2").arg(path, vb::SystemErrorText(error));
}

} // namespace

bool isArchivePath(const QString& path)
{
    return path.endsWith(QLatin1String(".tlz"), Qt::CaseInsensitive);
}

bool checkReportFilePath(const QString& path, LoadFailure& failure)
{
    // A link to a report is a report; files compiled in count too.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return true;
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        // Only a name that leads nowhere is missing; a loop of links is
        // there, and told for what it is.
        if (const int error = path.isEmpty() ? ENOENT : errno; error != ENOENT && error != ENOTDIR) {
            failure = {error == ELOOP ? errNotReport : errFileRead, unreachableText(path, error)};
            return false;
        }
        failure = {errFileNotFound, vb::translated("The report file \"%1\" does not exist.").arg(path)};
        return false;
    }
    QString what;
    if (S_ISDIR(status.st_mode))
        what = vb::translated("The file \"%1\" is not a report file: it is a folder.");
    else if (S_ISFIFO(status.st_mode))
        what = vb::translated("The file \"%1\" is not a report file: it is a named pipe.");
    else if (S_ISSOCK(status.st_mode))
        what = vb::translated("The file \"%1\" is not a report file: it is a socket.");
    else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        what = vb::translated("The file \"%1\" is not a report file: it is a device.");
    else
        what = vb::translated("The file \"%1\" is not a report file.");
    failure = {errNotReport, what.arg(path)};
    return false;
}

namespace {

QString notAFileText(const QString& path, mode_t mode)
{
    QString what;
    if (S_ISDIR(mode))
        what = vb::translated("The file \"%1\" is not read: it is a folder.");
    else if (S_ISFIFO(mode))
        what = vb::translated("The file \"%1\" is not read: it is a named pipe.");
    else if (S_ISSOCK(mode))
        what = vb::translated("The file \"%1\" is not read: it is a socket.");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        what = vb::translated("The file \"%1\" is not read: it is a device.");
    else
        what = vb::translated("The file \"%1\" is not read: it is no regular file.");
    return what.arg(path);
}

LoadFailure tooLargeFile(const QString& path, qint64 maxBytes)
{
    return {errValueTooLarge, vb::translated("The file \"%1\" is larger than %2 MB; it is not read.").arg(path).arg(maxBytes / (1024 * 1024))};
}

} // namespace

QString notAFileText(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')))
        return QString();
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        // A link that leads nowhere is absent; a loop of links is named.
        if (const int error = errno; error == ELOOP)
            return unreachableText(path, error);
        return QString();
    }
    if (S_ISREG(status.st_mode))
        return QString();
    return notAFileText(path, status.st_mode);
}

RegularFileOpen openRegularFile(const QString& path, qint64 maxBytes, QFile& file)
{
    using Result = RegularFileOpen::Result;
    // Files compiled in are the program's own.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        return {file.open(QIODevice::ReadOnly) ? Result::Opened : Result::Missing};
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (path.isEmpty())
        return {Result::Missing};
    if (::stat(name.constData(), &status) != 0) {
        // A link that leads nowhere is missing; a loop of links, or a
        // folder on the way that cannot be entered, is named.
        const int error = errno;
        return {error == ENOENT || error == ENOTDIR ? Result::Missing : Result::Unreadable, 0, error};
    }
    // Nothing but a regular file is opened: opening a pipe waits for a
    // writer, and some devices act when they are opened.
    if (!S_ISREG(status.st_mode))
        return {Result::NotAFile, quint32(status.st_mode)};
    if (status.st_size > maxBytes)
        return {Result::TooLarge, quint32(status.st_mode)};
    // Opened without waiting and judged by what was opened: the name may
    // have been given to a pipe since, or to nothing (then it is missing,
    // as if it never was).
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {error == ENOENT || error == ENOTDIR ? Result::Missing : Result::Unreadable, 0, error};
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {Result::NotAFile, quint32(status.st_mode)};
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        return {Result::TooLarge, quint32(status.st_mode)};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {Result::Unreadable, quint32(status.st_mode)};
    }
    return {Result::Opened, quint32(status.st_mode)};
}

bool openNamedFile(const QString& path, qint64 maxBytes, QFile& file, LoadFailure& failure)
{
    using Result = RegularFileOpen::Result;
    const RegularFileOpen opened = openRegularFile(path, maxBytes, file);
    switch (opened.result) {
    case Result::Opened: return true;
    case Result::Missing: failure = {errFileNotFound, vb::translated("The file \"%1\" does not exist.").arg(path)}; break;
    case Result::NotAFile: failure = {errNotReport, notAFileText(path, mode_t(opened.mode))}; break;
    case Result::TooLarge: failure = tooLargeFile(path, maxBytes); break;
    case Result::Unreadable:
        if (opened.error == ELOOP)
            failure = {errNotReport, unreachableText(path, opened.error)};
        else
            failure = {errFileRead, vb::translated("The file \"%1\" cannot be read: %2")
                                        .arg(path, opened.error != 0 ? vb::SystemErrorText(opened.error) : file.errorString())};
        break;
    }
    return false;
}

bool readBounded(QFile& file, qint64 maxBytes, QByteArray& bytes)
{
    return vb::ReadBounded(file, maxBytes, bytes);
}

bool readNamedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, LoadFailure& failure)
{
    QFile file;
    if (!openNamedFile(path, maxBytes, file, failure))
        return false;
    // A file that grows while it is read stops at the bound all the same.
    if (!vb::ReadBounded(file, maxBytes, bytes)) {
        bytes.clear();
        failure = {errFileRead, vb::translated("The file \"%1\" cannot be read: %2").arg(path, file.errorString())};
        return false;
    }
    if (bytes.size() > maxBytes) {
        bytes.clear();
        failure = tooLargeFile(path, maxBytes);
        return false;
    }
    return true;
}

QString findFileIgnoringCase(const QString& folder, const QStringList& names, qsizetype maxEntries, qsizetype* read)
{
    QString found;
    qsizetype foundRank = names.size();
    qsizetype entries = 0;
    for (QDirIterator it(folder, QDir::Files); entries < maxEntries && foundRank > 0 && it.hasNext(); ++entries) {
        const QString file = it.nextFileInfo().fileName();
        for (qsizetype rank = 0; rank < foundRank; ++rank) {
            if (file.compare(names.at(rank), Qt::CaseInsensitive) == 0) {
                found = QDir(folder).filePath(file);
                foundRank = rank;
                break;
            }
        }
    }
    if (read)
        *read = entries;
    return found;
}

bool loadReportFile(Report& report, const QString& path, LoadFailure& failure, QString* notice)
{
    // A pipe or device is never opened: reading it could wait for ever.
    if (!checkReportFilePath(path, failure))
        return false;
    if (QFileInfo(path).size() > MaxReportFileBytes) {
        failure = {errValueTooLarge, vb::translated("The report file \"%1\" is too large.").arg(path)};
        return false;
    }
    QByteArray bytes;
    if (!readNamedFile(path, MaxReportFileBytes, bytes, failure))
        return false;
    pugi::xml_document doc;
    if (isArchivePath(path) || looksLikeZip(bytes)) {
        ZipReader zip;
        QString error;
        QByteArray document;
        // Pictures that unpack to more than a report may hold: the report is
        // refused, rather than opened with pictures missing.
        const auto tooLarge = [&path] {
            return LoadFailure{errValueTooLarge, vb::translated("The compressed report \"%1\" unpacks to more than %2 MB; it is not opened.")
                                                     .arg(path)
                                                     .arg(MaxArchiveTotalBytes / (1024 * 1024))};
        };
        if (!zip.open(bytes, error) || !zip.read(QString::fromLatin1(ArchiveDocumentEntry), document, error)) {
            failure = zip.overBudget() ? tooLarge()
                                       : LoadFailure{errBadArchive, vb::translated("The compressed report \"%1\" cannot be unpacked: %2").arg(path, error)};
            return false;
        }
        if (!parseDocument(doc, document, failure))
            return false;
        const PictureReader pictures = [&zip](const QString& entry, QByteArray& out) {
            QString ignored;
            return entry.startsWith(QLatin1String("pictures/")) && zip.read(entry, out, ignored);
        };
        if (ReportXmlReader::load(report, doc, &pictures, failure))
            return true;
        if (zip.overBudget())
            failure = tooLarge();
        return false;
    }
    if (!parseDocument(doc, bytes, failure) || !ReportXmlReader::load(report, doc, nullptr, failure))
        return false;
    // The pictures beside it, when there are any: a side file that is no
    // regular file or too large is left out and said so.
    QByteArray sideFile;
    LoadFailure sideFailure;
    if (readNamedFile(pictureSideFilePath(path), MaxReportFileBytes, sideFile, sideFailure))
        report.setOleImagesLoaded(applyPictureSideFile(report, sideFile).objectFrames > 0);
    else if (sideFailure.number != errFileNotFound && notice)
        *notice = vb::translated("The pictures beside the report \"%1\" are left out: %2").arg(path, sideFailure.message);
    return true;
}

bool saveReportFile(const Report& report, const QString& path, QString& error)
{
    pugi::xml_document doc;
    QByteArray bytes;
    if (isArchivePath(path)) {
        PictureList pictures;
        writeReportDocument(report, doc, &pictures);
        std::vector<std::pair<QString, QByteArray>> entries;
        entries.reserve(pictures.entries.size() + 1);
        entries.emplace_back(QString::fromLatin1(ArchiveDocumentEntry), serialize(doc));
        for (auto& picture : pictures.entries)
            entries.push_back(std::move(picture));
        if (!writeZip(entries, bytes, error))
            return false;
    } else {
        writeReportDocument(report, doc, nullptr);
        bytes = serialize(doc);
    }
    QSaveFile file(path);
    return writeNewFile(file, bytes, error) && commitNewFile(file, error);
}

bool writeNewFile(QSaveFile& file, const QByteArray& bytes, QString& error)
{
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int reason = errno;
        // The new file is made beside the old one first: a folder that takes
        // no new file refuses the save even where the old file is writable.
        const QFileInfo target(file.fileName());
        const QString folder = target.absolutePath();
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
            error = vb::translated("the folder \"%1\" is read-only").arg(folder);
        else if (target.isDir())
            // The save file refuses a folder without asking the system, in
            // its own English words: the system's reason speaks the user's
            // language.
            error = vb::SystemErrorText(EISDIR);
        else
            error = reason != 0 ? vb::SystemErrorText(reason) : file.errorString();
        return false;
    }
    // Written straight to the new file, so that a failure keeps its reason
    // (a full disk, a quota, the size limit): the buffered file forgets it
    // when part of the bytes was written.
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(file.handle(), data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = vb::SystemErrorText(written < 0 ? errno : ENOSPC);
            file.cancelWriting();
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool commitNewFile(QSaveFile& file, QString& error)
{
    errno = 0;
    if (file.commit())
        return true;
    // Closing and renaming fail with the system's reason too.
    const int reason = errno;
    error = reason != 0 ? vb::SystemErrorText(reason) : file.errorString();
    return false;
}

} // namespace engine
