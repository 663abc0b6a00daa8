/*
 * Path and file helpers: string-level joining and splitting of paths, existence checks through
 * QFileInfo, file identity through POSIX stat, and reading of text files. ReadTextFile opens the
 * file through the vb regular-file helpers and reads it within maxBytes, turning each failure into
 * a thrown vb::Error. It then hands the bytes to decodeText, which picks UTF-16, UTF-8 or
 * Windows-1252.
 */
#include "common/utility/UtilityFiles.h"

#include "common/vb/RegularFile.h"
#include "common/vb/Variant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>

namespace UtilityGlobal {
namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString decodeText(const QByteArray& bytes)
{
    // A byte-order mark names the encoding; otherwise UTF-8 when it is valid.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The mark is cut off before decoding. Stateless makes hasError cover this whole buffer, so a
    // lone byte 0xE9 fails UTF-8 and the bytes move on to Windows-1252.
    const QString text = utf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (!utf8.hasError())
        return text;
    // Windows-1252 is given the original bytes. When this Qt build does not know that encoding,
    // Latin-1 is used, which accepts any byte.
    QStringDecoder windows1252("windows-1252");
    if (windows1252.isValid())
        return windows1252(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

QString GetTempFolder()
{
    QString folder = QDir::tempPath();
    // A slash is appended only when the path does not already end in one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString CombinePath(const QString& folder, const QString& name)
{
    // end and begin mark the folder without its trailing separators and the name without its
    // leading ones. For example, folder "a/b//" and name "/c" give "a/b/c".
    qsizetype end = folder.size();
    while (end > 0 && isSeparator(folder[end - 1]))
        --end;
    qsizetype begin = 0;
    while (begin < name.size() && isSeparator(name[begin]))
        ++begin;
    // This check comes after trimming. An empty folder returns name untouched, leading separators
    // included, whereas a folder "/" trims to "" and still yields "/name".
    if (folder.isEmpty())
        return name;
    // A folder of only separators is the root.
    return folder.left(end) + QLatin1Char('/') + name.mid(begin);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool SameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat first {};
    struct stat second {};
    // When both stat calls succeed, device and inode decide. Otherwise the cleaned absolute paths
    // are compared as strings, which does not resolve links.
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

QString ReadTextFile(const QString& path, qint64 maxBytes)
{
    using Result = vb::FileOpening::Result;
    const QString source = QStringLiteral("ReadTextFile");
    QFile file;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(path, file, maxBytes);
    // Missing becomes error 53. Every other result that did not open becomes 75, with a text from
    // FileOpeningText.
    if (opening.result == Result::Missing)
        throw vb::Error(53, QStringLiteral("File not found: %1").arg(path), source);
    if (!opening.opened())
        throw vb::Error(75, vb::FileOpeningText(path, opening), source);
    QByteArray bytes;
    if (!vb::ReadBounded(file, maxBytes, bytes))
        throw vb::Error(75, QStringLiteral("Path/File access error: %1").arg(path), source);
    // Grown past the bound since it was opened.
    if (bytes.size() > maxBytes)
        throw vb::Error(75, vb::FileOpeningText(path, {Result::TooLarge, opening.mode, 0, maxBytes}), source);
    return decodeText(bytes);
}

bool SplitPath(const QString& path, PathParts& parts)
{
    parts = PathParts();
    parts.FullPath = path;
    // A rejected path still leaves FullPath set, because parts was reset and FullPath assigned
    // before this check.
    if (path.trimmed().isEmpty() || path.contains(QChar(0)))
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // With no slash, lastIndexOf gives -1, so Folder is "" and name is the whole path. Only "/"
    // splits; a backslash stays in the name.
    parts.Folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a leading dot in the base name: ".profile" has no extension, and "a.tar.gz"
    // gives "a.tar" and "gz".
    if (dot > 0) {
        parts.BaseName = name.left(dot);
        parts.Extension = name.mid(dot + 1);
    } else {
        parts.BaseName = name;
    }
    return true;
}

} // namespace UtilityGlobal
