#pragma once
// Hides a drawing surface of the designer window for a bulk change and
// shows it again on every way out of the scope, also when a step throws.

#include "editor/interaction/DesignerWindow.h"

namespace interaction {

class DrawingHidden {
public:
    DrawingHidden(DesignerWindow& window, bool inner) : m_window(window), m_inner(inner)
    {
        m_window.SetDrawingVisible(m_inner, false);
    }
    ~DrawingHidden() { m_window.SetDrawingVisible(m_inner, true); }
    DrawingHidden(const DrawingHidden&) = delete;
    DrawingHidden& operator=(const DrawingHidden&) = delete;

private:
    DesignerWindow& m_window;
    bool m_inner;
};

} // namespace interaction
