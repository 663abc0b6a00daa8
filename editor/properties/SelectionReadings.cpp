/*
 * Derives what the structure selector, structure tree and groups list show from a report window's
 * document: its selected band, its selected controls and its sections. No function keeps state;
 * each reads the window anew. Tree keys take four forms: a control's name, "G" plus a group
 * number, "S" plus a band, and "REPORT". GroupKeyOfBand uses the same "G" form, so a band can be
 * matched to a group level.
 */
#include "editor/properties/SelectionReadings.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"
#include "editor/document/ReportDocument.h"
#include "editor/session/ReportWindowInterface.h"

StructureItem StructureItemOf(ReportWindowInterface& window, qint16 count)
{
    StructureItem item;
    if (count > 0) {
        // One selected control names the item; several return the empty item, so the selector
        // shows nothing.
        if (count == 1)
            item.Control = window.FirstSelectedDesignControl();
        return item;
    }
    const ReportDocument& document = window.Document();
    const int band = document.SelectedBand();
    // With no band selected, or no report loaded, the item falls back to the window itself.
    if (band >= 0 && document.Report())
        item.Section = document.Report()->Sections()->Item(band);
    else
        item.Window = &window;
    return item;
}

QString StructureKeyOf(ReportWindowInterface* window)
{
    if (!window)
        return QStringLiteral("REPORT");
    const ReportDocument& document = window->Document();
    const ReportSelection& selection = document.Selection();
    if (selection.Count() > 0) {
        // The tree shows the control clicked last, else the first selected.
        QString tag = window->ReferenceControlName();
        // A last-clicked control that has since left the selection gives way to the first selected
        // one.
        if (tag.isEmpty() || !selection.Contains(tag)) {
            const std::vector<engine::ReportControl*> selected = document.SelectedControls();
            tag = selected.empty() ? QString() : selected.front()->name();
        }
        if (selection.Count() > 1 && document.Report()) {
            // Several controls of one group open the tree at the group.
            if (engine::ReportControl* control = document.Report()->Controls()->Item(tag)) {
                // A group of 0 or less, or a tag not among the report's controls, keeps the
                // control's name as the key.
                const qint32 group = vb::CLng(control->GetProperty(QStringLiteral("Group")));
                if (group > 0)
                    return QStringLiteral("G%1").arg(group);
            }
        }
        return tag;
    }
    const int band = document.SelectedBand();
    return band != -1 ? QStringLiteral("S%1").arg(band) : QStringLiteral("REPORT");
}

QList<GroupLevel> GroupLevelsOf(ReportWindowInterface* window)
{
    QList<GroupLevel> levels;
    engine::Report* report = window ? window->Document().Report() : nullptr;
    if (!report)
        return levels;
    // The sections of type 2 and above before the detail band; level n is
    // keyed by the header band it stands on: 2, 3, ...
    for (engine::ReportSection* section : *report->Sections()) {
        const int type = vb::CInt(section->GetProperty(QStringLiteral("SectionType")));
        if (type >= engine::SectionDetail)
            break;
        // Sections below the first group header are skipped; past the cap, further headers are
        // skipped too, but the loop still runs on to the detail band.
        if (type < engine::SectionFirstGroupHeader || levels.size() >= engine::MaxGroupLevels)
            continue;
        // The key comes from how many levels are already kept, not from the section's own
        // position.
        levels.append({int(levels.size()) + engine::SectionFirstGroupHeader,
                       section->GetProperty(QStringLiteral("ValueSource")).toString(),
                       vb::CBool(section->GetProperty(QStringLiteral("SortingDesc")))});
    }
    return levels;
}

std::optional<QString> GroupKeyOfBand(int band)
{
    if (band == -1)
        return QString();
    if (engine::isGroupSection(band))
        return QStringLiteral("G%1").arg(engine::groupHeaderOf(band));
    return std::nullopt;
}
