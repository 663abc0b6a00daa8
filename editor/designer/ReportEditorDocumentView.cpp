// The report document's changes shown in the window and its main window.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityDialogs.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

#include <QLocale>
#include <utility>
#include "editor/design/DesignControlLayer.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/shell/Globals.h"
#include "editor/foundation/UiTexts.h"
#include "editor/shell/WindowServices.h"

// Call once per window: each call adds another connection to every signal, and each handler would
// then run once per connection. The ReportSelection connection at the end goes through the same
// rule.
void frmReportEditor::listenToDocument()
{
    // The window's share of the document's steps: a failure is the window's
    // and is logged, the document's step goes on.
    const auto follow = [this](auto signal, auto handler) {
        // The handler is captured by value, and the signal's arguments are forwarded as they
        // arrive, so one helper serves signals of any signature. The connection's context is this,
        // so Qt drops it when the window is destroyed.
        connect(&m_document, signal, this, [this, handler](auto&&... args) {
            try {
                (this->*handler)(std::forward<decltype(args)>(args)...);
            } catch (...) {
                // Anything at all: nothing may leave a slot.
                foundation::LogProcError(QStringLiteral("ReportEditor.DocumentView"), vb::caughtError(std::current_exception()));
            }
        });
    };
    follow(&ReportDocument::UndoStateChanged, &frmReportEditor::UndoStateChanged);
    follow(&ReportDocument::ReportSaved, &frmReportEditor::ReportSaved);
    follow(&ReportDocument::CaptionChanged, &frmReportEditor::CaptionChanged);
    follow(&ReportDocument::GridSettingsChanged, &frmReportEditor::GridSettingsChanged);
    follow(&ReportDocument::LayoutChanged, &frmReportEditor::LayoutChanged);
    follow(&ReportDocument::SectionPropertyChanged, &frmReportEditor::SectionPropertyChanged);
    follow(&ReportDocument::SectionFitted, &frmReportEditor::SectionFitted);
    follow(&ReportDocument::ControlPropertyChanged, &frmReportEditor::ControlPropertyChanged);
    follow(&ReportDocument::ControlsGeometryChanged, &frmReportEditor::ControlsGeometryChanged);
    follow(&ReportDocument::ControlAdded, &frmReportEditor::ControlAdded);
    follow(&ReportDocument::ControlMovedToSection, &frmReportEditor::ControlMovedToSection);
    follow(&ReportDocument::PreviewOutdated, &frmReportEditor::PreviewOutdated);
    follow(&ReportDocument::PreviewRebuildNeeded, &frmReportEditor::PreviewRebuildNeeded);
    follow(&ReportDocument::GroupLevelChanged, &frmReportEditor::GroupLevelChanged);
    follow(&ReportDocument::GroupLevelMoved, &frmReportEditor::GroupLevelMoved);
    follow(&ReportDocument::DrawingOrderChanged, &frmReportEditor::DrawingOrderChanged);
    follow(&ReportDocument::ControlRenamed, &frmReportEditor::ControlRenamed);
    follow(&ReportDocument::ControlTypeChanged, &frmReportEditor::ControlTypeChanged);
    follow(&ReportDocument::ControlPictureChanged, &frmReportEditor::ControlPictureChanged);
    follow(&ReportDocument::ControlRemoved, &frmReportEditor::ControlRemoved);
    follow(&ReportDocument::ControlNameNotUnique, &frmReportEditor::ControlNameNotUnique);
    follow(&ReportDocument::ControlLimitReached, &frmReportEditor::ControlLimitReached);
    follow(&ReportDocument::PictureFileRefused, &frmReportEditor::PictureFileRefused);
    follow(&ReportDocument::ReplayStarted, &frmReportEditor::ReplayStarted);
    follow(&ReportDocument::ReplayEnded, &frmReportEditor::ReplayEnded);
    // This is the one pairing whose handler name differs from its signal: ReplayError runs
    // ReplayFailed.
    follow(&ReportDocument::ReplayError, &frmReportEditor::ReplayFailed);
    // Connected outside follow, so this handler is not wrapped in the logging try/catch.
    connect(&m_document.Selection(), &ReportSelection::ControlSelectionChanged, this,
            [this](const QString& name) { ControlSelectionChanged(name); });
}

void frmReportEditor::ControlSelectionChanged(const QString& name)
{
    // With no report open, the controls collection is not asked.
    engine::ReportControl* control = m_document.Report() ? m_document.Report()->Controls()->Item(name) : nullptr;
    // A selection is drawn only for a control that has a design control on the surface.
    if (TablControl* design = control ? designControlOf(*control) : nullptr)
        design->ShowSelection();
}

void frmReportEditor::UndoStateChanged()
{
    // Both buttons are read back from the document on each change, so the toolbar follows the undo
    // history after every step.
    m_host->SetToolbarButtonEnabled(QStringLiteral("UNDO"), m_document.CanUndo());
    m_host->SetToolbarButtonEnabled(QStringLiteral("REDO"), m_document.CanRedo());
}

// The signal's fileName goes to the recent files, while the host's saved notice and the tab
// tooltip read the report's FileName. A report must be open here, since Report() is dereferenced
// unchecked.
void frmReportEditor::ReportSaved(const QString& fileName)
{
    m_host->AddRecentFile(fileName);
    m_host->ReportSaved(m_document.Report()->FileName());
    m_host->SetReportTabToolTip(m_document.Report()->ReportID(), m_document.Report()->FileName());
}

void frmReportEditor::CaptionChanged()
{
    UpdateCaption();
}

void frmReportEditor::GridSettingsChanged()
{
    ApplyGridSettings();
}

void frmReportEditor::LayoutChanged()
{
    ReorgSections(-1);
}

void frmReportEditor::SectionPropertyChanged(int Index, const QString& sPropName, const QVariant& value)
{
    // Each goOn step runs under this label, so a failing band does not keep the other band from
    // being updated.
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetBandProperty"));
    // Property names are compared upper-cased, so "BackColor" and "BACKCOLOR" take the same
    // branch.
    const QString upper = sPropName.toUpper();
    if (upper == QLatin1String("VALUESOURCE")) {
        // The group's header and footer bands name the grouping value.
        for (const int band : {Index, int(engine::partnerSection(Index))})
            goOn([&] {
                if (SectionControl* control = TablSectionCtrl(band))
                    control->SetCaption(WindowServices::SectionDescription(band, value));
            });
        return;
    }
    SectionControl* band = TablSectionCtrl(Index);
    const engine::ReportSection* section = m_document.Report() ? m_document.Report()->Sections()->Item(Index) : nullptr;
    // A band without a section control or without an engine section has nothing to show.
    if (!band || !section)
        return;
    if (upper == QLatin1String("BACKCOLOR") || upper == QLatin1String("BACKSTYLE")) {
        // BackColor and BackStyle both go through ShownBandColor, which derives the colour from
        // the whole section rather than from value.
        band->SetBackColor(ShownBandColor(*section));
    } else if (upper == QLatin1String("NAME")) {
        // The name shown is read back from the section, not taken from value.
        band->SetSectionName(vb::CStr(section->GetProperty(QStringLiteral("Name"), false)));
    } else if (upper == QLatin1String("HEIGHT")) {
        band->SetSectionHeight(vb::CLng(value));
    }
}

void frmReportEditor::SectionFitted(int Index, bool restack)
{
    // Only a fit that asks for restacking relayouts: Index 3 passes 4, and -1 stays -1.
    if (restack)
        ReorgSections(Index == -1 ? qint16(-1) : qint16(Index + 1));
}

// The groups list follows the document itself (the main window listens);
// the window shows the bands a level switched on or off, or moved.
void frmReportEditor::GroupLevelChanged(int /*header*/, const QString& sPropName, const QVariant& /*value*/)
{
    const QString upper = sPropName.toUpper();
    // Only these three properties change which bands exist; any other group property leaves the
    // layout as it is.
    if (upper == QLatin1String("GROUPHEADER") || upper == QLatin1String("GROUPFOOTER") || upper == QLatin1String("ISGROUP"))
        ReorgSections(-1);
}

// The design controls lie above the bands, stacked as the report draws them:
// those that changed places repaint.
void frmReportEditor::DrawingOrderChanged()
{
    // Both the report surface and the page surface are told; a surface with no control layer is
    // skipped.
    for (QWidget* surface : {static_cast<QWidget*>(m_picReport), static_cast<QWidget*>(m_picPage)})
        if (DesignControlLayer* layer = DesignControlLayer::existing(surface))
            layer->orderChanged();
}

void frmReportEditor::GroupLevelMoved(int /*to*/)
{
    ReorgSections(-1);
}

void frmReportEditor::ControlRemoved(const QString& name)
{
    unloadDesignControl(designIndexNamed(name));
}

// Finds the design-control slot whose Tag equals name, ignoring case, and returns 0 when there is
// none. A hash from folded tag to slot is rebuilt only when the TagChanges counter moved since the
// last walk.
int frmReportEditor::designIndexNamed(const QString& name) const
{
    // Folded, so "Text1" and "TEXT1" share one entry.
    const QString folded = name.toCaseFolded();
    const auto bears = [&](int index) {
        // Slot 0 and out-of-range indexes are rejected, and a cached index is checked against the
        // slot's current Tag, since slots may hold other controls than when the hash was built.
        const TablControl* control = index > 0 && index < int(m_tablCtl.size()) ? m_tablCtl[size_t(index)] : nullptr;
        return control && control->Tag().compare(name, Qt::CaseInsensitive) == 0;
    };
    // A missing key gives 0, which bears rejects.
    if (const int cached = m_designIndexByName.value(folded); bears(cached))
        return cached;
    // No design control was named or renamed since the last walk: the name
    // has none (a control past those the view shows, or one that went).
    if (m_designIndexBuiltAt == TablControl::TagChanges())
        return 0;
    // New or renamed controls since the last walk: one walk answers the
    // removals of a whole operation.
    ++m_designIndexBuilds;
    // The counter is recorded before the walk, so the next miss skips the rebuild until a tag
    // changes again.
    m_designIndexBuiltAt = TablControl::TagChanges();
    m_designIndexByName.clear();
    // The walk starts at 1, skipping the template slot.
    for (int index = 1; index < int(m_tablCtl.size()); ++index)
        if (const TablControl* control = m_tablCtl[size_t(index)])
            m_designIndexByName.insert(control->Tag().toCaseFolded(), index);
    const int found = m_designIndexByName.value(folded);
    return bears(found) ? found : 0;
}

bool frmReportEditor::ConfirmClearingBands()
{
    return UtilityGlobal::AskYesNo(foundation::ResText(QStringLiteral("idAskSecNotEmpty")), windowTitle(), true);
}

bool frmReportEditor::ConfirmWithoutUndo(qsizetype changes)
{
    // The text gets the number of changes and the undo history limit, both in the user's locale:
    // 1500 shows as "1,500" with an English locale.
    return UtilityGlobal::AskYesNo(
        foundation::ResText(QStringLiteral("idAskWithoutUndo")).arg(QLocale().toString(changes)).arg(QLocale().toString(m_document.Undo().HistoryLimit())),
        windowTitle(), false);
}

bool frmReportEditor::FinishOpenEdits()
{
    // An unloaded window has no edits left, and reports success.
    if (m_unloaded)
        return true;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.FinishOpenEdits"));
    // The in-place edit is ended under goOn, so its failure does not stop the grid check below.
    goOn([&] { Tools().InPlace().FinishInPlaceEdit(); });
    // The grid edits the active window's selection only.
    if (!IsActiveEditor())
        return true;
    // The grid's answer is the result: true lets the caller go on.
    return m_host->Views().Grid.FinishPropertyEdit();
}

void frmReportEditor::PreviewOutdated(bool rebuild)
{
    // A rebuild is requested first; the preview is refreshed in either case.
    if (rebuild)
        RequestPreviewRebuild();
    RefreshPreview(false, false);
}
