// The undo store's doors on the window, and the window's share of a
// replay: the busy mark, the design controls and the layout afterwards.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/designer/DesignSurface.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/shell/Globals.h"

#include <algorithm>
#include <utility>
#include <vector>

void frmReportEditor::InitNewUndoGroup()
{
    m_document.InitNewUndoGroup();
}

void frmReportEditor::AddUndoCommand(qint32 CommandType, const QString& ControlName, qint32 SectionType,
                                     const QString& PropertyName, const QVariant& OldValue, const QVariant& NewValue)
{
    m_document.AddUndoCommand(CommandType, ControlName, SectionType, PropertyName, OldValue, NewValue);
}

bool frmReportEditor::CanUndo()
{
    return m_document.CanUndo();
}

bool frmReportEditor::CanRedo()
{
    return m_document.CanRedo();
}

void frmReportEditor::ReplayStarted()
{
    // The surface stays shown: what the replay changes repaints where it
    // lies, and the rest stays as it is.
    m_host->SetBusy(true);
    m_replayRunning = true;
}

void frmReportEditor::ControlAdded(const QString& name)
{
    engine::ReportControl* added = m_document.Report() ? m_document.Report()->Controls()->Item(name) : nullptr;
    if (!added)
        return;
    engine::ReportControl& control = *added;
    TablControl* design = CreateDesignControl(&control);
    if (!design)
        return;
    // The design view stacks its controls as the report draws them: one
    // that comes back below others lies below them here too.
    if (m_replayRunning)
        m_restackPending = true;
    else if (m_document.Report()) {
        const auto& order = m_document.Report()->Controls()->items();
        auto next = order.begin() + std::ptrdiff_t(placeInOrder(order, control));
        if (next != order.end())
            ++next;
        for (; next != order.end(); ++next) {
            TablControl* above = designControlOf(**next);
            if (above && above != design && above->parentWidget() == design->parentWidget()) {
                design->stackUnder(above);
                break;
            }
        }
    }
    design->setSelected(true);
}

size_t frmReportEditor::placeInOrder(const std::vector<engine::ReportControl*>& order, const engine::ReportControl& control)
{
    // Controls come in the order they stand or the reverse (a paste adds
    // them last, an undo brings them back one after the other): looked
    // for outwards from where the last one stood, a whole batch walks the
    // order about once.
    const size_t size = order.size();
    const size_t hint = std::min(m_lastAddedPlace, size);
    for (size_t distance = 0; distance <= size; ++distance) {
        if (hint + distance < size && order[hint + distance] == &control)
            return m_lastAddedPlace = hint + distance;
        if (distance > 0 && distance <= hint && order[hint - distance] == &control)
            return m_lastAddedPlace = hint - distance;
        if (hint + distance >= size && distance >= hint)
            break;
    }
    return size;
}

void frmReportEditor::ControlMovedToSection(const QString& name, int band)
{
    TablControl* design = designControlOf(name);
    const SectionControl* target = TablSectionCtrl(band);
    if (design && target)
        design->setSectionType(vb::CLng(target->ExternalTopOfSection()), band);
}

void frmReportEditor::stackAsDrawn()
{
    if (!m_document.Report())
        return;
    std::vector<TablControl*> order;
    order.reserve(m_document.Report()->Controls()->items().size());
    for (const engine::ReportControl* control : *m_document.Report()->Controls())
        if (TablControl* design = designControlOf(*control))
            order.push_back(design);
    for (QWidget* surface : {static_cast<QWidget*>(m_picReport), static_cast<QWidget*>(m_picPage)})
        if (DesignControlLayer* layer = DesignControlLayer::existing(surface))
            layer->arrange(order);
}

void frmReportEditor::ReplayEnded()
{
    m_replayRunning = false;
    if (std::exchange(m_restackPending, false))
        stackAsDrawn();
    // The control properties put back reach the preview with its next tick.
    RefreshPreview(false, false);
    try {
        // The restack places the controls at the tops of their bands; a
        // window without bands yet only takes the tops.
        if (!m_bands[1])
            SyncControlTops(-1);
        // An undo of a move within the bands leaves them standing: each
        // moved control has taken its place already.
        if (!bandsStandAsRestacked())
            ReorgSections(-1);
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("ReportEditor.RunUndoAction"), error);
    }
    ResetSectionRulers();
    m_host->SetBusy(false);
}

void frmReportEditor::ReplayFailed(const vb::Error& error)
{
    shell::ShowRuntimeError(error.number(), error.description(), QStringLiteral("RunUndoAction"));
}
