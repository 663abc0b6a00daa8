#pragma once
// The designer's mouse and key handling for one report window: the tools
// the window hands its events to. Each tool acts through the window's
// DesignerWindow interface and the report document's operations. The
// gesture controller takes every press on the bands and hands it to the
// one active tool; one tool's work that ends in another's (a drawn control
// that is then typed into) is handed over by the controller. Its context
// object carries the tools' connections and owns the event filters they
// install; it goes first, so no event reaches a tool being destroyed.

#include <QObject>
#include <QtGlobal>

#include <memory>

namespace interaction {

class ArrangeCommands;
class DesignerWindow;
class DropHandler;
class GestureController;
class InPlaceEditor;
class InsertTool;
class KeyboardController;
class RulerController;
class SelectionTool;

// What the mouse does in the window: the gesture controller keeps it, the
// other tools read it.
struct PointerState {
    // A left press's gesture runs (until its release).
    bool leftButtonDown = false;
    // The design control under the pointer (its index; 0 none).
    qint16 controlUnderMouse = 0;
};

class DesignerTools {
public:
    explicit DesignerTools(DesignerWindow& window);
    ~DesignerTools();
    DesignerTools(const DesignerTools&) = delete;
    DesignerTools& operator=(const DesignerTools&) = delete;

    // The context of the tools' connections, the parent of their filters.
    QObject* Context() const { return m_context.get(); }
    const PointerState& Pointer() const { return m_pointer; }
    SelectionTool& Selection() const { return *m_selection; }
    ArrangeCommands& Arrange() const { return *m_arrange; }
    RulerController& Rulers() const { return *m_rulers; }
    GestureController& Gestures() const { return *m_gestures; }
    InsertTool& Insert() const { return *m_insert; }
    InPlaceEditor& InPlace() const { return *m_inPlace; }
    KeyboardController& Keyboard() const { return *m_keyboard; }
    DropHandler& Drops() const { return *m_drops; }

private:
    std::unique_ptr<QObject> m_context;
    PointerState m_pointer;
    std::unique_ptr<SelectionTool> m_selection;
    std::unique_ptr<ArrangeCommands> m_arrange;
    std::unique_ptr<RulerController> m_rulers;
    std::unique_ptr<GestureController> m_gestures;
    std::unique_ptr<InsertTool> m_insert;
    std::unique_ptr<InPlaceEditor> m_inPlace;
    std::unique_ptr<KeyboardController> m_keyboard;
    std::unique_ptr<DropHandler> m_drops;
};

} // namespace interaction
