// The structure views in the main window: the selector on the first main
// toolbar and the tree on the side panel's structure page report picks,
// delete requests and mouse actions; the handlers select in the active
// report window. The property model's refresh feeds both views.

#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/mainwindow/MainFrameStructure.h"

#include "common/controls/TreeView.h"
#include "common/controls/cZCMenuBar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityInput.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/properties/TablProperties.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureSelection.h"
#include "editor/propertygrid/PropertyGridView.h"

// --- The report window as the views see it ---

engine::Report* ReportStructureWindow::StructureReport() const
{
    return m_editor ? m_editor->Document().Report() : nullptr;
}

bool ReportStructureWindow::BandShown(int sectionType) const
{
    // The report's own data answers, not the band widgets: the tree of a
    // report just opened is built before its bands are laid out.
    return m_editor && m_editor->Document().BandShown(sectionType);
}

QString ReportStructureWindow::ObjListState() const
{
    return m_editor ? m_editor->ObjListState() : QString();
}

void ReportStructureWindow::SetObjListState(const QString& state)
{
    if (m_editor)
        m_editor->SetObjListState(state);
}

// Commits any pending property-grid edit (the callback set in the MainFrameStructure constructor)
// before the selection moves. m_editor is not checked here, so this and the other Select methods
// below may only be called on the window that Active() returned non-null.
void ReportStructureWindow::SelectControls(bool invert, int index)
{
    commitEdit();
    m_editor->Tools().Selection().SelectControls(invert, index);
}

void ReportStructureWindow::SelectSectionBand(bool invert, int index)
{
    commitEdit();
    m_editor->Tools().Selection().SelectSectionBand(invert, index);
}

void ReportStructureWindow::SelectControlByName(const QString& name)
{
    commitEdit();
    m_editor->Tools().Selection().SelectControlByName(name);
}

void ReportStructureWindow::SelectSectionAndShow(int sectionType)
{
    commitEdit();
    m_editor->Tools().Selection().SelectSectionAndShow(sectionType);
}

void ReportStructureWindow::SelectControlGroup(int group)
{
    commitEdit();
    m_editor->Tools().Selection().SelectControlGroup(group);
}

// Looks the control up by name in the report's controls, maps it through DesignLink to its index
// among the editor's design controls, and flips that one control's selection, leaving all others
// as they are. An unknown name, a missing report or an unlinked control returns without any
// change.
void ReportStructureWindow::ToggleControlSelected(const QString& name)
{
    commitEdit();
    engine::ReportControl* control =
        m_editor->Document().Report() ? m_editor->Document().Report()->Controls()->Item(name) : nullptr;
    if (!control)
        return;
    const qint16 index = qint16(m_editor->Document().DesignLink(*control));
    TablControl* design = m_editor->TablCtl(index);
    if (!design)
        return;
    design->setSelected(!design->Selected());
    // The control added is the reference, as after a Shift-click on the
    // canvas; one taken away hands it on. The read-out follows it.
    m_editor->SetLastSelectedControl(design->Selected() ? index : m_editor->FirstSelectedControl());
    m_editor->Tools().Selection().MarkLastSelectedControl();
}

// False when there is no editor, no report, no control of that name or no design control linked to
// it; otherwise it reports the design control's own selection flag.
bool ReportStructureWindow::ControlSelected(const QString& name) const
{
    engine::ReportControl* control =
        m_editor && m_editor->Document().Report() ? m_editor->Document().Report()->Controls()->Item(name) : nullptr;
    const TablControl* design =
        control ? m_editor->TablCtl(m_editor->Document().DesignLink(*control)) : nullptr;
    return design && design->Selected();
}

// True only when the group has at least one design control and every one of them is selected. The
// scan runs over indices 1 to TablCtlUBound inclusive. Example: group 2 holds controls 3 and 5,
// with 3 selected and 5 not, so the loop returns false at 5. A group with no members, and any
// group <= 0, gives false.
bool ReportStructureWindow::GroupSelected(int group) const
{
    if (!m_editor || group <= 0)
        return false;
    bool any = false;
    for (int i = 1; i <= m_editor->TablCtlUBound(); ++i) {
        const TablControl* control = m_editor->TablCtl(i);
        if (!control || m_editor->Document().ControlGroup(control->Tag()) != group)
            continue;
        if (!control->Selected())
            return false;
        any = true;
    }
    return any;
}

bool ReportStructureWindow::PreviewVisible() const
{
    return m_editor && m_editor->PreviewVisible();
}

void ReportStructureWindow::RepaintPreview()
{
    if (engine::Report* report = m_editor->Document().Report())
        report->RepaintPreview();
}

// --- The main window as the handlers ask it ---

MainFrameStructure::MainFrameStructure(frmMainFrame& frame) : m_frame(frame), m_events(*this)
{
    // Every Select and Toggle call on m_window commits the property grid's open edit first, so a
    // value typed in the grid is applied before the selection changes what the grid shows.
    m_window.SetCommitEdit([this] { m_frame.PropertyGrid()->CommitPropertyEdit(); });
}

// The single m_window is rebound to whichever report editor is active at each call. The pointer
// handed out is therefore always the same object, and one obtained earlier now speaks for the
// newly active editor. Returns null when no report editor is active.
ReportStructureWindow* MainFrameStructure::Active()
{
    frmReportEditor* editor = m_frame.ActiveReportEditor();
    m_window.SetWindow(editor);
    return editor ? &m_window : nullptr;
}

bool MainFrameStructure::ShiftKeyDown()
{
    return UtilityGlobal::IsKeyDown(16);
}

void MainFrameStructure::UpdateEditMenu()
{
    m_frame.UpdateEditMenu();
}

bool MainFrameStructure::DeleteEnabled()
{
    // Delete from the structure tree is allowed exactly when the main menu's Edit, Delete item
    // exists and is enabled; a missing item counts as disabled.
    const MenuItem* item = m_frame.mnuMain()->Find(QStringLiteral("EDIT|DELETE"));
    return item && item->Enabled();
}

void MainFrameStructure::DeleteSelection()
{
    m_frame.DeleteSelection();
}

bool MainFrameStructure::SelectionVisibleInEditor()
{
    const frmReportEditor* editor = m_frame.ActiveReportEditor();
    return editor && editor->SelectionVisibleInEditor();
}

void MainFrameStructure::PopupStructMenu(bool visibleChecked, float x, float y)
{
    // The check mark is set before the popup so the menu shows the current state.
    m_frame.mnuMain()->Item(QStringLiteral("STRUCT|VISIBLEINEDITOR")).SetChecked(visibleChecked);
    StructureControl* tree = m_frame.sidePanel()->stcControls();
    const QWidget* shown = tree->tvwStruct(tree->CurrentTreeIndex());
    // x and y arrive in twips relative to the tree view currently shown. They are converted to
    // pixels and mapped to screen coordinates for the popup.
    const QPoint at = shown->mapToGlobal(QPoint(vb::twipsToPixels(x), vb::twipsToPixels(y)));
    m_frame.mnuMain()->Item(QStringLiteral("STRUCT")).PopupAt(tree, at);
}

// --- The main window ---

void frmMainFrame::ConnectStructureViews()
{
    // Both views get the same source, which calls Active() each time it is used. Neither view
    // keeps a window of its own, so each query goes to the report window active at that moment.
    // The lambda holds a raw pointer owned by m_structure.
    m_structure = std::make_unique<MainFrameStructure>(*this);
    MainFrameStructure* structure = m_structure.get();
    const auto source = [structure]() -> StructureWindow* { return structure->Active(); };
    m_ctlStruct->SetWindowSource(source);
    m_ctlStruct->SetPropertyModel(&m_properties);
    StructureControl* tree = m_sidePanel->stcControls();
    tree->SetWindowSource(source);

    // The handlers below capture this reference. They stay valid only while m_structure lives and
    // is not replaced.
    StructureEvents& events = structure->Events();
    // What the selector picked is selected on the report, which takes the
    // keyboard; Enter in its box then hands it on to the grid's row.
    connect(m_ctlStruct, &StructureSelection::SelectReport, this, [this, &events] {
        events.SelectReport();
        giveKeyboardToReport();
    });
    connect(m_ctlStruct, &StructureSelection::SelectControl, this, [this, &events](const QString& name) {
        events.SelectControl(name);
        giveKeyboardToReport();
    });
    connect(m_ctlStruct, &StructureSelection::SelectGroup, this, [this, &events](qint16 group) {
        events.SelectGroup(group);
        giveKeyboardToReport();
    });
    connect(m_ctlStruct, &StructureSelection::SelectSection, this, [this, &events](qint32 type) {
        events.SelectSection(type);
        giveKeyboardToReport();
    });
    // Closing the selector without a pick still returns the keyboard to the report.
    connect(m_ctlStruct, &StructureSelection::Abandoned, this, [this] { giveKeyboardToReport(); });
    // Picks in the side-panel tree select on the report but leave keyboard focus in the tree,
    // unlike the toolbar selector above.
    connect(tree, &StructureControl::SelectReport, this, [&events] { events.SelectReport(); });
    connect(tree, &StructureControl::SelectControl, this, [&events](const QString& name) { events.SelectControl(name); });
    connect(tree, &StructureControl::SelectGroup, this, [&events](qint16 group) { events.SelectGroup(group); });
    connect(tree, &StructureControl::SelectSection, this, [&events](qint32 type) { events.SelectSection(type); });
    connect(tree, &StructureControl::DeleteControl, this, [&events](const QString& name) { events.DeleteControl(name); });
    // The control and group under the press are read from the tree when the signal fires and are
    // passed along with the mouse data.
    connect(tree, &StructureControl::MouseDown, this, [&events, tree](int& button, int& shift, float& x, float& y) {
        events.TreeMouseDown(button, shift, x, y, tree->PressedControl(), tree->PressedGroup());
    });
    // Moving over the tree only resets the side panel's pointer; the mouse arguments are ignored.
    connect(tree, &StructureControl::MouseMove, this, [this](int&, int&, float&, float&) { m_sidePanel->ResetPointer(); });
}
