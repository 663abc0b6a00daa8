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
        // screen.
        const QPoint areaTop = area->mapToGlobal(QPoint(0, 0));
        const QWidget* rulerParent = ruler->parentWidget();
        const int top = rulerParent ? rulerParent->mapFromGlobal(areaTop).y()
                                    : (band->parentWidget() ? band->parentWidget()->mapFromGlobal(areaTop).y()
                                                            : areaTop.y());
        ruler->setGeometry(0, top, width, area->height());
    }
}

} // namespace interaction
