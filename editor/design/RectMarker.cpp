/*
 * Refresh lays out the four edge lines from the widget's current size, colours them by the
 * selected state and asks for a paint, and paintEvent draws each line without its end point.
 * SetSelected, SetRepaint, resize and show all go through Refresh. Refresh does nothing while
 * m_repaint is false, which it is until SetRepaint(true), here called by ReadProperties.
 */
#include "editor/design/RectMarker.h"
#include "editor/design/DesignColours.h"

#include "common/vb/Colors.h"
#include "editor/design/DesignControlSettings.h"
#include "editor/design/DesignPainting.h"

#include <QPainter>

namespace {
using DesignColours::kButtonShadow;
using DesignColours::k3DHighlight;

template <typename T>
void assignIfDifferent(T& field, const T& value)
{
    if (field != value)
        field = value;
}
} // namespace

RectMarker::RectMarker(QWidget* parent) : QWidget(parent)
{
    setObjectName("rcmTabStrip");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RectMarker::SetRepaint(bool value)
{
    m_repaint = value;
    // Turning Repaint on lays the lines out at once; turning it off only stops later refreshes.
    if (value)
        Refresh();
}

void RectMarker::SetSelected(bool value)
{
    // An unchanged value neither signals nor refreshes.
    if (value == m_rectSelected)
        return;
    m_rectSelected = value;
    emit PropertyChanged("Selected");
    Refresh();
}

void RectMarker::Refresh()
{
    if (!m_repaint)
        return;
    m_repaint = false; // a resize during the refresh starts no second one
    // The last pixel row and column.
    const int h = height() - 1;
    const int w = width() - 1;
    // Selected swaps the two colours, so the frame looks sunken instead of raised.
    const qint32 light = m_rectSelected ? kButtonShadow : k3DHighlight;
    const qint32 dark = m_rectSelected ? k3DHighlight : kButtonShadow;

    // For a 100 x 20 widget (w 99, h 19), left runs (0,0)-(0,19), top (0,0)-(99,0), right
    // (99,0)-(99,19) and bottom (0,19)-(100,19): with each end point left out, every edge pixel is
    // drawn, the corner (99,0) by the right line.
    Line& left = m_lines[Left];
    assignIfDifferent(left.to, QPoint(left.to.x(), h));
    assignIfDifferent(left.color, light);
    Line& top = m_lines[Top];
    assignIfDifferent(top.to, QPoint(w, top.to.y()));
    assignIfDifferent(top.color, light);
    Line& right = m_lines[Right];
    assignIfDifferent(right.from, QPoint(w, right.from.y()));
    assignIfDifferent(right.to, QPoint(w, h));
    assignIfDifferent(right.color, dark);
    Line& bottom = m_lines[Bottom];
    assignIfDifferent(bottom.from, QPoint(bottom.from.x(), h));
    assignIfDifferent(bottom.to, QPoint(w + 1, h)); // covers the corner pixel too
    assignIfDifferent(bottom.color, dark);
    update();
    m_repaint = true;
}

void RectMarker::InitProperties() { m_rectSelected = false; }

void RectMarker::ReadProperties(const DesignControlSettings& bag)
{
    SetSelected(bag.ReadProperty("Selected", false).toBool());
    // Reading turns Repaint on, which is not stored, so the read selection is drawn straight away.
    SetRepaint(true);
}

void RectMarker::WriteProperties(DesignControlSettings& bag) const { bag.WriteProperty("Selected", m_rectSelected, false); }

void RectMarker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Refresh();
}

void RectMarker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
}

void RectMarker::paintEvent(QPaintEvent*)
{
    // What the lines show stays until they change (a retained picture):
    // the painting only draws their current places.
    QPainter p(this);
    for (const Line& line : m_lines) {
        DesignPainting::DrawLineExcludingEnd(p, line.from, line.to, vb::oleToColor(line.color));
    }
}
