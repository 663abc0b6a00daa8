#pragma once
// The help ids that follow the mouse pointer: over the property grid the
// row under the pointer gives the grid its property's help id (column 12);
// over a designer's design surface the control or band under the pointer
// gives the surface or that band its id. A click in what's-this mode then
// opens the help of the place under the pointer.

#include <QtGlobal>

#include <optional>

class FlexGrid;
class QPoint;
class QWidget;
class frmReportEditor;

namespace ContextHelpTracking {

// The design surface outside every band.
inline constexpr qint32 DesignSurfaceHelpId = 822;
// The grid column that holds each row's help id.
inline constexpr int GridHelpIdColumn = 12;

// The help id of a control of a type (0 for a type without a page, such as
// the barcode) and of a band (-1: the design surface; 0 for no band).
qint32 ControlHelpId(int controlType);
qint32 BandHelpId(int band);

// The first row r with RowPos(r) <= y <= RowPos(r) + RowHeight(r) (twips,
// from the grid's top); nullopt when none.
std::optional<int> GridRowAt(const FlexGrid& grid, int y);

// The grid's help id from the row at y; below the last row it stays.
// Returns the grid's id.
qint32 TrackGrid(FlexGrid& grid, int y);
// The help id of the place x, y (twips on the design surface picReport):
// written on picReport outside every band, else on the band. Returns the
// id; nullopt when the band has no control to hold it.
std::optional<qint32> TrackDesigner(frmReportEditor& editor, int x, int y);

// The pointer at globalPos over the widget under it: the grid, a designer's
// design surface, or anything else (toolbars included), which changes
// nothing. Returns the id of the grid or the place, nullopt for anything
// else.
std::optional<qint32> TrackPointer(QWidget* under, const QPoint& globalPos, FlexGrid* grid);

// The help id a click on widget shows: the grid's, a toolbar's, or the id
// its nearest holder of a tracked id carries; nullopt when it has none.
std::optional<qint32> HelpIdOf(const QWidget* widget);

} // namespace ContextHelpTracking
