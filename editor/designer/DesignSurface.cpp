#include "editor/designer/DesignSurface.h"

#include "common/vb/Colors.h"
#include "common/vb/Units.h"

#include <QPalette>

#include <algorithm>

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
    // Surfaces stay within what a widget can take, whatever a caller asks.
    constexpr double most = 16.0e6;
    setGeometry(vb::twipsToPixels(std::clamp(left, -most, most)), vb::twipsToPixels(std::clamp(top, -most, most)),
                vb::twipsToPixels(std::clamp(width, -most, most)), vb::twipsToPixels(std::clamp(height, -most, most)));
    if (resized)
        Q_EMIT Resized();
}

void DesignSurface::SetBackColor(qint32 oleColor)
{
    // A system colour fills as the role of the application's palette it
    // stands for, and the surface keeps the palette it inherits. A palette
    // of its own would give each window's scroll bars a palette of their
    // own, and the style keeps a key for each palette it drew with for the
    // rest of the run: memory that grew with every report opened.
    if (const auto entry = vb::systemColorEntryOf(oleColor)) {
        if (testAttribute(Qt::WA_SetPalette))
            setPalette(QPalette());
        setBackgroundRole(entry->role);
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, vb::oleToColor(oleColor));
    setPalette(p);
    setBackgroundRole(QPalette::Window);
}
