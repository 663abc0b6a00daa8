#pragma once
// The main window's side of the structure views: the active report window
// as the views read it and as their handlers select in it, and the main
// window as the handlers ask it.

#include "editor/sidepanel/StructureEvents.h"
#include "editor/sidepanel/StructureWindow.h"

#include <functional>


class frmMainFrame;
class frmReportEditor;

// A report window seen by the structure views; retargeted to the active
// window before each use.
class ReportStructureWindow : public StructureWindow, public StructureEditor {
public:
    void SetWindow(frmReportEditor* editor) { m_editor = editor; }
    // Ends an open grid edit before a view changes the selection.
    void SetCommitEdit(std::function<void()> commit) { m_commitEdit = std::move(commit); }
    frmReportEditor* Window() const { return m_editor; }

    engine::Report* StructureReport() const override;
    bool BandShown(int sectionType) const override;
    QString ObjListState() const override;
    void SetObjListState(const QString& state) override;

    void SelectControls(bool invert, int index) override;
    void SelectSectionBand(bool invert, int index) override;
    void SelectControlByName(const QString& name) override;
    void SelectSectionAndShow(int sectionType) override;
    void SelectControlGroup(int group) override;
    void ToggleControlSelected(const QString& name) override;
    bool ControlSelected(const QString& name) const override;
    bool GroupSelected(int group) const override;
    bool PreviewVisible() const override;
    void RepaintPreview() override;

private:
    // A pending grid edit goes to what it was editing, not to the new
    // selection.
    void commitEdit() const
    {
        if (m_commitEdit)
            m_commitEdit();
    }

    frmReportEditor* m_editor = nullptr;
    std::function<void()> m_commitEdit;
};

class MainFrameStructure : public StructureEventHost {
public:
    explicit MainFrameStructure(frmMainFrame& frame);

    // The active report window in both faces; nullptr when none.
    ReportStructureWindow* Active();
    StructureEvents& Events() { return m_events; }

    StructureEditor* ActiveStructureEditor() override { return Active(); }
    bool ShiftKeyDown() override;
    void UpdateEditMenu() override;
    bool DeleteEnabled() override;
    void DeleteSelection() override;
    bool SelectionVisibleInEditor() override;
    void PopupStructMenu(bool visibleChecked, float x, float y) override;

private:
    frmMainFrame& m_frame;
    ReportStructureWindow m_window;
    StructureEvents m_events;
};
