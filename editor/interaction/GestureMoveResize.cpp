// Moving the selection (also into another band) and resizing it by a grab
// handle. While the button is down only the outlines move or the design
// controls change; the release writes the engine once per control with the
// undo records of the gesture.

#include "editor/interaction/GestureController.h"
#include "editor/interaction/EditingRules.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignCursors.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/design/movControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/interaction/DropHandler.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/InsertTool.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/RulerController.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/GridPosition.h"

#include <QPointF>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace TablControlTypes;
using UtilityGlobal::TestBits;

namespace interaction {

std::pair<qint32, qint32> GestureController::trackingLimits(int Index) const
{
    return m_window.Document().TrackingLimits(Index);
}

void GestureController::prepareMover()
{
    m_window.movCtrl()->Clear();
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i)
        if (const TablControl* control = m_window.TablCtl(i); control && control->Selected())
            m_window.movCtrl()->AddControl(control);
    m_window.movCtrl()->Show();
    if (m_handleBits == 0)
        setSurfaceIcon(DesignCursors::MovePan);
}

void GestureController::trackMove(int Index, float X, float Y)
{
    const qint32 limit = trackingLimits(Index).first;
    m_window.movCtrl()->MoveControls(whole(X - m_lastPoint.x()), whole(Y - m_lastPoint.y()), limit);
    m_lastPoint = QPoint(whole(X), whole(Y));
    m_tools.Rulers().MarkSelectionOnRulers(m_window.movCtrl()->Left(), m_window.movCtrl()->Top());
}

void GestureController::trackResize(int Index, float X, float Y)
{
    if (double(X) == m_lastPoint.x() && double(Y) == m_lastPoint.y())
        return;
    const auto [W, H] = trackingLimits(Index);
    if (!m_resizeDragged) {
        // Each step places the controls from where they were at the press
        // and the pointer's way since: an edge held at a limit follows the
        // pointer again as soon as it comes back.
        m_resizeDragged = true;
        m_resizeHandleBits = m_handleBits;
        m_resizeLimits = {W, H};
        m_resizeStarts.clear();
        for (int i = 1; i <= m_window.TablCtlUBound(); ++i)
            if (const TablControl* control = m_window.TablCtl(i); control && control->Selected())
                m_resizeStarts.push_back({i, control->ControlLeft(), control->ControlTop(), control->ControlWidth(),
                                          control->ControlHeight(), control->SlantUp(), 0});
    }
    const double dx = double(X) - m_pressPoint.x();
    const double dy = double(Y) - m_pressPoint.y();
    const qint32 bits = m_resizeHandleBits;
    const bool byCorner = (bits & (ResizeLeft | ResizeRight)) && (bits & (ResizeTop | ResizeBottom));
    std::optional<qint32> lineEnd;
    for (ResizeStart& start : m_resizeStarts) {
        TablControl* control = m_window.TablCtl(start.index);
        if (!control || !control->Selected())
            continue;
        // Drawn once, by its layer's next paint, however many steps its
        // geometry takes; hiding it would end the pointer's hold on a
        // control that is being dragged.
        control->setHideContent(true);
        if (control->ControlType() == ControlTypeLine && byCorner) {
            start.lineEnd = trackLineEnd(*control, start, dx, dy, W, H);
            if (!lineEnd)
                lineEnd = start.lineEnd;
            continue;
        }
        // An edge stops at the opposite one (the control keeps no negative
        // size), at the report's left edge and the band's top (the setters
        // hold it there), and at the limits.
        if (bits & ResizeLeft) {
            const double right = start.left + start.width;
            control->setControlLeft(std::min(start.left + dx, right));
            control->setControlWidth(right - control->ControlLeft());
        } else if (bits & ResizeRight) {
            control->setControlWidth(std::max(0.0, std::min(start.width + dx, W - start.left)));
        }
        if (bits & ResizeTop) {
            const double bottom = start.top + start.height;
            control->setControlTop(std::min(start.top + dy, bottom));
            control->setControlHeight(bottom - control->ControlTop());
        } else if (bits & ResizeBottom) {
            control->setControlHeight(std::max(0.0, std::min(start.height + dy, H - control->RelativeTop())));
        }
    }
    // The handle the pointer shows: a line's dragged end, on whichever side
    // of its other end it now is.
    if (lineEnd)
        m_handleBits = *lineEnd;
    m_lastPoint = QPoint(whole(X), whole(Y));
}

// A line's end dragged by (dx, dy) from where it was at the press; the other
// end stays. Past the other end the line turns over, and the dragged end
// stays under the pointer, within the report's left edge, the band's top and
// the limits. Answers the end's handle (the corner it now is).
qint32 GestureController::trackLineEnd(TablControl& line, const ResizeStart& start, double dx, double dy, qint32 W,
                                       qint32 H) const
{
    const bool fromRight = TestBits(m_resizeHandleBits, ResizeRight);
    const double bandTop = line.SectionTop();
    const QPointF leftEnd(start.left, start.slantUp ? start.top + start.height : start.top);
    const QPointF rightEnd(start.left + start.width, start.slantUp ? start.top : start.top + start.height);
    const QPointF from = fromRight ? rightEnd : leftEnd;
    const QPointF other = fromRight ? leftEnd : rightEnd;
    const double x = std::clamp(from.x() + dx, 0.0, std::max(double(W), from.x()));
    const double y = std::clamp(from.y() + dy, std::min(bandTop, from.y()), std::max(bandTop + H, from.y()));
    const bool right = x > other.x() || (x == other.x() && fromRight);
    bool slantUp = start.slantUp;
    bool atTop;
    if (y != other.y()) {
        atTop = y < other.y();
        // Slanted up: the left end is the lower one.
        slantUp = right ? atTop : !atTop;
    } else {
        atTop = right ? slantUp : !slantUp;
    }
    if (line.SlantUp() != slantUp)
        line.setSlantUp(slantUp);
    line.setControlLeft(std::min(x, other.x()));
    line.setControlTop(std::min(y, other.y()));
    line.setControlWidth(std::abs(x - other.x()));
    line.setControlHeight(std::abs(y - other.y()));
    return (right ? ResizeRight : ResizeLeft) | (atTop ? ResizeTop : ResizeBottom);
}

// A line's end is a point: the dragged end snaps to the grid on each axis
// the line spans, and the other end stays where it is, so a level or upright
// line stays so and a slanted one keeps its other end.
void GestureController::snapLineEnd(qint32 end, double& left, double& top, double& width, double& height,
                                    const std::function<double(double, int)>& snap)
{
    const bool fromLeft = TestBits(end, ResizeLeft);
    const bool fromTop = TestBits(end, ResizeTop);
    const double fixedX = fromLeft ? left + width : left;
    const double fixedY = fromTop ? top + height : top;
    double endX = fromLeft ? left : left + width;
    double endY = fromTop ? top : top + height;
    // Snapped, the end stays on its side of the other one.
    if (width > 0) {
        endX = snap(endX, interaction::GridHorizontal);
        endX = fromLeft ? std::min(endX, fixedX) : std::max(endX, fixedX);
    }
    if (height > 0) {
        endY = snap(endY, interaction::GridVertical);
        endY = fromTop ? std::min(endY, fixedY) : std::max(endY, fixedY);
    }
    left = std::min(endX, fixedX);
    width = std::abs(endX - fixedX);
    top = std::min(endY, fixedY);
    height = std::abs(endY - fixedY);
}

void GestureController::commitResize()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ResizeControls"));
    const ReportDocument::Operation operation(m_window.Document());
    const auto snapIn = [this](double value, int direction) { return SnapToGrid(m_window, value, direction, false); };
    std::vector<ReportDocument::ControlGeometry> resized;
    std::vector<TablControl*> shown;
    std::vector<std::pair<TablControl*, engine::ReportControl*>> lines;
    const qint32 bits = m_resizeHandleBits;
    for (const ResizeStart& start : m_resizeStarts) {
        TablControl* control = m_window.TablCtl(start.index);
        if (!control || !control->Selected())
            continue;
        // The dragged frame, snapped to the grid on the sides that moved, is
        // what the document writes; the design control then takes what the
        // report holds from the document's signal.
        double left = control->ControlLeft();
        double top = control->ControlTop();
        double width = control->ControlWidth();
        double height = control->ControlHeight();
        // A place snaps within its band, where the grid is drawn and the
        // report keeps its top; a size snaps as it is.
        const double bandTop = control->SectionTop();
        const auto snap = [&](double value, int direction) -> double {
            return direction == interaction::GridVertical ? bandTop + snapIn(value - bandTop, direction)
                                                          : snapIn(value, direction);
        };
        goOn([&] {
            if (start.lineEnd != 0) {
                snapLineEnd(start.lineEnd, left, top, width, height, snap);
                return;
            }
            // The edges the handle moved snap; the edges it left stay where
            // they were, and the grid never takes an edge past the limit the
            // drag held it at.
            const double heldWidth = width, heldHeight = height;
            const double right = left + width, bottom = top + height;
            if (TestBits(bits, ResizeLeft)) {
                left = std::min(double(snap(left, interaction::GridHorizontal)), right);
                width = right - left;
            } else if (TestBits(bits, ResizeRight)) {
                width = snapIn(width, interaction::GridHorizontal);
            }
            if (TestBits(bits, ResizeTop)) {
                top = std::min(double(snap(top, interaction::GridVertical)), bottom);
                height = bottom - top;
            } else if (TestBits(bits, ResizeBottom)) {
                height = snapIn(height, interaction::GridVertical);
            }
            if (width > heldWidth && left + width > m_resizeLimits.first)
                width = heldWidth;
            if (height > heldHeight && top - control->SectionTop() + height > m_resizeLimits.second)
                height = heldHeight;
        });
        const auto [placedLeft, relativeTop] = control->placeFor(left, top);
        resized.push_back({control->Tag(), double(whole(placedLeft)), double(whole(relativeTop)),
                           double(whole(control->extentFor(width, true))),
                           double(whole(control->extentFor(height, false)))});
        if (engine::ReportControl* engineControl = m_window.EngineControlOf(control);
            engineControl && engineControl->controlType() == ControlTypeLine)
            lines.push_back({control, engineControl});
        shown.push_back(control);
    }
    // A resize given up for want of undo leaves every control as the report
    // keeps it, a line turned over by the drag included.
    bool written = false;
    goOn([&] { written = m_window.Document().SetControlsGeometry(resized); });
    // Named copies, not a structured binding: clang before 16 cannot
    // capture one in a lambda, and the fuzz build is made with clang 14.
    for (const auto& line : lines)
        goOn([&, design = line.first, engineControl = line.second] {
            if (written)
                m_window.Document().SetControlProperty(engineControl, QStringLiteral("SlantUp"), design->SlantUp());
            else
                design->setSlantUp(vb::CBool(engineControl->GetProperty(QStringLiteral("SlantUp"))));
        });
    // The drag's outlines leave thin strips to repaint as they go; a control
    // such a strip cuts would have its smoothed edges blended a shade apart
    // from the rest of it, so each resized control repaints whole.
    for (TablControl* control : shown)
        goOn([&] {
            control->setHideContent(false);
            control->RepaintWhole();
        });
    goOn([&] { ShowPositionAndSize(m_window); });
    if (written)
        goOn([&] { m_window.CheckSize(-1, false); });
}

void GestureController::commitMove(int Index, float, float Y)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.MoveControls"));
    // The surface stays shown: each moved control repaints where it was and
    // where it lands, and the rest stays as it is. The section rulers follow
    // the bands once the document has told its listeners.
    const auto placeRulers = qScopeGuard([&] { goOn([&] { PlaceSectionRulers(m_window); }); });
    const ReportDocument::Operation operation(m_window.Document());
    const qint32 moveLeft = m_window.movCtrl()->Left();
    const qint32 moveTop = m_window.movCtrl()->Top();
    const bool layout = m_window.IsLayoutView();
    int target = -1;
    qint32 shift = 0;
    if (!m_window.movCtrl()->MoreSections()) {
        goOn([&] {
            const SectionControl* band = m_window.TablSectionCtrl(Index);
            target = m_window.SectionAtPosition(whole((band ? band->ExternalTopOfSection() : 0) + double(Y)));
            const SectionControl* targetBand = m_window.TablSectionCtrl(target);
            if (!targetBand)
                return;
            // The topmost control starts no higher than the target band's top.
            for (int i = 1; i <= m_window.TablCtlUBound(); ++i)
                if (const TablControl* control = m_window.TablCtl(i); control && control->Selected())
                    shift = std::max(shift, whole(targetBand->ExternalTopOfSection() - (moveTop + control->ControlTop())));
            // The frame snapped within the band it left: in another band the
            // topmost control snaps within that one.
            if (layout)
                return;
            std::optional<double> groupTop;
            for (int i = 1; i <= m_window.TablCtlUBound(); ++i)
                if (const TablControl* control = m_window.TablCtl(i);
                    control && control->Selected() && control->SectionType() != target)
                    groupTop = std::min(groupTop.value_or(moveTop + control->ControlTop()), moveTop + control->ControlTop());
            if (!groupTop)
                return;
            const double within = whole(*groupTop + shift - targetBand->ExternalTopOfSection());
            shift += SnapToGrid(m_window, within, interaction::GridVertical, false) - whole(within);
        });
    }
    // Each moved control writes its left and top edge, and its band when it
    // changes band: a move too large for the undo history is asked about
    // first; given up, nothing moves.
    qsizetype changes = 0;
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i)
        if (const TablControl* control = m_window.TablCtl(i); control && control->Selected())
            changes += 2 + (!layout && target != -1 && target != control->SectionType());
    if (!m_window.Document().RoomForUndo(changes))
        return;
    std::vector<ReportDocument::ControlGeometry> moved;
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i) {
        TablControl* control = m_window.TablCtl(i);
        if (!control || !control->Selected())
            continue;
        const QString name = control->Tag();
        const qint32 newLeft = whole(moveLeft + control->ControlLeft());
        const qint32 newTop = whole(moveTop + control->ControlTop());
        // The design control follows the document: into its new band, and to
        // its new place once the document has written them all.
        goOn([&] {
            const int oldBand = control->SectionType();
            if (!layout && target != -1 && target != oldBand)
                m_window.Document().MoveControlToSection(name, oldBand, target);
        });
        // Where the dragged frame lands (kept on the surface and in its
        // band) is what the document writes.
        const auto [left, top] = control->placeFor(newLeft, double(newTop) + shift);
        moved.push_back({name, double(whole(left)), double(whole(top)), std::nullopt, std::nullopt});
    }
    goOn([&] { m_window.Document().SetControlsGeometry(moved); });
    goOn([&] { ShowPositionAndSize(m_window); });
    goOn([&] { m_window.CheckSize(-1, false); });
}

} // namespace interaction
