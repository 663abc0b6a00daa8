#pragma once
// Small steps on the report window that several tools take after their own
// work: snapping a place to the report's grid, the read-out of the
// reference control's place and size, and the rulers' marks and places.
// They act on the window alone, so a tool takes them without asking
// another tool.

#include <QtGlobal>

namespace interaction {

class DesignerWindow;

// orgPos snapped to the grid when the report aligns to it (or force),
// unless Alt is held; direction one of GridDirection.
qint32 SnapToGrid(DesignerWindow& window, double orgPos, int direction, bool force = false);
// The reference control's place and size in centimetres on the main window
// (the first selected control becomes the reference when there is none).
void ShowPositionAndSize(DesignerWindow& window);
// The rulers without the selection's marks.
void ClearRulers(DesignerWindow& window);
// Each band's ruler beside its band.
void PlaceSectionRulers(DesignerWindow& window);

} // namespace interaction
