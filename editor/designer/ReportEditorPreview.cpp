// The engine's preview inside the designer window: showing and closing it,
// the deferred refresh that many edits share, and the window's answers to
// the events the engine report raises (confirmations, errors, picks in the
// editable preview, a closed preview, a dropped band).

#include "editor/designer/frmReportEditor.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityGlobal.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/shell/Globals.h"
#include "editor/shell/StatusText.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <limits>

namespace {

// The delay from the first refresh request to the tick that serves it.
constexpr int RefreshDelayMs = 100;
// After an engine error is shown, the same number is ignored for this long.
constexpr qint64 ErrorRepeatPauseMs = 5000;
// An engine error with a heading tells of something that failed: a warning.
constexpr int WarningIcon = 48;
// The icon for engine errors that have no resource text and are shown in the runtime error box.
constexpr int CriticalIcon = 16;
// The engine error box: its text can be copied, the column is 13 cm wide.
constexpr int ErrorBoxStyle = 4;
constexpr int ErrorBoxWidthCm = 13;
// The column width of messages built from resource text that has a heading.
constexpr int MessageWidthCm = 10;
const QString PreviewCommand = QStringLiteral("PREVIEW");
const QString PreviewMenu = QStringLiteral("FILE|PREVIEW");
// The source name shown in the runtime error box.
const QString EngineSource = QStringLiteral("TabulonEngine.Report");

// The clock starts on its first call, so times are counted from the first engine error that needs
// one, not from program start. Only differences between readings matter.
qint64 steadyMilliseconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The design control that shows a control the preview drew; 0 for none.
int editControlIndex(const ReportDocument& document, const QObject* object)
{
    // Only report controls have a design link. Sections, collections and null give 0.
    if (const auto* control = qobject_cast<const engine::ReportControl*>(object))
        return document.DesignLink(*control);
    return 0;
}

// A sub-report control names its file as written ("sub.tlp"); the report
// read for it knows the resolved path. Both forms name the same file.
bool namesFile(const engine::Report& owner, const QString& sourceObject, const QString& fileName)
{
    // Equal texts match, including two empty ones.
    if (sourceObject == fileName)
        return true;
    // An empty name on only one side never matches a real file.
    if (sourceObject.isEmpty() || fileName.isEmpty())
        return false;
    // For example, "sub.tlp" is resolved against the owning report and compared, as an absolute
    // path, with the path the sub-report was read from.
    return QFileInfo(owner.ResolvePath(sourceObject)).absoluteFilePath() == QFileInfo(fileName).absoluteFilePath();
}

} // namespace

// A single-shot timer gives one tick per start. RefreshPreview starts it only when it is idle, so
// requests inside one delay share a tick.
void frmReportEditor::buildRefreshTimer()
{
    m_timRefresh = new QTimer(this);
    m_timRefresh->setObjectName(QStringLiteral("timRefresh"));
    m_timRefresh->setSingleShot(true);
    m_timRefresh->setInterval(RefreshDelayMs);
    connect(m_timRefresh, &QTimer::timeout, this, &frmReportEditor::timRefresh_Timer);
}

// With no report, nothing is connected. Both OpenReportFile and NewReport call this once their
// report exists.
void frmReportEditor::connectEngineEvents()
{
    if (!m_document.Report())
        return;
    // Direct: the out-arguments are references the engine reads back.
    connect(m_document.Report(), &engine::Report::AskForConfirm, this, &frmReportEditor::OnAskForConfirm,
            Qt::DirectConnection);
    connect(m_document.Report(), &engine::Report::Error, this, &frmReportEditor::OnError, Qt::DirectConnection);
    connect(m_document.Report(), &engine::Report::MouseOverPreviewControl, this,
            &frmReportEditor::OnMouseOverPreviewControl, Qt::DirectConnection);
    connect(m_document.Report(), &engine::Report::PreviewClosed, this, &frmReportEditor::OnPreviewClosed,
            Qt::DirectConnection);
    connect(m_document.Report(), &engine::Report::SectionDropped, this, &frmReportEditor::OnSectionDropped,
            Qt::DirectConnection);
    connect(m_document.Report(), &engine::Report::ShowDesignControl, this, &frmReportEditor::OnShowDesignControl,
            Qt::DirectConnection);
}

// A call that asks for the current state does nothing. m_previewVisible changes, and
// PreviewShownChanged is emitted, only when showing or closing goes through. A refused edit
// returns early and leaves both as they were.
void frmReportEditor::SetPreviewVisible(bool value)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetPreviewVisible"));
    if (value == m_previewVisible)
        return;
    if (m_previewVisible) {
        goOn([&] {
            if (m_document.Report())
                m_document.Report()->ClosePreview(false);
        });
    } else {
        // The preview shows what is being typed too; a refused value keeps
        // the design view with the text to put right.
        if (!m_document.FinishOpenEdits())
            return;
        goOn([&] {
            if (m_document.Report())
                m_document.Report()->ShowPreview(this, true);
        });
        // An open edit that was refused keeps the design view.
        if (m_document.HandOnRefused() && m_document.Report() && !m_document.Report()->PreviewVisible())
            return;
        goOn([&] {
            if (m_document.Report())
                m_document.Report()->SetProperty(QStringLiteral("EditInPreview"),
                                                 m_host->MenuChecked(QStringLiteral("EDIT|EDITPREVIEW")));
        });
    }
    m_previewVisible = value;
    Q_EMIT PreviewShownChanged();
}

// The page to keep is recorded at every request, so the tick shows the page that was current at
// the last request, or page 1 after a reset.
void frmReportEditor::RefreshPreview(bool bForceRefresh, bool bForceReset)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.RefreshPreview"));
    goOn([&] {
        if (!m_document.Report())
            return;
        // The refreshed preview stays on the page shown.
        m_document.Report()->SetProperty(QStringLiteral("PageAfterRefresh"),
                                         m_document.Report()->GetProperty(QStringLiteral("PreviewPage")));
        if (bForceReset)
            m_document.Report()->SetProperty(QStringLiteral("PageAfterRefresh"), 1);
    });
    // A forced rebuild is only ever set here and is cleared by the tick. For example,
    // RefreshPreview(true) followed by RefreshPreview(false) within 100 ms gives one rebuild, not
    // one repaint.
    if (bForceRefresh)
        m_previewRebuildPending = true;
    // A running timer is not restarted: its tick serves every request made
    // until then, at most one delay after the first.
    if (m_timRefresh && !m_timRefresh->isActive())
        m_timRefresh->start();
}

// A tick either rebuilds, when any request since the last tick asked for it, or only repaints.
void frmReportEditor::timRefresh_Timer()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.timRefresh_Timer"));
    m_timRefresh->stop();
    // A hidden preview keeps a pending rebuild for the first tick that
    // finds it shown.
    if (!m_previewVisible || !m_document.Report() || m_unloaded)
        return;
    if (m_previewRebuildPending) {
        // The busy pointer is set on the designer area's window when there is one, otherwise on
        // this window.
        QWidget* mainWindow = m_host->DesignerArea() ? m_host->DesignerArea()->window() : window();
        UtilityGlobal::SetBusyPointer(mainWindow, true);
        goOn([&] { m_document.Report()->RebuildPreview(); });
        UtilityGlobal::SetBusyPointer(mainWindow, false);
    } else {
        goOn([&] { m_document.Report()->RepaintPreview(); });
    }
    // Both paths clear the request, so the next tick repaints unless a new forced refresh arrives.
    m_previewRebuildPending = false;
}

// The engine reads Confirm back through the direct connection. Only Yes confirms, and closing the
// box counts as No.
void frmReportEditor::OnAskForConfirm(const QString& message, bool& Confirm)
{
    const int answer = UtilityGlobal::ShowMessageBox(message, UtilityGlobal::mbYesNo | UtilityGlobal::mbQuestion,
                                                     foundation::ProgramFileDescription());
    Confirm = answer == UtilityGlobal::idYes;
}

// An empty function makes OnError fall back to steadyMilliseconds.
void frmReportEditor::SetEngineErrorClock(std::function<qint64()> clock)
{
    m_engineErrorClock = std::move(clock);
}

// A zero number and a zero time mean the next error is shown even if it repeats the last one.
void frmReportEditor::BeginUserAction()
{
    m_lastEngineErrorNumber = 0;
    m_lastEngineErrorUntil = 0;
}

// Status and cancel messages go to the status bar even during an open. Other errors are dropped
// while opening, or when they repeat within the pause. The rest are shown in one of three ways,
// depending on the resource text found, and then recorded for the repeat pause.
void frmReportEditor::OnError(qint32 Number, const QString& Description)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.OnError"));
    // What the engine says in passing stays until the user's next step.
    if (Number == engine::errStatus) {
        goOn([&] { shell::ShowPassingStatusText(Description); });
        return;
    }
    // The user stopped the work: no error, the status bar says it stopped.
    if (Number == engine::errCancelled) {
        goOn([&] { shell::ShowPassingStatusText(foundation::ResText(QStringLiteral("idMsgCancelled"))); });
        return;
    }
    // Errors dropped here are not recorded, so the same error after opening is shown at once.
    if (m_isOpening)
        return;
    const qint64 now = m_engineErrorClock ? m_engineErrorClock() : steadyMilliseconds();
    // For example, error 1234 shown at 1000 ms is held until 6000. The same number at 6000 is
    // ignored, but at 6001 it is shown again. A different number is always shown.
    if (Number == m_lastEngineErrorNumber && now <= m_lastEngineErrorUntil)
        return;

    QString text;
    goOn([&] {
        // Numbers that fit in 16 bits, except -1, are looked up under "error". If that finds
        // nothing, as it does for 70000, the text is looked up by the number as a string.
        if (Number >= std::numeric_limits<qint16>::min() && Number <= std::numeric_limits<qint16>::max() && Number != -1)
            text = foundation::ResText(QStringLiteral("error"), qint16(Number));
        if (text.isEmpty())
            text = foundation::ResText(QString::number(Number));
    });
    const QString title = foundation::ProgramFileDescription();
    // Text holding '~' splits into at least two parts: the heading and the body of a warning
    // message.
    if (text.contains(QLatin1Char('~'))) {
        QStringList parts = text.split(QLatin1Char('~'));
        // A failed save, print, export or record source names the file and
        // the reason, which only the engine's description holds; so do the
        // pictures that are not shown.
        if ((Number == engine::errSaveFailed || Number == engine::errOutputFailed || Number == engine::errRecordSourceFailed
             || Number == engine::errPicturesNotShown)
            && !Description.isEmpty())
            parts[1] += QStringLiteral("\n\n") + Description;
        goOn([&] {
            UtilityGlobal::ShowMessage(parts.at(0), parts.at(1), WarningIcon, title, 0, MessageWidthCm, true);
        });
    } else if (!text.isEmpty()) {
        goOn([&] {
            UtilityGlobal::ShowMessageBox(text, UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation, title);
        });
    } else {
        // With no resource text, the box is built from the number, the engine's description and
        // the engine source name.
        goOn([&] {
            UtilityGlobal::ShowMessage(RuntimeErrorBox::Heading(Number), RuntimeErrorBox::Text(Number, Description, EngineSource),
                                       CriticalIcon, title, ErrorBoxStyle, ErrorBoxWidthCm, false);
        });
    }
    // Only an error that reached a display is recorded. Status and cancel messages leave the
    // repeat memory as it was.
    m_lastEngineErrorNumber = Number;
    m_lastEngineErrorUntil = now + ErrorRepeatPauseMs;
}

// A layout-band section needs layout view, and any other section needs the normal view. The view
// is toggled only when it does not match.
void frmReportEditor::showViewOfSection(int sectionType)
{
    const bool layoutSection = sectionType == LayoutBand;
    if (layoutSection != IsLayoutView())
        ToggleLayoutView();
}

// For a control inside a sub-report, the result is the design index of the first main-report
// sub-report control whose SourceObject names that sub-report's file. If none matches, or the
// control is in the main report, the control's own index is returned. With highlight, only the
// picked control in the sub-report keeps HighLighted.
int frmReportEditor::designIndexOfPreviewControl(engine::ReportControl* control, bool highlight) const
{
    int index = editControlIndex(m_document, control);
    engine::Report* parent = control->Parent();
    if (!parent || !vb::CBool(parent->GetProperty(QStringLiteral("IsSubReport"))))
        return index;
    if (highlight) {
        for (engine::ReportControl* member : *parent->Controls())
            member->SetProperty(QStringLiteral("HighLighted"), false);
        control->SetProperty(QStringLiteral("HighLighted"), true);
    }
    const QString fileName = vb::CStr(parent->GetProperty(QStringLiteral("FileName")));
    for (engine::ReportControl* candidate : *m_document.Report()->Controls()) {
        if (vb::CLng(candidate->GetProperty(QStringLiteral("ControlType"))) == engine::ControlTypeSubReport &&
            namesFile(*m_document.Report(), vb::CStr(candidate->GetProperty(QStringLiteral("SourceObject"))), fileName))
            return editControlIndex(m_document, candidate);
    }
    return index;
}

void frmReportEditor::OnMouseOverPreviewControl(QObject* oObject, QVariant& /*sValue*/)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.MouseOverPreviewControl"));
    try {
        auto* control = qobject_cast<engine::ReportControl*>(oObject);
        auto* section = qobject_cast<engine::ReportSection*>(oObject);
        auto* collection = qobject_cast<engine::ReportControls*>(oObject);
        // A property edit in progress is committed before the selection changes under it.
        m_host->Views().Grid.CommitPropertyEdit();
        m_tools->Selection().SelectSectionBand(false, -1);
        const bool shift = UtilityGlobal::IsKeyDown(UtilityGlobal::vkShift);
        // Without Shift, a pick replaces the control selection. With Shift, it toggles controls
        // into or out of the current selection.
        if (!shift)
            m_tools->Selection().SelectControls(false, -1);
        if (control) {
            showViewOfSection(vb::CInt(control->GetProperty(QStringLiteral("SectionType"))));
            const int index = designIndexOfPreviewControl(control, true);
            if (TablControl* design = index != 0 ? TablCtl(index) : nullptr) {
                if (shift) {
                    design->setSelected(!design->Selected());
                    // A control toggled on becomes the last selected. One toggled off hands that
                    // role to the first selected control, or to -1 when none is left.
                    SetLastSelectedControl(design->Selected() ? qint16(index) : FirstSelectedControl());
                } else {
                    m_tools->Selection().SelectControls(false, index);
                }
                EnsureVisible(design);
            }
        } else if (section) {
            const int sectionType = vb::CInt(section->GetProperty(QStringLiteral("SectionType"), false));
            showViewOfSection(sectionType);
            m_tools->Selection().SelectSectionBand(false, sectionType);
            if (SectionControl* band = TablSectionCtrl(sectionType))
                EnsureVisible(band);
        } else if (collection) {
            qint16 reference = -1;
            for (engine::ReportControl* member : *collection) {
                if (!member)
                    continue;
                const int index = editControlIndex(m_document, member);
                TablControl* design = index > 0 ? TablCtl(index) : nullptr;
                if (!design)
                    continue;
                design->setSelected(!design->Selected());
                if (design->Selected())
                    reference = qint16(index);
            }
            SetLastSelectedControl(reference == -1 ? FirstSelectedControl() : reference);
        }
    } catch (const std::exception&) {
        // The exception is passed to the ResumeNext handler of this procedure rather than leaving
        // the engine's signal.
        goOn.handleCaught();
    }
}

void frmReportEditor::releasePreviewCommand()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ReleasePreviewCommand"));
    // The button and the menu item are only ever on or off; turning an
    // off one off changes nothing.
    goOn([&] { m_host->SetToolbarButtonValue(PreviewCommand, 0); });
    goOn([&] {
        // The menu item is unchecked only when it is checked.
        if (m_host->MenuChecked(PreviewMenu))
            m_host->SetMenuChecked(PreviewMenu, false);
    });
}

// The window closes its own preview and releases the command. bCancel is set to true in every case
// and is read back by the engine.
void frmReportEditor::OnPreviewClosed(bool& bCancel)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.PreviewClosed"));
    releasePreviewCommand();
    // The user's step: what the preview said in passing goes with it.
    goOn([&] { shell::EndPassingStatusText(); });
    goOn([&] { SetPreviewVisible(false); });
    bCancel = true;
}

// Indices are gathered first and unloaded afterwards, so unloading never runs while m_tablCtl is
// being scanned. Slot 0 is skipped because design controls are numbered from 1.
void frmReportEditor::OnSectionDropped(int Index)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SectionDropped"));
    std::vector<int> dropped;
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        const TablControl* control = m_tablCtl[i];
        if (control && control->SectionType() == Index)
            dropped.push_back(int(i));
    }
    for (int index : dropped)
        goOn([&] { unloadDesignControl(index); });
}

// The property edit is committed, the design control or band behind the picked object is selected
// and scrolled into view, and then the preview is closed and the command released.
void frmReportEditor::OnShowDesignControl(QObject* oObject)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ShowDesignControl"));
    goOn([&] { m_host->Views().Grid.CommitPropertyEdit(); });
    goOn([&] {
        if (auto* control = qobject_cast<engine::ReportControl*>(oObject); control && m_document.Report()) {
            showViewOfSection(vb::CInt(control->GetProperty(QStringLiteral("SectionType"))));
            const int index = designIndexOfPreviewControl(control, false);
            m_tools->Selection().SelectControls(false, index);
            if (TablControl* design = index != 0 ? TablCtl(index) : nullptr)
                EnsureVisible(design);
        } else if (auto* section = qobject_cast<engine::ReportSection*>(oObject)) {
            const int sectionType = vb::CInt(section->GetProperty(QStringLiteral("SectionType"), false));
            showViewOfSection(sectionType);
            // A picked section clears the control selection and selects only its band.
            m_tools->Selection().SelectControls(false, -1);
            m_tools->Selection().SelectSectionBand(false, sectionType);
            if (SectionControl* band = TablSectionCtrl(sectionType))
                EnsureVisible(band);
        }
    });
    goOn([&] { SetPreviewVisible(false); });
    releasePreviewCommand();
}
