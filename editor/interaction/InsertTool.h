#pragma once
// Inserting a control of the toolbox type: the press shows the white
// rectangle, the drag draws it on the grid with the read-out, the release
// has the document make the control, sized as drawn or, for a click, by
// its type's default size, and starts editing it.

#include <QPoint>
#include <QtGlobal>

namespace interaction {

class DesignerTools;
class DesignerWindow;

class InsertTool {
public:
    InsertTool(DesignerTools& tools, DesignerWindow& window) : m_tools(tools), m_window(window) {}

    // The press at Y (twips of its band's area; a press on the caption bar
    // draws nothing), the drag to a surface point (twips), the release on
    // band Index.
    void insertPress(float Y);
    void trackInsert(QPoint surfacePoint);
    void releaseInsert(int Index);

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
