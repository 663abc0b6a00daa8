#pragma once
// The keys of the designer window, seen before its children: arrow keys
// move or size the selection on the surface and write it to the report at
// the key release, Delete and the paging keys, the shortcut filter that
// lets the main window's accelerators run first, typed characters handed
// to the property grid, the what's-this mode.

#include <QtGlobal>
#include <optional>

class QEvent;
class QObject;

namespace interaction {

class DesignerTools;
class DesignerWindow;

class KeyboardController {
public:
    KeyboardController(DesignerTools& tools, DesignerWindow& window) : m_tools(tools), m_window(window) {}

    // The window's key preview: its widgets' keys before they get them.
    void installKeyPreview();
    // Key codes of the platform's virtual keys, Shift bits 1 Shift, 2 Ctrl,
    // 4 Alt. A handler that sets KeyCode (KeyAscii) to 0 consumes the key.
    void Form_KeyDown(int& KeyCode, int& Shift);
    void Form_KeyPress(int& KeyAscii);
    void Form_KeyUp(int& KeyCode, int& Shift);
    void ShortcutFilter(int& KeyCode, int& Shift);
    qint16 LastKeyDown() const { return m_lastKeyDown; }
    // Writes the moves made by arrow keys to the report as one undo group;
    // nothing when no key move is pending.
    void CommitKeyMoves();
    bool KeyMovesPending() const { return m_keyMovesPending; }
    // Runs the key that edits which was pressed while a mouse gesture ran,
    // now that the gesture has ended (its release too, when it came).
    void RunHeldKey();

private:
    bool keyEvent(QObject* watched, QEvent* event);
    bool heldShortcut(QObject* watched, QEvent* event);
    // True: the key is kept for the end of the gesture (or is the release
    // of one kept).
    bool holdDuringGesture(bool press, int keyCode, int shift, bool autoRepeat);
    void moveByKey(int KeyCode, int Shift);
    void writeKeyMoves();
    bool insideWindow(const QObject* object) const;
    bool inPlaceEditShown() const;

    DesignerTools& m_tools;
    DesignerWindow& m_window;
    qint16 m_lastKeyDown = 0;
    bool m_keyMovesPending = false;
    // What the pending key moves changed: the place on each axis, and the
    // size on each axis by so many twips (a step refused for one control
    // is refused for all, so every selected control changed alike).
    struct PendingKeyMoves {
        bool left = false;
        bool top = false;
        std::optional<double> width;
        std::optional<double> height;
    };
    PendingKeyMoves m_pendingMoves;
    // The last key that edits pressed during a gesture.
    struct HeldKey {
        int code = 0;
        int shift = 0;
        bool released = false;
    };
    HeldKey m_heldKey;
};

} // namespace interaction
