#pragma once
// Hides a drawing surface of the designer window for a bulk change and
// shows it again on every way out of the scope, also when a step throws.

#include "editor/document/frmReportEditor.h"

class DrawingHidden {
public:
    DrawingHidden(frmReportEditor& editor, bool inner) : m_editor(editor), m_inner(inner)
    {
        m_editor.SetDrawingVisible(m_inner, false);
    }
    ~DrawingHidden() { m_editor.SetDrawingVisible(m_inner, true); }
    DrawingHidden(const DrawingHidden&) = delete;
    DrawingHidden& operator=(const DrawingHidden&) = delete;

private:
    frmReportEditor& m_editor;
    bool m_inner;
};
