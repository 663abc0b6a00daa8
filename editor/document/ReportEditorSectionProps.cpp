// The door to band properties. Page settings shown on a band belong to the
// report; grouping properties belong to a whole group level (header and
// footer band alike); everything else belongs to the band's section. The
// band's mirror on the design surface follows each write.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityDialogs.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/DoorSteps.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/properties/PropertyCatalog.h"
#include "editor/shell/SharedRoutines.h"
#include "editor/shell/UiTexts.h"
#include "editor/shell/WindowServices.h"

using document::valuesDiffer;

namespace {

constexpr qint32 White = 0xFFFFFF;

// Names arrive in upper case; these page settings are stored on the report, not on the band that
// shows them.
bool isPageSetting(const QString& upper)
{
    static const QStringList names = {"PAGEHEADER", "PAGEFOOTER", "LEFTMARGIN", "TOPMARGIN", "RIGHTMARGIN", "BOTTOMMARGIN"};
    return names.contains(upper);
}

// Group level properties are stored on the group's header band and copied to its footer band.
bool isGroupProperty(const QString& upper)
{
    static const QStringList names = {"ISGROUP", "VALUESOURCE", "SORTINGDESC", "GROUPHEADER",
                                      "GROUPFOOTER", "GROUPBY", "GROUPINTERVAL", "KEEPTOGETHER"};
    return names.contains(upper);
}

// Band properties whose change only asks for a preview rebuild, with no other side effect.
bool marksRebuild(const QString& upper)
{
    static const QStringList names = {"CANGROW", "CANSHRINK", "KEEPSECTIONTOGETHER", "PRINTCONDITION",
                                      "EVENTSECTIONBEFORE", "EVENTSECTIONAFTER", "VISIBLE"};
    return names.contains(upper);
}

// The default band name is the catalog's "desc" attribute of the entry "section_<index>" in the
// property list.
QString bandDescription(int index)
{
    return Globals::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_%1").arg(index),
                                        QStringLiteral("desc"));
}

// For example a page height of 15840 with top and bottom margins of 1440 each gives 12960.
qint32 pageHeightInsideMargins(const engine::Report& report)
{
    return report.PageHeight() - vb::CLng(report.GetProperty(QStringLiteral("BottomMargin"))) -
           vb::CLng(report.GetProperty(QStringLiteral("TopMargin")));
}

} // namespace

QVariant frmReportEditor::SectionProps(int Index, const QString& sPropName)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SectionProps"));
    // Without a report every read gives an empty QVariant.
    if (!oReport())
        return {};
    const QString upper = sPropName.toUpper();
    QVariant result;
    goOn([&] {
        if (isPageSetting(upper)) {
            result = oReport()->GetProperty(sPropName);
        } else if (upper == QLatin1String("NAME")) {
            engine::ReportSection* section = oReport()->Sections()->Item(Index);
            if (!section) {
                result = QString();
                return;
            }
            // A band without a name takes its description, quietly.
            if (vb::CStr(section->GetProperty(sPropName, false)).isEmpty())
                section->SetProperty(sPropName, false, bandDescription(Index));
            result = section->GetProperty(sPropName, false);
        } else if (upper == QLatin1String("REPORTHEIGHT")) {
            result = QVariant::fromValue<qint32>(pageHeightInsideMargins(*oReport()));
        } else if (isGroupProperty(upper) && upper != QLatin1String("ISGROUP")) {
            const int header = engine::groupHeaderOf(Index);
            const engine::ReportSection* section = engine::isGroupHeader(header) ? oReport()->Sections()->Item(header) : nullptr;
            result = section ? section->GetProperty(sPropName, false) : QVariant(QString());
        } else {
            const engine::ReportSection* section = oReport()->Sections()->Item(Index);
            // A band the collection does not hold gives an empty string, unlike the invalid
            // QVariant given when there is no report.
            result = section ? section->GetProperty(sPropName, false) : QVariant(QString());
        }
    });
    return result;
}

void frmReportEditor::SetSectionProps(int Index, const QString& sPropName, const QVariant& vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetSectionProps"));
    if (oReport()) {
        const QString upper = sPropName.toUpper();
        // Page settings go to the report, the layout band is then fitted to the new page, and the
        // record uses section -1 so replay sends it to SetProperties rather than back here.
        if (isPageSetting(upper)) {
            QVariant oldValue;
            goOn([&] { oldValue = oReport()->GetProperty(sPropName); });
            goOn([&] { oReport()->SetProperty(sPropName, vNewValue); });
            RequestPreviewRebuild();
            // The Width and Height writes made while fitting the layout band add their own undo
            // records ahead of the page setting's record.
            resizeLayoutBandToPage();
            AddUndoCommand(UndoPropertyChange, QString(), -1, sPropName, oldValue, vNewValue);
        } else if (isGroupProperty(upper)) {
            setGroupProperty(Index, sPropName, vNewValue);
        } else {
            setBandProperty(Index, sPropName, vNewValue);
        }
    }
    // The preview is refreshed even when no report is loaded.
    RefreshPreview(false, false);
}

void frmReportEditor::setGroupProperty(int Index, const QString& sPropName, const QVariant& vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetGroupProperty"));
    const QString upper = sPropName.toUpper();
    const int header = engine::groupHeaderOf(Index);
    // An index outside any group changes nothing.
    if (!engine::isGroupHeader(header))
        return;
    const int footer = engine::partnerSection(header);
    engine::ReportSection* headerSection = oReport()->Sections()->Item(header);
    engine::ReportSection* footerSection = oReport()->Sections()->Item(footer);
    // The footer band may be missing, but without the header band nothing is written.
    if (!headerSection)
        return;
    const QVariant oldValue = headerSection->GetProperty(sPropName, false);
    // An unchanged value asks nothing, writes nothing and adds no record.
    if (!valuesDiffer(vNewValue, oldValue))
        return;

    // A missing band counts as holding no controls.
    const auto controlCount = [&](const engine::ReportSection* section) {
        qint32 count = 0;
        goOn([&] { count = section ? vb::CLng(section->GetProperty(QStringLiteral("ControlCount"), false)) : 0; });
        return count;
    };
    // A band switched off loses its controls, after the user agreed.
    const auto mayRemove = [&](std::initializer_list<const engine::ReportSection*> bands) {
        bool filled = false;
        for (const engine::ReportSection* band : bands)
            filled = filled || controlCount(band) > 0;
        return !filled || UtilityGlobal::AskYesNo(Globals::ResText(QStringLiteral("idAskSecNotEmpty")), windowTitle(), true);
    };

    std::vector<int> removed;
    bool switchedOn = false;
    // Every group property but the value source is read as a yes/no switch.
    if (upper != QLatin1String("VALUESOURCE")) // the one group property that is a text, no switch
        goOn([&] { switchedOn = vb::CBool(vNewValue); });
    if (upper == QLatin1String("VALUESOURCE")) {
        // The captions on the design surface follow the new value source for both header and
        // footer bands.
        goOn([&] { TablSectionCtrl(header)->SetCaption(WindowServices::SectionDescription(header, vNewValue)); });
        goOn([&] { TablSectionCtrl(footer)->SetCaption(WindowServices::SectionDescription(footer, vNewValue)); });
    } else if (upper == QLatin1String("ISGROUP")) {
        if (switchedOn) {
            // Switching a group on gives both bands their default names, each through
            // SetSectionProps with its own undo record.
            SetSectionProps(header, QStringLiteral("Name"), bandDescription(header));
            SetSectionProps(footer, QStringLiteral("Name"), bandDescription(footer));
        } else {
            if (!mayRemove({headerSection, footerSection}))
                return;
            removeControlsOfBands(header, footer, removed);
        }
    } else if (upper == QLatin1String("GROUPHEADER") || upper == QLatin1String("GROUPFOOTER")) {
        // The band being switched is the header for GROUPHEADER and the footer for GROUPFOOTER.
        const int switched = upper == QLatin1String("GROUPHEADER") ? header : footer;
        if (!switchedOn) {
            if (!mayRemove({oReport()->Sections()->Item(switched)}))
                return;
            removeControlsOfBands(switched, switched, removed);
        } else {
            SetSectionProps(switched, QStringLiteral("Name"), bandDescription(switched));
        }
    }

    // The value is stored on the header, the report is marked for refresh, then the footer gets
    // the same value if it exists.
    goOn([&] { headerSection->SetProperty(sPropName, false, vNewValue); });
    goOn([&] { oReport()->SetProperty(QStringLiteral("NeedRefresh"), true); });
    RequestPreviewRebuild();
    if (footerSection)
        goOn([&] { footerSection->SetProperty(sPropName, false, vNewValue); });

    if (upper == QLatin1String("VALUESOURCE")) {
        goOn([&] { m_host->SetSelectedGroupText(vb::CStr(vNewValue)); });
    } else if (upper == QLatin1String("SORTINGDESC")) {
        m_host->SetSelectedGroupIcon(switchedOn ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    } else if (upper == QLatin1String("GROUPHEADER") || upper == QLatin1String("GROUPFOOTER") ||
               upper == QLatin1String("ISGROUP")) {
        // Switching bands on or off reorders the sections, after which the group is selected in
        // the host by the key "G" followed by the header index.
        goOn([&] { ReorgSections(-1); });
        m_host->SelectGroupByKey(QStringLiteral("G%1").arg(header));
    }

    // The group record is keyed on the header index and written after the deletion records of its
    // controls; the design controls are unloaded only once it is written.
    AddUndoCommand(UndoPropertyChange, QString(), header, sPropName, oldValue, vNewValue);
    for (int index : removed)
        unloadDesignControl(index);

    // A new value source resets GroupBy to 0 and GroupInterval to 1, each through SetSectionProps,
    // so each is recorded only if it actually changes.
    if (upper == QLatin1String("VALUESOURCE")) {
        SetSectionProps(header, QStringLiteral("GroupBy"), QVariant::fromValue<qint32>(0));
        SetSectionProps(header, QStringLiteral("GroupInterval"), QVariant::fromValue<qint16>(1));
    }
}

// Removes the engine controls of the design controls in the two bands, each
// with a record that can bring it back; the design controls stay until the
// group record is written.
bool frmReportEditor::removeControlsOfBands(int first, int second, std::vector<int>& removed)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.RemoveControlsOfBands"));
    // Design controls are matched by band, so passing the same band twice removes the controls of
    // that one band.
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* design = m_tablCtl[i];
        if (!design)
            continue;
        const qint32 band = design->SectionType();
        if (band != first && band != second)
            continue;
        goOn([&] {
            engine::ReportControl* control = engineControlOf(design);
            if (!control)
                return;
            const QString name = control->name();
            // The control's XMLStream is kept as the record's old value, which is what lets undo
            // rebuild it.
            AddUndoCommand(UndoControlDeleted, name, control->sectionType(), QString(),
                           control->GetProperty(QStringLiteral("XMLStream")), QString());
            // Only the design control's index is kept here; the caller unloads these after its own
            // record.
            removed.push_back(design->Index());
            oReport()->RemoveControl(name);
        });
    }
    return !removed.empty();
}

// The new value is taken by copy because a height write may replace it with the value the band
// really holds.
void frmReportEditor::setBandProperty(int Index, const QString& sPropName, QVariant vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetBandProperty"));
    engine::ReportSection* section = oReport()->Sections()->Item(Index);
    if (!section)
        return;
    const QString upper = sPropName.toUpper();
    SectionControl* band = TablSectionCtrl(Index);
    const QVariant oldValue = section->GetProperty(sPropName, false);
    // The value is stored before any side effect, so the checks below read the new state.
    goOn([&] { section->SetProperty(sPropName, false, vNewValue); });

    if (upper == QLatin1String("BACKCOLOR") || upper == QLatin1String("BACKSTYLE")) {
        goOn([&] {
            // Only BackStyle 1 shows the band's BackColor on the surface; any other style shows
            // White.
            const qint32 back = vb::CLng(section->GetProperty(QStringLiteral("BackStyle"), false)) == 1
                                    ? vb::CLng(section->GetProperty(QStringLiteral("BackColor"), false))
                                    : White;
            if (band)
                band->SetBackColor(back);
        });
    } else if (upper == QLatin1String("BORDERCOLOR")) {
        goOn([&] {
            // Giving a border colour to a band with BorderStyle 0 also sets the style to 1,
            // through SetSectionProps with its own record.
            if (vb::CLng(section->GetProperty(QStringLiteral("BorderStyle"), false)) == 0)
                SetSectionProps(Index, QStringLiteral("BorderStyle"), QVariant::fromValue<qint32>(1));
        });
    } else if (upper == QLatin1String("NAME")) {
        goOn([&] {
            if (band)
                band->SetSectionName(vb::CStr(section->GetProperty(QStringLiteral("Name"), false)));
        });
    } else if (upper == QLatin1String("HEIGHT")) {
        goOn([&] {
            // The layout band ignores the requested height and takes the printable page height
            // instead.
            if (Index == LayoutBand) {
                // The page layout band is always the printable page.
                vNewValue = QVariant::fromValue<qint32>(pageHeightInsideMargins(*oReport()));
                section->SetProperty(QStringLiteral("Height"), false, vNewValue);
            } else {
                // CheckSize may change the stored height; the stored value then wins, e.g. a
                // request of 100 stored as 240 is recorded and drawn as 240.
                CheckSize(qint16(Index), true);
                const QVariant stored = section->GetProperty(QStringLiteral("Height"), false);
                if (valuesDiffer(stored, vNewValue))
                    vNewValue = stored;
            }
            if (band)
                band->SetSectionHeight(vb::CLng(vNewValue));
        });
        RequestPreviewRebuild();
    } else if (marksRebuild(upper)) {
        RequestPreviewRebuild();
    }
    // The record carries the value as adjusted above, not always the one the caller passed.
    AddUndoCommand(UndoPropertyChange, QString(), Index, sPropName, oldValue, vNewValue);
}
