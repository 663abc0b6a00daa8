// The door to band properties. Page settings shown on a band belong to the
// report; grouping properties belong to a whole group level (header and
// footer band alike); everything else belongs to the band's section. The
// view hears of each write so that the band's mirror follows.

#include "editor/document/ReportDocument.h"

#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Like.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/DoorSteps.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/foundation/SharedRoutines.h"
#include "editor/foundation/UiTexts.h"

#include <algorithm>
#include <utility>

using document::valuesDiffer;

namespace {

bool isPageSetting(const QString& upper)
{
    static const QStringList names = {"PAGEHEADER", "PAGEFOOTER", "LEFTMARGIN", "TOPMARGIN", "RIGHTMARGIN", "BOTTOMMARGIN"};
    return names.contains(upper);
}

using document::isGroupProperty;

bool marksRebuild(const QString& upper)
{
    static const QStringList names = {"CANGROW",           "CANSHRINK",         "KEEPSECTIONTOGETHER",
                                      "PRINTCONDITION",    "EVENTSECTIONBEFORE", "EVENTSECTIONAFTER",
                                      "VISIBLE",           "FORCENEWPAGE",      "NEWROWORCOL",
                                      "REPEATSECTION"};
    return names.contains(upper);
}

QString bandDescription(int index)
{
    return catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_%1").arg(index),
                                        QStringLiteral("desc"));
}

qint32 pageHeightInsideMargins(const engine::Report& report)
{
    return engine::roomBetween(report.PageHeight(), vb::CLng(report.GetProperty(QStringLiteral("TopMargin"))),
                               vb::CLng(report.GetProperty(QStringLiteral("BottomMargin"))));
}

} // namespace

QVariant ReportDocument::SectionProps(int Index, const QString& sPropName)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SectionProps"));
    if (!m_report)
        return {};
    const QString upper = sPropName.toUpper();
    QVariant result;
    goOn([&] {
        if (isPageSetting(upper)) {
            result = m_report->GetProperty(sPropName);
        } else if (upper == QLatin1String("NAME")) {
            engine::ReportSection* section = m_report->Sections()->Item(Index);
            if (!section) {
                result = QString();
                return;
            }
            // A band without a name shows its description; the read leaves
            // the report as it is (saved, it would hold a name it never had).
            result = section->GetProperty(sPropName, false);
            if (vb::CStr(result).isEmpty())
                result = bandDescription(Index);
        } else if (upper == QLatin1String("REPORTHEIGHT")) {
            result = QVariant::fromValue<qint32>(pageHeightInsideMargins(*m_report));
        } else if (isGroupProperty(upper) && upper != QLatin1String("ISGROUP")) {
            const int header = engine::groupHeaderOf(Index);
            const engine::ReportSection* section = engine::isGroupHeader(header) ? m_report->Sections()->Item(header) : nullptr;
            result = section ? section->GetProperty(sPropName, false) : QVariant(QString());
        } else {
            const engine::ReportSection* section = m_report->Sections()->Item(Index);
            result = section ? section->GetProperty(sPropName, false) : QVariant(QString());
        }
    });
    return result;
}

QStringList ReportDocument::DefaultBandNames()
{
    QStringList names;
    for (int band = 0; band < engine::SectionCount; ++band)
        names << catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_%1").arg(band),
                                              QStringLiteral("desc"));
    return names;
}

namespace {

// The name a band bearing `name` takes in the shown language (`defaults`),
// or an empty text when the name is one the user gave or already shown.
QString nameInLanguage(int Index, const QString& name, const QStringList& defaults, const QStringList& formerDefaults)
{
    const QString shown = defaults.value(Index);
    if (shown.isEmpty() || shown == name)
        return {};
    bool isDefault = false;
    if (engine::isGroupSection(Index)) {
        // Group bands move between levels: any level's default name of
        // either language counts.
        QStringList patterns;
        for (const QStringList* names : {&defaults, &formerDefaults})
            for (const int first : {int(engine::SectionFirstGroupHeader), int(engine::SectionLastGroupFooter)})
                if (!names->value(first).isEmpty())
                    patterns << names->value(first);
        isDefault = std::any_of(patterns.begin(), patterns.end(), [&](QString pattern) {
            return vb::Like(name, pattern.replace(QLatin1Char('1'), QStringLiteral("#*")));
        });
    } else {
        isDefault = !formerDefaults.value(Index).isEmpty() && name == formerDefaults.value(Index);
    }
    return isDefault ? shown : QString();
}

} // namespace

void ReportDocument::NameBandInLanguage(int Index, const QStringList& formerDefaults)
{
    engine::ReportSection* section = m_report ? m_report->Sections()->Item(Index) : nullptr;
    if (!section)
        return;
    const QStringList defaults = DefaultBandNames();
    // The history speaks the shown language too, so that undoing a rename
    // made before the switch brings back this language's default name.
    m_undo.RenameBand(Index, [&](const QString& name) { return nameInLanguage(Index, name, defaults, formerDefaults); });
    const QString shown =
        nameInLanguage(Index, vb::CStr(section->GetProperty(QStringLiteral("Name"), false)), defaults, formerDefaults);
    if (shown.isEmpty())
        return;
    section->SetProperty(QStringLiteral("Name"), false, shown);
    noteBand(Index);
}

void ReportDocument::SetSectionProps(int Index, const QString& sPropName, const QVariant& vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetSectionProps"));
    bool rebuild = false;
    if (m_report) {
        const QString upper = sPropName.toUpper();
        if (isPageSetting(upper)) {
            QVariant oldValue;
            goOn([&] { oldValue = m_report->GetProperty(sPropName); });
            const bool oldAbsent = heldAbsent(m_report->properties(), engine::ObjectKind::Report, sPropName);
            goOn([&] { m_report->SetProperty(sPropName, vNewValue); });
            rebuild = true;
            resizeLayoutBandToPage();
            AddUndoCommand(UndoPropertyChange, QString(), -1, sPropName, oldValue, vNewValue, oldAbsent);
        } else if (isGroupProperty(upper)) {
            rebuild = setGroupProperty(Index, sPropName, vNewValue);
        } else {
            rebuild = setBandProperty(Index, sPropName, vNewValue);
        }
        noteBand(Index);
        if (rebuild)
            outdatePages();
    }
    Q_EMIT PreviewOutdated(rebuild);
}

// Band 25 is the printable page: the report's width and the page height
// less the top and bottom margins.
void ReportDocument::resizeLayoutBandToPage()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ResizeLayoutBandToPage"));
    goOn([&] { SetSectionProps(LayoutBand, QStringLiteral("Width"), QVariant::fromValue<qint32>(m_report->ReportWidth())); });
    goOn([&] { SetSectionProps(LayoutBand, QStringLiteral("Height"), QVariant::fromValue<qint32>(pageHeightInsideMargins(*m_report))); });
}

bool ReportDocument::setGroupProperty(int Index, const QString& sPropName, const QVariant& vGivenValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetGroupProperty"));
    const QString upper = sPropName.toUpper();
    // The placeholder of a level without a field, in whatever form it
    // arrives, is stored as no field at all.
    const QVariant vNewValue = upper == QLatin1String("VALUESOURCE") && vGivenValue.typeId() == QMetaType::QString
        ? QVariant(foundation::ValueSourceOfShown(vGivenValue.toString()))
        : vGivenValue;
    const int header = engine::groupHeaderOf(Index);
    if (!engine::isGroupHeader(header))
        return false;
    const int footer = engine::partnerSection(header);
    engine::ReportSection* headerSection = m_report->Sections()->Item(header);
    engine::ReportSection* footerSection = m_report->Sections()->Item(footer);
    if (!headerSection)
        return false;
    const QVariant oldValue = headerSection->GetProperty(sPropName, false);
    if (!valuesDiffer(vNewValue, oldValue))
        return false;
    const bool oldAbsent = heldAbsent(headerSection->properties(), engine::ObjectKind::Section, sPropName);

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
        return !filled || m_view.ConfirmClearingBands();
    };

    QStringList removed;
    bool switchedOn = false;
    if (upper != QLatin1String("VALUESOURCE")) // the one group property that is a text, no switch
        goOn([&] { switchedOn = vb::CBool(vNewValue); });
    if (upper == QLatin1String("VALUESOURCE")) {
        Q_EMIT SectionPropertyChanged(header, sPropName, vNewValue);
    } else if (upper == QLatin1String("ISGROUP")) {
        if (switchedOn) {
            SetSectionProps(header, QStringLiteral("Name"), bandDescription(header));
            SetSectionProps(footer, QStringLiteral("Name"), bandDescription(footer));
        } else {
            if (!mayRemove({headerSection, footerSection}))
                return false;
            removeControlsOfBands(header, footer, removed);
        }
    } else if (upper == QLatin1String("GROUPHEADER") || upper == QLatin1String("GROUPFOOTER")) {
        const int switched = upper == QLatin1String("GROUPHEADER") ? header : footer;
        if (!switchedOn) {
            if (!mayRemove({m_report->Sections()->Item(switched)}))
                return false;
            removeControlsOfBands(switched, switched, removed);
        } else {
            SetSectionProps(switched, QStringLiteral("Name"), bandDescription(switched));
        }
    }

    goOn([&] { headerSection->SetProperty(sPropName, false, vNewValue); });
    goOn([&] { m_report->SetProperty(QStringLiteral("NeedRefresh"), true); });
    if (footerSection)
        goOn([&] { footerSection->SetProperty(sPropName, false, vNewValue); });

    Q_EMIT GroupLevelChanged(header, sPropName, vNewValue);

    AddUndoCommand(UndoPropertyChange, QString(), header, sPropName, oldValue, vNewValue, oldAbsent);
    for (const QString& name : removed)
        Q_EMIT ControlRemoved(name);

    if (upper == QLatin1String("VALUESOURCE")) {
        SetSectionProps(header, QStringLiteral("GroupBy"), QVariant::fromValue<qint32>(0));
        SetSectionProps(header, QStringLiteral("GroupInterval"), QVariant::fromValue<qint16>(1));
    }
    return true;
}

// Removes the engine controls of the two bands, in the order of their
// design controls, each with a record that can bring it back; the view
// drops the design controls once the group record is written.
bool ReportDocument::removeControlsOfBands(int first, int second, QStringList& removed)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.RemoveControlsOfBands"));
    std::vector<std::pair<int, engine::ReportControl*>> inBands;
    for (engine::ReportControl* control : *m_report->Controls()) {
        const qint32 band = control->sectionType();
        if (band != first && band != second)
            continue;
        inBands.emplace_back(DesignLink(*control), control);
    }
    std::stable_sort(inBands.begin(), inBands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : inBands) {
        engine::ReportControl* control = entry.second;
        goOn([&] {
            const QString name = control->name();
            AddUndoCommand(UndoControlDeleted, name, control->sectionType(), QString(),
                           control->GetProperty(QStringLiteral("XMLStream")),
                           QVariant::fromValue<qint32>(m_report->Controls()->indexOf(control)));
            removed << name;
            unlink(control);
            if (m_report->RemoveControl(name))
                noteRemoved(name);
        });
    }
    return !removed.empty();
}

bool ReportDocument::setBandProperty(int Index, const QString& sPropName, QVariant vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetBandProperty"));
    engine::ReportSection* section = m_report->Sections()->Item(Index);
    if (!section)
        return false;
    const QString upper = sPropName.toUpper();
    const QVariant oldValue = section->GetProperty(sPropName, false);
    const bool oldAbsent = heldAbsent(section->properties(), engine::ObjectKind::Section, sPropName);
    vNewValue = document::inKindOf(vNewValue, oldValue);
    if (upper == QLatin1String("HEIGHT") && Index != LayoutBand && !m_undo.Suspended() && BandShown(Index)) {
        // A band too low for its controls takes the height they need in
        // this one write: a second write by the fit below would be recorded
        // first, and the record of this one, merged into it, would undo to
        // the height that was never kept.
        goOn([&] {
            const qint32 need = section->MinHeight();
            if (vb::CLng(vNewValue) < need)
                vNewValue = document::inKindOf(QVariant::fromValue<qint32>(need), oldValue);
        });
    }
    goOn([&] { section->SetProperty(sPropName, false, vNewValue); });

    bool rebuild = false;
    if (upper == QLatin1String("BORDERCOLOR")) {
        goOn([&] {
            if (vb::CLng(section->GetProperty(QStringLiteral("BorderStyle"), false)) == 0)
                SetSectionProps(Index, QStringLiteral("BorderStyle"), QVariant::fromValue<qint32>(1));
        });
    } else if (upper == QLatin1String("HEIGHT")) {
        goOn([&] {
            if (Index == LayoutBand) {
                // The page layout band is always the printable page.
                vNewValue = QVariant::fromValue<qint32>(pageHeightInsideMargins(*m_report));
                section->SetProperty(QStringLiteral("Height"), false, vNewValue);
            } else {
                FitSectionToControls(Index, true);
                const QVariant stored = section->GetProperty(QStringLiteral("Height"), false);
                if (valuesDiffer(stored, vNewValue))
                    vNewValue = stored;
            }
            Q_EMIT SectionPropertyChanged(Index, sPropName, vNewValue);
        });
        rebuild = true;
    } else {
        Q_EMIT SectionPropertyChanged(Index, sPropName, vNewValue);
        rebuild = marksRebuild(upper);
    }
    AddUndoCommand(UndoPropertyChange, QString(), Index, sPropName, oldValue, vNewValue, oldAbsent);
    return rebuild;
}

bool ReportDocument::growSectionToFit(int Index)
{
    if (!BandShown(Index))
        return false;
    engine::ReportSection* section = m_report->Sections()->Item(Index);
    const qint32 need = section->MinHeight();
    if (vb::CLng(section->GetProperty(QStringLiteral("Height"), false)) >= need)
        return false;
    SetSectionProps(Index, QStringLiteral("Height"), need);
    return true;
}

void ReportDocument::FitSectionToControls(int Index, bool forceRestack)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.CheckSize"));
    // A replay puts back the heights it recorded; the height written inside
    // a fit fits itself no further.
    if (!m_report || m_fitting || m_undo.Suspended())
        return;
    m_fitting = true;
    bool grown = false;
    goOn([&] {
        if (Index == -1) {
            for (int i = 0; i < engine::SectionCount; ++i)
                grown = growSectionToFit(i) || grown;
        } else {
            grown = growSectionToFit(Index);
        }
    });
    Q_EMIT SectionFitted(Index, forceRestack || grown);
    m_fitting = false;
}
