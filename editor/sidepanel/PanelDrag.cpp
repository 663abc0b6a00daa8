/*
 * Starts a copy drag of the given mime data from a side-panel widget, with the program's accept
 * and refuse pointers.
 */
#include "editor/sidepanel/PanelDrag.h"

#include "editor/design/DesignCursors.h"

#include <QDrag>
#include <QMimeData>

namespace sidepanel {

void RunPanelDrag(QWidget* source, QMimeData* data)
{
    if (!data)
        return;
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    // A pointer that fails to load leaves the platform's default for that action.
    if (const auto accept = DesignCursors::LoadCursor(DesignCursors::DragAccept))
        drag->setDragCursor(accept->pixmap(), Qt::CopyAction);
    if (const auto refuse = DesignCursors::LoadCursor(DesignCursors::DragRefuse))
        drag->setDragCursor(refuse->pixmap(), Qt::IgnoreAction);
    drag->exec(Qt::CopyAction);
}

} // namespace sidepanel
