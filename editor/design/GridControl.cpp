#include "editor/design/GridControl.h"

#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlSettings.h"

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

int GridControl::MillimetresToPixels(double mm)
{
    return vb::twipsToPixels(vb::millimetresToTwips(mm));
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
    update();
}

void GridControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(vb::oleToColor(m_GridColor), 0));
    for (int x : m_vertical) {
        const int px = MillimetresToPixels(x);
        p.drawLine(px, 0, px, height() - 1);
    }
    for (int y : m_horizontal) {
        const int py = MillimetresToPixels(y);
        p.drawLine(0, py, width() - 1, py);
    }
    if (m_border) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
