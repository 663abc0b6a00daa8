// Which design controls and which band are selected, the reference control
// of the selection, the selection's mirror in the engine report, and the
// hit-test lists that tell overlapping design controls apart under the
// pointer.

#include "editor/interaction/SelectionTool.h"

#include "common/engine/EngineTypes.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/properties/SelectionModel.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/foundation/EditorOptions.h"

#include <QWidget>

#include <limits>
#include <utility>

namespace interaction {

namespace {

constexpr int PropertiesPage = 2;

bool inLayoutView(const TablControl& control)
{
    return UtilityGlobal::TestBits(control.SectionType(), engine::SectionPageLayout);
}

// IntersectRect's verdict: the two rectangles share an area.
bool intersects(const TablRect& a, const TablRect& b)
{
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// The reference's grab handles are filled in the selection colour with a
// black border, the others' black with a border in the selection colour.
void markHandles(TablControl& control, bool reference, qint32 colour)
{
    control.setMarkPointBack(reference ? colour : 0);
    control.setMarkPointBorder(reference ? 0 : colour);
}

} // namespace

// --- Hit-test lists ----------------------------------------------------------

size_t SelectionTool::hitPlace(int Index) const
{
    if (Index >= 0)
        return size_t(Index) < m_hitSlot.size() ? m_hitSlot[size_t(Index)] : 0;
    for (size_t i = 0; i < m_hitList.size(); ++i)
        if (m_hitList[i].index == Index)
            return i + 1;
    return 0;
}

void SelectionTool::AddHitResult(qint16 Index, qint16 HitResult)
{
    ++m_hitEntriesLookedAt;
    if (const size_t at = hitPlace(Index)) {
        m_hitList[at - 1].result = HitResult;
        return;
    }
    m_hitList.push_back({Index, HitResult});
    if (Index >= 0) {
        if (size_t(Index) >= m_hitSlot.size())
            m_hitSlot.resize(size_t(Index) + 1, 0);
        m_hitSlot[size_t(Index)] = quint32(m_hitList.size());
    }
}

qint16 SelectionTool::GetHitControl() const
{
    if (m_hitList.empty())
        return 0;
    // The earliest recorded control that is hit or close to its edge wins.
    for (const HitEntry& entry : m_hitList)
        if (entry.result == 2 || entry.result == 3)
            return entry.index;
    return m_hitList.back().index;
}

QList<qint16> SelectionTool::GetHitList() const
{
    QList<qint16> indices;
    indices.reserve(qsizetype(m_hitList.size()));
    for (const HitEntry& entry : m_hitList)
        indices.append(entry.index);
    if (indices.isEmpty())
        indices.append(0);
    return indices;
}

bool SelectionTool::sameControls(const std::vector<DesignControlLayer::Hit>& hits) const
{
    size_t at = 0;
    for (const DesignControlLayer::Hit& hit : hits) {
        const int index = hit.control->Index();
        if (index <= 0)
            continue;
        if (at == m_hitList.size() || m_hitList[at].index != index)
            return false;
        ++at;
    }
    return at == m_hitList.size();
}

void SelectionTool::ClearHitList()
{
    for (const HitEntry& entry : m_hitList)
        if (entry.index >= 0)
            m_hitSlot[size_t(entry.index)] = 0;
    m_hitList.clear();
}

void SelectionTool::RemoveHitControl(int Index)
{
    if (!HitResultOf(Index))
        return;
    // The lists start again: the next hit test at this point, of the
    // controls there now, fills them front to back.
    ClearHitList();
}

std::optional<qint16> SelectionTool::HitResultOf(int Index) const
{
    if (Index < std::numeric_limits<qint16>::min() || Index > std::numeric_limits<qint16>::max())
        return std::nullopt;
    const size_t at = hitPlace(Index);
    if (!at)
        return std::nullopt;
    return m_hitList[at - 1].result;
}

bool SelectionTool::TakeHitTestSinceMove()
{
    return std::exchange(m_hitTestSinceMove, false);
}

void SelectionTool::HitTestAt(QWidget* surface, QPoint globalPos, quint64 timestamp)
{
    if (m_tools.Pointer().leftButtonDown || !surface)
        return;
    // The same test the layer made to hand the event to a control.
    static const std::vector<DesignControlLayer::Hit> none;
    DesignControlLayer* layer = DesignControlLayer::existing(surface);
    const QPoint point = surface->mapFromGlobal(globalPos);
    const std::vector<DesignControlLayer::Hit>& hits = layer ? layer->hitTest(point, timestamp) : none;
    // The lists hold the controls hit at one point of the surface: at
    // another point they start empty, also when no control lies there, so a
    // control left with a single move is no longer under the pointer. Where
    // the pointer rests they start again when other controls, or the same in
    // another order, lie there now: the keys, an undo or a scroll change
    // that, and no event tells of it.
    if (surface != m_hitSurface || point != m_hitPoint || !sameControls(hits)) {
        ClearHitList();
        m_hitSurface = surface;
        m_hitPoint = point;
    }
    for (const DesignControlLayer::Hit& hit : hits) {
        const int index = hit.control->Index();
        if (index <= 0)
            continue;
        m_hitTestSinceMove = true;
        AddHitResult(qint16(index), qint16(hit.result));
    }
}

// --- The selection's mirror ----------------------------------------------------

void SelectionTool::TablCtl_SelectionChanged(int Index, bool Selected)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablCtl_SelectionChanged"));
    TablControl* control = m_window.TablCtl(Index);
    if (!control)
        return;
    // A control that joins the selection shows at once whether it is the
    // reference, whichever path selected it (a group, a name, a key).
    if (Selected)
        goOn([&] { markHandles(*control, Index == m_window.ReferenceControl(), m_window.Services().Options().ControlSelectionColor); });
}

void SelectionTool::TablSectionCtrl_SelectionChanged(int Index, bool Selected)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_SelectionChanged"));
    goOn([&] { m_window.Document().Selection().SelectBand(Index, Selected); });
}

// --- Selecting -------------------------------------------------------------------

void SelectionTool::SelectControls(bool bInvert, int iIndex)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectControls"));
    int count = 0;
    // The walk goes in index order: the first control it leaves selected
    // is the first of the selection, without asking the window by name.
    qint16 first = -1;
    const bool layout = m_window.IsLayoutView();
    for (int i = 0; i <= m_window.TablCtlUBound(); ++i) {
        TablControl* control = m_window.TablCtl(i);
        if (!control)
            continue;
        goOn([&] {
            bool wanted = false;
            // All (or all but one) takes only what the view shows: a control
            // hidden in the editor is chosen by name, never with the rest.
            if (inLayoutView(*control) == layout)
                wanted = i != 0 && (bInvert ? int(i) != iIndex && !control->isHidden() : int(i) == iIndex);
            if (control->Selected() != wanted)
                control->setSelected(wanted);
            if (control->Selected() && count++ == 0)
                first = qint16(i);
        });
    }
    // Select all takes what the window cannot show too, so that a delete
    // after it leaves no control behind; any other choice leaves them out.
    goOn([&] { m_window.SelectUnseenControls(bInvert && iIndex == -1); });
    goOn([&] {
        if (!m_window.IsActiveEditor())
            m_window.ReportWindow()->setFocus();
    });
    if (count == 0) {
        goOn([&] { ClearRulers(m_window); });
        m_window.SetLastSelectedControl(-1);
        // No control is selected: the read-out tells of none either.
        goOn([&] { ShowPositionAndSize(m_window); });
    } else {
        m_window.SetLastSelectedControl(bInvert || iIndex == -1 ? first : qint16(iIndex));
        goOn([&] { MarkLastSelectedControl(); });
        goOn([&] { ShowPositionAndSize(m_window); });
        goOn([&] {
            if (m_window.Services().Views().Panel.OpenPanelPages() != 0)
                m_window.Services().Views().Panel.OpenPanelPages(PropertiesPage, true, false, false);
        });
    }
    goOn([&] { m_window.Services().UpdateEditMenu(); });
}

void SelectionTool::SelectSectionBand(bool bInvert, int iIndex)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectSectionBand"));
    // The view switch comes first: it selects band 25 or none itself, and
    // would otherwise take back the band chosen here.
    goOn([&] {
        if (iIndex != -1 && (iIndex == engine::SectionPageLayout) != m_window.IsLayoutView())
            m_window.ToggleLayoutView();
    });
    for (int b = 0; b < engine::SectionCount; ++b) {
        SectionControl* band = m_window.TablSectionCtrl(b);
        if (!band)
            continue;
        goOn([&] {
            const bool visible = band->Visible();
            const bool wanted = (bInvert != (band->Index() == iIndex)) && visible;
            band->SetSelected(wanted);
            if (visible)
                m_window.Document().Selection().SelectBand(band->Index(), wanted);
        });
    }
    goOn([&] {
        if (m_window.PreviewVisible() && m_window.Services().Views().Panel.OpenPanelPages() != 0)
            m_window.Services().Views().Panel.OpenPanelPages(PropertiesPage, true, false, false);
    });
    goOn([&] { m_window.Services().UpdateEditMenu(); });
}

void SelectionTool::MarkLastSelectedControl()
{
    const TablControl* reference = m_window.TablCtl(m_window.ReferenceControl());
    m_window.Document().Selection().SetReference(reference && reference->Selected() ? reference->Tag() : QString());
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i)
        if (TablControl* control = m_window.TablCtl(i); control && control->Selected())
            markHandles(*control, int(i) == m_window.ReferenceControl(), m_window.Services().Options().ControlSelectionColor);
    // The read-out tells of the control marked, whichever way it became
    // the reference (a Shift-click too), not of one marked before.
    ShowPositionAndSize(m_window);
}

void SelectionTool::SelectInRectangle(const TablRect& rect, qint32 X, qint32 Y, bool bSelect)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectInRectangle"));
    const int first = m_window.IsLayoutView() ? engine::SectionPageLayout : 0;
    const int last = m_window.IsLayoutView() ? engine::SectionPageLayout : engine::SectionReportFooter;
    m_window.SetLastSelectedControl(-1);
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i) {
        TablControl* control = m_window.TablCtl(i);
        // The band takes what it shows: a control hidden in the editor is
        // neither taken nor left out by it.
        if (!control || control->isHidden() || control->SectionType() < first || control->SectionType() > last)
            continue;
        goOn([&] {
            const TablRect r = control->GetControlRect();
            if (!intersects(r, rect))
                return;
            control->setSelected(bSelect);
            if (bSelect && r.Left <= X && X <= r.Right && ((r.Top <= Y && Y <= r.Bottom) || m_window.ReferenceControl() == -1))
                m_window.SetLastSelectedControl(qint16(i));
        });
    }
    goOn([&] { MarkLastSelectedControl(); });
    goOn([&] { ShowPositionAndSize(m_window); });
    goOn([&] {
        if (m_window.SelCount() > 0 && m_window.Services().Views().Panel.OpenPanelPages() != 0)
            m_window.Services().Views().Panel.OpenPanelPages(PropertiesPage, true, false, false);
    });
    goOn([&] { m_window.Services().UpdateEditMenu(); });
}

void SelectionTool::SelectControlByName(const QString& Name)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectControlByName"));
    const QString wanted = Name.toLower();
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i) {
        TablControl* control = m_window.TablCtl(i);
        if (!control)
            continue;
        goOn([&] {
            if (control->Tag().toLower() != wanted) {
                control->setSelected(false);
                return;
            }
            m_window.SetLastSelectedControl(qint16(i));
            if (inLayoutView(*control) != m_window.IsLayoutView())
                m_window.ToggleLayoutView();
            control->setSelected(true);
            m_window.EnsureVisible(control);
        });
    }
    goOn([&] { ShowPositionAndSize(m_window); });
    goOn([&] { m_window.Services().UpdateEditMenu(); });
}

void SelectionTool::SelectBandForNewControl(int Index)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectBandForNewControl"));
    goOn([&] { SelectControls(false, -1); });
    // No other band stays marked for the grid to show.
    goOn([&] { SelectSectionBand(false, Index); });
}

void SelectionTool::SelectSectionAndShow(int Index)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectSectionAndShow"));
    SelectSectionBand(false, Index);
    goOn([&] {
        if (m_window.SelectedSection() != -1)
            if (SectionControl* band = m_window.TablSectionCtrl(Index))
                m_window.EnsureVisible(band);
    });
    goOn([&] { m_window.Services().UpdateEditMenu(); });
}

void SelectionTool::SelectControlGroup(int Group, bool shownOnly)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectControlGroup"));
    if (Group <= 0)
        return;
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i) {
        TablControl* control = m_window.TablCtl(i);
        if (!control || (shownOnly && control->isHidden()))
            continue;
        goOn([&] {
            if (m_window.Document().ControlGroup(control->Tag()) == Group)
                control->setSelected(true);
        });
    }
}

void SelectionTool::FormClick()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_Click"));
    goOn([&] { m_window.Services().Views().Grid.HidePropertyEditors(false); });
    SelectControls(false, -1);
    SelectSectionBand(false, -1);
}

} // namespace interaction
