// Extender geometry, the report control's rectangle inside it, selection
// and grab handles.

#include "TablControl.h"

#include "editor/design/DesignControlLayer.h"
#include "editor/design/DesignSelection.h"
#include "common/vb/Units.h"
#include "editor/design/DesignUnits.h"

#include <QWidget>

#include <cmath>

using namespace TablControlTypes;

using DesignUnits::ToLong;

// --- Extender ----------------------------------------------------------------

void TablControl::syncGeometry()
{
    // While a GeometryHold is alive, the change is only marked pending; the outermost hold's
    // destructor calls back here once it ends.
    m_geometryPending = m_geometryHeld;
    if (m_geometryHeld)
        return;
    // Each extender value is converted on its own, so width and height are rounded separately from
    // left and top.
    const QRect place(vb::twipsToPixels(m_ExtLeft), vb::twipsToPixels(m_ExtTop), vb::twipsToPixels(m_ExtWidth),
                      vb::twipsToPixels(m_ExtHeight));
    // A write-back of the place a control already shows (an arrow key's
    // release, for a thousand controls) changes nothing.
    if (place == m_geometry)
        return;
    m_geometry = place;
    placeOnLayer();
}

QPoint TablControl::mapTo(const QWidget* widget, const QPoint& p) const
{
    const QPoint inContainer = mapToParent(p);
    // Without a container, the point is returned in the control's parent frame as it stands.
    return !m_container || widget == m_container ? inContainer : m_container->mapTo(widget, inContainer);
}

bool TablControl::isVisible() const
{
    return !m_hidden && m_container && m_container->isVisible();
}

void TablControl::setVisible(bool visible)
{
    // Showing an already shown control, or hiding a hidden one, leaves the layer untouched.
    if (visible == !m_hidden)
        return;
    m_hidden = !visible;
    placeOnLayer();
}

void TablControl::setLeft(double twips)
{
    m_ExtLeft = twips;
    syncGeometry();
}

void TablControl::setTop(double twips)
{
    m_ExtTop = twips;
    syncGeometry();
}

void TablControl::setWidth(double twips)
{
    // Only a real change of size runs resizeExtender; setLeft and setTop rely on syncGeometry's
    // own comparison instead.
    if (twips == m_ExtWidth)
        return;
    m_ExtWidth = twips;
    resizeExtender();
}

void TablControl::setHeight(double twips)
{
    if (twips == m_ExtHeight)
        return;
    m_ExtHeight = twips;
    resizeExtender();
}

void TablControl::Move(double left, double top, double width, double height)
{
    // The size test is taken before the fields are overwritten; a pure move only places the
    // control and skips the redraw.
    const bool resized = width != m_ExtWidth || height != m_ExtHeight;
    m_ExtLeft = left;
    m_ExtTop = top;
    m_ExtWidth = width;
    m_ExtHeight = height;
    if (resized)
        resizeExtender();
    else
        syncGeometry();
}

void TablControl::setContainer(QWidget* container)
{
    if (container == m_container)
        return;
    // The control leaves the old container's layer before m_container changes, then joins the new
    // one and reports its place.
    detachFromLayer();
    m_container = container;
    attachToLayer();
    placeOnLayer();
}

// --- The report control inside the extender ---------------------------------

double TablControl::ControlLeft() const { return m_ExtLeft + m_HandleMargin; }
double TablControl::ControlTop() const { return m_ExtTop + m_HandleMargin; }
double TablControl::RelativeTop() const { return ControlTop() - m_SectionTop; }

double TablControl::ControlWidth() const
{
    // A page break fills its whole extender; any other type loses one handle's width, that of
    // handles[1], to the grab handles.
    return m_look.type == ControlTypePageBreak ? m_ExtWidth : m_ExtWidth - m_Items.handles[1].rect.width();
}

double TablControl::ControlHeight() const
{
    return m_look.type == ControlTypePageBreak ? m_ExtHeight : m_ExtHeight - m_Items.handles[1].rect.height();
}

void TablControl::setControlLeft(double value)
{
    // A value inside the handle margin, or any value for a page break, snaps to 0. For example,
    // with a margin of 45 and a value of 30, x is 0, the extender left is -45 and ControlLeft
    // reads 0; a value of 1000 gives an extender left of 955.
    const qint32 x = (value < m_HandleMargin || m_look.type == ControlTypePageBreak) ? 0 : ToLong(value);
    setLeft(ToLong(x - m_HandleMargin));
}

void TablControl::setControlTop(double value) { setControlTopInternal(value, true); }

void TablControl::setControlPlace(double left, double top)
{
    // Both setters run under one hold, so the layer sees a single change of place.
    const GeometryHold hold(*this);
    setControlLeft(left);
    setControlTop(top);
}

std::pair<double, double> TablControl::placeFor(double left, double top) const
{
    // This repeats the rounding of setControlLeft and setControlTopInternal without writing
    // anything, so its answer matches what setControlPlace would produce.
    const qint32 x = (left < m_HandleMargin || m_look.type == ControlTypePageBreak) ? 0 : ToLong(left);
    const auto extTopOf = [this](double value) {
        const qint32 y = value < m_HandleMargin ? 0 : ToLong(value);
        return double(ToLong(y - m_HandleMargin));
    };
    double extTop = extTopOf(top);
    // As setControlTopInternal: above its band the control goes to the band's top.
    if (extTop + m_HandleMargin - m_SectionTop < 0 && sectionType() >= 0)
        extTop = extTopOf(m_SectionTop);
    return {double(ToLong(x - m_HandleMargin)) + m_HandleMargin, extTop + m_HandleMargin - m_SectionTop};
}

void TablControl::setControlTopInternal(double value, bool clampToBand)
{
    const qint32 y = value < m_HandleMargin ? 0 : ToLong(value);
    // Values below the handle margin snap to 0 here too, which puts the extender top at minus the
    // margin.
    setTop(ToLong(y - m_HandleMargin));
    // Above its band the control goes to the band's top; once only, since a
    // band top inside the handle margin cannot be reached exactly.
    if (clampToBand && RelativeTop() < 0 && sectionType() >= 0)
        setControlTopInternal(m_SectionTop, false);
}

// A relative top is measured from the band's top, m_SectionTop.
void TablControl::setRelativeTop(double value) { setControlTop(m_SectionTop + value); }

void TablControl::setControlWidth(double value) { setControlExtent(value, true); }
void TablControl::setControlHeight(double value) { setControlExtent(value, false); }

double TablControl::extentFor(double value, bool horizontal) const
{
    // Negative values read as 0. Only a page break adds back the handle size, since its extent is
    // the whole extender.
    const qint32 size = std::max(0, ToLong(value));
    if (m_look.type != ControlTypePageBreak)
        return size;
    // A page break's extent is all of its extender.
    const QSize handle = m_Items.handles[1].rect.size();
    return ToLong((horizontal ? handle.width() : handle.height()) + size);
}

void TablControl::setControlExtent(double value, bool horizontal)
{
    qint32 size = ToLong(value);
    if (size < 0) {
        if (m_look.type == ControlTypeLine) {
            // Dragged past its other end: the line turns over there, and what
            // lies beyond that end is its new length, so the dragged end
            // stays where it was taken; never left of the report's edge or
            // above the control's band.
            const double room = horizontal ? ControlLeft() : (sectionType() >= 0 ? RelativeTop() : ControlTop());
            // The flip is limited by the room left to move into, never below 0. For example, with
            // a size of -300 and a room of 200, the extender moves back 200 and the line becomes
            // 200 long.
            const qint32 beyond = std::min(-size, std::max(0, ToLong(room)));
            if (horizontal)
                setLeft(m_ExtLeft - beyond);
            else
                setTop(m_ExtTop - beyond);
            // Turning the line over keeps the dragged end where the mouse took it.
            setSlantUp(!m_look.slantUp);
            size = beyond;
        } else {
            // Any other type cannot turn over, so a negative extent collapses to zero.
            size = 0;
        }
    }
    // The extender is the report control's extent plus one handle's size.
    const QSize handle = m_Items.handles[1].rect.size();
    if (horizontal)
        setWidth(ToLong(handle.width() + size));
    else
        setHeight(ToLong(handle.height() + size));
}


void TablControl::setSectionType(qint32 sectionTop, qint32 value)
{
    // Only a change of band top moves the control; adding EngineTop keeps its offset within the
    // band.
    if (m_SectionTop != sectionTop) {
        // The control follows its band and keeps its place within it.
        m_SectionTop = sectionTop;
        setControlTop(sectionTop + EngineTop());
    }
    // The band of one that shows a report's control is that control's.
    if (engine::ReportControl* own = letTarget())
        own->SetProperty(QStringLiteral("SectionType"), value);
}

TablRect TablControl::GetControlRect() const
{
    // The margin is rounded once and taken in from all four sides of the rounded extender.
    const qint32 margin = ToLong(m_HandleMargin);
    return TablRect{ToLong(m_ExtLeft) + margin, ToLong(m_ExtTop) + margin, ToLong(m_ExtLeft + m_ExtWidth) - margin,
                    ToLong(m_ExtTop + m_ExtHeight) - margin};
}

void TablControl::SavePos()
{
    // Each value is rounded on its own; ChangePosAndSize later adds its totals to this rectangle.
    m_SavedRect = QRect(ToLong(ControlLeft()), ToLong(ControlTop()), ToLong(ControlWidth()), ToLong(ControlHeight()));
}

void TablControl::ChangePosAndSize(qint32 changeLeft, qint32 changeTop, qint32 changeWidth, qint32 changeHeight)
{
    // A control the editor keeps hidden stays hidden after the move.
    const bool shown = !isHidden();
    // The control stays hidden while the steps below run, and is shown again only if it was shown
    // on entry.
    hide();
    if (changeLeft != 0) {
        const double wanted = double(m_SavedRect.x()) + changeLeft;
        setControlLeft(wanted);
        // For example, with a saved x of 100, a changeLeft of -200 and a changeWidth of +200,
        // wanted is -100 and the clamp gives ControlLeft 0; changeWidth becomes 100, so the right
        // edge stays at its old place.
        if (ControlLeft() != wanted) // clamped: the right edge stays put
            changeWidth = ToLong(wanted - ControlLeft() + changeWidth);
    }
    if (changeTop != 0) {
        const double wanted = double(m_SavedRect.y()) + changeTop;
        setControlTop(wanted);
        if (ControlTop() != wanted)
            changeHeight = ToLong(wanted - ControlTop() + changeHeight);
    }
    // Widths and heights are set from the saved rectangle, which is why the changes are totals
    // since SavePos.
    if (changeWidth != 0)
        setControlWidth(double(m_SavedRect.width()) + changeWidth);
    if (changeHeight != 0)
        setControlHeight(double(m_SavedRect.height()) + changeHeight);
    if (shown)
        show();
}

// --- Selection ---------------------------------------------------------------

bool TablControl::Selected() const
{
    // Controls with an index of 0 or below, and any control without a selection model, are never
    // selected.
    if (m_Index <= 0 || !m_Selection)
        return false;
    // The cached answer stays valid until the selection's revision changes; setTag and
    // setSelectionModel reset m_SelectedAsOf to 0 to force a fresh query.
    if (const quint64 now = m_Selection->Revision(); now != m_SelectedAsOf) {
        m_SelectedAnswer = m_Selection->IsControlSelected(m_Tag);
        m_SelectedAsOf = now;
    }
    return m_SelectedAnswer;
}

void TablControl::setSelected(bool value)
{
    if (m_Index <= 0 || !m_Selection)
        return;
    // The selection is asked to change only when it differs; the handles then show whatever it
    // answers.
    if (value != Selected())
        m_Selection->SelectControl(m_Tag, value);
    ShowSelection();
}

void TablControl::SetHandlesHidden(bool hidden)
{
    m_HandlesHidden = hidden;
    ShowSelection();
}

void TablControl::ShowSelection(bool redraw)
{
    // An in-place edit hides the handles without changing the selection.
    const bool value = Selected() && !m_HandlesHidden;
    if (value == m_HandlesShown && !redraw)
        return;
    m_HandlesShown = value;
    auto& handles = m_Items.handles;
    // A line shows just two handles, at the ends its slant draws: 2 and 5 when it slants up, 0 and
    // 7 otherwise.
    if (m_look.type == ControlTypeLine) {
        for (auto& handle : handles)
            handle.visible = false;
        if (m_look.slantUp)
            handles[2].visible = handles[5].visible = value;
        else
            handles[0].visible = handles[7].visible = value;
    } else if (m_look.type == ControlTypePageBreak) {
        // A page break shows no handles; selection colours its marks instead, and black marks it
        // unselected.
        m_Items.pageBreak.setColours(value ? m_MarkPointBorder : TablControlItems::Black,
                                     value ? m_MarkPointBack : TablControlItems::Black);
    } else {
        for (auto& handle : handles)
            handle.visible = value;
    }
    // Listeners hear of the change only after the repaint has been requested.
    updateInView();
    if (DesignControlListener* heard = listener())
        heard->controlSelectionChanged(*this, value);
}

qint32 TablControl::ResizePos(double x, double y) const
{
    // Without shown handles nothing can be grabbed.
    if (!m_HandlesShown)
        return ResizeNone;
    // Handle centres lie 3 pixels in from each edge, and the middle handles sit halfway between
    // those centres.
    const double right = m_ExtWidth - 3 * vb::TwipsPerPixel;
    const double bottom = m_ExtHeight - 3 * vb::TwipsPerPixel;
    const qint32 midX = ToLong((right - 3 * vb::TwipsPerPixel) / 2 + 3 * vb::TwipsPerPixel);
    const qint32 midY = ToLong((bottom - 3 * vb::TwipsPerPixel) / 2 + 3 * vb::TwipsPerPixel);
    const qint32 dx = ToLong(x - m_ExtLeft);
    const qint32 dy = ToLong(y - m_ExtTop);
    // A point counts within 2 pixels of a centre. With 15 twips per pixel, the left column spans
    // dx from 15 to 75.
    auto near = [](double d, double centre, qint32 tolerance) { return std::abs(d - centre) <= tolerance; };

    const bool inLeft = near(dx, 3 * vb::TwipsPerPixel, 2 * vb::TwipsPerPixel);
    const bool inMidX = near(dx, midX, 2 * vb::TwipsPerPixel);
    const bool inRight = near(dx, right, 2 * vb::TwipsPerPixel);
    const bool inTop = near(dy, 3 * vb::TwipsPerPixel, 2 * vb::TwipsPerPixel);
    const bool inMidY = near(dy, midY, 2 * vb::TwipsPerPixel);
    const bool inBottom = near(dy, bottom, 2 * vb::TwipsPerPixel);
    const bool anyColumn = inLeft || inMidX || inRight;
    const bool anyRow = inTop || inMidY || inBottom;

    // An edge bit is set only where a handle row meets a handle column; a corner sets two bits.
    qint32 result = ResizeNone;
    if (inTop && anyColumn)
        result |= ResizeTop;
    if (inBottom && anyColumn)
        result |= ResizeBottom;
    if (inLeft && anyRow)
        result |= ResizeLeft;
    if (inRight && anyRow)
        result |= ResizeRight;
    // A line is taken by its two ends only. A level (or upright) line has
    // both rows (or both columns) of handles at each end: the end is the
    // corner its slant draws there, so a drag lengthens it instead of
    // finding no handle and moving it.
    if (ControlType() == ControlTypeLine) {
        const bool slantUp = SlantUp();
        const auto has = [&](qint32 side) { return (result & side) != 0; };
        // For example, on a level line slanting up, a hit at the left end sets Left, Top and
        // Bottom. Since has(Left) equals slantUp, Top is cleared and the bottom-left end, where
        // the line starts, is kept.
        if (has(ResizeTop) && has(ResizeBottom) && has(ResizeLeft) != has(ResizeRight))
            result &= ~((has(ResizeLeft) != slantUp) ? ResizeBottom : ResizeTop);
        else if (has(ResizeLeft) && has(ResizeRight) && has(ResizeTop) != has(ResizeBottom))
            result &= ~((has(ResizeTop) != slantUp) ? ResizeRight : ResizeLeft);
    }
    return result;
}
