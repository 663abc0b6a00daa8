#pragma once
// Drags out of the side panel's field list and object-library tree: the
// drag's data names its source widget, which a band finds again by
// identity; data of any other widget or program names none.

class QMimeData;
class QWidget;

namespace interaction {

// Makes widget a source of side-panel drags (until it is destroyed).
void RegisterSidePanelDragSource(QWidget* widget);
// The data a drag of the registered widget carries.
QMimeData* SidePanelDragData(const QWidget* widget);
// The registered widget the data names; nullptr for any other data.
QWidget* SidePanelDragSource(const QMimeData* data);
// Runs the drag of the registered widget with the program's drag pointers:
// 205 where a band takes it, 215 where nothing does.
void StartSidePanelDrag(QWidget* widget);

} // namespace interaction
