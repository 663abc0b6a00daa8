// Spacing the selected controls along one axis, and putting them into one
// control group or out of any.

#include "editor/interaction/ArrangeCommands.h"

#include "common/engine/ReportControl.h"
#include "common/vb/ResumeNext.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/DrawingHidden.h"
#include "editor/interaction/EditingRules.h"
#include "editor/foundation/EditorOptions.h"

namespace interaction {

// places is filled in step with selected, in index order, so each move's control index points into
// selected. The gap unit is the grid step of the chosen axis.
void ArrangeCommands::SetSpacing(bool Horizontal, int Type)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetSpacing"));
    std::vector<TablControl*> selected;
    std::vector<interaction::SpacingControl> places;
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i) {
        TablControl* control = m_window.TablCtl(i);
        if (!control || !control->Selected())
            continue;
        selected.push_back(control);
        places.push_back({control->ControlLeft(), control->ControlTop(), control->RelativeTop(), control->ControlWidth(),
                          control->ControlHeight()});
    }
    // Spacing needs at least two selected controls; fewer writes nothing.
    if (selected.size() < 2)
        return;
    const EditorOptions& options = m_window.Services().Options();
    const auto moves =
        interaction::SpacingMoves(places, Horizontal, Type, Horizontal ? double(options.GridX) : double(options.GridY));
    std::vector<Write> writes;
    for (const interaction::SpacingMove& move : moves)
        writes.push_back({selected[move.control], Horizontal ? "Left" : "Top", move.position});
    // The undo group is opened before the room check, so a refused check leaves it open with no
    // writes.
    goOn([&] { m_window.InitNewUndoGroup(); });
    // Moves too many for the undo history are asked about first.
    if (!m_window.Document().RoomForUndo(Changes(m_window, writes)))
        return;
    {
        const DrawingHidden hidden(m_window, true);
        for (const Write& write : writes)
            goOn([&] { Apply(m_window, write); });
    }
    if (m_window.PreviewVisible())
        goOn([&] { m_window.RefreshPreview(false, false); });
}

// Each selected control's Tag names it to the document. The document does the grouping, even for
// an empty selection, after a new undo group is opened.
void ArrangeCommands::SetControlGroup(bool bUngroup)
{
    QStringList names;
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i)
        if (const TablControl* control = m_window.TablCtl(i); control && control->Selected())
            names << control->Tag();
    m_window.InitNewUndoGroup();
    m_window.Document().SetControlGroup(names, bUngroup);
}

} // namespace interaction
