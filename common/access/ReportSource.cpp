#include "common/access/ReportSource.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessTexts.h"
#include "common/access/ExportReader.h"
#include "common/vb/Ansi.h"
#include "common/vb/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace msaccess {
namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString composedName(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C);
}

QString decodeReportFileName(const QString& baseName)
{
    // A name is one name whether its file system or zip spelt its letters
    // composed or decomposed: reports are named composed.
    if (!baseName.contains(QLatin1Char('%')))
        return composedName(baseName);
    QByteArray bytes;
    const QByteArray utf8 = baseName.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '%' && i + 2 < utf8.size()) {
            const int hi = hexDigit(QChar(utf8[i + 1])), lo = hexDigit(QChar(utf8[i + 2]));
            if (hi >= 0 && lo >= 0) {
                bytes.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.append(utf8[i]);
    }
    return composedName(vb::IsUtf8(bytes) ? QString::fromUtf8(bytes) : vb::FromAnsi(bytes));
}

namespace {

// Every entry of a folder: files, folders, pipes, devices and links that
// lead nowhere.
constexpr QDir::Filters kAnyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool hasSuffix(const QFileInfo& f, const char* suffix)
{
    return f.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// The print settings of a folder by base name, so that finding those of
// each export costs one look, not a pass over all of them.
class SettingsIndex {
public:
    explicit SettingsIndex(const QList<QFileInfo>& settings)
    {
        for (const QFileInfo& f : settings) {
            const int kind = hasSuffix(f, "json") ? 0 : hasSuffix(f, "pv") ? 1 : -1;
            if (kind < 0)
                continue;
            const QString base = composedName(f.completeBaseName());
            if (!m_exact[kind].contains(base))
                m_exact[kind].insert(base, f.filePath());
            if (const QString folded = base.toCaseFolded(); !m_folded[kind].contains(folded))
                m_folded[kind].insert(folded, f.filePath());
        }
    }
    // "<base name>.<suffix>" beside an export, spelt exactly so, else
    // ignoring case; the first of the folder's order.
    QString of(const QFileInfo& report, const char* suffix) const
    {
        const int kind = qstrcmp(suffix, "json") == 0 ? 0 : 1;
        const QString base = composedName(report.completeBaseName());
        if (const auto exact = m_exact[kind].constFind(base); exact != m_exact[kind].cend())
            return *exact;
        return m_folded[kind].value(base.toCaseFolded());
    }

private:
    QHash<QString, QString> m_exact[2];
    QHash<QString, QString> m_folded[2];
};

ReportEntry entryOf(const QString& name, const QFileInfo& report, const SettingsIndex& settings)
{
    return {name, report.filePath(), settings.of(report, "json"), settings.of(report, "pv"), {}};
}

std::function<void()>& folderPoll()
{
    static std::function<void()> poll;
    return poll;
}

// Every entry of a folder (files, folders, pipes, devices, links that lead
// nowhere), read one at a time, in the order of their names. A folder of
// more entries than any source has is refused before anything of it is
// read, and the program's poll is called between pieces of the listing.
QList<QFileInfo> folderEntries(const QDir& dir)
{
    QList<QFileInfo> entries;
    QDirIterator it(dir.path(), kAnyEntry);
    while (it.hasNext()) {
        entries.append(it.nextFileInfo());
        if (entries.size() > kMaxFolderEntries)
            raise(errUnrecognizedFormat,
                  accessText("The folder '%1' holds more than %2 entries: no folder of report exports has that many, "
                             "and it is not read.")
                      .arg(dir.path())
                      .arg(kMaxFolderEntries),
                  QStringLiteral("DAO.Workspace"));
        if (entries.size() % kFolderEntriesBetweenPolls == 0)
            pollFolderReading();
    }
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    return entries;
}

// The print settings files of a folder: regular files, and what bears
// their name without being one (a folder, a link to one, a pipe), so that
// it is named with its report rather than passed over.
QList<QFileInfo> settingsFiles(const QList<QFileInfo>& files, const QList<QFileInfo>& entries)
{
    QList<QFileInfo> settings;
    for (const QFileInfo& f : files)
        if (hasSuffix(f, "json") || hasSuffix(f, "pv"))
            settings << f;
    for (const QFileInfo& f : entries)
        if (!f.isFile() && (hasSuffix(f, "json") || hasSuffix(f, "pv")))
            settings << f;
    return settings;
}

// Version-control tools keep the other objects of a database beside the
// reports under these extensions (class modules, forms, queries, macros).
bool otherObjectByName(const QFileInfo& f)
{
    for (const char* suffix : {"cls", "frm", "form", "qry", "query", "sql", "mac", "macro", "mod"})
        if (hasSuffix(f, suffix))
            return true;
    return false;
}

void sortByName(QList<ReportEntry>& reports)
{
    std::stable_sort(reports.begin(), reports.end(), [](const ReportEntry& a, const ReportEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

bool isPrintSettingsName(const QFileInfo& f)
{
    return hasSuffix(f, "json") || hasSuffix(f, "pv");
}

// The first bytes of a regular file; the kind is judged on the opened
// file, so a pipe is never waited for. Empty for anything else.
QByteArray startOf(const QString& path)
{
    QFile file;
    return vb::OpenRegularFileForReading(path, file).opened() ? file.read(4096) : QByteArray();
}

// Whether path is a regular file that begins as a report export.
bool isExport(const QString& path)
{
    return looksLikeExport(startOf(path));
}

struct FolderFiles {
    QStringList others;         // no export
    QStringList otherObjects;   // Access's other objects
    QStringList unreadSettings; // print settings no report reads
    QList<UnreadEntry> unread;  // entries that cannot be read as files
};

// What keeps an entry that is no regular file from being read; nothing for
// a folder (sub-folders are not searched) and a link that leads nowhere.
std::optional<UnreadEntry::Kind> unreadKind(const QFileInfo& f)
{
    struct stat status {};
    if (::stat(QFile::encodeName(f.filePath()).constData(), &status) != 0)
        return errno == ELOOP ? std::optional(UnreadEntry::Kind::LinkLoop)
               : errno == ENOENT ? std::nullopt
                                 : std::optional(UnreadEntry::Kind::Unreadable);
    if (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode))
        return std::nullopt;
    return UnreadEntry::Kind::PipeOrDevice;
}

// The report exports among the regular files of a folder, one per name
// (the first by file name; the others are noted as left out), and the rest.
void readFolder(const QDir& dir, QList<ReportEntry>& reports, FolderFiles* rest)
{
    // Version-control tools keep exports as ".bas", ".report", ".txt" and
    // more: a file is a report export by its first lines, not its name.
    const QList<QFileInfo> entries = folderEntries(dir);
    QList<QFileInfo> exports;
    QList<QFileInfo> files;
    QList<QFileInfo> otherObjects;
    qsizetype looked = 0;
    for (const QFileInfo& f : entries) {
        // Print settings of such a kind are named with their report.
        const bool named = rest && !isPrintSettingsName(f);
        if (!f.isFile()) {
            if (named)
                if (const std::optional<UnreadEntry::Kind> kind = unreadKind(f))
                    rest->unread.append({f.filePath(), *kind});
            continue;
        }
        if (++looked % kFolderEntriesBetweenPolls == 0)
            pollFolderReading();
        // The kind is judged on the opened file, so a pipe is never waited for.
        QFile file;
        const vb::FileOpening opening = vb::OpenRegularFileForReading(f.filePath(), file);
        // One gone since the listing is no longer there to name.
        if (!opening.opened() && named && opening.result != vb::FileOpening::Result::Missing) {
            rest->unread.append({f.filePath(), opening.result == vb::FileOpening::Result::NotAFile
                                                   ? UnreadEntry::Kind::PipeOrDevice
                                                   : UnreadEntry::Kind::Unreadable});
            continue;
        }
        const QByteArray start = opening.opened() ? file.read(4096) : QByteArray();
        if (looksLikeExport(start))
            exports << f;
        else if (otherObjectByName(f) || looksLikeOtherObject(start))
            otherObjects << f;
        else
            files << f;
    }
    const SettingsIndex settings(settingsFiles(files, entries));
    QList<ReportEntry> found;
    // Access knows a report's name without its case: "Case" and "case" are
    // one report, as two exports of one name are.
    QHash<QString, qsizetype> byName;
    for (const QFileInfo& f : std::as_const(exports)) {
        const QString name = decodeReportFileName(f.completeBaseName());
        const QString key = name.toCaseFolded();
        if (const auto same = byName.constFind(key); same != byName.cend()) {
            found[*same].leftOut << f.filePath();
            continue;
        }
        byName.insert(key, found.size());
        found.append(entryOf(name, f, settings));
    }
    reports += found;
    if (!rest)
        return;
    QSet<QString> taken;
    for (const ReportEntry& r : std::as_const(found))
        taken << r.printSettings << r.pageSettings;
    for (const QFileInfo& f : std::as_const(files))
        if (!taken.contains(f.filePath()))
            (isPrintSettingsName(f) ? rest->unreadSettings : rest->others).append(f.filePath());
    for (const QFileInfo& f : std::as_const(otherObjects))
        rest->otherObjects.append(f.filePath());
}

} // namespace

void SetFolderReadingPoll(std::function<void()> poll)
{
    folderPoll() = std::move(poll);
}

void pollFolderReading()
{
    if (const auto& poll = folderPoll())
        poll();
}

std::shared_ptr<ReportSource> ReportSource::open(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        raise(errFileNotFound, accessText("Could not find file '%1'.").arg(path), QStringLiteral("DAO.Workspace"));
    auto source = std::make_shared<ReportSource>();
    source->m_path = path;
    if (info.isDir()) {
        QDir dir(path);
        if (const QFileInfo sub(dir, QStringLiteral("reports")); sub.isDir())
            dir = QDir(sub.filePath());
        source->m_folder = dir.path();
        FolderFiles rest;
        readFolder(dir, source->m_reports, &rest);
        source->m_otherFiles = rest.others;
        source->m_otherObjects = rest.otherObjects;
        source->m_unreadSettings = rest.unreadSettings;
        source->m_unreadEntries = rest.unread;
    } else {
        source->m_singleFile = true;
        source->m_folder = info.absolutePath();
        // A pipe or a device is no export and is not waited for.
        if (!isExport(path))
            raise(errUnrecognizedFormat, accessText("Unrecognized database format '%1'.").arg(path),
                  QStringLiteral("DAO.Workspace"));
        // Its print settings lie beside it, as in a folder.
        const QDir folder = info.absoluteDir();
        const QList<QFileInfo> entries = folderEntries(folder);
        QList<QFileInfo> files;
        for (const QFileInfo& f : entries)
            if (f.isFile() && isPrintSettingsName(f))
                files << f;
        // In the order of their names ignoring case.
        std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
            const int folded = a.fileName().toLower().compare(b.fileName().toLower());
            return folded != 0 ? folded < 0 : a.fileName() < b.fileName();
        });
        ReportEntry entry = entryOf(decodeReportFileName(info.completeBaseName()), info,
                                    SettingsIndex(settingsFiles(files, entries)));
        entry.path = path;
        source->m_reports.append(entry);
    }
    sortByName(source->m_reports);
    return source;
}

const ReportEntry* ReportSource::findIn(const QList<ReportEntry>& entries, const QString& spelt)
{
    // Entries are named composed; the export may name them otherwise.
    const QString name = composedName(spelt);
    // The exact spelling first: the exports beside a single file may hold
    // names of its own that differ only in case.
    for (const ReportEntry& r : entries)
        if (r.name == name)
            return &r;
    for (const ReportEntry& r : entries)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QString ReportSource::whyNotFound(const QString& name) const
{
    if (m_folder.isEmpty())
        return QString();
    for (const QFileInfo& f : folderEntries(QDir(m_folder))) {
        if (f.isFile() || isPrintSettingsName(f)
            || decodeReportFileName(f.completeBaseName()).compare(composedName(name), Qt::CaseInsensitive) != 0)
            continue;
        if (const QString why = vb::NotARegularFileText(f.filePath()); !why.isEmpty())
            return why;
    }
    return QString();
}

const ReportEntry* ReportSource::find(const QString& name) const
{
    if (const ReportEntry* entry = findIn(m_reports, name))
        return entry;
    if (!m_singleFile)
        return nullptr;
    // A single export's subreports lie beside it, as Access exported them.
    if (!m_beside) {
        m_beside.emplace();
        readFolder(QFileInfo(m_path).absoluteDir(), *m_beside, nullptr);
        sortByName(*m_beside);
    }
    return findIn(*m_beside, name);
}

} // namespace msaccess
