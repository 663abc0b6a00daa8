#pragma once
// Drops on the bands: data from other programs becomes a control of the
// band at the drop point; a drag out of the side panel's field list or
// library tree creates its text boxes or library controls; data dropped on
// the report view's empty surface goes to the main window.

class QEvent;
class QMimeData;
class QObject;
class QTreeWidget;
class SectionControl;

namespace interaction {

class DesignerTools;
class DesignerWindow;

class DropHandler {
public:
    DropHandler(DesignerTools& tools, DesignerWindow& window) : m_tools(tools), m_window(window) {}

    // Takes drops on the report surface and on band.
    void wireDrops(SectionControl* band);
    // Data dragged over band Index and dropped on it: X, Y in twips of the
    // band's surface (the report view's), Shift bits as the keys; Effect
    // (0 none, 1 copy, 2 move) and State (0 entering, 1 leaving, 2 over)
    // are written back.
    void TablSectionCtrl_OLEDragOver(int Index, const QMimeData* Data, int& Effect, int Button, int Shift, float X,
                                     float Y, int& State);
    void TablSectionCtrl_OLEDragDrop(int Index, const QMimeData* Data, int& Effect, int Button, int Shift, float X,
                                     float Y);
    // The drag pointer the last drag over the window asked for: 205 a band
    // takes the side-panel drag, 215 nothing takes it (0: none yet).
    int DragIcon() const { return m_dragIcon; }

private:
    bool surfaceDragEvent(QObject* watched, QEvent* event);
    void oleDrop(int Index, const QMimeData* Data, int& Effect, int Shift, float X, float Y);
    void panelDragOver(const QMimeData* Data, int& Effect);
    void panelDrop(int Index, const QMimeData* Data, int& Effect, float X, float Y);
    void dropFields(int Index, QTreeWidget* list, double X, double Y);
    void dropLibraryObjects(int Index, QTreeWidget* tree, double X, double Y);
    void bringMainWindowToFront();

    DesignerTools& m_tools;
    DesignerWindow& m_window;
    QObject* m_dropFilter = nullptr;
    int m_dragIcon = 0;
};

} // namespace interaction
