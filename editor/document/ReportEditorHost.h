#pragma once
// What a report window asks of the main window around it: the designer
// area it lives in, the active-editor reference, the report tabs, the save
// dialog, the busy mark, the side-panel pages, the toolbar and menu state,
// the property grid, and the recent files. The main window implements it;
// every member has a harmless default, so a window also runs without one
// (tests, the benchmark).

#include <QString>

class QWidget;
class frmReportEditor;

namespace engine {
class Report;
}

class ReportEditorHost {
public:
    virtual ~ReportEditorHost() = default;

    // The main window's designer area (its "picForm"); report windows are
    // its children. nullptr: the windows stand alone.
    virtual QWidget* DesignerArea() { return nullptr; }

    virtual void SetActiveEditor(frmReportEditor* /*editor*/) {}
    virtual void ClearActiveEditor() {}
    virtual frmReportEditor* ActiveEditor() { return nullptr; }

    virtual void InsertReportTab(engine::Report* /*report*/) {}
    virtual void RemoveReportTab(qint32 /*reportId*/) {}
    virtual void SetReportTabToolTip(qint32 /*reportId*/, const QString& /*text*/) {}
    virtual void SetReportTabCaption(qint32 /*reportId*/, const QString& /*text*/) {}

    // The chosen path, "" when the user cancelled.
    virtual QString AskSaveFileName(frmReportEditor* /*editor*/, QString& /*fileName*/, bool& /*zipped*/) { return {}; }
    // Nested busy mark.
    virtual void SetBusy(bool /*busy*/) {}

    // Side-panel page bits (see MainWindowInterface.h).
    virtual int GetPanelPages() { return 2 | 8; }
    virtual void SetPanelPages(int /*bits*/, bool /*add*/, bool /*force*/, bool /*replace*/) {}

    virtual void UpdateEditMenu() {}
    virtual void UpdateFileMenu() {}
    virtual void UpdateCommandState() {}
    // Main toolbar buttons by command key ("UNDO", "PREVIEW", "LAYOUT" ...).
    virtual void SetToolbarButtonEnabled(const QString& /*key*/, bool /*enabled*/) {}
    virtual void SetToolbarButtonValue(const QString& /*key*/, int /*value*/) {}
    // Menu items by key path ("FILE|PREVIEW", "VIEW|LAYOUT").
    virtual bool MenuChecked(const QString& /*path*/) { return false; }
    virtual void SetMenuChecked(const QString& /*path*/, bool /*checked*/) {}

    // The property grid.
    virtual void CommitPropertyEdit() {}
    virtual void HidePropertyEditors(bool /*focusGrid*/) {}
    // The property model re-reads the active window's selection.
    virtual void RefreshProperties(bool bOnlyProps, int SectionIndex);
    // The side panel's field list is filled again when the report's fields
    // changed (after a connection or record-source write).
    virtual void RefreshFieldListPane() {}

    // The side panel's groups list: refilled with the item of band Index
    // selected (a footer selects its header's item, -1 none); the text and
    // sort icon ("ASC", "DESC") of its selected item; an item selected by
    // key ("G" + band) together with its band; the focus.
    virtual void FillGroupList(int /*Index*/) {}
    virtual void SetSelectedGroupText(const QString& /*text*/) {}
    virtual void SetSelectedGroupIcon(const QString& /*icon*/) {}
    virtual void SelectGroupByKey(const QString& /*key*/) {}
    virtual void FocusGroupList() {}

    virtual void AddRecentFile(const QString& /*fileName*/) {}
    // A report was saved under fileName (an automation client waiting for
    // the editor learns the outcome from it).
    virtual void ReportSaved(const QString& /*fileName*/) {}
};

// The host every window uses unless it is given one: the main window once
// the program installs it, else a host with the defaults.
ReportEditorHost& DefaultReportEditorHost();
void SetDefaultReportEditorHost(ReportEditorHost* host);
