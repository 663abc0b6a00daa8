#pragma once
// The converter's automation class Application: the window for a client
// (Show), the automation run (Start), its log, the owner contract and the
// list of converted subreports.

#include "converter/ConversionOwner.h"

#include "common/vb/Variant.h"

#include <QString>

#include <optional>

namespace converter {

class Application : public ConversionOwner {
public:
    // Opens the converter window when Access 97 ("8") is installed; the
    // installation check shows its message otherwise.
    void Show();

    // The automation run: every report of the database whose upper-cased
    // name matches the upper-cased filter (Like) is converted into the
    // target directory; returns when the run has ended. Its log lies in the
    // target from the first line on. Nothing waits for a person: message
    // windows become log lines. A report that cannot be read is logged and
    // the run goes on; a failure that ends the run (Access missing or
    // refusing the source, the work database missing) is logged and
    // returned. A client passes the defaults "", "Admin", "", "", "*" and
    // "8" itself.
    std::optional<vb::Error> Start(const QString& Database, const QString& SystemDB, const QString& User,
                                   const QString& Password, const QString& TargetDirectory,
                                   const QString& ReportFilter, const QString& AccessVersion);

    // Appends one line "dd-mm-yyyy hh:nn:ss  message" (CR LF, UTF-8)
    // to the log "TLCnv.LOG" in the log folder; newLog empties it first,
    // except a log that holds the lines of this object's last run: those
    // stay (its failures would be lost), the new lines follow them; the
    // next Start begins its own log. Failures lose the line and are not
    // reported.
    void AddMsg(const QString& message, bool newLog);
    void AddMsg(const QString& message) override { AddMsg(message, false); }
    bool Attended() const override { return false; }

    // Names of the subreports converted so far, joined by "|".
    QString SubReports() const { return m_subReports; }
    void AddSubReport(const QString& reportName);

    // The log folder from a run's target directory: the directory, or the
    // user's state folder (UserLogFolder) when it is empty, with "/"
    // appended and doubled separators made single.
    void SetLogFolder(const QString& targetDirectory);
    // The folder the log is written to; before any run, the user's state
    // folder (UserLogFolder).
    QString LogFolder() const;
    QString LogPath() const;

private:
    QString m_logFolder;
    QString m_runLog; // the log that holds the last run's lines
    QString m_subReports;
};

} // namespace converter
