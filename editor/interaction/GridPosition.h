#pragma once
// Snapping a position to the report grid, as the designer window does for
// moving, sizing and dropping controls.
//
// ArrangeCommands::GridPosition(orgPos, direction[, force]) calls it with
// the report's "AlignToGrid", the options' GridX and GridY and the Alt
// key's state; the designer window hands its two-argument GridPosition on
// to that.

#include <QtGlobal>

namespace interaction {

enum GridDirection : int { GridHorizontal = 0, GridVertical = 1 };

// What the snapping depends on: the report's switch and the editor's
// snapping steps in twips.
struct GridOptions {
    bool alignToGrid = false;
    float gridX = 57;
    float gridY = 57;
};

// The position in whole twips (halves to even). When the report aligns to
// the grid (or `force`), the step of that direction is above 0 and Alt is
// up, the position snaps in centimetres: the step is the grid step in
// centimetres rounded to two decimals (57 twips give 0.1 cm), a positive
// position below one step gives one step, else the nearest multiple of the
// step (halves to even), in single precision, back in whole twips.
qint32 GridPosition(double orgPos, int direction, const GridOptions& options, bool altDown, bool force = false);

// Whether the Alt key is held now (the key tracker's answer).
bool AltKeyDown();

} // namespace interaction
