/*
 * Hands the mouse and drag input of a band's caption bar and band area to the owning
 * SectionControl, with each position moved into the band's coordinates. The caption-bar surface
 * reports each press, move and release as the Header surface. The area surface reports the Band
 * surface when the point lies over a shown grid and the Area surface otherwise. Each surface also
 * raises the band's click and double-click signals itself, using m_doubleClicked to drop the click
 * that the release after a double click would otherwise raise. Drags reach the band only through
 * the area surface.
 */
#include "editor/design/SectionControlParts.h"

#include "common/vb/Colors.h"
#include "editor/design/DesignPainting.h"
#include "editor/design/GridControl.h"
#include "editor/design/SectionControl.h"

#include <QMouseEvent>
#include <QPainter>

using Surface = SectionControl::Surface;

SectionHeaderSurface::SectionHeaderSurface(SectionControl* band) : QWidget(band), m_band(band)
{
    setObjectName("labMousePointer");
    setMouseTracking(true);
    setAcceptDrops(false); // the caption bar takes no drops
    setCursor(Qt::ArrowCursor);
}

void SectionHeaderSurface::mousePressEvent(QMouseEvent* event)
{
    // The surface is a child of the band, so adding its own pos() turns the event's local position
    // into band coordinates.
    m_band->routeMouse(Surface::Header, SectionControl::MouseAction::Down, event,
                       event->position() + QPointF(pos()));
}

void SectionHeaderSurface::mouseMoveEvent(QMouseEvent* event)
{
    m_band->routeMouse(Surface::Header, SectionControl::MouseAction::Move, event,
                       event->position() + QPointF(pos()));
}

void SectionHeaderSurface::mouseReleaseEvent(QMouseEvent* event)
{
    m_band->routeMouse(Surface::Header, SectionControl::MouseAction::Up, event,
                       event->position() + QPointF(pos()));
    // Qt sends press, release, double-click and then a second release; the flag set by the double
    // click turns that last release into no click, and it is cleared on every release.
    const bool click = !m_doubleClicked;
    m_doubleClicked = false;
    // A release outside the surface raises no click, so a press can be cancelled by dragging off.
    if (click && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit m_band->ClickOnHeader();
}

void SectionHeaderSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_doubleClicked = true;
    emit m_band->DblClickOnHeader();
}

SectionAreaSurface::SectionAreaSurface(SectionControl* band) : QWidget(band), m_band(band)
{
    setObjectName("labSection");
    setMouseTracking(true);
    setAcceptDrops(true);
    setCursor(Qt::ArrowCursor);
}

bool SectionAreaSurface::overGrid(QPointF pos) const
{
    const GridControl* grid = m_band->Grid();
    return grid && !grid->isHidden() && grid->geometry().contains(pos.toPoint());
}

void SectionAreaSurface::paintEvent(QPaintEvent*)
{
    // A flat field with a single-line border, as the band area looks where
    // the grid is off.
    QPainter p(this);
    p.fillRect(rect(), vb::oleToColor(m_band->BackColor()));
    DesignPainting::DrawOutline(p, rect().adjusted(0, 0, -1, -1), vb::oleToColor(vb::vbButtonShadow));
}

void SectionAreaSurface::mousePressEvent(QMouseEvent* event)
{
    // Over a visible grid, input belongs to the band's own surface rather than this area.
    const Surface surface = overGrid(event->position()) ? Surface::Band : Surface::Area;
    m_band->routeMouse(surface, SectionControl::MouseAction::Down, event, toBand(event->position()));
}

void SectionAreaSurface::mouseMoveEvent(QMouseEvent* event)
{
    const Surface surface = overGrid(event->position()) ? Surface::Band : Surface::Area;
    m_band->routeMouse(surface, SectionControl::MouseAction::Move, event, toBand(event->position()));
}

void SectionAreaSurface::mouseReleaseEvent(QMouseEvent* event)
{
    const bool grid = overGrid(event->position());
    m_band->routeMouse(grid ? Surface::Band : Surface::Area, SectionControl::MouseAction::Up, event,
                       toBand(event->position()));
    const bool click = !m_doubleClicked;
    m_doubleClicked = false;
    // A release over the grid is routed to the band but never raises the area's Click.
    if (click && !grid && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit m_band->Click();
}

void SectionAreaSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click over the grid, or with another button, leaves the flag unset, so the next
    // release may still count as a click.
    if (overGrid(event->position()) || event->button() != Qt::LeftButton)
        return;
    m_doubleClicked = true;
    emit m_band->DblClick();
}

void SectionAreaSurface::dragEnterEvent(QDragEnterEvent* event)
{
    // Drag positions go through toBand, which offsets by this surface's geometry within the band.
    m_band->dragOver(event, toBand(event->position()), SectionControl::vbEnter);
}

void SectionAreaSurface::dragMoveEvent(QDragMoveEvent* event)
{
    m_band->dragOver(event, toBand(event->position()), SectionControl::vbOver);
}

void SectionAreaSurface::dragLeaveEvent(QDragLeaveEvent*) { m_band->dragLeft(); }

void SectionAreaSurface::dropEvent(QDropEvent* event) { m_band->drop(event, toBand(event->position())); }
