// Spacing the selected controls along one axis, and putting them into one
// control group or out of any.

#include "editor/document/frmReportEditor.h"

#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/interaction/DrawingHidden.h"
#include "editor/interaction/EditingRules.h"
#include "editor/shell/EditorOptions.h"

// Collects the selected controls, asks SpacingMoves for new positions using the grid step of the
// chosen axis, and writes each position as a Left or Top property change.
void frmReportEditor::SetSpacing(bool Horizontal, int Type)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetSpacing"));
    std::vector<TablControl*> selected;
    // places runs parallel to selected: move.control indexes into selected, so both are filled
    // together in the same order.
    std::vector<interaction::SpacingControl> places;
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* control = m_tablCtl[i];
        if (!control || !control->Selected())
            continue;
        selected.push_back(control);
        places.push_back({control->ControlLeft(), control->ControlTop(), control->RelativeTop(), control->ControlWidth(),
                          control->ControlHeight()});
    }
    // With fewer than two selected controls there is nothing to space, and no undo group is
    // opened.
    if (selected.size() < 2)
        return;
    const EditorOptions& options = m_host->Options();
    const auto moves =
        interaction::SpacingMoves(places, Horizontal, Type, Horizontal ? double(options.GridX) : double(options.GridY));
    {
        // This block ends hidden's lifetime before the preview refresh below.
        const DrawingHidden hidden(*this, true);
        goOn([&] { InitNewUndoGroup(); });
        const QString property = Horizontal ? QStringLiteral("Left") : QStringLiteral("Top");
        for (const interaction::SpacingMove& move : moves)
            goOn([&] {
                TablControl* control = selected[move.control];
                // Each move runs in its own goOn call.
                m_document.SetControlProperty(engineControlOf(control), control->Index(), property, move.position);
            });
    }
    if (PreviewVisible())
        goOn([&] { RefreshPreview(false, false); });
}

void frmReportEditor::SetControlGroup(bool bUngroup)
{
    // The names are the selected controls' Tags, and the document groups or ungroups them by name.
    // An empty list is passed on as well.
    QStringList names;
    for (size_t i = 1; i < m_tablCtl.size(); ++i)
        if (const TablControl* control = m_tablCtl[i]; control && control->Selected())
            names << control->Tag();
    m_document.SetControlGroup(names, bUngroup);
}
