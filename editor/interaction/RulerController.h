#pragma once
// The rulers: a drag along a ruler selects every design control that
// crosses the dragged strip, the selection's extent is marked on the
// rulers, and the band rulers stand beside their bands.

#include "editor/design/TablControl.h"

namespace interaction {

class DesignerTools;
class DesignerWindow;

class RulerController {
public:
    RulerController(DesignerTools& tools, DesignerWindow& window) : m_tools(tools), m_window(window) {}

    // Connects the horizontal ruler and every band ruler not yet connected.
    void wireRulers();
    void rlrReport_MouseDown(int Button, int Shift, float X, float Y);
    void rlrReport_MouseMove(int Button, int Shift, float X, float Y);
    void rlrReport_MouseUp(int Button, int Shift, float X, float Y);
    void rlrSection_MouseDown(int Index, int Button, int Shift, float X, float Y);
    void rlrSection_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void rlrSection_MouseUp(int Index, int Button, int Shift, float X, float Y);

    // A strip whose release never came (a box opened inside its press took
    // it) ends without selecting: its guide bars go.
    void EndOpenStrip();

    void ClearRulers();
    // Marks the selection's extent, shifted by the deltas (twips).
    void MarkSelectionOnRulers(qint32 DeltaX, qint32 DeltaY);
    void PlaceSectionRulers();
    // The strip last dragged on a ruler, twips of the shown surface.
    TablRect RulerSelectionRect() const { return m_rulerSelectionRect; }

private:
    qint32 rulerSurfaceX(float X) const;
    qint32 rulerSurfaceY(int Index, float Y) const;

    DesignerTools& m_tools;
    DesignerWindow& m_window;
    TablRect m_rulerSelectionRect;
    bool m_stripOpen = false; // pressed, not yet released
};

} // namespace interaction
