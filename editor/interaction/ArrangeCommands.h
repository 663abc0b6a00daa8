#pragma once
// Grid snapping, aligning and sizing the selection against its reference
// control, spacing it along one axis, control groups, and the reference
// control's place and size on the main window.

#include "editor/design/TablControl.h"

#include <array>
#include <vector>

namespace interaction {

class DesignerTools;
class DesignerWindow;

class ArrangeCommands {
public:
    ArrangeCommands(DesignerTools& tools, DesignerWindow& window) : m_tools(tools), m_window(window) {}

    // orgPos snapped to the grid when the report aligns to it (or bForce),
    // unless Alt is held; direction one of interaction::GridDirection.
    qint32 GridPosition(double orgPos, int direction) const;
    qint32 GridPosition(double orgPos, int direction, bool bForce) const;
    // One place or size property of a design control to be written.
    struct Write {
        TablControl* control;
        const char* property;
        qint32 value;
    };
    // 0 left, 1 top, 2 right, 3 bottom edges like the reference; 4 to grid.
    void AlignControls(int mode);
    void AlignOneControl(TablControl* control, int mode, const TablRect& reference, std::vector<Write>& writes) const;
    // 2 width, 3 height, 4 both like the reference.
    void SizeControls(int mode);
    // 1 to its text, 2 width, 3 height, 4 both of refSize (twips); mode 1
    // leaves the measured size in refSize.
    void SizeOneControl(TablControl* control, int mode, std::array<qint32, 2>& refSize);
    void SizeOneControl(TablControl* control, int mode, std::array<qint32, 2>& refSize, std::vector<Write>& writes) const;
    // The records the writes make (those that differ from the report), and
    // one write through the document.
    static qsizetype Changes(DesignerWindow& window, const std::vector<Write>& writes);
    static void Apply(DesignerWindow& window, const Write& write);
    // The reference control's place and size in centimetres on the main window.
    void ShowPositionAndSize();
    // type 1 equal, 2 increase, 3 decrease, 4 remove; one undo group.
    void SetSpacing(bool Horizontal, int Type);
    // A new group for the selection, or none with bUngroup; one undo step.
    void SetControlGroup(bool bUngroup);

private:
    DesignerTools& m_tools;
    DesignerWindow& m_window;
};

} // namespace interaction
