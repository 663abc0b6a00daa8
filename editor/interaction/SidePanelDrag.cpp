/*
 * Side-panel widgets are registered as drag sources in one registry shared by the whole program. A
 * drag's mime data carries the widget's payload under the side-panel type, and a drop target looks
 * the widget up again from that data. A drag runs with the design cursors for accept and refuse.
 */
#include "editor/interaction/SidePanelDrag.h"

#include "common/controls/DragSources.h"
#include "editor/design/DesignCursors.h"
#include "editor/interaction/ObjectLibrary.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

namespace interaction {

namespace {

Controls::DragSources<QWidget>& sources()
{
    // Built on first use and shared by every call, so registration, data building and lookup all
    // see the same sources.
    static Controls::DragSources<QWidget> widgets;
    return widgets;
}

QString mimeType() { return QString::fromLatin1(SidePanelDragMimeType); }

} // namespace

void RegisterSidePanelDragSource(QWidget* widget)
{
    // The widget is added only while the registry gives it no payload yet.
    if (widget && sources().Payload(widget).isEmpty())
        sources().Add(widget);
}

QMimeData* SidePanelDragData(const QWidget* widget)
{
    auto* data = new QMimeData;
    data->setData(mimeType(), sources().Payload(widget));
    return data;
}

QWidget* SidePanelDragSource(const QMimeData* data) { return sources().Find(data, mimeType()); }

void StartSidePanelDrag(QWidget* widget)
{
    auto* drag = new QDrag(widget);
    drag->setMimeData(SidePanelDragData(widget));
    const auto pointer = [](int id) {
        const auto image = DesignCursors::CursorImage(id);
        // A cursor id with no image gives an empty pixmap.
        return image ? QPixmap::fromImage(*image) : QPixmap();
    };
    // The hot spot comes from the accept cursor and is used for both pointers.
    drag->setHotSpot(DesignCursors::HotSpot(DesignCursors::DragAccept));
    drag->setDragCursor(pointer(DesignCursors::DragAccept), Qt::CopyAction);
    drag->setDragCursor(pointer(DesignCursors::DragRefuse), Qt::IgnoreAction);
    drag->exec(Qt::CopyAction);
}

} // namespace interaction
