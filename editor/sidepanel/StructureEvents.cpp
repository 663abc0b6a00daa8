/*
 * Carries out the structure tree's signals on the active report window through the StructureEditor
 * and StructureEventHost interfaces. Each handler returns at once when there is no active editor.
 * It then runs each action as its own step, so a failure in one, such as clearing the band
 * selection, does not stop the next. The selection handlers end with refresh.
 */
#include "editor/sidepanel/StructureEvents.h"
#include "editor/sidepanel/Step.h"

#include <exception>

namespace {

using sidepanel::step;

} // namespace

void StructureEvents::refresh(StructureEditor& editor)
{
    // Only a preview that is shown is repainted, and the repaint runs in a step of its own.
    step([&] {
        if (editor.PreviewVisible())
            editor.RepaintPreview();
    });
}

void StructureEvents::SelectReport()
{
    StructureEditor* editor = m_host.ActiveStructureEditor();
    if (!editor)
        return;
    // Both the control and the band selections are cleared, which leaves the report itself as the
    // pick.
    step([&] { editor->SelectControls(false, -1); });
    step([&] { editor->SelectSectionBand(false, -1); });
    refresh(*editor);
}

void StructureEvents::SelectControl(const QString& ControlName)
{
    StructureEditor* editor = m_host.ActiveStructureEditor();
    if (!editor)
        return;
    // Any band selection is dropped first. With Shift held, the control joins or leaves the
    // selection; otherwise it becomes the whole selection.
    step([&] { editor->SelectSectionBand(false, -1); });
    step([&] {
        if (m_host.ShiftKeyDown())
            editor->ToggleControlSelected(ControlName);
        else
            editor->SelectControlByName(ControlName);
    });
    refresh(*editor);
}

void StructureEvents::SelectGroup(qint16 GroupID)
{
    StructureEditor* editor = m_host.ActiveStructureEditor();
    if (!editor)
        return;
    step([&] { editor->SelectSectionBand(false, -1); });
    // Without Shift the group replaces the selection; with Shift the group is added to it.
    step([&] {
        if (!m_host.ShiftKeyDown())
            editor->SelectControls(false, -1);
    });
    step([&] { editor->SelectControlGroup(GroupID); });
    refresh(*editor);
    step([&] { m_host.UpdateEditMenu(); });
}

void StructureEvents::SelectSection(qint32 SectionType)
{
    StructureEditor* editor = m_host.ActiveStructureEditor();
    if (!editor)
        return;
    step([&] { editor->SelectControls(false, -1); });
    step([&] { editor->SelectSectionAndShow(SectionType); });
    refresh(*editor);
}

void StructureEvents::DeleteControl(const QString& ControlName)
{
    Q_UNUSED(ControlName);
    if (!m_host.ActiveStructureEditor())
        return;
    // The Edit menu is updated first, so DeleteEnabled judges the current selection.
    step([&] { m_host.UpdateEditMenu(); });
    step([&] {
        if (m_host.DeleteEnabled())
            m_host.DeleteSelection();
    });
}

void StructureEvents::TreeMouseDown(int Button, int Shift, float X, float Y, const QString& controlName, qint16 group)
{
    StructureEditor* editor = m_host.ActiveStructureEditor();
    // Only a right press with no modifier does anything here.
    if (!editor || Button != 2 || Shift != 0)
        return;
    // A node of the selection keeps it, a multiple one too.
    if (!controlName.isEmpty() && !editor->ControlSelected(controlName))
        SelectControl(controlName);
    else if (controlName.isEmpty() && group > 0 && !editor->GroupSelected(group))
        SelectGroup(group);
    bool visible = false;
    // visible stays false if the query fails, so the menu still opens with the item unchecked.
    step([&] { visible = m_host.SelectionVisibleInEditor(); });
    step([&] { m_host.PopupStructMenu(visible, X, Y); });
}
