#include "editor/design/GridControl.h"

#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlSettings.h"
#include "editor/design/DesignPainting.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr qint16 kDefaultStep = 5;
constexpr qint32 kDefaultGridColor = 0x00E0E0E0;
} // namespace

GridControl::GridControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GridControl::SetBorder(bool value)
{
    if (value == m_border)
        return;
    m_border = value;
    update();
}

void GridControl::SetGridColor(qint32 value)
{
    if (value == m_GridColor)
        return;
    m_GridColor = value;
    m_plainRows = QImage();
    update();
    emit PropertyChanged("GridColor");
}

qint16 GridControl::GridSize() const
{
    if (m_GridSize == 0)
        m_GridSize = kDefaultStep;
    return m_GridSize;
}

void GridControl::SetGridSize(qint16 value)
{
    if (value == m_GridSize)
        return;
    m_GridSize = value;
    Layout();
    emit PropertyChanged("GridSize");
}

void GridControl::ReadProperties(const DesignControlSettings& bag)
{
    SetGridSize(vb::CInt(bag.ReadProperty("GridSize", kDefaultStep)));
    SetGridColor(vb::CLng(bag.ReadProperty("GridColor", kDefaultGridColor)));
    SetBorder(bag.ReadProperty("Border", true).toBool());
}

void GridControl::WriteProperties(DesignControlSettings& bag) const
{
    bag.WriteProperty("Border", m_border);
    bag.WriteProperty("GridColor", m_GridColor);
    bag.WriteProperty("GridSize", m_GridSize);
}

double GridControl::ScaleWidth() const { return vb::twipsToMillimetres(vb::pixelsToTwips(width())); }
double GridControl::ScaleHeight() const { return vb::twipsToMillimetres(vb::pixelsToTwips(height())); }

QList<int> GridControl::LinePositions(double extentMm, int step)
{
    QList<int> positions;
    if (step <= 0)
        return positions;
    // The loop's limit is the extent as a 16-bit whole number.
    const double limit = qBound(-32768.0, vb::roundHalfEven(extentMm), 32767.0);
    for (int x = step; x <= limit; x += step)
        positions.append(x);
    return positions;
}

void GridControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void GridControl::Layout()
{
    if (m_GridSize == 0)
        m_GridSize = kDefaultStep;
    // Painting on demand: exactly the lines that fit, nothing left behind
    // from an earlier, larger layout.
    m_vertical = LinePositions(ScaleWidth(), m_GridSize);
    m_horizontal = LinePositions(ScaleHeight(), m_GridSize);
    m_plainRows = QImage();
    update();
}

const QImage& GridControl::plainRows()
{
    // A few rows at a time: a blit of each would cost more than its pixels.
    constexpr int kRows = 32;
    if (m_plainRows.width() != width())
        m_plainRows = QImage();
    if (m_plainRows.isNull() && width() > 0) {
        m_plainRows = QImage(width(), kRows, QImage::Format_RGB32);
        m_plainRows.fill(Qt::white);
        QPainter p(&m_plainRows);
        const QColor color = vb::oleToColor(m_GridColor);
        for (int x : m_vertical)
            p.fillRect(vb::twipsToPixels(vb::millimetresToTwips(x)), 0, 1, kRows, color);
    }
    return m_plainRows;
}

void GridControl::paintEvent(QPaintEvent* event)
{
    // Only what the repaint reaches: every band paints its grid again
    // after a change on the surface, mostly in a part of it.
    const QRect bounds = event->rect();
    QPainter p(this);
    const QColor color = vb::oleToColor(m_GridColor);
    if (devicePixelRatioF() == 1.0 && !plainRows().isNull()) {
        // The field between the horizontal lines, copied from rows made
        // once: a one-pixel column filled costs a span for each of its
        // pixels, every repaint.
        const QImage& rows = plainRows();
        for (int y = bounds.top(); y <= bounds.bottom(); y += rows.height())
            p.drawImage(QPoint(bounds.left(), y), rows,
                        QRect(bounds.left(), 0, bounds.width(), qMin(rows.height(), bounds.bottom() + 1 - y)));
    } else {
        p.fillRect(bounds, Qt::white);
        for (int x : m_vertical) {
            const int px = vb::twipsToPixels(vb::millimetresToTwips(x));
            if (px >= bounds.left() && px <= bounds.right())
                p.fillRect(px, bounds.top(), 1, bounds.height(), color);
        }
    }
    // One-pixel fills: the pixels of a hairline, without the pen's stroking.
    for (int y : m_horizontal) {
        const int py = vb::twipsToPixels(vb::millimetresToTwips(y));
        if (py >= bounds.top() && py <= bounds.bottom())
            p.fillRect(bounds.left(), py, bounds.width(), 1, color);
    }
    if (m_border)
        DesignPainting::DrawOutline(p, rect().adjusted(0, 0, -1, -1), palette().color(QPalette::WindowText));
}
