#pragma once
// Reading and writing report files: ".tlp" (report definition, XML),
// ".tlt" (template, the same XML) and ".tlz" (zip, see ReportArchive.h).
// Saving goes through a temporary file beside the target that replaces it
// only when completely written.

#include "common/engine/ReportXml.h"

#include <QSaveFile>
#include <QString>

namespace engine {

class Report;

// Largest report file the engine reads.
constexpr qint64 MaxReportFileBytes = 512LL * 1024 * 1024;

bool isArchivePath(const QString& path);
// Whether path names a regular file to read; otherwise the failure says
// what it is: missing (errFileNotFound), or a folder, pipe, socket or
// device (errNotReport), which is never opened.
bool checkReportFilePath(const QString& path, LoadFailure& failure);
bool loadReportFile(Report& report, const QString& path, LoadFailure& failure);
bool saveReportFile(const Report& report, const QString& path, QString& error);

// The two steps of writing a file through a temporary file beside it:
// every byte written straight to the open file, then the temporary file put
// in place. False with the system's reason in the user's language (a full
// disk, a quota, a read-only folder); a file that failed is discarded.
bool writeNewFile(QSaveFile& file, const QByteArray& bytes, QString& error);
bool commitNewFile(QSaveFile& file, QString& error);

} // namespace engine
