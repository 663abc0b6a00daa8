#pragma once
// The converter's automation class Application: its log, the owner
// contract and the list of converted subreports. Show and Start belong to
// the conversion run.

#include "converter/ConversionOwner.h"

#include <QString>

namespace converter {

class Application : public ConversionOwner {
public:
    // Appends one line "dd-mm-yyyy hh:nn:ss  message" (CR LF, Windows-1252)
    // to the log "TLCnv.LOG" in the log folder; newLog empties it first.
    // Failures lose the line and are not reported.
    void AddMsg(const QString& message, bool newLog);
    void AddMsg(const QString& message) override { AddMsg(message, false); }

    // Names of the subreports converted so far, joined by "|".
    QString SubReports() const { return m_subReports; }
    void AddSubReport(const QString& reportName);

    // The log folder from a run's target directory: the directory, or the
    // program's folder when it is empty, with "/" appended and doubled
    // separators made single.
    void SetLogFolder(const QString& targetDirectory);
    // The folder the log is written to; before any run, the program's folder.
    QString LogFolder() const;
    QString LogPath() const;

private:
    QString m_logFolder;
    QString m_subReports;
};

} // namespace converter
