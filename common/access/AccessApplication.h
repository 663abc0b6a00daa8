#pragma once
// The Access application object of a conversion, in-process over a source
// database of report exports: CurrentDb, DoCmd, Reports, hWndAccessApp and
// Quit with the members the converter calls.

#include "common/access/AccessReport.h"
#include "common/access/Dao.h"

#include <QString>

#include <map>
#include <memory>

namespace msaccess {

inline constexpr int acReport = 3;
inline constexpr int acViewDesign = 1;
inline constexpr int acSaveNo = 2;

class AccessApplication;

class DoCmdObject {
public:
    void Echo(bool on) { m_echo = on; }
    void Hourglass(bool on) { m_hourglass = on; }
    bool echo() const { return m_echo; }
    bool hourglass() const { return m_hourglass; }
    // Reads the report's export; errReportNameUnknown for a name the
    // database lacks, errBrokenExport (file and line) for a broken export.
    void OpenReport(const QString& name, int view = acViewDesign);
    // Closes an open report (objectType acReport); closing one that is not
    // open does nothing, as in Access.
    void Close(int objectType, const QString& name, int save = acSaveNo);

private:
    friend class AccessApplication;
    explicit DoCmdObject(AccessApplication* app) : m_app(app) {}
    AccessApplication* m_app;
    bool m_echo = true;
    bool m_hourglass = false;
};

class AccessApplication {
public:
    // The application on a source database (a folder or an export file).
    explicit AccessApplication(std::shared_ptr<dao::Database> currentDb);
    AccessApplication(const AccessApplication&) = delete;
    AccessApplication& operator=(const AccessApplication&) = delete;

    dao::Database& CurrentDb();
    DoCmdObject& DoCmd() { return m_doCmd; }
    // An open report; errReportNotOpen (2451) for a name that is not open.
    std::shared_ptr<Report> Reports(const QString& name) const;
    int ReportsCount() const { return int(m_open.size()); }
    qint64 hWndAccessApp() const { return 0; }
    void Quit();
    bool quitted() const { return m_quit; }

private:
    friend class DoCmdObject;
    std::shared_ptr<dao::Database> m_db;
    DoCmdObject m_doCmd{this};
    std::map<QString, std::shared_ptr<Report>> m_open; // by upper-case name
    bool m_quit = false;
};

} // namespace msaccess
