#pragma once
// Reading and writing report files: ".tlp" (report definition, XML),
// ".tlt" (template, the same XML) and ".tlz" (zip, see ReportArchive.h).
// Saving goes through a temporary file beside the target that replaces it
// only when completely written.

#include "common/engine/ReportXml.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

namespace engine {

class Report;

// Largest report file the engine reads.
constexpr qint64 MaxReportFileBytes = 512LL * 1024 * 1024;

bool isArchivePath(const QString& path);
// Whether path names a regular file to read; otherwise the failure says
// what it is: missing (errFileNotFound: nothing at the name), a folder,
// pipe, socket, device or loop of symbolic links (errNotReport), which is
// never opened, or a name that cannot be followed (errFileRead).
bool checkReportFilePath(const QString& path, LoadFailure& failure);

// Every file a report names (the report itself, its picture side file, a
// sub-report, a picture, a linked document, its database) is read only
// when it is a regular file (a link to one counts): a pipe waits for a
// writer, a device may never end. The sentence that says so, naming the
// file and what it is (a folder, a named pipe, a socket, a device), in the
// user's language; empty for a regular file or a missing path.
QString notAFileText(const QString& path);
// Opens such a file of at most `maxBytes` for reading into `file`, judged
// by what was opened: a name that vanished before the open is missing, one
// given to a pipe meanwhile is no file. `mode` is the kind of file the name
// held, `error` the system's reason when it could not be read (0 when the
// file's errorString says it).
struct RegularFileOpen {
    enum class Result { Opened, Missing, NotAFile, TooLarge, Unreadable };
    Result result = Result::Missing;
    quint32 mode = 0;
    int error = 0;
};
RegularFileOpen openRegularFile(const QString& path, qint64 maxBytes, QFile& file);
// The same, the failure worded: missing (errFileNotFound), no regular file
// (errNotReport), too large (errValueTooLarge), unreadable (errFileRead).
bool openNamedFile(const QString& path, qint64 maxBytes, QFile& file, LoadFailure& failure);
// What an opened file holds, read a piece at a time up to `maxBytes` + 1
// bytes (one more says it is too large); memory grows with what is read,
// not with the bound. False when the read fails (see file.errorString()).
bool readBounded(QFile& file, qint64 maxBytes, QByteArray& bytes);
// The whole of such a file, within the same bound.
bool readNamedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, LoadFailure& failure);

// Entries of a folder read at most when a file is looked for ignoring case.
constexpr qsizetype MaxFolderEntriesSearched = 10000;
// The path of the file in `folder` whose name is one of `names` ignoring
// case (an earlier name before a later one), or "" when none is. At most
// `maxEntries` entries of the folder are read, so a huge folder is not
// listed whole; `read`, when given, takes how many were.
QString findFileIgnoringCase(const QString& folder, const QStringList& names,
                             qsizetype maxEntries = MaxFolderEntriesSearched, qsizetype* read = nullptr);

// `notice`, when given, takes what was left out of an opened report (its
// side file, when that is no regular file or too large).
bool loadReportFile(Report& report, const QString& path, LoadFailure& failure, QString* notice = nullptr);
bool saveReportFile(const Report& report, const QString& path, QString& error);

// The two steps of writing a file through a temporary file beside it:
// every byte written straight to the open file, then the temporary file put
// in place. False with the system's reason in the user's language (a full
// disk, a quota, a read-only folder); a file that failed is discarded.
bool writeNewFile(QSaveFile& file, const QByteArray& bytes, QString& error);
bool commitNewFile(QSaveFile& file, QString& error);

} // namespace engine
