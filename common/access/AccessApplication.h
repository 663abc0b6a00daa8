#pragma once
// The Access application object of a conversion, in-process over a source
// database of report exports: CurrentDb, DoCmd, Reports, hWndAccessApp and
// Quit with the members the converter calls.

#include "common/access/AccessForms.h"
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
    // acForm closes (and so discards) a temporary form.
    void Close(int objectType, const QString& name, int save = acSaveNo);
    // Makes an open form (objectType acForm) the active one; error 2489 for
    // a form that is not open.
    void SelectObject(int objectType, const QString& name);
    void Restore() {}
    // acCmdSelectAll selects every control of the active form; acCmdCopy
    // copies the selected controls into the application's picture slot
    // (error 2046 without an active form or selection); other commands are
    // error 2046.
    void RunCommand(int command);

private:
    friend class AccessApplication;
    explicit DoCmdObject(AccessApplication* app) : m_app(app) {}
    AccessApplication* m_app;
    QString m_activeForm;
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

    // A new temporary form, open in design view ("Form1", "Form2", ...).
    std::shared_ptr<Form> CreateForm();
    // A control on an open form: acImage or acObjectFrame in the detail
    // section; a size below 0 leaves Access's own (1440 x 1440 twips).
    // Error 2489 for a form that is not open, 2101 for another kind.
    std::shared_ptr<FormControl> CreateControl(const QString& formName, int controlType, int section = acDetail,
                                               const QString& parent = QString(), const QString& column = QString(),
                                               int left = -1, int top = -1, int width = -1, int height = -1);
    const PictureSlot& pictureSlot() const { return m_slot; }
    int FormsCount() const { return int(m_forms.size()); }

private:
    friend class DoCmdObject;
    std::shared_ptr<dao::Database> m_db;
    DoCmdObject m_doCmd{this};
    // The open report of a name: spelt exactly so, else ignoring case.
    std::map<QString, std::shared_ptr<Report>>::const_iterator findOpen(const QString& name) const;
    std::map<QString, std::shared_ptr<Report>> m_open; // by the export's own name
    std::map<QString, std::shared_ptr<Form>> m_forms;   // by upper-case name
    int m_formsMade = 0;
    PictureSlot m_slot;
    bool m_quit = false;
};

} // namespace msaccess
