// Which design controls and which band are selected, the reference control
// of the selection, the selection's mirror in the engine report, and the
// hit-test lists that tell overlapping design controls apart under the
// pointer.

#include "editor/document/frmReportEditor.h"

#include "common/utility/UtilityValues.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/DesignSurface.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/shell/EditorOptions.h"

namespace {

constexpr int PropertiesPage = 2;

bool inLayoutView(const TablControl& control)
{
    return UtilityGlobal::TestBits(control.SectionType(), frmReportEditor::LayoutBand);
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

void frmReportEditor::AddHitResult(qint16 Index, qint16 HitResult)
{
    for (HitEntry& entry : m_hitList) {
        if (entry.index == Index) {
            entry.result = HitResult;
            return;
        }
    }
    m_hitList.push_back({Index, HitResult});
}

qint16 frmReportEditor::GetHitControl() const
{
    if (m_hitList.empty())
        return 0;
    // The earliest recorded control that is hit or close to its edge wins.
    for (const HitEntry& entry : m_hitList)
        if (entry.result == 2 || entry.result == 3)
            return entry.index;
    return m_hitList.back().index;
}

QList<qint16> frmReportEditor::GetHitList() const
{
    QList<qint16> indices;
    indices.reserve(qsizetype(m_hitList.size()));
    for (const HitEntry& entry : m_hitList)
        indices.append(entry.index);
    if (indices.isEmpty())
        indices.append(0);
    return indices;
}

void frmReportEditor::ClearHitList()
{
    m_hitList.clear();
}

void frmReportEditor::TablCtl_HitTest(int Index, float X, float Y, int HitResult)
{
    if (m_leftButtonDown)
        return;
    m_hitTestSinceMove = true;
    // The lists hold the controls hit at one pointer position. A repeated
    // point is passed over only at that position: a control elsewhere that
    // reports the same point of its own is a new hit.
    if (m_pointerPos != m_lastCursorPos) {
        ClearHitList();
        m_lastCursorPos = m_pointerPos;
        m_lastHitPoint.reset();
    }
    if (m_lastHitPoint && double(X) == m_lastHitPoint->x() && double(Y) == m_lastHitPoint->y())
        return;
    AddHitResult(qint16(Index), qint16(HitResult));
    m_lastHitPoint = QPoint(int(vb::roundHalfEven(X)), int(vb::roundHalfEven(Y)));
}

void frmReportEditor::HitTestAt(QWidget* surface, QPoint globalPos)
{
    m_pointerPos = globalPos;
    if (m_leftButtonDown || !surface)
        return;
    // The lists hold the controls hit at one pointer position: at a new
    // position they start empty, also when no control reports there, so a
    // control left with a single move is no longer under the pointer.
    if (globalPos != m_lastCursorPos) {
        ClearHitList();
        m_lastCursorPos = globalPos;
        m_lastHitPoint.reset();
    }
    const QPoint at = surface->mapFromGlobal(globalPos);
    const QObjectList& children = surface->children();
    // Later children lie in front: ask from the front.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        auto* control = qobject_cast<TablControl*>(children.at(i));
        if (!control || control->Index() <= 0 || control->isHidden() || !control->geometry().contains(at))
            continue;
        const QPoint local = at - control->geometry().topLeft();
        control->HitTestPoint(vb::pixelsToTwips(local.x()), vb::pixelsToTwips(local.y()));
    }
}

// --- The selection's mirror ----------------------------------------------------

void frmReportEditor::TablCtl_SelectionChanged(int Index, bool Selected)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablCtl_SelectionChanged"));
    TablControl* control = TablCtl(Index);
    if (!control)
        return;
    // A control that joins the selection shows at once whether it is the
    // reference, whichever path selected it (a group, a name, a key).
    if (Selected)
        goOn([&] { markHandles(*control, Index == m_lastSelectedControl, m_host->Options().ControlSelectionColor); });
}

void frmReportEditor::TablSectionCtrl_SelectionChanged(int Index, bool Selected)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TablSectionCtrl_SelectionChanged"));
    goOn([&] { m_document.Selection().SelectBand(Index, Selected); });
}

// --- Selecting -------------------------------------------------------------------

void frmReportEditor::SelectControls(bool bInvert, int iIndex)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectControls"));
    int count = 0;
    const bool layout = IsLayoutView();
    for (size_t i = 0; i < m_tablCtl.size(); ++i) {
        TablControl* control = m_tablCtl[i];
        if (!control)
            continue;
        goOn([&] {
            bool wanted = false;
            if (inLayoutView(*control) == layout)
                wanted = i != 0 && (bInvert != (int(i) == iIndex));
            if (control->Selected() != wanted)
                control->setSelected(wanted);
            if (control->Selected())
                ++count;
        });
    }
    goOn([&] {
        if (m_host->ActiveEditor() != this)
            setFocus();
    });
    if (count == 0) {
        goOn([&] { ClearRulers(); });
        m_lastSelectedControl = -1;
    } else {
        m_lastSelectedControl = bInvert || iIndex == -1 ? FirstSelectedControl() : qint16(iIndex);
        goOn([&] { MarkLastSelectedControl(); });
        goOn([&] { ShowPositionAndSize(); });
        goOn([&] {
            if (m_host->GetPanelPages() != 0)
                m_host->SetPanelPages(PropertiesPage, true, false, false);
        });
    }
    goOn([&] { m_host->UpdateEditMenu(); });
}

void frmReportEditor::SelectSectionBand(bool bInvert, int iIndex)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectSectionBand"));
    // The view switch comes first: it selects band 25 or none itself, and
    // would otherwise take back the band chosen here.
    goOn([&] {
        if (iIndex != -1 && (iIndex == LayoutBand) != IsLayoutView())
            ToggleLayoutView();
    });
    for (SectionControl* band : m_bands) {
        if (!band)
            continue;
        goOn([&] {
            const bool visible = band->Visible();
            const bool wanted = (bInvert != (band->Index() == iIndex)) && visible;
            band->SetSelected(wanted);
            if (visible)
                m_document.Selection().SelectBand(band->Index(), wanted);
        });
    }
    goOn([&] {
        if (PreviewVisible() && m_host->GetPanelPages() != 0)
            m_host->SetPanelPages(PropertiesPage, true, false, false);
    });
    goOn([&] { m_host->UpdateEditMenu(); });
}

void frmReportEditor::MarkLastSelectedControl()
{
    const TablControl* reference = TablCtl(m_lastSelectedControl);
    m_document.Selection().SetReference(reference && reference->Selected() ? reference->Tag() : QString());
    for (size_t i = 1; i < m_tablCtl.size(); ++i)
        if (TablControl* control = m_tablCtl[i]; control && control->Selected())
            markHandles(*control, int(i) == m_lastSelectedControl, m_host->Options().ControlSelectionColor);
}

void frmReportEditor::SelectInRectangle(const TablRect& rect, qint32 X, qint32 Y, bool bSelect)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectInRectangle"));
    const int first = IsLayoutView() ? LayoutBand : 0;
    const int last = IsLayoutView() ? LayoutBand : engine::SectionReportFooter;
    m_lastSelectedControl = -1;
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* control = m_tablCtl[i];
        if (!control || control->SectionType() < first || control->SectionType() > last)
            continue;
        goOn([&] {
            const TablRect r = control->GetControlRect();
            if (!intersects(r, rect))
                return;
            control->setSelected(bSelect);
            if (bSelect && r.Left <= X && X <= r.Right && ((r.Top <= Y && Y <= r.Bottom) || m_lastSelectedControl == -1))
                m_lastSelectedControl = qint16(i);
        });
    }
    goOn([&] { MarkLastSelectedControl(); });
    goOn([&] {
        if (SelCount() > 0 && m_host->GetPanelPages() != 0)
            m_host->SetPanelPages(PropertiesPage, true, false, false);
    });
    goOn([&] { m_host->UpdateCommandState(); });
    goOn([&] { m_host->UpdateEditMenu(); });
    goOn([&] { m_host->RefreshProperties(false, -1); });
}

void frmReportEditor::SelectControlByName(const QString& Name)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectControlByName"));
    const QString wanted = Name.toLower();
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* control = m_tablCtl[i];
        if (!control)
            continue;
        goOn([&] {
            if (control->Tag().toLower() != wanted) {
                control->setSelected(false);
                return;
            }
            m_lastSelectedControl = qint16(i);
            if (inLayoutView(*control) != IsLayoutView())
                ToggleLayoutView();
            control->setSelected(true);
            EnsureVisible(control);
        });
    }
    goOn([&] { ShowPositionAndSize(); });
    goOn([&] { m_host->UpdateEditMenu(); });
}

void frmReportEditor::SelectSectionAndShow(int Index)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectSectionAndShow"));
    SelectSectionBand(false, Index);
    goOn([&] {
        if (SelectedSection() != -1)
            if (SectionControl* band = TablSectionCtrl(Index))
                EnsureVisible(band);
    });
    goOn([&] { m_host->UpdateEditMenu(); });
}

void frmReportEditor::SelectControlGroup(int Group)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SelectControlGroup"));
    if (Group <= 0)
        return;
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* control = m_tablCtl[i];
        if (!control)
            continue;
        goOn([&] {
            if (m_document.ControlGroup(control->Tag()) == Group)
                control->setSelected(true);
        });
    }
}

void frmReportEditor::FormClick()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Form_Click"));
    goOn([&] { m_host->HidePropertyEditors(false); });
    SelectControls(false, -1);
    SelectSectionBand(false, -1);
    goOn([&] { ClearRulers(); });
    goOn([&] { PlaceSectionRulers(); });
    goOn([&] { m_host->RefreshProperties(false, -1); });
}
