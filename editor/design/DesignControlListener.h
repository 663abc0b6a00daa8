#pragma once
// What the designer hears from its design controls (TablControl).

class QEvent;
class QString;
class TablControl;

// Hears the mouse and the selection of design controls: one listener serves
// every control of a window, where a connection per control and signal
// would cost more to make than the control itself.
class DesignControlListener {
public:
    // A mouse event that reaches control, before the control handles it;
    // true when the listener took it.
    virtual bool controlMouseEvent(TablControl& control, QEvent* event) = 0;
    // The control's selection flag changed; the mouse on the control (x, y
    // in its own twips).
    virtual void controlSelectionChanged(TablControl& control, bool selected) = 0;
    enum class Mouse { Down, Move, Up };
    virtual void controlMouse(TablControl& control, Mouse what, int button, int shift, float x, float y) = 0;
    // What RuntimeError says: a step of loading the control from its engine
    // control failed.
    virtual void controlRuntimeError(TablControl& control, int number, const QString& description,
                                     const QString& source) = 0;

protected:
    ~DesignControlListener() = default;
};
