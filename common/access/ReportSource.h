#pragma once
// The source database of a conversion: the report exports of a folder or a
// single export file.
//
//  - a folder: its regular files whose first lines are those of a report
//    export, whatever their extension (".bas", ".report", ".txt", ...), in
//    its sub-folder "reports" when there is one (the
//    "<name>.accdb.src/reports" layout of version-control add-ins for
//    Access), else in the folder itself; sub-folders are not searched;
//  - a file: one export of any extension; the database holds that report,
//    and a report it names (a subreport) is found among the exports beside
//    the file, as in a folder.
//
// A report's name is its file's base name with every "%" and two hex digits
// decoded as one byte of UTF-8, in the composed form (composedName). Reports are listed in ascending order of
// name, ignoring case. Two exports of one name (".bas" and ".txt" of one
// report, or "Case.bas" and "case.bas": Access knows a name without its
// case) are one report: the first by file name is read, the others are
// kept as left out.
//
// The print settings a version-control tool keeps beside an export,
// "<base name>.json" or "<base name>.pv", belong to its report
// (PrintSettings.h); they are no other file of the folder. A folder or a
// link to one of that name is taken as well, to be named with its report.
// The exports of Access's other objects that the tools keep beside the
// reports (forms, queries, modules, class modules, macros) are listed
// apart from the files that are no export at all.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace msaccess {

// A folder with more entries than this is no source: it is refused before
// anything of it is read. Access keeps at most 32,768 objects in a
// database; each has its export and two settings files at the most.
constexpr qsizetype kMaxFolderEntries = 131072;
// The entries of a folder read (and files looked into) between two calls
// of the program's poll.
constexpr qsizetype kFolderEntriesBetweenPolls = 256;
// The poll called while a folder or an export (ExportReader.h) is read, so
// that a program can answer its other callers and stop the reading (by
// throwing) in a large folder or file; empty for none.
void SetFolderReadingPoll(std::function<void()> poll);
void pollFolderReading();

// The name in Unicode's composed form (NFC): names from the file system
// (which may spell "Ü" as "U" and a combining mark, as zips made on some
// systems leave them) and names from an export compare in it.
QString composedName(const QString& name);

// An entry of a source folder that bears a file's name but cannot be read
// as one; named by its kind rather than passed over.
struct UnreadEntry {
    enum class Kind { PipeOrDevice, LinkLoop, Unreadable };
    QString path;
    Kind kind;
};

struct ReportEntry {
    QString name;
    QString path;
    QString printSettings; // the ".json" beside the export, or ""
    QString pageSettings;  // the ".pv" beside the export, or ""
    QStringList leftOut;   // further exports of the same name, not read
};

class ReportSource {
public:
    // Throws errFileNotFound for a missing path and errUnrecognizedFormat
    // for a file that is no export; an empty folder has no reports.
    static std::shared_ptr<ReportSource> open(const QString& path);

    QString path() const { return m_path; }
    const QList<ReportEntry>& reports() const { return m_reports; }
    // The files of a folder that are no exports (nor print settings).
    const QStringList& otherFiles() const { return m_otherFiles; }
    // The files of a folder that hold Access's other objects.
    const QStringList& otherObjects() const { return m_otherObjects; }
    // Print settings of a folder that no report reads (no export of their
    // name, or a second file of one kind for one report).
    const QStringList& unreadSettings() const { return m_unreadSettings; }
    // The entries of a folder that are not read: named pipes, devices,
    // sockets, loops of links and files that cannot be opened (sub-folders
    // and print settings are not among them), in the order of their names.
    const QList<UnreadEntry>& unreadEntries() const { return m_unreadEntries; }
    // The entry of a name: the one spelt exactly so, else the first that
    // matches ignoring case; for a single file, then the exports beside it;
    // nullptr for none.
    const ReportEntry* find(const QString& name) const;
    // For a report find does not know: why, when an entry of its name in
    // the folder is a pipe, a folder, a device or a loop of links ("The file
    // ... is not used: it is a named pipe."); "" otherwise.
    QString whyNotFound(const QString& name) const;

private:
    static const ReportEntry* findIn(const QList<ReportEntry>& entries, const QString& name);

    QString m_path;
    QString m_folder; // the folder the exports were looked for in
    QList<ReportEntry> m_reports;
    QStringList m_otherFiles;
    QStringList m_otherObjects;
    QStringList m_unreadSettings;
    QList<UnreadEntry> m_unreadEntries;
    bool m_singleFile = false;
    // The exports beside a single file, read at the first name it lacks.
    mutable std::optional<QList<ReportEntry>> m_beside;
};

// "A%2FB" -> "A/B"; a "%" without two hex digits stays as it is; bytes
// that are no UTF-8 are read as Windows-1252.
QString decodeReportFileName(const QString& baseName);

} // namespace msaccess
