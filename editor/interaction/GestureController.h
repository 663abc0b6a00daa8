#pragma once
// Mouse gestures on the bands: the press decides the gesture (select,
// toggle, rubber band, move, resize by a grab handle, band height, pan,
// insert), moves hover or track it, the release commits it. Design
// controls hand their mouse events to the same handlers in band
// coordinates; presses on the surface outside every band clear the
// selection. Also the rubber band and the band resize bar, moving and
// resizing, and the pointer events of the surfaces, which record what
// their layer's hit test found under the pointer.
//
// The controller holds the active tool: the pointer (select, move,
// resize) or the insert tool with the toolbox's control kind. It follows
// the toolbox's choice as it is announced; a press on the bands goes to
// the active tool alone. It ends an open grid edit once per press, before
// the press can change the selection.

#include "common/vb/Variant.h"
#include "editor/design/DesignControlListener.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QEvent;
class QMouseEvent;
class QObject;
class QWidget;
class SectionControl;
class TablControl;

namespace interaction {

class DesignerTools;
class DesignerWindow;
struct PointerState;

class GestureController final : private DesignControlListener {
public:
    GestureController(DesignerTools& tools, DesignerWindow& window, PointerState& pointer);

    // The tool a press on the bands goes to, and the toolbox's control kind
    // it draws (0 for the pointer).
    enum class Tool { Pointer, Insert };
    Tool ActiveTool() const { return m_toolboxIndex == 0 ? Tool::Pointer : Tool::Insert; }
    int ActiveToolboxIndex() const { return m_toolboxIndex; }

    // Connects a band's or a design control's events (the first call also
    // the surfaces' and the guide bars').
    void wireBand(SectionControl* band);
    void wireDesignControl(TablControl* control);

    // X, Y in twips of band Index's section area (Y < 0 on its caption bar).
    void TablSectionCtrl_MouseDown(int Index, int Button, int Shift, float X, float Y);
    void TablSectionCtrl_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void TablSectionCtrl_MouseUp(int Index, int Button, int Shift, float X, float Y);
    void TablSectionCtrl_MouseFreeDown(int Index, int Button, int Shift, float X, float Y);
    bool LeftButtonDown() const;
    qint32 HandleBits() const { return m_handleBits; }
    bool RubberBandActive() const { return m_rubberBandActive; }
    qint16 ControlUnderMouse() const;
    // Screen pixels of the pointer event being handled.
    QPoint PointerPos() const { return m_pointerPos; }
    void SetPointerPos(QPoint pos) { m_pointerPos = pos; }
    // The press point and the last tracked point, surface twips.
    QPoint PressPoint() const { return m_pressPoint; }
    QPoint LastPoint() const { return m_lastPoint; }
    // A design control that goes is no longer under the pointer.
    void ControlRemoved(int Index);

private:
    // The design controls' events: the mouse as the surfaces' pointer events
    // see it, then the control's own mouse and selection.
    bool controlMouseEvent(TablControl& control, QEvent* event) override;
    void controlSelectionChanged(TablControl& control, bool selected) override;
    void controlMouse(TablControl& control, Mouse what, int button, int shift, float x, float y) override;
    void controlRuntimeError(TablControl& control, int number, const QString& description, const QString& source) override;
    void TablCtl_MouseEvent(int kind, int Index, int Button, int Shift, float X, float Y);
    // Every press in the window first ends an open grid edit, once however
    // many widgets the press passes; a press on a band shows a failure.
    // False when the edit's value was refused: the press stops.
    bool commitGridEdit();
    void showGridEditFailure();
    void picSurface_MouseDown(int Button, int Shift, QPoint pixels);
    // Mouse events of the design surfaces, seen before their widgets.
    bool pointerEvent(QObject* watched, QEvent* event);
    // Hands an event of a band's widget to the design control it falls on.
    bool routeToControl(QWidget* receiver, QMouseEvent* event);
    void hover(int Index, float X, float Y);
    void track(int Index, float X, float Y);
    void recordPress(int Index, float X, float Y, const std::function<void(const std::function<void()>&)>& step);
    void clickOnControl(int Shift);
    // A press that failed, or whose release never came, leaves no gesture
    // open: the button counts as up and nothing is moved or drawn.
    void abandonGesture();
    void forgetResizeZones();
    void panSurface(QPoint globalPos);
    void panMove(QPoint globalPos);
    void panEnd();
    // The surfaces' pointer: 0 default, 2 cross, 6 to 9 the size arrows,
    // 11 busy; a cursor resource shows as pointer 99 over the whole window.
    void setSurfacePointer(int pointer);
    void setSurfaceIcon(int resourceId);
    void startRubberBand();
    void trackRubberBand(QPoint surfacePoint);
    void releaseRubberBand(int Index, float X, float Y);
    void trackBandBar(int Index, float X, float Y);
    double bandHeightOnRelease(int Index, double Y) const;
    void releaseBandBar(int Index);
    // The insert tool's release, and the typing into what it made.
    void releaseInsert(int Index);
    // Moving and resizing (GestureMoveResize.cpp).
    std::pair<qint32, qint32> trackingLimits(int Index) const;
    void prepareMover();
    void trackMove(int Index, float X, float Y);
    void trackResize(int Index, float X, float Y);
    // A selected control's frame at the first step of a resize.
    struct ResizeStart {
        int index;
        double left, top, width, height;
        bool slantUp;
        qint32 lineEnd; // a line dragged by an end: the handle that end now is
    };
    qint32 trackLineEnd(TablControl& line, const ResizeStart& start, double dx, double dy, qint32 W, qint32 H) const;
    static void snapLineEnd(qint32 end, double& left, double& top, double& width, double& height,
                            const std::function<double(double, int)>& snap);
    void commitResize();
    void commitMove(int Index, float X, float Y);

    DesignerTools& m_tools;
    DesignerWindow& m_window;
    PointerState& m_pointer;
    int m_toolboxIndex = 0; // the active tool's control kind; 0 the pointer
    // The failure of the last press's end of a grid edit.
    std::optional<vb::Error> m_gridEditFailure;
    QPoint m_pointerPos;
    qint32 m_handleBits = 0;
    // The report changed since the control under the pointer was read.
    bool m_reportChangedSinceHover = false;
    // A handle was dragged since the press: a press and release in one
    // place is a click and resizes nothing.
    bool m_resizeDragged = false;
    qint32 m_resizeHandleBits = 0;
    std::pair<qint32, qint32> m_resizeLimits; // width and height a resize stops at
    std::vector<ResizeStart> m_resizeStarts;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    bool m_rubberBandActive = false;
    QRect m_rubberBandRect;
    QWidget* m_rubberBand = nullptr;
    bool m_panning = false;
    QPoint m_panStart;         // screen pixels of the pan's press
    QPointF m_panSurfaceStart; // the surface's place then, twips
    double m_bandBarTop = 0;   // the band resize bar's top, surface twips
    int m_surfacePointer = 0;
    bool m_overrideCursor = false;
    QObject* m_pointerFilter = nullptr;
};

} // namespace interaction
