#include "editor/designer/DesignSurface.h"

#include "common/vb/Colors.h"
#include "common/vb/Units.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

int pixels(double twips)
{
    // Surfaces stay within what a widget can take, whatever a caller asks.
    return int(std::nearbyint(std::clamp(twips, -16.0e6, 16.0e6) / vb::TwipsPerPixel));
}

} // namespace

DesignSurface::DesignSurface(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
}

void DesignSurface::Move(double left, double top, double width, double height)
{
    width = std::max(0.0, width);
    height = std::max(0.0, height);
    const bool resized = width != m_width || height != m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    setGeometry(pixels(left), pixels(top), pixels(width), pixels(height));
    if (resized)
        Q_EMIT Resized();
}

void DesignSurface::SetBackColor(qint32 oleColor)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, vb::oleToColor(oleColor));
    setPalette(p);
}
