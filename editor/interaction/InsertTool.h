#pragma once
// Inserting a control of the toolbox type: the press shows the white
// rectangle, the drag draws it on the grid with the read-out, the release
// has the document make the control, sized as drawn or, for a click, by
// its type's default size, and names it for editing. The gesture
// controller hands the tool its presses while it is the active tool.

#include <QPoint>
#include <QtGlobal>

namespace interaction {

class DesignerTools;
class DesignerWindow;

class InsertTool {
public:
    InsertTool(DesignerTools& tools, DesignerWindow& window) : m_tools(tools), m_window(window) {}

    // The press at pressPoint (surface twips) and Y (twips of its band's
    // area; a press on the caption bar draws nothing), the drag from
    // `from` to a surface point (twips), the release on band Index with the
    // toolbox's control kind. The release gives the design index of the
    // control it made, to be typed into (0 for none).
    void insertPress(QPoint pressPoint, float Y);
    void trackInsert(QPoint from, QPoint surfacePoint);
    int releaseInsert(int Index, int toolboxIndex);

private:
    DesignerTools& m_tools;
    DesignerWindow& m_window;
    // The rectangle in surface twips (the widget holds pixels).
    struct InsertRect {
        qint32 left = 0, top = 0, width = 0, height = 0;
    };
    InsertRect m_insertRect;
};

} // namespace interaction
