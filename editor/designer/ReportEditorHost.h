#pragma once
// What a report window asks of the main window around it: the designer
// area it lives in, the active-editor reference, the report tabs, the save
// dialog, the toolbar and menu state, the recent files, and what its mouse
// and key handling asks (DesignerServices). The views beside the window (the
// property model, the grid, its dialogs, the expression editor, the side
// panel) are handed out as they are (Views) and asked directly. The main
// window implements it; a window made without a main window (the
// benchmarks) gets a host of its own that keeps the state a main window
// would show and asks nobody.

#include "editor/interaction/DesignerServices.h"
#include "editor/properties/SelectionModel.h"

#include <QString>
#include <QVariant>
#include <QtCore/qnamespace.h>

class QWidget;
class frmReportEditor;

namespace engine {
class Report;
}

class ReportEditorHost : public interaction::DesignerServices {
public:
    ~ReportEditorHost() override = default;

    // The main window's designer area (its "picForm"); report windows are
    // its children. nullptr: the windows stand alone.
    virtual QWidget* DesignerArea() = 0;

    // The active report window, kept in the editor session the host
    // serves. editor steps back (deactivated, closed or destroyed): when it
    // is the active one, no window is active after.
    virtual void SetActiveEditor(frmReportEditor* editor) = 0;
    virtual void ClearActiveEditor(frmReportEditor* editor) = 0;
    virtual frmReportEditor* ActiveEditor() = 0;

    virtual void InsertReportTab(engine::Report* report) = 0;
    virtual void RemoveReportTab(qint32 reportId) = 0;
    virtual void SetReportTabToolTip(qint32 reportId, const QString& text) = 0;

    // The save dialog for the report of editor: fileName is the proposed
    // name ("" proposes the report's file name, else its "Name", and is
    // filled in), zipped the report's "ZippedFile" (a ".tlp" choice then
    // becomes ".tlz"). The chosen path, "" when the user cancelled.
    virtual QString AskSaveFileName(frmReportEditor* editor, QString& fileName, bool& zipped) = 0;

    virtual void UpdateFileMenu() = 0;
    // Main toolbar buttons by command key ("UNDO", "PREVIEW", "LAYOUT" ...).
    virtual void SetToolbarButtonEnabled(const QString& key, bool enabled) = 0;
    virtual void SetToolbarButtonValue(const QString& key, int value) = 0;
    // Menu items by key path ("FILE|PREVIEW", "VIEW|LAYOUT").
    virtual bool MenuChecked(const QString& path) = 0;
    virtual void SetMenuChecked(const QString& path, bool checked) = 0;

    virtual void AddRecentFile(const QString& fileName) = 0;
    // A report was saved under fileName (an automation client waiting for
    // the editor learns the outcome from it).
    virtual void ReportSaved(const QString& fileName) = 0;
};

// The host every window uses unless it is given one: the main window once
// the program installs it, else the host of a window alone.
ReportEditorHost& DefaultReportEditorHost();
void SetDefaultReportEditorHost(ReportEditorHost* host);
