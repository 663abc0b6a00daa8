// Mouse gestures on the bands: the press decides the gesture (select,
// toggle, rubber band, move, resize by a grab handle, band height, pan),
// moves hover or track it, the release commits it. Design controls hand
// their mouse events to the same handlers in band coordinates; presses on
// the surface outside every band clear the selection. Also the rubber band
// and the band resize bar, and the pointer events of the surfaces, which
// record what their layer's hit test found under the pointer.

#include "editor/interaction/GestureController.h"
#include "editor/interaction/EditingRules.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/DesignCursors.h"
#include "editor/design/DesignInput.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/design/movControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/properties/SelectionModel.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/interaction/DropHandler.h"
#include "editor/interaction/HandlerFilter.h"
#include "editor/interaction/PressGate.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/InsertTool.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/RulerController.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/ToolboxChoice.h"
#include "editor/shell/RuntimeErrorBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QRubberBand>

#include <algorithm>
#include <optional>

using namespace TablControlTypes;

namespace interaction {

namespace {

enum MouseKind { KindDown, KindMove, KindUp };
enum Pointer { PointerDefault = 0, PointerCross = 2, PointerSizeNESW = 6, PointerSizeNS = 7, PointerSizeNWSE = 8,
               PointerSizeWE = 9, PointerBusy = 11, PointerCustom = 99 };

constexpr int ShiftOnly = DesignInput::vbShiftMask;
constexpr int AltOnly = DesignInput::vbAltMask;

// The pointer a grab handle shows: for a line only its ends, as a cross.
int handlePointer(qint32 controlType, qint32& bits)
{
    if (controlType == ControlTypeLine) {
        if (bits == 3 || bits == 5 || bits == 10 || bits == 12)
            return PointerCross;
        bits = 0;
        return -1;
    }
    switch (bits) {
    case 1:
    case 8: return PointerSizeNS;
    case 2:
    case 4: return PointerSizeWE;
    case 3:
    case 12: return PointerSizeNWSE;
    case 5:
    case 10: return PointerSizeNESW;
    default: return -1;
    }
}

Qt::CursorShape cursorShape(int pointer)
{
    switch (pointer) {
    case PointerCross: return Qt::CrossCursor;
    case PointerSizeNESW: return Qt::SizeBDiagCursor;
    case PointerSizeNS: return Qt::SizeVerCursor;
    case PointerSizeNWSE: return Qt::SizeFDiagCursor;
    case PointerSizeWE: return Qt::SizeHorCursor;
    case PointerBusy: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
    }
}

// Runs the steps of one press; the first failure is shown once at the end,
// the others only logged, so a failing press never stacks error boxes.
class PressSteps {
public:
    explicit PressSteps(QString source) : m_source(std::move(source)) {}
    ~PressSteps()
    {
        if (m_error)
            shell::ShowRuntimeError(m_error->number(), m_error->description(),
                                      m_error->source().isEmpty() ? m_source : m_error->source());
    }
    template <typename Step>
    void operator()(Step&& step)
    {
        try {
            std::forward<Step>(step)();
        } catch (const std::exception&) {
            const vb::Error error = vb::caughtError(std::current_exception());
            if (m_error)
                vb::logError(error.number(), error.description(), m_source);
            else
                m_error = error;
        }
    }

private:
    QString m_source;
    std::optional<vb::Error> m_error;
};

// A guide bar's inner shape: 30 twips thick, 15 twips from its long side,
// as long as the bar.
void fitGuideShape(QWidget* bar, bool vertical)
{
    if (auto* inner = bar->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int inset = vb::twipsToPixels(15), thick = vb::twipsToPixels(30);
        inner->setGeometry(vertical ? QRect(inset, 0, thick, bar->height()) : QRect(0, inset, bar->width(), thick));
    }
}

// The guide bars lying on the surface span it: the vertical ones its
// height, the horizontal ones its width.
void fitGuideBars(const QWidget* surface, const std::array<QWidget*, 4>& vertical, const std::array<QWidget*, 4>& horizontal)
{
    for (QWidget* bar : vertical)
        if (bar && bar->parentWidget() == surface)
            bar->setGeometry(bar->x(), 0, bar->width(), surface->height());
    for (QWidget* bar : horizontal)
        if (bar && bar->parentWidget() == surface)
            bar->setGeometry(0, bar->y(), surface->width(), bar->height());
}

// The guide bars 0 to 3 of one direction.
std::array<QWidget*, 4> guideBars(const DesignerWindow& window, bool vertical)
{
    std::array<QWidget*, 4> bars{};
    for (int i = 0; i < 4; ++i)
        bars[size_t(i)] = vertical ? window.picResizeVert(i) : window.picResizeHorz(i);
    return bars;
}

} // namespace

GestureController::GestureController(DesignerTools& tools, DesignerWindow& window, PointerState& pointer)
    : m_tools(tools), m_window(window), m_pointer(pointer)
{
    // The toolbox's choice is the active tool until it is announced again.
    const ToolboxChoice& toolbox = m_window.Services().Toolbox();
    m_toolboxIndex = toolbox.Index();
    QObject::connect(&toolbox, &ToolboxChoice::Chosen, m_tools.Context(), [this](int index) { m_toolboxIndex = index; });
    // What lies under a resting pointer changes with the report.
    QObject::connect(&m_window.Document(), &ReportDocument::Edited, m_tools.Context(),
                     [this] { m_reportChangedSinceHover = true; });
    // A press anywhere in the window (a control, a band, the grey area, a
    // ruler) first ends an open grid edit, committed to what it was editing
    // or refused, before the press can change the selection: the editor's
    // own focus loss comes only after the press. A refused value stops the
    // press, as it stops a command: the box says why, the text stays to be
    // put right, and what the press would begin is not begun.
    qApp->installEventFilter(new PressGate(
        m_tools.Context(),
        [this](const QWidget* widget) { return !m_window.IsUnloaded() && m_window.ReportWindow()->isAncestorOf(widget); },
        [this](const QMouseEvent&) {
            // A ruler strip whose release a box took ends before anything
            // else; so does a gesture on the bands (see pointerEvent).
            m_tools.Rulers().EndOpenStrip();
            return commitGridEdit();
        }));
}

bool GestureController::LeftButtonDown() const
{
    return m_pointer.leftButtonDown;
}

qint16 GestureController::ControlUnderMouse() const
{
    return m_pointer.controlUnderMouse;
}

bool GestureController::commitGridEdit()
{
    m_gridEditFailure.reset();
    try {
        return m_window.Services().Views().Grid.FinishPropertyEdit();
    } catch (const std::exception&) {
        const vb::Error error = vb::caughtError(std::current_exception());
        vb::logError(error.number(), error.description(), QStringLiteral("ReportEditor.MouseDown"));
        m_gridEditFailure = error;
        return true;
    }
}

void GestureController::showGridEditFailure()
{
    if (auto failure = std::exchange(m_gridEditFailure, std::nullopt))
        throw *failure;
}

// --- Wiring ------------------------------------------------------------------------

void GestureController::wireBand(SectionControl* band)
{
    if (!m_pointerFilter) {
        // The mouse events of the design surfaces and their children, seen
        // before the widgets handle them.
        m_pointerFilter = new HandlerFilter(m_tools.Context(),
                                            [this](QObject* watched, QEvent* event) { return pointerEvent(watched, event); });
        for (QObject* watched : {static_cast<QObject*>(m_window.ReportWindow()), static_cast<QObject*>(m_window.Surface(false, true)),
                                 static_cast<QObject*>(m_window.Surface(true, true))})
            watched->installEventFilter(m_pointerFilter);
        const std::array<QWidget*, 4> vertical = guideBars(m_window, true);
        const std::array<QWidget*, 4> horizontal = guideBars(m_window, false);
        // Each white guide bar holds a black shape along its middle, which
        // follows the bar's length, so that it shows on the white bands.
        for (const auto& [bars, name] : {std::pair{&vertical, QStringLiteral("shpInsideVert%1")},
                                         std::pair{&horizontal, QStringLiteral("shpInsideHorz%1")}}) {
            for (size_t i = 0; i < bars->size(); ++i) {
                QWidget* bar = (*bars)[i];
                auto* inner = new QWidget(bar);
                inner->setObjectName(name.arg(i));
                inner->setAutoFillBackground(true);
                QPalette palette = inner->palette();
                palette.setColor(QPalette::Window, Qt::black);
                inner->setPalette(palette);
                bar->installEventFilter(m_pointerFilter);
                fitGuideShape(bar, bars == &vertical);
            }
        }
        for (const QWidget* surface : {m_window.Surface(false, true), m_window.Surface(true, true)})
            fitGuideBars(surface, vertical, horizontal);
    }
    m_tools.Rulers().wireRulers();
    if (!band)
        return;
    for (QWidget* part : {static_cast<QWidget*>(band), band->HeaderSurface(), band->SectionArea()})
        part->installEventFilter(m_pointerFilter);
    QObject::connect(band, &SectionControl::MouseDown, m_tools.Context(),
            [this, band](int b, int s, float x, float y) { TablSectionCtrl_MouseDown(band->Index(), b, s, x, y); });
    QObject::connect(band, &SectionControl::MouseMove, m_tools.Context(),
            [this, band](int b, int s, float x, float y) { TablSectionCtrl_MouseMove(band->Index(), b, s, x, y); });
    QObject::connect(band, &SectionControl::MouseUp, m_tools.Context(),
            [this, band](int b, int s, float x, float y) { TablSectionCtrl_MouseUp(band->Index(), b, s, x, y); });
    QObject::connect(band, &SectionControl::SelectionChanged, m_tools.Context(),
            [this, band](bool selected) { m_tools.Selection().TablSectionCtrl_SelectionChanged(band->Index(), selected); });
    m_tools.InPlace().wireBandDoubleClicks(band);
    m_tools.Drops().wireDrops(band);
}

void GestureController::wireDesignControl(TablControl* control)
{
    // The shared filter and the rulers are wired once, by the first band or
    // control; a report opens thousands of controls, each of which only
    // learns whom to tell.
    if (!m_pointerFilter)
        wireBand(nullptr);
    control->setListener(this, m_tools.Context());
}

bool GestureController::controlMouseEvent(TablControl& control, QEvent* event)
{
    return pointerEvent(&control, event);
}

void GestureController::controlRuntimeError(TablControl& /*control*/, int number, const QString& description,
                                            const QString& source)
{
    shell::ShowRuntimeError(number, description, source);
}

void GestureController::controlSelectionChanged(TablControl& control, bool selected)
{
    m_tools.Selection().TablCtl_SelectionChanged(control.Index(), selected);
}

void GestureController::controlMouse(TablControl& control, Mouse what, int button, int shift, float x, float y)
{
    const int kind = what == Mouse::Down ? KindDown : what == Mouse::Move ? KindMove : KindUp;
    TablCtl_MouseEvent(kind, control.Index(), button, shift, x, y);
}

bool GestureController::pointerEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize) {
        // The guide bars are as long as the surface they lie on, and a
        // bar's inner shape follows the bar's length; the other watched
        // widgets keep their children where they are.
        const std::array<QWidget*, 4> verticalBars = guideBars(m_window, true);
        const std::array<QWidget*, 4> horizontalBars = guideBars(m_window, false);
        if (watched == m_window.Surface(false, true) || watched == m_window.Surface(true, true)) {
            fitGuideBars(static_cast<QWidget*>(watched), verticalBars, horizontalBars);
            return false;
        }
        const auto isBar = [watched](const auto& bars) { return std::find(bars.begin(), bars.end(), watched) != bars.end(); };
        const bool vertical = isBar(verticalBars);
        if (vertical || isBar(horizontalBars))
            fitGuideShape(static_cast<QWidget*>(watched), vertical);
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    // The design controls lie on the bands: a band hands the events that
    // fall on a control to the control, whose own events come here next.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && routeToControl(widget, static_cast<QMouseEvent*>(event)))
        return true;
    if (type == QEvent::MouseButtonDblClick) {
        // A double-click on a design control is one on its band; its press
        // came before.
        const auto* control = qobject_cast<TablControl*>(watched);
        if (control)
            m_tools.InPlace().TablSectionCtrl_DblClick(control->SectionType());
        return control != nullptr;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    m_pointerPos = mouse->globalPosition().toPoint();
    // A box opened inside a press takes that press's release: a new press
    // finds the button still down here. That gesture ends before the
    // pointer is tested again.
    if (m_pointer.leftButtonDown && !m_panning && type == QEvent::MouseButtonPress)
        abandonGesture();
    if (type == QEvent::MouseButtonPress)
        m_tools.Keyboard().CommitKeyMoves();
    if (watched == m_window.ReportWindow()) {
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            m_tools.Selection().FormClick();
            const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_Click"));
            goOn([&] { ClearRulers(m_window); });
            goOn([&] { PlaceSectionRulers(m_window); });
        }
        return false;
    }
    if (m_panning) {
        if (type == QEvent::MouseMove)
            panMove(m_pointerPos);
        else if (type == QEvent::MouseButtonRelease)
            panEnd();
        return true;
    }
    const auto* control = qobject_cast<TablControl*>(watched);
    QWidget* surface = control ? control->Container() : qobject_cast<QWidget*>(watched);
    while (surface && surface != m_window.Surface(false, true) && surface != m_window.Surface(true, true))
        surface = surface->parentWidget();
    if (!surface)
        return false;
    if (type != QEvent::MouseButtonRelease)
        m_tools.Selection().HitTestAt(surface, m_pointerPos, mouse->timestamp());
    if (type == QEvent::MouseButtonPress && watched == surface) {
        picSurface_MouseDown(DesignInput::ButtonCode(mouse->button()), DesignInput::ShiftCode(mouse->modifiers()),
                             mouse->position().toPoint());
        return true;
    }
    return false;
}

bool GestureController::routeToControl(QWidget* receiver, QMouseEvent* event)
{
    // Only a band's own widgets hand events on; the surface's layer sees the
    // surface's events itself.
    const SectionControl* band = nullptr;
    for (QWidget* w = receiver; w && !band; w = w->parentWidget()) {
        if (w == m_window.Surface(false, true) || w == m_window.Surface(true, true))
            return false;
        band = qobject_cast<const SectionControl*>(w);
    }
    if (!band)
        return false;
    DesignControlLayer* layer = DesignControlLayer::existing(band->parentWidget());
    return layer && layer->route(receiver, event);
}

// --- Forwarding -----------------------------------------------------------------------

void GestureController::TablCtl_MouseEvent(int kind, int Index, int Button, int Shift, float X, float Y)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablCtl_MouseEvent"));
    const TablControl* source = m_window.TablCtl(Index);
    if (!source)
        return;
    // The layer hands a control only the points it takes.
    m_tools.Selection().AddHitResult(qint16(Index), HitControl);
    // A press with no move since the control under the pointer went (a
    // delete and its undo) takes what the press's own hit test found.
    if (kind == KindDown && (m_pointer.controlUnderMouse == 0 || !m_window.TablCtl(m_pointer.controlUnderMouse)))
        m_pointer.controlUnderMouse = m_tools.Selection().GetHitControl();
    const int band = source->SectionType();
    const SectionControl* section = m_window.TablSectionCtrl(band);
    if (!section)
        return;
    // Measured from the band's area in whole pixels, as a press on the band
    // itself is: the control's place in twips may lie between two pixels,
    // and a point near a grid line would snap to another line than the
    // same point beside the control.
    double left = source->Left();
    double top = source->Top() - section->ExternalTopOfSection();
    QWidget* area = section->SectionArea();
    QWidget* container = source->parentWidget();
    if (area && container && (container == area || container->isAncestorOf(area))) {
        const QPoint origin = container == area ? source->pos() : area->mapFrom(container, source->pos());
        left = vb::pixelsToTwips(origin.x());
        top = vb::pixelsToTwips(origin.y());
    }
    const float x = float(left + X);
    const float y = float(top + Y);
    goOn([&] {
        switch (kind) {
        case KindDown: TablSectionCtrl_MouseDown(band, Button, Shift, x, y); break;
        case KindMove: TablSectionCtrl_MouseMove(band, Button, Shift, x, y); break;
        default: TablSectionCtrl_MouseUp(band, Button, Shift, x, y); break;
        }
    });
}

void GestureController::picSurface_MouseDown(int Button, int Shift, QPoint pixels)
{
    // The surface gets only presses outside every band: the layer hands a
    // press its controls do not take to the band below.
    TablSectionCtrl_MouseFreeDown(0, Button, Shift, float(vb::pixelsToTwips(pixels.x())), float(vb::pixelsToTwips(pixels.y())));
}

// --- Press -------------------------------------------------------------------------------

void GestureController::TablSectionCtrl_MouseDown(int Index, int Button, int Shift, float X, float Y)
{
    PressSteps step(QStringLiteral("ReportEditor.TablSectionCtrl_MouseDown"));
    step([&] {
        m_rubberBandActive = false;
        if (m_rubberBand)
            m_rubberBand->hide();
    });
    step([&] { showGridEditFailure(); });
    if (Button == DesignInput::vbRightButton) {
        step([&] { m_window.Services().PopupEditMenu(m_window.ReportWindow()); });
        return;
    }
    if (Button != DesignInput::vbLeftButton)
        return;
    SectionControl* band = m_window.TablSectionCtrl(Index);
    // The keys act on what was clicked: the surface takes the keyboard, as
    // after a click on an empty spot (the bands hide while keys move them).
    step([&] { m_window.Surface(m_window.IsLayoutView(), false)->setFocus(Qt::MouseFocusReason); });
    // The press goes with what lies under the pointer now: when the report
    // changed since the last move (the keys, an undo, the stacking order),
    // the control is the one the press's own hit test found, and a grab
    // handle the pointer never showed takes no press.
    if (std::exchange(m_reportChangedSinceHover, false)) {
        m_pointer.controlUnderMouse = m_tools.Selection().GetHitControl();
        m_handleBits = 0;
    }
    m_pointer.leftButtonDown = true;
    m_resizeDragged = false;
    // Alt pans whatever tool is active.
    const Tool tool = ActiveTool();
    if (Shift == AltOnly) {
        step([&] { panSurface(m_pointerPos); });
    } else if (tool == Tool::Insert || (band && band->ResizeMode() != 0)) {
        m_pointer.controlUnderMouse = 0;
        m_tools.Selection().ClearHitList();
    } else if (m_pointer.controlUnderMouse == 0) {
        step([&] { m_tools.Selection().SelectSectionBand(false, Index); });
        if (Shift != ShiftOnly)
            step([&] { m_tools.Selection().SelectControls(false, -1); });
        step([&] { startRubberBand(); });
    } else {
        step([&] { m_tools.Selection().SelectSectionBand(false, Index); });
        step([&] {
            if (QWidget* box = m_tools.InPlace().txtInput(); box->isVisible())
                box->hide();
        });
        TablControl* control = m_window.TablCtl(m_pointer.controlUnderMouse);
        step([&] {
            if (!control)
                throw vb::Error(340); // the control array has no such element
            if (Shift == ShiftOnly) {
                if (control->Selected()) {
                    control->setSelected(false);
                    m_window.SetLastSelectedControl(m_window.FirstSelectedControl());
                } else {
                    control->setSelected(true);
                    m_window.SetLastSelectedControl(m_pointer.controlUnderMouse);
                }
            } else {
                if (!control->Selected())
                    m_tools.Selection().SelectControls(false, m_pointer.controlUnderMouse);
                m_window.SetLastSelectedControl(m_pointer.controlUnderMouse);
            }
        });
        step([&] { m_tools.Selection().MarkLastSelectedControl(); });
    }
    recordPress(Index, X, Y, [&](const std::function<void()>& f) { step(f); });
    if (Shift != AltOnly && tool == Tool::Insert)
        step([&] { m_tools.Insert().insertPress(m_pressPoint, Y); });
}

void GestureController::recordPress(int Index, float X, float Y, const std::function<void(const std::function<void()>&)>& step)
{
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    const double top = band ? band->ExternalTopOfSection() : 0;
    m_pressPoint = QPoint(whole(X), whole(top + Y));
    const TablControl* pressed = m_window.TablCtl(m_pointer.controlUnderMouse);
    if (m_pointer.controlUnderMouse != 0 && pressed && pressed->Selected()) {
        m_pressPoint = QPoint(whole(X), whole(Y));
        step([&] { prepareMover(); });
    }
    m_lastPoint = m_pressPoint;
    step([&] { m_tools.Rulers().MarkSelectionOnRulers(0, 0); });
}

void GestureController::TablSectionCtrl_MouseFreeDown(int, int, int, float, float)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_MouseFreeDown"));
    // The press ended an open grid edit; a failure of that is not shown here.
    m_gridEditFailure.reset();
    // An open in-place edit ends (and is kept) as with a press on a band:
    // the grid is about to show the report instead of its control.
    goOn([&] {
        if (QWidget* box = m_tools.InPlace().txtInput(); box && box->isVisible())
            box->hide();
    });
    m_tools.Selection().SelectControls(false, -1);
    m_tools.Selection().SelectSectionBand(false, -1);
}

// --- Pan with Alt --------------------------------------------------------------------------

void GestureController::panSurface(QPoint globalPos)
{
    setSurfaceIcon(DesignCursors::MovePan);
    m_panStart = globalPos;
    m_panSurfaceStart = m_window.SurfaceTwips(m_window.IsLayoutView()).topLeft();
    m_panning = true;
    // The drag of the surface takes the button's release: no release
    // reaches the band handlers for this press.
    m_pointer.leftButtonDown = false;
}

void GestureController::panMove(QPoint globalPos)
{
    const QPoint delta = globalPos - m_panStart;
    m_window.MoveSurface(m_window.IsLayoutView(), m_panSurfaceStart.x() + vb::pixelsToTwips(delta.x()),
                         m_panSurfaceStart.y() + vb::pixelsToTwips(delta.y()));
}

void GestureController::panEnd()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Pan"));
    m_panning = false;
    setSurfacePointer(PointerDefault);
    const bool layout = m_window.IsLayoutView();
    goOn([&] {
        qint32 left = whole(m_window.SurfaceTwips(layout).left());
        m_window.ScrollToLeft(left);
    });
    goOn([&] {
        qint32 top = whole(m_window.SurfaceTwips(layout).top());
        m_window.ScrollToTop(top);
    });
}

// --- Hover and tracking -----------------------------------------------------------------------

void GestureController::TablSectionCtrl_MouseMove(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift)
    try {
        if (Button == 0)
            hover(Index, X, Y);
        else if (Button == DesignInput::vbLeftButton && m_pointer.leftButtonDown)
            track(Index, X, Y);
        else
            m_pointer.controlUnderMouse = m_tools.Selection().GetHitControl();
    } catch (const std::exception&) {
        // A move comes again at once: no box for it, the log keeps it, and
        // no control counts as under the mouse until the next one.
        vb::ResumeNext(QStringLiteral("ReportEditor.MouseMove")).handleCaught();
        m_pointer.controlUnderMouse = 0;
    }
}

void GestureController::hover(int Index, float X, float Y)
{
    // The hit tests of this move ran before it: nothing reported since the
    // last move means nothing is under the pointer now.
    if (!m_tools.Selection().TakeHitTestSinceMove())
        m_tools.Selection().ClearHitList();
    m_reportChangedSinceHover = false;
    m_pointer.controlUnderMouse = m_tools.Selection().GetHitControl();
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    if (!band)
        return;
    int pointer = PointerDefault;
    // With nothing selected no control shows a grab handle.
    m_handleBits = 0;
    if (!m_tools.Selection().HitListEmpty() && m_window.Document().Selection().Count() > 0) {
        const double x = vb::pixelsToTwips(band->x()) + X;
        const double y = band->ExternalTopOfSection() + Y;
        // A grab handle of a selected control takes the pointer, also where
        // another control's frame lies over it. Only a control showing its
        // handles answers one (at once when it shows none), and the
        // selection is asked of that one only.
        for (const qint16 index : m_tools.Selection().GetHitList()) {
            const TablControl* control = m_window.TablCtl(index);
            qint32 bits = control ? control->ResizePos(x, y) : 0;
            if (bits == 0 || !control->Selected())
                continue;
            const int shown = handlePointer(control->ControlType(), bits);
            if (bits == 0)
                continue;
            m_handleBits = bits;
            m_pointer.controlUnderMouse = index;
            if (shown >= 0)
                pointer = shown;
            break;
        }
    }
    if (pointer != m_surfacePointer)
        setSurfacePointer(pointer);
}

void GestureController::track(int Index, float X, float Y)
{
    m_pointer.controlUnderMouse = m_tools.Selection().GetHitControl();
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    if (!band)
        return;
    const QPoint point(whole(X), whole(band->ExternalTopOfSection() + Y));
    if (band->ResizeMode() == 0) {
        m_window.picResizeHorz(0)->hide();
        m_window.picResizeVert(0)->hide();
    }
    if (!m_window.picResizeHorz(0)->isHidden() || !m_window.picResizeVert(0)->isHidden())
        trackBandBar(Index, X, Y);
    else if (ActiveTool() == Tool::Insert)
        m_tools.Insert().trackInsert(m_lastPoint, point);
    else if (m_rubberBandActive)
        trackRubberBand(point);
    else if (m_handleBits != 0)
        trackResize(Index, X, Y);
    else if (m_window.movCtrl()->HasControls())
        trackMove(Index, X, Y);
    else if (m_tools.Selection().HitListEmpty())
        trackBandBar(Index, X, Y);
}

// --- Release -----------------------------------------------------------------------------------

void GestureController::TablSectionCtrl_MouseUp(int Index, int Button, int Shift, float X, float Y)
{
    if (Button != DesignInput::vbLeftButton)
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_MouseUp"));
    m_pointer.leftButtonDown = false;
    goOn([&] { m_window.InitNewUndoGroup(); });
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    goOn([&] {
        if (band && band->ResizeMode() == SectionControl::kResizeBottom)
            releaseBandBar(Index);
        else if (m_window.picResizeRect()->isVisible())
            releaseInsert(Index);
        else if (m_rubberBandActive)
            releaseRubberBand(Index, X, Y);
        else if (m_handleBits != 0) {
            if (m_resizeDragged)
                commitResize();
        } else if (whole(X) == m_pressPoint.x() && whole(Y) == m_pressPoint.y())
            clickOnControl(Shift);
        else if (m_window.movCtrl()->HasMoved())
            commitMove(Index, X, Y);
    });
    // A click reads the selection anew even when it stays as it was: the
    // report may have changed outside its document (the engine's own edits
    // in the preview), and no fact tells of that.
    goOn([&] { m_window.Services().Views().Model.RefreshProperties(false, -1); });
    m_pressPoint = QPoint(0, 0);
    goOn([&] { m_window.movCtrl()->Clear(); });
    m_handleBits = 0;
    m_resizeDragged = false;
    goOn([&] { ClearRulers(m_window); });
    goOn([&] { forgetResizeZones(); });
    goOn([&] { setSurfacePointer(PointerDefault); });
    goOn([&] { m_tools.Keyboard().RunHeldKey(); });
}

void GestureController::releaseInsert(int Index)
{
    const int made = m_tools.Insert().releaseInsert(Index, m_toolboxIndex);
    // The new control is typed into at once; the in-place edit hides its
    // handles while it is open, and its end selects the control again.
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.InsertControl"));
    if (made > 0)
        goOn([&] { m_tools.InPlace().StartInPlaceEditOfNewControl(made); });
    goOn([&] { ShowPositionAndSize(m_window); });
}

void GestureController::ControlRemoved(int Index)
{
    if (m_pointer.controlUnderMouse == Index)
        m_pointer.controlUnderMouse = 0;
    m_tools.Selection().RemoveHitControl(Index);
}

void GestureController::abandonGesture()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.AbandonGesture"));
    m_pointer.leftButtonDown = false;
    m_handleBits = 0;
    m_resizeDragged = false;
    m_pressPoint = QPoint(0, 0);
    goOn([&] {
        m_rubberBandActive = false;
        if (m_rubberBand)
            m_rubberBand->hide();
    });
    goOn([&] { m_window.picResizeRect()->hide(); });
    goOn([&] { m_window.movCtrl()->Clear(); });
    goOn([&] { ClearRulers(m_window); });
    goOn([&] { forgetResizeZones(); });
    goOn([&] { setSurfacePointer(PointerDefault); });
    goOn([&] { m_tools.Keyboard().RunHeldKey(); });
}

void GestureController::forgetResizeZones()
{
    // Moves over a design control never reach its band, so an edge state
    // left from the gesture would turn the next press on a control into a
    // band resize.
    for (int index = 0; index < engine::SectionCount; ++index)
        if (SectionControl* band = m_window.TablSectionCtrl(index))
            band->ForgetResizeZone();
}

void GestureController::clickOnControl(int Shift)
{
    if (Shift == ShiftOnly || m_pointer.controlUnderMouse < 1)
        return;
    m_tools.Selection().SelectControls(false, m_pointer.controlUnderMouse);
    if (UtilityGlobal::IsKeyDown(UtilityGlobal::vkControl) && UtilityGlobal::IsKeyDown(UtilityGlobal::vkMenu)) {
        const TablControl* control = m_window.TablCtl(m_pointer.controlUnderMouse);
        const qint32 group = control ? m_window.Document().ControlGroup(control->Tag()) : 0;
        if (group != 0)
            m_tools.Selection().SelectControlGroup(group, true);
        else
            m_tools.Selection().SelectControls(false, m_pointer.controlUnderMouse);
    }
    ShowPositionAndSize(m_window);
}

// --- Rubber band ----------------------------------------------------------------------------------

void GestureController::startRubberBand()
{
    if (QWidget* box = m_tools.InPlace().txtInput(); box->isVisible())
        box->hide();
    QWidget* surface = m_window.Surface(m_window.IsLayoutView(), true);
    if (!m_rubberBand) {
        m_rubberBand = new QRubberBand(QRubberBand::Rectangle, surface);
        m_rubberBand->setObjectName(QStringLiteral("rubberBand"));
    } else if (m_rubberBand->parentWidget() != surface) {
        m_rubberBand->setParent(surface);
    }
    m_rubberBand->hide();
    m_rubberBandActive = true;
    m_rubberBandRect = QRect();
    setSurfaceIcon(DesignCursors::RubberBand);
    m_tools.Selection().ClearHitList();
}

void GestureController::trackRubberBand(QPoint surfacePoint)
{
    const qint32 left = std::min(m_lastPoint.x(), surfacePoint.x());
    const qint32 top = std::min(m_lastPoint.y(), surfacePoint.y());
    const qint32 width = std::abs(m_lastPoint.x() - surfacePoint.x());
    const qint32 height = std::abs(m_lastPoint.y() - surfacePoint.y());
    QRect frame;
    frame.setCoords(vb::twipsToPixels(left), vb::twipsToPixels(top), vb::twipsToPixels(left + width),
                    vb::twipsToPixels(top + height));
    m_rubberBandRect = frame;
    // Only the last frame shows.
    m_rubberBand->setGeometry(QRect(frame.topLeft(), QSize(frame.right() - frame.left(), frame.bottom() - frame.top())));
    m_rubberBand->show();
    m_rubberBand->raise();
}

void GestureController::releaseRubberBand(int Index, float X, float Y)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.RubberBand"));
    goOn([&] { m_rubberBand->hide(); });
    m_rubberBandActive = false;
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    const double top = band ? band->ExternalTopOfSection() : 0;
    if (whole(X) == m_pressPoint.x() && whole(top + Y) == m_pressPoint.y()) {
        const bool inBand = band && m_pressPoint.x() <= vb::pixelsToTwips(band->x()) + band->SectionWidth() &&
                            m_pressPoint.y() <= double(band->Top()) + band->Height();
        goOn([&] { m_tools.Selection().SelectSectionAndShow(inBand ? Index : -1); });
    } else {
        const TablRect rect{whole(m_rubberBandRect.left() * double(vb::TwipsPerPixel)), whole(m_rubberBandRect.top() * double(vb::TwipsPerPixel)),
                            whole(m_rubberBandRect.right() * double(vb::TwipsPerPixel)),
                            whole(m_rubberBandRect.bottom() * double(vb::TwipsPerPixel))};
        goOn([&] { setSurfacePointer(PointerBusy); });
        goOn([&] { m_tools.Selection().SelectInRectangle(rect, whole(X), whole(top + Y), true); });
    }
    goOn([&] { setSurfacePointer(PointerDefault); });
    goOn([&] { m_window.Surface(m_window.IsLayoutView(), false)->setFocus(); });
    goOn([&] { ShowPositionAndSize(m_window); });
}

// --- Band resize bar ---------------------------------------------------------------------------------

void GestureController::trackBandBar(int Index, float X, float Y)
{
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    if (!band)
        return;
    const bool following = !m_window.picResizeHorz(0)->isHidden() || !m_window.picResizeVert(0)->isHidden();
    QWidget* horizontal = m_window.picResizeHorz(0);
    QWidget* vertical = m_window.picResizeVert(0);
    m_bandBarTop = band->ExternalTopOfSection() + Y - 3 * vb::TwipsPerPixel;
    horizontal->move(horizontal->x(), vb::twipsToPixels(m_bandBarTop));
    horizontal->setVisible((band->ResizeMode() & 2) != 0);
    vertical->move(vb::twipsToPixels(vb::pixelsToTwips(band->x()) + X - 3 * vb::TwipsPerPixel), vertical->y());
    vertical->setVisible((band->ResizeMode() & 1) != 0);
    for (QWidget* bar : {horizontal, vertical})
        if (!bar->isHidden())
            bar->raise();
    if (following)
        m_window.Services().SetPositionReadout(QString(), ReadoutPair(m_window.GetReportWidth(), bandHeightOnRelease(Index, Y)));
}

double GestureController::bandHeightOnRelease(int Index, double Y) const
{
    // The band keeps room for its controls, as the grid shows it once the
    // bar is let go; the band's width in whole pixels is not what the report
    // stores.
    const engine::Report* report = m_window.Document().Report();
    const engine::ReportSection* section = report ? report->Sections()->Item(Index) : nullptr;
    return section && m_window.Document().BandShown(Index) ? std::max<double>(Y, section->MinHeight()) : Y;
}

void GestureController::releaseBandBar(int Index)
{
    if (m_window.picResizeHorz(0)->isHidden())
        return;
    m_window.picResizeHorz(0)->hide();
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    if (!band)
        return;
    const float height = float(3 * vb::TwipsPerPixel + m_bandBarTop - band->ExternalTopOfSection());
    m_window.SetSectionProps(Index, QStringLiteral("Height"), height);
}

// --- Pointers ------------------------------------------------------------------------------------------

void GestureController::setSurfacePointer(int pointer)
{
    m_surfacePointer = pointer;
    m_window.RecordMousePointer(pointer);
    if (m_overrideCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    for (QWidget* surface : {m_window.Surface(false, true), m_window.Surface(true, true)}) {
        if (pointer == PointerDefault)
            surface->unsetCursor();
        else
            surface->setCursor(cursorShape(pointer));
    }
}

void GestureController::setSurfaceIcon(int resourceId)
{
    setSurfacePointer(PointerDefault);
    m_surfacePointer = PointerCustom;
    m_window.RecordMousePointer(PointerCustom);
    // A gesture's pointer shows wherever the pointer goes until it ends.
    if (const auto cursor = DesignCursors::LoadCursor(resourceId)) {
        QGuiApplication::setOverrideCursor(*cursor);
        m_overrideCursor = true;
    }
}

} // namespace interaction
