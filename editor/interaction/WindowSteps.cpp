/*
 * These steps act on the report window and its services for several tools. They snap a place to
 * the grid, using the report's AlignToGrid flag and the option grid sizes. They also write the
 * reference control's place and size to the read-out, clear the selection marks from every ruler,
 * and set each band ruler beside its band.
 */
#include "editor/interaction/WindowSteps.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/EditingRules.h"
#include "editor/interaction/GridPosition.h"
#include "editor/interaction/PlaceSectionRulers.h"

#include <array>

namespace interaction {

qint32 SnapToGrid(DesignerWindow& window, double orgPos, int direction, bool force)
{
    GridOptions options;
    // Reading the report property can raise vb::Error; when it does, snapping counts as off.
    try {
        options.alignToGrid = window.Document().Report() && vb::CBool(window.Document().Report()->GetProperty(QStringLiteral("AlignToGrid")));
    } catch (const vb::Error&) {
        options.alignToGrid = false;
    }
    options.gridX = window.Services().Options().GridX;
    options.gridY = window.Services().Options().GridY;
    try {
        // If this call raises, the retry passes Alt as held and no force, which by this step's
        // rule gives the place unsnapped.
        return GridPosition(orgPos, direction, options, AltKeyDown(), force);
    } catch (const vb::Error&) {
        return GridPosition(orgPos, direction, options, true, false);
    }
}

void ShowPositionAndSize(DesignerWindow& window)
{
    // With no reference, the first selected control takes that role. When nothing is selected the
    // reference stays -1, and the read-out is blanked below.
    if (window.ReferenceControl() == -1)
        window.SetLastSelectedControl(window.FirstSelectedControl());
    const TablControl* control = window.TablCtl(window.ReferenceControl());
    if (window.ReferenceControl() == -1 || !control) {
        window.Services().SetPositionReadout(QString(), QString());
        return;
    }
    // The stored twips, as the grid shows them; the design control holds its
    // place in whole pixels.
    const engine::ReportControl* stored = window.EngineControlOf(control);
    // The engine control's stored property wins when there is one. Without it, the design
    // control's own value is used.
    const auto twips = [&](const char* name, double shown) {
        return stored ? vb::CDbl(stored->GetProperty(QLatin1String(name))) : shown;
    };
    window.Services().SetPositionReadout(ReadoutPair(twips("Left", control->ControlLeft()), twips("Top", control->RelativeTop())),
                                         ReadoutPair(twips("Width", control->ControlWidth()), twips("Height", control->ControlHeight())));
}

void ClearRulers(DesignerWindow& window)
{
    window.rlrReport()->ClearRuler();
    // A band without a ruler is skipped. The report's horizontal ruler is cleared without a check.
    for (int b = 0; b < engine::SectionCount; ++b)
        if (Ruler* ruler = window.rlrSection(b))
            ruler->ClearRuler();
}

void PlaceSectionRulers(DesignerWindow& window)
{
    // Both arrays start as null pointers, so a band or ruler the window lacks is passed on as
    // nullptr in its slot.
    std::array<SectionControl*, engine::SectionCount> bands{};
    std::array<Ruler*, engine::SectionCount> rulers{};
    for (int b = 0; b < engine::SectionCount; ++b) {
        bands[size_t(b)] = window.TablSectionCtrl(b);
        rulers[size_t(b)] = window.rlrSection(b);
    }
    PlaceSectionRulers(window.Services().Options().RulerSize, bands, rulers);
}

} // namespace interaction
