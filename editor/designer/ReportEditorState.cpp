// Questions about the document and its selection.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"

#include <algorithm>

namespace {

// These three ControlType values are the ones counted by SelCountText.
bool isTextType(qint32 type)
{
    return type == 100 || type == 109 || type == 161;
}

} // namespace

// Counts the filled slots of m_tablCtl from index 1. Slot 0 is never counted.
qint16 frmReportEditor::ControlCount() const
{
    qint16 count = 0;
    for (size_t i = 1; i < m_tablCtl.size(); ++i)
        if (m_tablCtl[i])
            ++count;
    return count;
}

// Selected controls that have no engine control are ignored. For example, two controls in section
// type 1 and one in type 3 give true, and a single section gives false.
bool frmReportEditor::SelMoreSections() const
{
    if (!m_document.Report())
        return false;
    int first = -1;
    for (const int index : SelectedDesignIndices()) {
        const engine::ReportControl* engineControl = engineControlOf(m_tablCtl[size_t(index)]);
        if (!engineControl)
            continue;
        if (first == -1)
            first = engineControl->sectionType();
        else if (engineControl->sectionType() != first)
            return true;
    }
    return false;
}

// As a side effect, m_selectedControlType is set to 0 when nothing is selected, to the common type
// when all selected controls share one, and to -1 for mixed types. For example, 100 and 100 give
// 100, while 100 and 109 give -1.
qint16 frmReportEditor::SelCount()
{
    m_selectedControlType = 0;
    const std::vector<int> selected = SelectedDesignIndices();
    // In index order: a first control of type 0 leaves the type open.
    for (const int index : selected) {
        const qint32 type = m_tablCtl[size_t(index)]->ControlType();
        if (m_selectedControlType == 0)
            m_selectedControlType = type;
        else if (type != m_selectedControlType)
            m_selectedControlType = -1;
    }
    return qint16(selected.size());
}

qint16 frmReportEditor::SelCountText() const
{
    qint16 count = 0;
    for (const int index : SelectedDesignIndices())
        if (isTextType(m_tablCtl[size_t(index)]->ControlType()))
            ++count;
    return count;
}

qint16 frmReportEditor::SelectedSection()
{
    // A band hidden since it was selected (its group header switched off)
    // is no band of the selection for the commands.
    const int band = m_document.Selection().Band();
    // A band that has no section control counts as unselected.
    const SectionControl* control = TablSectionCtrl(band);
    return control && control->Selected() ? qint16(band) : qint16(-1);
}

TablControl* frmReportEditor::FirstSelectedDesignControl()
{
    return TablCtl(FirstSelectedControl());
}

qint16 frmReportEditor::FirstSelectedControl() const
{
    const std::vector<int> selected = SelectedDesignIndices();
    // The indices are sorted, so this is the lowest selected design index, or -1 when none is
    // selected.
    return selected.empty() ? qint16(-1) : qint16(selected.front());
}

qint16 frmReportEditor::LastSelectedControl() const
{
    const TablControl* control = TablCtl(m_lastSelectedControl);
    // The remembered index is returned only while its control still exists and is selected.
    // Otherwise the result is -1.
    return control && control->Selected() ? m_lastSelectedControl : qint16(-1);
}

std::vector<int> frmReportEditor::SelectedDesignIndices() const
{
    const QStringList& names = m_document.Selection().Controls();
    // An entry still holds when its design control exists and its Tag equals the remembered name,
    // ignoring case.
    const auto bears = [this](const std::pair<int, QString>& entry) {
        const TablControl* control = TablCtl(entry.first);
        return control && control->Tag().compare(entry.second, Qt::CaseInsensitive) == 0;
    };
    // The last answer holds while the selection names the same controls,
    // each of their design controls still bears its name and no design
    // control was named since (one may have come for a selected control
    // that had none).
    if (names != m_selectionRead || m_selectionReadAt != TablControl::TagChanges() ||
        !std::all_of(m_selectedByIndex.begin(), m_selectedByIndex.end(), bears)) {
        m_selectedByIndex.clear();
        m_selectedByIndex.reserve(size_t(names.size()));
        // Names with no design control, where the index is 0 or less, are left out. The kept
        // entries are sorted by index, so every caller sees the selection in design order.
        for (const QString& name : names)
            if (const int index = designIndexNamed(name); index > 0)
                m_selectedByIndex.emplace_back(index, name);
        std::sort(m_selectedByIndex.begin(), m_selectedByIndex.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        m_selectionRead = names;
        m_selectionReadAt = TablControl::TagChanges();
    }
    std::vector<int> indices;
    indices.reserve(m_selectedByIndex.size());
    for (const auto& entry : m_selectedByIndex)
        indices.push_back(entry.first);
    return indices;
}

QStringList frmReportEditor::SelectedControlNames() const
{
    // Names of controls the design view shows come first, in index order. Unseen selected names
    // follow in selection order.
    QStringList names;
    for (const int index : SelectedDesignIndices())
        names.append(m_tablCtl[size_t(index)]->Tag());
    // Then those selected that the design view does not show (select all).
    if (m_unseenControls > 0 && m_document.Report())
        for (const QString& name : m_document.Selection().Controls())
            if (const engine::ReportControl* control = m_document.Report()->Controls()->Item(name);
                control && linkedDesignIndex(*control) == 0)
                names.append(name);
    return names;
}

void frmReportEditor::SelectUnseenControls(bool selected)
{
    if (m_unseenControls <= 0 || !m_document.Report())
        return;
    ReportSelection& selection = m_document.Selection();
    for (const engine::ReportControl* control : *m_document.Report()->Controls()) {
        // Only controls without a design control are changed, and only those in the current view:
        // layout-band controls in layout view, all others outside it. The selection is touched
        // only where it differs.
        if (linkedDesignIndex(*control) > 0 || (control->sectionType() == LayoutBand) != m_layoutView)
            continue;
        const QString name = control->name();
        if (selection.Contains(name) != selected)
            selection.SelectControl(name, selected);
    }
}

QString frmReportEditor::ReferenceControlName() const
{
    // Unlike LastSelectedControl, this returns the remembered control's Tag even when the control
    // is no longer selected. It is empty only when there is no such control.
    const TablControl* control = TablCtl(m_lastSelectedControl);
    return control ? control->Tag() : QString();
}
