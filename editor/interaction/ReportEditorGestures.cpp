// Mouse gestures on the bands: the press decides the gesture (select,
// toggle, rubber band, move, resize by a grab handle, band height, pan),
// moves hover or track it, the release commits it. Design controls hand
// their mouse events to the same handlers in band coordinates; presses on
// the surface outside every band clear the selection. Also the rubber band
// and the band resize bar, and the pointer events of the surfaces, which
// first ask the design controls under the pointer for their hit tests.

#include "editor/document/frmReportEditor.h"

#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignCursors.h"
#include "editor/design/DesignInput.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/design/movControl.h"
#include "editor/document/DesignSurface.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/shell/RuntimeErrorBox.h"

#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPalette>
#include <QRubberBand>

#include <algorithm>
#include <optional>

using namespace TablControlTypes;

namespace {

// Which band handler TablCtl_MouseEvent forwards to: down, move, or up for any other value.
enum MouseKind { KindDown, KindMove, KindUp };
// Pointer numbers kept in m_surfacePointer; cursorShape turns them into Qt shapes, and
// PointerCustom marks an override cursor loaded by setSurfaceIcon.
enum Pointer { PointerDefault = 0, PointerCross = 2, PointerSizeNESW = 6, PointerSizeNS = 7, PointerSizeNWSE = 8,
               PointerSizeWE = 9, PointerBusy = 11, PointerCustom = 99 };

// These are compared by equality with the whole Shift code, so they match only that one modifier
// alone, not combined with another.
constexpr int ShiftOnly = DesignInput::vbShiftMask;
constexpr int AltOnly = DesignInput::vbAltMask;

// The pointer a grab handle shows: for a line only its ends, as a cross.
int handlePointer(qint32 controlType, qint32& bits)
{
    // For a line only bits 3, 5, 10 and 12 count; any other bits are cleared through the
    // reference, so m_handleBits, which hover passes in, starts no resize on a line.
    if (controlType == ControlTypeLine) {
        if (bits == 3 || bits == 5 || bits == 10 || bits == 12)
            return PointerCross;
        bits = 0;
        return -1;
    }
    // Other controls keep their bits; -1 tells hover to leave the pointer it has chosen so far.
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

// PointerDefault, PointerCustom and any unknown number give the arrow; setSurfacePointer unsets
// the cursor for the default instead of calling this.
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

// Twips as centimetres with two decimals in the current locale, for the band bar's size readout.
QString centimetres(double twips)
{
    return QLocale().toString(vb::twipsToCentimetres(twips), 'f', 2);
}

// Rounds through vb::CLng; press and release coordinates both go through it, so the click test
// compares the same whole twips.
qint32 whole(double value)
{
    return vb::CLng(value);
}

// Runs the steps of one press; the first failure is shown once at the end,
// the others only logged, so a failing press never stacks error boxes.
class PressSteps {
public:
    // source names the press in messages and stands in for an error that carries no source of its
    // own.
    explicit PressSteps(QString source) : m_source(std::move(source)) {}
    ~PressSteps()
    {
        if (m_error)
            Globals::ShowRuntimeError(m_error->number(), m_error->description(),
                                      m_error->source().isEmpty() ? m_source : m_error->source());
    }
    template <typename Step>
    void operator()(Step&& step)
    {
        // A failing step is absorbed so the next step still runs; only the first error is kept for
        // the destructor, later ones are logged under m_source.
        try {
            std::forward<Step>(step)();
        } catch (...) {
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
    // The inner shape is the bar's first direct child widget, the one wireBand creates; a bar
    // without a child is left as it is.
    if (auto* inner = bar->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int inset = vb::twipsToPixels(15), thick = vb::twipsToPixels(30);
        inner->setGeometry(vertical ? QRect(inset, 0, thick, bar->height()) : QRect(0, inset, bar->width(), thick));
    }
}

// The guide bars lying on the surface span it: the vertical ones its
// height, the horizontal ones its width.
void fitGuideBars(const QWidget* surface, const std::array<QWidget*, 4>& vertical, const std::array<QWidget*, 4>& horizontal)
{
    // Bars parented to another widget are skipped, so each surface sizes only the bars lying on
    // it.
    for (QWidget* bar : vertical)
        if (bar && bar->parentWidget() == surface)
            bar->setGeometry(bar->x(), 0, bar->width(), surface->height());
    for (QWidget* bar : horizontal)
        if (bar && bar->parentWidget() == surface)
            bar->setGeometry(0, bar->y(), surface->width(), bar->height());
}

} // namespace

// The mouse events of the design surfaces and their children, seen before
// the widgets handle them.
class DesignPointerFilter : public QObject {
public:
    // Parented to the editor, so it is deleted with it.
    explicit DesignPointerFilter(frmReportEditor* editor) : QObject(editor), m_editor(editor) {}

protected:
    // What pointerEvent returns decides whether the watched widget still gets the event.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_editor->pointerEvent(watched, event); }

private:
    frmReportEditor* m_editor;
};

// --- Wiring ------------------------------------------------------------------------

void frmReportEditor::wireBand(SectionControl* band)
{
    // Built on the first call only; later calls, including wireDesignControl's wireBand(nullptr),
    // go straight to the rulers and the band.
    if (!m_pointerFilter) {
        m_pointerFilter = new DesignPointerFilter(this);
        // The editor itself is watched for its left releases, the two surfaces for presses outside
        // every band and for their resizes.
        for (QObject* watched : {static_cast<QObject*>(this), static_cast<QObject*>(m_picReport), static_cast<QObject*>(m_picPage)})
            watched->installEventFilter(m_pointerFilter);
        // Each white guide bar holds a black shape along its middle, which
        // follows the bar's length, so that it shows on the white bands.
        for (const auto& [bars, name] : {std::pair{&m_picResizeVert, QStringLiteral("shpInsideVert%1")},
                                         std::pair{&m_picResizeHorz, QStringLiteral("shpInsideHorz%1")}}) {
            // Each inner shape is named by its prefix and the bar's index, such as shpInsideVert0.
            for (size_t i = 0; i < bars->size(); ++i) {
                QWidget* bar = (*bars)[i];
                auto* inner = new QWidget(bar);
                inner->setObjectName(name.arg(i));
                inner->setAutoFillBackground(true);
                QPalette palette = inner->palette();
                palette.setColor(QPalette::Window, Qt::black);
                inner->setPalette(palette);
                // The bar's own resizes reach pointerEvent, which refits its inner shape.
                bar->installEventFilter(m_pointerFilter);
                fitGuideShape(bar, bars == &m_picResizeVert);
            }
        }
        // Fits the bars once now; later surface resizes refit them in pointerEvent.
        for (const QWidget* surface : {static_cast<QWidget*>(m_picReport), static_cast<QWidget*>(m_picPage)})
            fitGuideBars(surface, m_picResizeVert, m_picResizeHorz);
    }
    wireRulers();
    if (!band)
        return;
    // Band, header and area are watched so that a press or move there runs the hit tests of the
    // controls under the pointer before the band handles it.
    for (QWidget* part : {static_cast<QWidget*>(band), band->HeaderSurface(), band->SectionArea()})
        part->installEventFilter(m_pointerFilter);
    // The lambdas read band->Index() when the signal comes, not when it is connected.
    connect(band, &SectionControl::MouseDown, this,
            [this, band](int b, int s, float x, float y) { TablSectionCtrl_MouseDown(band->Index(), b, s, x, y); });
    connect(band, &SectionControl::MouseMove, this,
            [this, band](int b, int s, float x, float y) { TablSectionCtrl_MouseMove(band->Index(), b, s, x, y); });
    connect(band, &SectionControl::MouseUp, this,
            [this, band](int b, int s, float x, float y) { TablSectionCtrl_MouseUp(band->Index(), b, s, x, y); });
    connect(band, &SectionControl::SelectionChanged, this,
            [this, band](bool selected) { TablSectionCtrl_SelectionChanged(band->Index(), selected); });
    wireBandDoubleClicks(band);
    wireDrops(band);
}

void frmReportEditor::wireDesignControl(TablControl* control)
{
    // Makes sure the filter exists before it is installed on the control.
    wireBand(nullptr);
    control->installEventFilter(m_pointerFilter);
    connect(control, &TablControl::HitTest, this,
            [this, control](float x, float y, int result) { TablCtl_HitTest(control->Index(), x, y, result); });
    connect(control, &TablControl::SelectionChanged, this,
            [this, control](bool selected) { TablCtl_SelectionChanged(control->Index(), selected); });
    connect(control, &TablControl::MouseDown, this,
            [this, control](int b, int s, float x, float y) { TablCtl_MouseEvent(KindDown, control->Index(), b, s, x, y); });
    connect(control, &TablControl::MouseMove, this,
            [this, control](int b, int s, float x, float y) { TablCtl_MouseEvent(KindMove, control->Index(), b, s, x, y); });
    connect(control, &TablControl::MouseUp, this,
            [this, control](int b, int s, float x, float y) { TablCtl_MouseEvent(KindUp, control->Index(), b, s, x, y); });
}

bool frmReportEditor::pointerEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize) {
        // The guide bars are as long as the surface they lie on, and a
        // bar's inner shape follows the bar's length; the other watched
        // widgets keep their children where they are.
        if (watched == m_picReport || watched == m_picPage) {
            fitGuideBars(static_cast<QWidget*>(watched), m_picResizeVert, m_picResizeHorz);
            return false;
        }
        // Generic over both bar arrays; the vertical check also chooses the orientation of the
        // inner shape.
        const auto isBar = [watched](const auto& bars) { return std::find(bars.begin(), bars.end(), watched) != bars.end(); };
        const bool vertical = isBar(m_picResizeVert);
        if (vertical || isBar(m_picResizeHorz))
            fitGuideShape(static_cast<QWidget*>(watched), vertical);
        return false;
    }
    if (type == QEvent::MouseButtonDblClick) {
        // A double-click on a design control is one on its band; its press
        // came before.
        const auto* control = qobject_cast<TablControl*>(watched);
        if (control)
            TablSectionCtrl_DblClick(control->SectionType());
        // True keeps the design control from handling the double-click itself; any other watched
        // widget gets its own.
        return control != nullptr;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Kept in global coordinates for panning and the hit tests, before any early return below.
    m_pointerPos = mouse->globalPosition().toPoint();
    // Keyboard moves still pending are committed before a press can start a new gesture.
    if (type == QEvent::MouseButtonPress)
        CommitKeyMoves();
    // On the editor itself only a left release acts, as a form click; its events are never
    // stopped.
    if (watched == this) {
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            FormClick();
        return false;
    }
    // While panning, every press, move and release on a watched widget is swallowed, and a release
    // of any button ends the pan.
    if (m_panning) {
        if (type == QEvent::MouseMove)
            panMove(m_pointerPos);
        else if (type == QEvent::MouseButtonRelease)
            panEnd();
        return true;
    }
    // Climbs from the watched widget to the surface holding it; events outside both surfaces pass
    // untouched.
    QWidget* surface = qobject_cast<QWidget*>(watched);
    while (surface && surface != m_picReport && surface != m_picPage)
        surface = surface->parentWidget();
    if (!surface)
        return false;
    // Hit tests run before presses and moves reach the controls, so the band handlers find the hit
    // list filled for this event; a release works with what the last move left.
    if (type != QEvent::MouseButtonRelease)
        HitTestAt(surface, m_pointerPos);
    // Only a press on the surface itself is handled and stopped here; presses on its children go
    // on to them.
    if (type == QEvent::MouseButtonPress && watched == surface) {
        picSurface_MouseDown(surface, DesignInput::ButtonCode(mouse->button()), DesignInput::ShiftCode(mouse->modifiers()),
                             mouse->position().toPoint());
        return true;
    }
    return false;
}

// --- Forwarding -----------------------------------------------------------------------

void frmReportEditor::TablCtl_MouseEvent(int kind, int Index, int Button, int Shift, float X, float Y)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablCtl_MouseEvent"));
    TablControl* control = TablCtl(Index);
    if (!control)
        return;
    // A hover over a transparent part belongs to what lies below it, as a
    // press does: the next control behind that takes the point, else the band.
    if (kind == KindMove && Button == 0) {
        // Example: a point (10, 10) px inside a control standing at (40, 20) in its parent is at
        // (50, 30) there; a control below at (45, 25) receives it as (5, 5) px, converted back to
        // twips.
        const auto entry = std::find_if(m_hitList.begin(), m_hitList.end(), [Index](const HitEntry& e) { return e.index == Index; });
        if (entry != m_hitList.end() && entry->result == HitTransparent) {
            const QPoint at = control->mapToParent(QPoint(vb::twipsToPixels(X), vb::twipsToPixels(Y)));
            if (TablControl* below = TablControl::ControlAt(control->parentWidget(), at, control)) {
                const QPoint local = at - below->geometry().topLeft();
                TablCtl_MouseEvent(kind, below->Index(), Button, Shift, float(vb::pixelsToTwips(local.x())),
                                   float(vb::pixelsToTwips(local.y())));
                return;
            }
            // Nothing below: no hit entry is added for this control, and its position still
            // converts the point for the band.
            control = nullptr;
        }
    }
    if (control)
        AddHitResult(qint16(Index), HitControl);
    const TablControl* source = control ? control : TablCtl(Index);
    const int band = source->SectionType();
    const SectionControl* section = TablSectionCtrl(band);
    if (!section)
        return;
    // Control twips become band twips: x by the control's Left, y by its Top less the section's
    // external top; Top 1200, Y 30 and a section top of 1000 give y 230.
    const float x = float(source->Left() + X);
    const float y = float(source->Top() + Y - section->ExternalTopOfSection());
    goOn([&] {
        switch (kind) {
        case KindDown: TablSectionCtrl_MouseDown(band, Button, Shift, x, y); break;
        case KindMove: TablSectionCtrl_MouseMove(band, Button, Shift, x, y); break;
        default: TablSectionCtrl_MouseUp(band, Button, Shift, x, y); break;
        }
    });
}

void frmReportEditor::picSurface_MouseDown(QWidget* surface, int Button, int Shift, QPoint pixels)
{
    // A press that a transparent design control passed on may still lie
    // on a band: it is the band's.
    for (SectionControl* band : m_bands) {
        // Bands of the other surface, hidden bands and bands not containing the point are skipped;
        // the first band that holds it takes the press.
        if (!band || band->parentWidget() != surface || band->isHidden() || !band->geometry().contains(pixels))
            continue;
        // Subtracting the band's and its area's positions gives the point in the area, the frame
        // the band's own MouseDown uses.
        const QPoint inArea = pixels - band->pos() - band->SectionArea()->pos();
        TablSectionCtrl_MouseDown(band->Index(), Button, Shift, float(vb::pixelsToTwips(inArea.x())),
                                  float(vb::pixelsToTwips(inArea.y())));
        return;
    }
    // A press outside every band goes to the free handler, which clears both the control and the
    // band selection.
    TablSectionCtrl_MouseFreeDown(0, Button, Shift, float(vb::pixelsToTwips(pixels.x())), float(vb::pixelsToTwips(pixels.y())));
}

// --- Press -------------------------------------------------------------------------------

void frmReportEditor::TablSectionCtrl_MouseDown(int Index, int Button, int Shift, float X, float Y)
{
    // Every step runs even after one fails; the first failure is shown once, when step goes out of
    // scope at the end of the press.
    PressSteps step(QStringLiteral("ReportEditor.TablSectionCtrl_MouseDown"));
    step([&] {
        m_rubberBandActive = false;
        if (m_rubberBand)
            m_rubberBand->hide();
    });
    // A property edit still open is committed before the press can change the selection.
    step([&] { m_host->CommitPropertyEdit(); });
    // The right button only opens the edit menu: no press is recorded and m_leftButtonDown keeps
    // its value.
    if (Button == DesignInput::vbRightButton) {
        step([&] { m_host->PopupEditMenu(this); });
        return;
    }
    if (Button != DesignInput::vbLeftButton)
        return;
    SectionControl* band = TablSectionCtrl(Index);
    // The keys act on what was clicked: the surface takes the keyboard, as
    // after a click on an empty spot (the bands hide while keys move them).
    step([&] { (IsLayoutView() ? m_picPageForm : m_picForm)->setFocus(Qt::MouseFocusReason); });
    m_leftButtonDown = true;
    // The handle bits found by the last hover belong to this press.
    m_pressHandleBits = m_handleBits;
    // A toolbox that cannot be read counts as the pointer.
    qint32 insertType = 0;
    if (Shift != AltOnly)
        step([&] { insertType = m_host->InsertControlType(); });
    // Alt alone pans; a control to insert or a band in resize mode picks no control; a press on
    // empty band space selects the band, clears the controls unless Shift alone is held and starts
    // a rubber band; otherwise the control under the pointer is selected or toggled.
    if (Shift == AltOnly) {
        step([&] { panSurface(m_pointerPos); });
    } else if (insertType != 0 || (band && band->ResizeMode() != 0)) {
        m_controlUnderMouse = 0;
        ClearHitList();
    } else if (m_controlUnderMouse == 0) {
        step([&] { SelectSectionBand(false, Index); });
        if (Shift != ShiftOnly)
            step([&] { SelectControls(false, -1); });
        step([&] { startRubberBand(); });
    } else {
        step([&] { SelectSectionBand(false, Index); });
        step([&] {
            if (m_txtInput->isVisible())
                m_txtInput->hide();
        });
        TablControl* control = TablCtl(m_controlUnderMouse);
        step([&] {
            if (!control)
                throw vb::Error(340); // the control array has no such element
            // Shift alone toggles; after a deselect the last selected control becomes whatever
            // FirstSelectedControl reports.
            if (Shift == ShiftOnly) {
                if (control->Selected()) {
                    control->setSelected(false);
                    m_lastSelectedControl = FirstSelectedControl();
                } else {
                    control->setSelected(true);
                    m_lastSelectedControl = m_controlUnderMouse;
                }
            } else {
                // A plain press on a selected control keeps the whole selection so it moves
                // together; on an unselected one only that control ends up selected.
                if (!control->Selected())
                    SelectControls(false, m_controlUnderMouse);
                m_lastSelectedControl = m_controlUnderMouse;
            }
        });
        step([&] { MarkLastSelectedControl(); });
    }
    // Every left press is recorded, a pan included; step is passed on so that recordPress's
    // failures join this press's.
    recordPress(Index, X, Y, [&](const std::function<void()>& f) { step(f); });
    // Insertion starts only after the press point is recorded.
    if (insertType != 0)
        step([&] { insertPress(Y); });
}

void frmReportEditor::recordPress(int Index, float X, float Y, const std::function<void(const std::function<void()>&)>& step)
{
    const SectionControl* band = TablSectionCtrl(Index);
    // The press point is in surface twips: a band top of 2000 and Y 150 give y 2150.
    const double top = band ? band->ExternalTopOfSection() : 0;
    m_pressPoint = QPoint(whole(X), whole(top + Y));
    const TablControl* pressed = TablCtl(m_controlUnderMouse);
    // A press on a selected control keeps the band-relative point instead, which the release
    // compares with its own X and Y to tell a click from a move, and the mover is prepared.
    if (m_controlUnderMouse != 0 && pressed && pressed->Selected()) {
        m_pressPoint = QPoint(whole(X), whole(Y));
        step([&] { prepareMover(); });
    }
    // m_lastPoint is the rubber band's fixed corner.
    m_lastPoint = m_pressPoint;
    step([&] { MarkSelectionOnRulers(0, 0); });
}

// Position and buttons are unused; both selections are cleared and the property list refreshed.
void frmReportEditor::TablSectionCtrl_MouseFreeDown(int, int, int, float, float)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_MouseFreeDown"));
    goOn([&] { m_host->CommitPropertyEdit(); });
    SelectControls(false, -1);
    SelectSectionBand(false, -1);
    goOn([&] { m_host->RefreshProperties(false, -1); });
}

// --- Pan with Alt --------------------------------------------------------------------------

void frmReportEditor::panSurface(QPoint globalPos)
{
    setSurfaceIcon(DesignCursors::MovePan);
    const DesignSurface* surface = IsLayoutView() ? m_picPage : m_picReport;
    // The start pointer and the surface's start position anchor every later panMove.
    m_panStart = globalPos;
    m_panSurfaceStart = QPointF(surface->Left(), surface->Top());
    m_panning = true;
    // The drag of the surface takes the button's release: no release
    // reaches the band handlers for this press.
    m_leftButtonDown = false;
}

void frmReportEditor::panMove(QPoint globalPos)
{
    DesignSurface* surface = IsLayoutView() ? m_picPage : m_picReport;
    // The pointer's travel in pixels moves the surface by the same distance in twips from where it
    // started; its size stays.
    const QPoint delta = globalPos - m_panStart;
    surface->Move(m_panSurfaceStart.x() + vb::pixelsToTwips(delta.x()), m_panSurfaceStart.y() + vb::pixelsToTwips(delta.y()),
                  surface->Width(), surface->Height());
}

void frmReportEditor::panEnd()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Pan"));
    m_panning = false;
    setSurfacePointer(PointerDefault);
    const DesignSurface* surface = IsLayoutView() ? m_picPage : m_picReport;
    // The scroll positions follow where the pan left the surface; each axis has its own goOn, so a
    // failure on one still sets the other.
    goOn([&] {
        qint32 left = whole(surface->Left());
        ScrollToLeft(left);
    });
    goOn([&] {
        qint32 top = whole(surface->Top());
        ScrollToTop(top);
    });
}

// --- Hover and tracking -----------------------------------------------------------------------

void frmReportEditor::TablSectionCtrl_MouseMove(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift)
    try {
        // No button hovers; the left button tracks only when this editor saw its press; anything
        // else just refreshes the control under the pointer. Any failure leaves no control under
        // the pointer.
        if (Button == 0)
            hover(Index, X, Y);
        else if (Button == DesignInput::vbLeftButton && m_leftButtonDown)
            track(Index, X, Y);
        else
            m_controlUnderMouse = GetHitControl();
    } catch (...) {
        m_controlUnderMouse = 0;
    }
}

void frmReportEditor::hover(int Index, float X, float Y)
{
    // The hit tests of this move ran before it: nothing reported since the
    // last move means nothing is under the pointer now.
    if (m_hitTestSinceMove)
        m_hitTestSinceMove = false;
    else
        ClearHitList();
    m_controlUnderMouse = GetHitControl();
    const SectionControl* band = TablSectionCtrl(Index);
    if (!band)
        return;
    int pointer = PointerDefault;
    // Each hit control sets m_handleBits from its grab handle at the point in surface twips; a
    // selected one with a handle there becomes the control under the mouse and sets the pointer.
    // The walk stops once a control is under the mouse, which already holds after the first entry
    // when GetHitControl found one.
    if (!m_hitList.empty()) {
        const double x = vb::pixelsToTwips(band->x()) + X;
        const double y = band->ExternalTopOfSection() + Y;
        for (qint16 index : GetHitList()) {
            const TablControl* control = TablCtl(index);
            if (!control)
                continue;
            m_handleBits = control->ResizePos(x, y);
            if (control->Selected()) {
                if (m_handleBits != 0)
                    m_controlUnderMouse = index;
                if (const int shown = handlePointer(control->ControlType(), m_handleBits); shown >= 0)
                    pointer = shown;
            }
            if (m_controlUnderMouse != 0)
                break;
        }
    }
    // Set only when it differs from the last one set, so an unchanged hover touches no cursor.
    if (pointer != m_surfacePointer)
        setSurfacePointer(pointer);
}

void frmReportEditor::track(int Index, float X, float Y)
{
    m_controlUnderMouse = GetHitControl();
    const SectionControl* band = TablSectionCtrl(Index);
    if (!band)
        return;
    const QPoint point(whole(X), whole(band->ExternalTopOfSection() + Y));
    // Outside a band's resize mode the guide bars are hidden, so the checks below do not follow a
    // bar.
    if (band->ResizeMode() == 0) {
        m_picResizeHorz[0]->hide();
        m_picResizeVert[0]->hide();
    }
    // One gesture per move, first match wins: a shown bar, an insertion, the rubber band, a handle
    // resize, a move of the mover's controls, and with no control hit, the band bar.
    if (!m_picResizeHorz[0]->isHidden() || !m_picResizeVert[0]->isHidden())
        trackBandBar(Index, X, Y);
    else if (m_host->InsertControlType() != 0)
        trackInsert(point);
    else if (m_rubberBandActive)
        trackRubberBand(point);
    else if (m_handleBits != 0)
        trackResize(Index, X, Y);
    else if (m_movCtrl->HasControls())
        trackMove(Index, X, Y);
    else if (m_hitList.empty())
        trackBandBar(Index, X, Y);
}

// --- Release -----------------------------------------------------------------------------------

void frmReportEditor::TablSectionCtrl_MouseUp(int Index, int Button, int Shift, float X, float Y)
{
    // Only the left button ends a gesture.
    if (Button != DesignInput::vbLeftButton)
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_MouseUp"));
    m_leftButtonDown = false;
    goOn([&] { InitNewUndoGroup(); });
    const SectionControl* band = TablSectionCtrl(Index);
    // First match wins: band height in bottom resize mode, an insertion while the resize frame
    // shows, the rubber band, a handle resize, then a click when X and Y equal the press point,
    // else a move if the mover moved.
    goOn([&] {
        if (band && band->ResizeMode() == SectionControl::kResizeBottom)
            releaseBandBar(Index);
        else if (m_picResizeRect->isVisible())
            releaseInsert(Index);
        else if (m_rubberBandActive)
            releaseRubberBand(Index, X, Y);
        else if (m_handleBits != 0)
            commitResize();
        else if (whole(X) == m_pressPoint.x() && whole(Y) == m_pressPoint.y())
            clickOnControl(Shift);
        else if (m_movCtrl->HasMoved())
            commitMove(Index, X, Y);
    });
    goOn([&] { m_host->RefreshProperties(false, -1); });
    // The gesture's state is reset whatever was committed, each fallible step in its own goOn.
    m_pressPoint = QPoint(0, 0);
    goOn([&] { m_movCtrl->Clear(); });
    m_handleBits = 0;
    goOn([&] { ClearRulers(); });
    goOn([&] { setSurfacePointer(PointerDefault); });
}

void frmReportEditor::clickOnControl(int Shift)
{
    // Shift alone keeps the selection the press left; an index of 0 or less is no control.
    if (Shift == ShiftOnly || m_controlUnderMouse < 1)
        return;
    SelectControls(false, m_controlUnderMouse);
    // With vkControl and vkMenu both held, the whole group of the control's Tag is selected; group
    // 0 means none and keeps the single selection.
    if (UtilityGlobal::IsKeyDown(UtilityGlobal::vkControl) && UtilityGlobal::IsKeyDown(UtilityGlobal::vkMenu)) {
        const TablControl* control = TablCtl(m_controlUnderMouse);
        const qint32 group = control ? m_document.ControlGroup(control->Tag()) : 0;
        if (group != 0)
            SelectControlGroup(group);
        else
            SelectControls(false, m_controlUnderMouse);
    }
    ShowPositionAndSize();
}

// --- Rubber band ----------------------------------------------------------------------------------

void frmReportEditor::startRubberBand()
{
    if (m_txtInput->isVisible())
        m_txtInput->hide();
    // The rubber band is created once and moved to the surface of the current view.
    QWidget* surface = IsLayoutView() ? static_cast<QWidget*>(m_picPage) : m_picReport;
    if (!m_rubberBand) {
        m_rubberBand = new QRubberBand(QRubberBand::Rectangle, surface);
        m_rubberBand->setObjectName(QStringLiteral("rubberBand"));
    } else if (m_rubberBand->parentWidget() != surface) {
        m_rubberBand->setParent(surface);
    }
    // It stays hidden until the first tracked move; the empty rectangle marks that nothing has
    // been drawn yet.
    m_rubberBand->hide();
    m_rubberBandActive = true;
    m_rubberBandRect = QRect();
    setSurfaceIcon(DesignCursors::RubberBand);
    ClearHitList();
}

void frmReportEditor::trackRubberBand(QPoint surfacePoint)
{
    // Spans from the fixed corner to the pointer in either direction: corner (300, 600) and
    // pointer (150, 900) give left 150, top 600, width 150 and height 300 twips, then converted to
    // pixels.
    const qint32 left = std::min(m_lastPoint.x(), surfacePoint.x());
    const qint32 top = std::min(m_lastPoint.y(), surfacePoint.y());
    const qint32 width = std::abs(m_lastPoint.x() - surfacePoint.x());
    const qint32 height = std::abs(m_lastPoint.y() - surfacePoint.y());
    const auto px = [](double twips) { return vb::CLng(twips / vb::TwipsPerPixel); };
    // setCoords keeps right and bottom inclusive, so the geometry below takes the size as their
    // plain differences.
    QRect frame;
    frame.setCoords(px(left), px(top), px(left + width), px(top + height));
    m_rubberBandRect = frame;
    // Only the last frame shows.
    m_rubberBand->setGeometry(QRect(frame.topLeft(), QSize(frame.right() - frame.left(), frame.bottom() - frame.top())));
    m_rubberBand->show();
    m_rubberBand->raise();
}

void frmReportEditor::releaseRubberBand(int Index, float X, float Y)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.RubberBand"));
    goOn([&] { m_rubberBand->hide(); });
    m_rubberBandActive = false;
    const SectionControl* band = TablSectionCtrl(Index);
    const double top = band ? band->ExternalTopOfSection() : 0;
    // A release on the press point is a click: the band is selected when the press lies within the
    // band's width and above its bottom, else no band is.
    if (whole(X) == m_pressPoint.x() && whole(top + Y) == m_pressPoint.y()) {
        const bool inBand = band && m_pressPoint.x() <= vb::pixelsToTwips(band->x()) + band->SectionWidth() &&
                            m_pressPoint.y() <= double(band->Top()) + band->Height();
        goOn([&] { SelectSectionAndShow(inBand ? Index : -1); });
    } else {
        // Otherwise the pixel frame is turned back into twips and the controls inside it are
        // selected, with the busy pointer shown meanwhile.
        const TablRect rect{whole(m_rubberBandRect.left() * double(vb::TwipsPerPixel)), whole(m_rubberBandRect.top() * double(vb::TwipsPerPixel)),
                            whole(m_rubberBandRect.right() * double(vb::TwipsPerPixel)),
                            whole(m_rubberBandRect.bottom() * double(vb::TwipsPerPixel))};
        goOn([&] { setSurfacePointer(PointerBusy); });
        goOn([&] { SelectInRectangle(rect, whole(X), whole(top + Y), true); });
    }
    goOn([&] { m_host->RefreshProperties(false, -1); });
    goOn([&] { setSurfacePointer(PointerDefault); });
    goOn([&] { (IsLayoutView() ? m_picPageForm : m_picForm)->setFocus(); });
    goOn([&] { ShowPositionAndSize(); });
}

// --- Band resize bar ---------------------------------------------------------------------------------

void frmReportEditor::trackBandBar(int Index, float X, float Y)
{
    const SectionControl* band = TablSectionCtrl(Index);
    if (!band)
        return;
    // The size readout updates only once a bar was already showing before this move.
    const bool following = !m_picResizeHorz[0]->isHidden() || !m_picResizeVert[0]->isHidden();
    QWidget* horizontal = m_picResizeHorz[0];
    QWidget* vertical = m_picResizeVert[0];
    // The bar sits three pixels above the pointer; releaseBandBar adds them back, so a release at
    // Y 1500 sets the height to 1500.
    m_bandBarTop = band->ExternalTopOfSection() + Y - 3 * vb::TwipsPerPixel;
    horizontal->move(horizontal->x(), vb::twipsToPixels(m_bandBarTop));
    // ResizeMode bit 2 shows the horizontal bar, bit 1 the vertical one.
    horizontal->setVisible((band->ResizeMode() & 2) != 0);
    vertical->move(vb::twipsToPixels(vb::pixelsToTwips(band->x()) + X - 3 * vb::TwipsPerPixel), vertical->y());
    vertical->setVisible((band->ResizeMode() & 1) != 0);
    for (QWidget* bar : {horizontal, vertical})
        if (!bar->isHidden())
            bar->raise();
    if (following)
        m_host->SetPositionReadout(QString(), centimetres(band->SectionWidth()) + QStringLiteral(" x ") + centimetres(Y));
}

void frmReportEditor::releaseBandBar(int Index)
{
    // Without the horizontal bar showing, nothing was dragged and the height stays.
    if (m_picResizeHorz[0]->isHidden())
        return;
    m_picResizeHorz[0]->hide();
    const SectionControl* band = TablSectionCtrl(Index);
    if (!band)
        return;
    const float height = float(3 * vb::TwipsPerPixel + m_bandBarTop - band->ExternalTopOfSection());
    SetSectionProps(Index, QStringLiteral("Height"), height);
}

// --- Pointers ------------------------------------------------------------------------------------------

void frmReportEditor::setSurfacePointer(int pointer)
{
    m_surfacePointer = pointer;
    m_mousePointer = pointer;
    // Any override from setSurfaceIcon is removed first, so setting a pointer ends a gesture's
    // icon.
    if (m_overrideCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    for (QWidget* surface : {static_cast<QWidget*>(m_picReport), static_cast<QWidget*>(m_picPage)}) {
        // The default unsets the surfaces' cursor rather than setting an arrow.
        if (pointer == PointerDefault)
            surface->unsetCursor();
        else
            surface->setCursor(cursorShape(pointer));
    }
}

void frmReportEditor::setSurfaceIcon(int resourceId)
{
    // Reset first, then marked custom, so the next buttonless hover always differs and replaces
    // the icon; if the cursor cannot be loaded, no override is set but the pointer still counts as
    // custom.
    setSurfacePointer(PointerDefault);
    m_surfacePointer = PointerCustom;
    m_mousePointer = PointerCustom;
    // A gesture's pointer shows wherever the pointer goes until it ends.
    if (const auto cursor = DesignCursors::LoadCursor(resourceId)) {
        QGuiApplication::setOverrideCursor(*cursor);
        m_overrideCursor = true;
    }
}
