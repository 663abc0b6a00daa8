#include "editor/interaction/PlaceSectionRulers.h"

#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"

namespace interaction {

namespace {
constexpr int kSections = 26;
}

void PlaceSectionRulers(qint32 rulerSize, std::span<SectionControl* const> bands, std::span<Ruler* const> rulers)
{
    if (rulerSize <= 0)
        return;
    int width = 0;
    try {
        width = vb::twipsToPixels(rulerSize);
    } catch (const vb::Error&) {
        return;
    }
    const int count = int(qMin<size_t>(kSections, qMin(bands.size(), rulers.size())));
    for (int index = 0; index < count; ++index) {
        SectionControl* band = bands[size_t(index)];
        Ruler* ruler = rulers[size_t(index)];
        if (!band || !ruler)
            continue;
        // A band of the view not shown (its surface hidden) has no ruler.
        ruler->setVisible(band->Visible() && band->isVisibleTo(band->window()));
        const QWidget* area = band->SectionArea();
        // The ruler and the band may live in different containers (the
        // design area is scrolled inside the window): place through the
        // screen. The section starts one pixel below the top of its area,
        // under the area's border: the scale's 0 stands there.
        const QPoint sectionTop = band->mapToGlobal(QPoint(0, vb::twipsToPixels(band->InternalTopOfSection())));
        const QPoint areaBottom = area->mapToGlobal(QPoint(0, area->height()));
        const QWidget* container = ruler->parentWidget() ? ruler->parentWidget() : band->parentWidget();
        const int top = container ? container->mapFromGlobal(sectionTop).y() : sectionTop.y();
        const int bottom = container ? container->mapFromGlobal(areaBottom).y() : areaBottom.y();
        ruler->setGeometry(0, top, width, qMax(0, bottom - top));
    }
}

} // namespace interaction
