// The design view: one band per engine section, a ruler beside each, one
// design control per engine control; stacking the bands and growing them
// to fit their controls.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Like.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/Ruler.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/GestureController.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/shell/Application.h"
#include "editor/shell/Globals.h"
#include "editor/shell/WindowServices.h"

#include <algorithm>
#include <array>

namespace {

int helpContextOf(int index)
{
    if (index == engine::SectionReportHeader)
        return 681;
    if (index == engine::SectionPageHeader)
        return 712;
    if (engine::isGroupHeader(index))
        return 7046;
    if (index == engine::SectionDetail)
        return 713;
    if (engine::isGroupFooter(index))
        return 7047;
    if (index == engine::SectionPageFooter)
        return 714;
    if (index == engine::SectionReportFooter)
        return 715;
    return 794;
}

QVariant sectionValue(const engine::ReportSection* section, const char* name)
{
    return section->GetProperty(QString::fromLatin1(name), false);
}

// The height each band's controls need: the lowest bottom edge among them,
// in one pass over the report's controls.
std::array<qint32, frmReportEditor::BandCount> controlBottoms(const engine::Report& report)
{
    std::array<qint32, frmReportEditor::BandCount> bottoms{};
    for (const engine::ReportControl* control : *report.Controls()) {
        const int st = control->sectionType();
        if (st >= 0 && st < frmReportEditor::BandCount)
            bottoms[size_t(st)] = std::max(bottoms[size_t(st)], control->intProperty("top") + control->intProperty("height"));
    }
    return bottoms;
}

} // namespace

qint32 frmReportEditor::ShownBandColor(const engine::ReportSection& section)
{
    constexpr qint32 TransparentBandColor = 0xFFFFFF;
    return vb::CLng(section.GetProperty(QStringLiteral("BackStyle"), false)) == 1
               ? vb::CLng(section.GetProperty(QStringLiteral("BackColor"), false))
               : TransparentBandColor;
}

SectionControl* frmReportEditor::TablSectionCtrl(int index) const
{
    return index >= 0 && index < BandCount ? m_bands[size_t(index)] : nullptr;
}

Ruler* frmReportEditor::rlrSection(int index) const
{
    return index >= 0 && index < BandCount ? m_rulers[size_t(index)] : nullptr;
}

TablControl* frmReportEditor::TablCtl(int index) const
{
    return index >= 0 && index < int(m_tablCtl.size()) ? m_tablCtl[size_t(index)] : nullptr;
}

void frmReportEditor::createBands()
{
    const EditorOptions& options = m_host->Options();
    for (int i = 1; i < BandCount; ++i) {
        auto* band = new SectionControl(i, i == LayoutBand ? m_picPage : m_picReport);
        band->SetHost(this);
        band->setProperty("HelpContextID", helpContextOf(i));
        band->SetSelectedBarColor(options.SectionSelectionColor);
        band->SetSelectedTextColor(options.SectionSelectionTextColor);
        band->SetGridColor(options.GridColor);
        band->SetShowGrid(IsGridShown());
        band->SetIsVisible(false);
        band->SetIsLastSection(i == LayoutBand);
        band->SetWidth(float(i == LayoutBand ? m_picPage->Width() : m_picReport->Width()));
        band->hide();
        m_bands[size_t(i)] = band;
        auto* ruler = new Ruler(this);
        ruler->setObjectName(QStringLiteral("rlrSection%1").arg(i));
        ruler->hide();
        m_rulers[size_t(i)] = ruler;
        m_tools->Gestures().wireBand(band);
    }
}

bool frmReportEditor::RefreshReport()
{
    try {
        if (!m_document.Report())
            throw vb::Error(91);
        const qint32 rw = m_document.Report()->ReportWidth();
        if (!m_bands[1]) {
            const EditorOptions& options = m_host->Options();
            SectionControl* band0 = m_bands[0];
            band0->SetSelectedBarColor(options.SectionSelectionColor);
            band0->SetSelectedTextColor(options.SectionSelectionTextColor);
            band0->SetGridColor(options.GridColor);
            band0->SetShowGrid(IsGridShown());
            band0->SetWidth(float(m_picReport->Width()));
            createBands();
        }
        qint32 y = 0;
        for (const engine::ReportSection* section : *m_document.Report()->Sections()) {
            const int st = vb::CInt(sectionValue(section, "SectionType"));
            SectionControl* band = TablSectionCtrl(st);
            if (!band)
                continue;
            band->SetTop(float(y));
            band->SetSectionHeight(vb::CLng(sectionValue(section, "Height")));
            band->SetSectionWidth(rw);
            y = vb::CLng(double(band->Height()) + y - vb::TwipsPerPixel);
            band->SetCaption(WindowServices::SectionDescription(st, sectionValue(section, "ValueSource")));
            band->SetSectionName(vb::CStr(sectionValue(section, "Name")));
            band->SetBackColor(vb::CLng(sectionValue(section, "BackColor")));
            bool shown = true;
            if (engine::isGroupHeader(st))
                shown = vb::CBool(sectionValue(section, "GroupHeader"));
            else if (engine::isGroupFooter(st))
                shown = vb::CBool(sectionValue(section, "GroupFooter"));
            band->setVisible(shown);
        }
        m_bands[LayoutBand]->SetTop(0);
        const EditorOptions& options = m_host->Options();
        m_tablCtl[0]->setMarkPointBack(options.ControlSelectionColor);
        m_tablCtl[0]->setMarkPointBorder(options.SectionSelectionTextColor);
        // The file's design indices are no links of this window: each
        // control is numbered afresh, so that neither a duplicate nor a gap
        // hides one. Past the controls a window can show, the rest stay in
        // the report unshown, and the open says how many.
        for (engine::ReportControl* control : *m_document.Report()->Controls())
            m_document.LinkDesignControl(*control, 0);
        m_unseenControls = 0;
        int shown = 0;
        for (engine::ReportControl* control : *m_document.Report()->Controls()) {
            if (shown >= m_document.ControlLimit()) {
                ++m_unseenControls;
                continue;
            }
            if (CreateDesignControl(control))
                ++shown;
        }
        return true;
    } catch (const vb::Error& error) {
        shell::ShowRuntimeError(error.number(), error.description(), QStringLiteral("RefreshReport"));
        return false;
    }
}

void frmReportEditor::loadDesignControl(int index)
{
    if (index >= int(m_tablCtl.size()))
        m_tablCtl.resize(size_t(index) + 1, nullptr);
    auto* control = new TablControl(m_picReport);
    control->setIndex(index);
    control->setSelectionModel(&m_designSelection);
    control->setMarkPointBack(m_tablCtl[0]->MarkPointBack());
    control->setMarkPointBorder(m_tablCtl[0]->MarkPointBorder());
    m_tablCtl[size_t(index)] = control;
    m_tools->Gestures().wireDesignControl(control);
}

void frmReportEditor::unloadDesignControl(int index)
{
    if (index <= 0 || index >= int(m_tablCtl.size()))
        return;
    // A control that goes leaves the selection, so that none that comes
    // later under its name shows as selected.
    if (TablControl* control = m_tablCtl[size_t(index)]; control && control->Selected())
        m_document.Selection().SelectControl(control->Tag(), false);
    delete m_tablCtl[size_t(index)];
    m_tablCtl[size_t(index)] = nullptr;
    // Nothing under the pointer names it any more: a click at the same
    // point finds the control that is there now.
    if (m_tools)
        m_tools->Gestures().ControlRemoved(index);
    if (m_lastSelectedControl == index)
        m_lastSelectedControl = -1;
}

int frmReportEditor::DesignIndexTop() const
{
    return m_document.ControlLimit() + 1;
}

int frmReportEditor::takeDesignIndex()
{
    // A fresh index after the highest ever handed out while there is one,
    // so that a link left behind by a control that went finds nothing.
    TablControl* tmpl = m_tablCtl[0];
    // The template's tag is the number written below; Val reads any other.
    bool plain = false;
    const int given = tmpl->Tag().toInt(&plain);
    const double last = plain ? given : vb::Val(tmpl->Tag());
    const int top = DesignIndexTop();
    if (last >= 0 && last < top) {
        const int next = int(last) + 1;
        tmpl->setTag(QString::number(next));
        return next;
    }
    // Then the indices of controls that went come back, one after the
    // other, so that a long session never runs out.
    for (int step = 0; step < top; ++step) {
        const int index = (m_freeIndexFrom - 1 + step) % top + 1;
        if (!TablCtl(index)) {
            m_freeIndexFrom = index % top + 1;
            return index;
        }
    }
    return 0;
}

TablControl* frmReportEditor::CreateDesignControl(engine::ReportControl* oControl)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.CreateDesignControl"));
    if (!oControl)
        return nullptr;
    const qint32 idx = m_document.DesignLink(*oControl);
    // Only a design control that shows this very control is its link.
    if (idx > 0) {
        if (TablControl* existing = TablCtl(idx); existing && engineControlOf(existing) == oControl)
            return existing;
    }
    const int next = takeDesignIndex();
    if (next <= 0) {
        // Only a report with more controls than a window can show gets here
        // (one that came back with an undo): the control stays in the
        // report, unshown, and Select all still takes it.
        ++m_unseenControls;
        return nullptr;
    }
    loadDesignControl(next);
    TablControl* control = m_tablCtl[size_t(next)];
    try {
        const int st = oControl->sectionType();
        if (st == LayoutBand)
            control->setContainer(m_picPage);
        const SectionControl* band = TablSectionCtrl(st);
        m_document.LinkDesignControl(*oControl, next);
        // The properties decide whether the control shows: one hidden in
        // the editor stays hidden however it comes (open, paste, undo).
        control->ApplyProperties(oControl, band ? vb::CLng(band->ExternalTopOfSection()) : 0);
        control->ShowSelection();
        // It lies among the others where the report draws it.
        if (DesignControlLayer* layer = DesignControlLayer::existing(control->Container()))
            layer->link(control, oControl);
    } catch (const vb::Error& error) {
        shell::ShowRuntimeError(error.number(), error.description(), error.source());
    }
    return control;
}

void frmReportEditor::ReorgSections(qint16 iMinSection)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ReorgSections"));
    if (!m_document.Report() || !m_bands[1])
        return;
    ++m_restacks;
    const bool wasVisible = IsDrawingVisible(true);
    if (wasVisible)
        SetDrawingVisible(true, false);
    qint32 rw = 0;
    goOn([&] { rw = m_document.Report()->ReportWidth(); });
    qint32 top = 0;
    qint32 bottom = 0;
    if (iMinSection == -1)
        iMinSection = 0;
    // The engine's heights are the truth: the layout shows them in whole
    // pixels and never writes them back. A band too low for its controls is
    // shown as tall as they reach, as the report prints it; its stored
    // height grows with the user's next change in it (CheckSize).
    std::array<qint32, BandCount> needed{};
    goOn([&] { needed = controlBottoms(*m_document.Report()); });
    qint32 columnCount = 1;
    qint32 columnWidth = rw;
    goOn([&] {
        columnCount = vb::CLng(m_document.Report()->GetProperty(QStringLiteral("ColumnCount")));
        columnWidth = vb::CLng(m_document.Report()->GetProperty(QStringLiteral("ColumnWidth")));
    });

    for (int i = 0; i <= engine::SectionReportFooter; ++i) {
        SectionControl* band = m_bands[size_t(i)];
        engine::ReportSection* section = m_document.Report()->Sections()->Item(i);
        bool shown = false;
        if (section) {
            shown = true;
            if (engine::isGroupSection(i))
                goOn([&] { shown = vb::CBool(sectionValue(section, "IsGroup")); });
        }
        if (shown) {
            goOn([&] { m_document.NameBandInLanguage(i); });
            goOn([&] { band->SetCaption(WindowServices::SectionDescription(i, sectionValue(section, "ValueSource"))); });
            goOn([&] { band->SetSectionName(vb::CStr(sectionValue(section, "Name"))); });
            goOn([&] {
                const qint32 back = ShownBandColor(*section);
                if (band->BackColor() != back)
                    band->SetBackColor(back);
            });
            if (qint32(band->Top()) != top)
                band->SetTop(float(top));
            goOn([&] {
                const qint32 height = std::max(vb::CLng(sectionValue(section, "Height")), needed[size_t(i)]);
                if (band->SectionHeight() != height)
                    band->SetSectionHeight(height);
            });
            // A column width never set (0) leaves the bands at the report width.
            const qint32 width = columnCount > 1 && columnWidth > 0 && engine::isColumnBand(i) ? columnWidth : rw;
            if (band->SectionWidth() != width)
                band->SetSectionWidth(width);
            top = vb::CLng(double(band->Height()) + top - vb::TwipsPerPixel);
        }
        band->SetIsVisible(shown);
        band->setVisible(shown);
        if (band->Top() + band->Height() > bottom)
            bottom = vb::CLng(double(band->Top()) + band->Height());
    }

    // Band 25 shows the printable page. The engine's section keeps the height
    // it has; the doors that change the page margins write it.
    SectionControl* layout = m_bands[LayoutBand];
    if (layout->Height() > bottom)
        bottom = vb::CLng(double(layout->Height()));
    // Its bar names the page in the language shown, whichever language the
    // window was opened in; the report keeps its band's name.
    goOn([&] { layout->SetCaption(WindowServices::SectionDescription(LayoutBand, QVariant())); });
    goOn([&] {
        if (layout->SectionWidth() != rw)
            layout->SetSectionWidth(rw);
        const qint32 height = engine::roomBetween(
            m_document.Report()->PageHeight(), vb::CLng(m_document.Report()->GetProperty(QStringLiteral("TopMargin"))),
            vb::CLng(m_document.Report()->GetProperty(QStringLiteral("BottomMargin"))));
        if (layout->SectionHeight() != height)
            layout->SetSectionHeight(height);
        layout->SetIsVisible(true);
        layout->setVisible(true);
    });

    qint32 h = vb::CLng((double(bottom) + 1000) * 1.5);
    if (m_picForm->Height() * 2 > h)
        h = vb::CLng(m_picForm->Height() * 2);
    m_picReport->SetHeight(h);
    m_picPage->SetHeight(h);
    qint32 scroll = vb::CLng(m_layoutView ? m_picPage->Top() : m_picReport->Top());
    ScrollToTop(scroll);

    SyncControlTops(iMinSection, true);
    if (wasVisible)
        SetDrawingVisible(true, true);
    PlaceSectionRulers();
}

bool frmReportEditor::bandsStandAsRestacked() const
{
    const engine::Report* report = m_document.Report();
    if (!report || !m_bands[1] || !m_document.ChangeSoFar().OnlyControlGeometry())
        return false;
    // The bands, their tops and what they show stay as they are; a band is
    // shown as tall as its controls reach, and that may have changed.
    const std::array<qint32, BandCount> needed = controlBottoms(*report);
    for (int i = 0; i <= engine::SectionReportFooter; ++i) {
        const SectionControl* band = m_bands[size_t(i)];
        const engine::ReportSection* section = report->Sections()->Item(i);
        if (!band || !section || !band->IsVisible())
            continue;
        if (band->SectionHeight() != std::max(vb::CLng(sectionValue(section, "Height")), needed[size_t(i)]))
            return false;
    }
    return true;
}

engine::ReportControl* frmReportEditor::engineControlOf(const TablControl* control) const
{
    if (!m_document.Report() || !control)
        return nullptr;
    return m_document.Report()->Controls()->Item(control->Tag());
}

void frmReportEditor::SyncControlTops(qint16 iMinSection, bool withBandTops)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SyncControlTops"));
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* control = m_tablCtl[i];
        if (!control || control->SectionType() < iMinSection)
            continue;
        const engine::ReportControl* engineControl = nullptr;
        goOn([&] { engineControl = engineControlOf(control); });
        if (!engineControl)
            continue;
        if (withBandTops)
            goOn([&] {
                const int st = engineControl->sectionType();
                if (const SectionControl* band = TablSectionCtrl(st))
                    control->setSectionType(vb::CLng(band->ExternalTopOfSection()), st);
            });
        goOn([&] {
            // Read as stored, without the look-up by name: a replay
            // places every control of the report.
            const float top = vb::CSng(engineControl->tableProperty("top"));
            if (top != float(control->RelativeTop()))
                control->setRelativeTop(top);
        });
    }
}

void frmReportEditor::CheckSize(qint16 SectionType, bool bForceReorg)
{
    // Opening changes nothing in the report: bands too low for their
    // controls are only shown taller (ReorgSections).
    if (m_isOpening) {
        if (bForceReorg && !m_document.Undo().Suspended())
            ReorgSections(SectionType == -1 ? qint16(-1) : qint16(SectionType + 1));
        return;
    }
    // The document grows the bands; the window stacks them when told.
    m_document.FitSectionToControls(SectionType, bForceReorg);
}

void frmReportEditor::ApplyGridSettings()
{
    const bool show = IsGridShown();
    const qint32 color = m_host->Options().GridColor;
    for (SectionControl* band : m_bands) {
        if (!band)
            continue;
        band->SetGridColor(color);
        band->SetShowGrid(show);
    }
}

void frmReportEditor::SetShowGrid(bool bShow)
{
    if (!m_document.Report() || bShow == IsGridShown())
        return;
    // The document tells the grid's change, which the window follows.
    m_document.SetEditorSetting(QStringLiteral("ShowGrid"), bShow);
}

bool frmReportEditor::IsGridShown() const
{
    try {
        return m_document.Report() && vb::CBool(m_document.Report()->GetProperty(QStringLiteral("ShowGrid")));
    } catch (const vb::Error&) {
        return false;
    }
}

qint16 frmReportEditor::MaxVisibleGroupHeader() const
{
    for (int i = 11; i >= 2; --i)
        if (const SectionControl* band = m_bands[size_t(i)]; band && band->IsVisible())
            return qint16(i);
    return 1;
}
