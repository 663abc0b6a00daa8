#pragma once
// Runs a drag out of the side panel's field list or library tree with the
// program's drag pointers: 205 where a band takes the data, 215 elsewhere.

class QMimeData;
class QWidget;

namespace sidepanel {

// Takes data; nothing happens without data.
void RunPanelDrag(QWidget* source, QMimeData* data);

} // namespace sidepanel
