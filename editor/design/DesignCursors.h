#pragma once
// The pointers of the design surfaces, drawn here pixel by pixel in the look
// of the desktop's own: black shapes with a white rim for the sizing and
// moving pointers, the white arrow with a black rim for the drag pointers.
// Each is 32 x 32 with its hot spot; ids are the program's cursor numbers.

#include <QCursor>
#include <QImage>
#include <QPoint>

#include <optional>

namespace DesignCursors {

enum CursorId : int {
    SizeVertical = 201,   // vertical double arrow across a horizontal bar
    SizeHorizontal = 202, // horizontal double arrow across a vertical bar
    SizeAll = 203,        // four-way arrow
    DragAccept = 205,     // arrow with a box and a plus: the band takes the drop
    MovePan = 206,        // four-way arrow for moving controls
    RubberBand = 210,     // cross hair with a dotted frame
    DragRefuse = 215,     // arrow with a no-entry sign
    // Inserting a control of the toolbox: a cross hair with the control's
    // sign below right, 301 + the toolbox index.
    InsertFirst = 302,    // label
    InsertLast = 313,     // rich-text field
};

// The picture (32 x 32, transparent where the pointer shows the screen) and
// the hot spot; nullopt for an id the program has no pointer for.
std::optional<QImage> CursorImage(int id);
QPoint HotSpot(int id);

// The pointer, built once per id; nullopt for an unknown id.
std::optional<QCursor> LoadCursor(int id);

} // namespace DesignCursors
