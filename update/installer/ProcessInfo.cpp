/*
 * Reads a /proc-style folder into process entries with image names and counts the entries that
 * match a Like pattern. ProcessInfo keeps the list from its ProcessSource and reloads it on the
 * first count or when asked. A failed listing makes every count 1.
 */
#include "update/installer/ProcessInfo.h"

#include "common/utility/UtilityDialogs.h"
#include "common/vb/Like.h"
#include "common/vb/RegularFile.h"
#include "common/vb/Variant.h"
#include "update/check/UpdateTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace {

QByteArray readStart(const QString& path, qint64 maximum)
{
    // The system's files tell no size: read what they hold, not the bound.
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened or read gives an empty array, so executableOf moves on to its
    // next source.
    if (!file.open(QIODevice::ReadOnly) || !vb::ReadBounded(file, maximum - 1, bytes))
        return QByteArray();
    return bytes;
}

QString executableOf(const QString& processFolder)
{
    QString target = QFile::symLinkTarget(processFolder + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        // The kernel adds " (deleted)" to the link of an executable removed since it started;
        // taking it out keeps the image name matchable.
        target.remove(QStringLiteral(" (deleted)"));
        return target;
    }
    const QByteArray commandLine = readStart(processFolder + QStringLiteral("/cmdline"), 4096);
    // Arguments are separated by NUL. With no NUL, indexOf gives -1 and left keeps the whole text.
    // For example, "/usr/bin/tledt56\0-x\0" gives "/usr/bin/tledt56".
    const QByteArray first = commandLine.left(commandLine.indexOf('\0'));
    if (!first.isEmpty())
        return QFile::decodeName(first);
    return QString::fromUtf8(readStart(processFolder + QStringLiteral("/comm"), 256)).trimmed();
}

} // namespace

QString ImageNameOf(const QString& executablePath)
{
    const QString name = executablePath.mid(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty())
        return name;
    // A dot at position 0 is not an extension. "/usr/bin/tledt56" gives "tledt56.exe",
    // "tledt56.exe" stays as it is, ".hidden" gives ".hidden.exe", and a path ending in "/" gives
    // "", which the caller skips.
    return name.lastIndexOf(QLatin1Char('.')) > 0 ? name : name + QStringLiteral(".exe");
}

bool ProcFsProcessSource::listProcesses(QList<ProcessEntry>& processes, int& errorNumber)
{
    const QDir root(m_root);
    if (!root.exists()) {
        // A missing root leaves the caller's list as it was.
        errorNumber = ENOENT;
        return false;
    }
    processes.clear();
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 id = entry.toLongLong(&numeric);
        // Only numeric folder names are processes; entries such as "self" are skipped.
        if (!numeric)
            continue;
        const QString image = ImageNameOf(executableOf(root.filePath(entry)));
        if (!image.isEmpty())
            processes.append({id, image});
    }
    return true;
}

void ProcessInfo::LoadProcessList()
{
    QList<ProcessEntry> listed;
    int errorNumber = 0;
    if (!m_source.listProcesses(listed, errorNumber)) {
        // m_loaded and the list stay as they were. With no earlier success the next count lists
        // again; after an earlier success, a count without refresh keeps returning 1.
        m_failed = true;
        UtilityGlobal::ShowMessageBox(
            UpdateText("Error occurred calling WTSEnumerateProcesses. Check the Platform SDK error codes in the "
                       "MSDN Documentation for more information.",
                       m_language),
            UtilityGlobal::mbOKOnly + UtilityGlobal::mbCritical, UpdateText("Error ", m_language) + QString::number(errorNumber));
        return;
    }
    m_failed = false;
    m_loaded = true;
    m_processes = listed;
}

qint16 ProcessInfo::CountProcesses(const QString& pattern, bool refresh)
{
    QString wanted = pattern;
    if (wanted == QLatin1String("<current application>"))
        wanted = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".exe");
    if (!m_loaded || refresh)
        LoadProcessList();
    if (m_failed)
        return 1;
    // The pattern is read once for all processes: a long one costs its
    // length once, not once per process.
    std::optional<vb::LikePattern> like;
    try {
        // The pattern and each image name are both lowercased, so matching ignores case.
        like.emplace(wanted.toLower());
    } catch (const vb::Error&) {
        return 0; // a malformed pattern matches nothing
    }
    qint16 count = 0;
    for (const ProcessEntry& process : m_processes) {
        if (like->Matches(process.imageName.toLower()))
            ++count;
    }
    return count;
}
