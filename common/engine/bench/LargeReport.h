/*
 * Builds one report from a fixed recipe, so every benchmark run measures the same work. All group
 * levels are added first, which creates their header and footer bands. The section list is read
 * only after that, and controls are then dealt round-robin over both the control types and those
 * sections. Each control gets the same size and font, a position derived from its index and its
 * own caption.
 */
#pragma once
// The large report the benchmarks measure: controls of every designer type
// spread over all 26 bands (ten group levels).

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"

#include <iterator>

namespace engine::bench {

// The report comes from the engine and is returned open; closing it is left to the caller.
inline Report* BuildLargeReport(int controlCount)
{
    Report* report = ReportEngine::instance()->OpenReport();
    for (int level = 0; level < MaxGroupLevels; ++level)
        report->AddGroup(SectionFirstGroupHeader + level, QStringLiteral("[field%1]").arg(level));
    // Read after the groups exist, so the round-robin below also reaches every group band.
    const auto& sections = report->Sections()->items();
    for (int i = 0; i < controlCount; ++i) {
        const int type = DesignerControlTypes[i % std::size(DesignerControlTypes)];
        // Control i goes to section i modulo the section count and takes type i modulo the type
        // count. For example, i = 300 gets Left 11100 % 9000 = 2100 and Top 3900 % 2000 = 1900.
        ReportControl* c = report->AddControl(sections[size_t(i) % sections.size()]->index(), type);
        c->SetProperty("Left", (i * 37) % 9000);
        c->SetProperty("Top", (i * 13) % 2000);
        c->SetProperty("Width", 1200);
        c->SetProperty("Height", 285);
        c->SetProperty("FontName", "Tahoma");
        c->SetProperty("FontSize", 9);
        c->SetProperty("BackColor", 16777215);
        c->SetProperty("ForeColor", 0);
        c->SetProperty("Caption", QStringLiteral("Caption %1").arg(i));
        c->SetProperty("ValueSource", QStringLiteral("=[field%1]").arg(i % 40));
    }
    return report;
}

} // namespace engine::bench
