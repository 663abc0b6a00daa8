#pragma once
// The report engine: one per process, made on first use. It opens, creates
// and closes reports and keeps the engine's global settings.
//
// Settings: "Version" (read only, the engine's version text) and
// "ShowErrorMessages" (Boolean, for this process) live in memory; any other
// name is an option the editor hands over and is kept in memory and in the
// registry under HKCU "SOFTWARE\VORLENK\Tabulon\5.0\Engine", so it survives
// a restart as the editor's own options do.
//
// OpenReport raises Error on this object, since no report exists yet when a
// file cannot be loaded. With "ShowErrorMessages" True and nothing connected
// to Error, the message is shown through the message hook, else the front
// end's message box, else the log.
//
// The front end (ReportFrontEnd.h) is the program's user interface for the
// engine: installed once by the program, not owned by the engine.

#include "common/engine/Report.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace engine {

class ReportFrontEnd;

class ReportList {
public:
    int Count() const { return int(m_reports.size()); }
    // The open report with that "ReportID"; nullptr when none.
    Report* Item(qint32 reportId) const;
    auto begin() const { return m_reports.begin(); }
    auto end() const { return m_reports.end(); }

private:
    friend class ReportEngine;
    std::vector<Report*> m_reports;
};

class ReportEngine : public QObject {
    Q_OBJECT
public:
    static ReportEngine* instance();

    QVariant GetSetting(const QString& name) const;
    void SetSetting(const QString& name, const QVariant& value);

    // A report from a file, or a new empty report when the name is empty;
    // nullptr (and Error) when the file cannot be loaded. A report some of
    // whose pictures are beyond the decoding budget opens with those
    // pictures as placeholders, and one Error (errPicturesNotShown) says how many.
    Report* OpenReport(const QString& fileName = QString());
    // A report closed while it is laid out or written (from an event that
    // its progress window let through) goes when that work has ended.
    void CloseReport(Report* report);
    // A report read for printing inside another (a sub-report): not listed
    // among the open reports; the caller deletes it. nullptr and an error
    // text when the file cannot be loaded; no Error event. `notice` takes
    // what the report opened without (its side file, when that is no
    // regular file, too large or unreadable), for the caller to tell.
    Report* loadDetachedReport(const QString& fileName, QString& error, QString* notice = nullptr);
    const ReportList& Reports() const { return m_list; }
    // Closes every open report; the engine stays usable.
    void Shutdown();

    // Shows a message in place of the front end (tests); empty puts the
    // front end's back.
    using MessageHook = std::function<void(qint32 number, const QString& description)>;
    static void setMessageHook(MessageHook hook);

    // nullptr runs the engine without a user interface.
    static void setFrontEnd(ReportFrontEnd* frontEnd);
    static ReportFrontEnd* frontEnd();

    static constexpr const char* SettingsKey = "SOFTWARE\\VORLENK\\Tabulon\\5.0\\Engine";

Q_SIGNALS:
    void Error(qint32 number, const QString& description);

private:
    ReportEngine();
    void reportError(qint32 number, const QString& description);

    ReportList m_list;
    qint32 m_nextId = 1;
    QHash<QString, QVariant> m_settings; // lower-case name
};

} // namespace engine
