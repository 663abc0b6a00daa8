// Opening a report file or a new report, saving it, the save question and
// closing it.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/document/SubReportProps.h"
#include "editor/shell/Globals.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace {

// The engine's ControlType code for an object frame, used to find frames linked to a file.
constexpr int ControlTypeObjectFrame = 114;
const QString SaveProcName = QStringLiteral("ReportEditor.SaveReport");

// Packs the program version into one number, e.g. major 2, minor 5, revision 12 gives 200000 +
// 5000 + 12 = 205012; written for new reports and on save-as.
qint32 VersionStamp()
{
    return Globals::ProgramMajorVersion() * 100000 + Globals::ProgramMinorVersion() * 1000 + Globals::ProgramRevision();
}

// Engine errors while a file loads are not shown: the open reports failure
// by its result. Connected only while opening.
class QuietEngineErrors {
public:
    // An empty handler stays connected to Error for the object's lifetime; copying is deleted so
    // the one connection is disconnected once.
    QuietEngineErrors()
        : m_connection(QObject::connect(engine::ReportEngine::instance(), &engine::ReportEngine::Error,
                                        [](qint32, const QString&) {}))
    {
    }
    ~QuietEngineErrors() { QObject::disconnect(m_connection); }
    QuietEngineErrors(const QuietEngineErrors&) = delete;
    QuietEngineErrors& operator=(const QuietEngineErrors&) = delete;

private:
    QMetaObject::Connection m_connection;
};

} // namespace

bool frmReportEditor::OpenReportFile(QString& FileName, bool IsNew, bool ShowPreview, engine::Report* ParentReport)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.OpenReportFile"));
    m_msgFilterActive = false;
    // Set for the whole open and cleared on both the failure and the success exit.
    m_isOpening = true;
    bool result = false;
    {
        // Scoped to the OpenReport call alone; later engine errors are not silenced.
        QuietEngineErrors quiet;
        m_document.SetReport(engine::ReportEngine::instance()->OpenReport(FileName));
    }
    if (!oReport()) {
        // The failed report is released before the window unloads.
        closeFailedOpen();
        m_isOpening = false;
        return false;
    }
    connectEngineEvents();

    goOn([&] { passToSubProps(ParentReport); });
    oReport()->SetDesignMode(true);
    m_document.SetIsNewReport(IsNew);
    if (IsNew)
        oReport()->SetProperty(QStringLiteral("Description"), Globals::ResText(QStringLiteral("idNewReport")));
    QCoreApplication::processEvents();
    RefreshReport();
    m_document.RememberConnection();
    UpdateCaption();

    bool tookDocument = false;
    goOn([&] {
        // Only when the engine says the OLE images loaded: each object frame with OLEType 0 whose
        // SourceDocument file exists hands that path to its design control.
        if (!vb::CBool(oReport()->GetProperty(QStringLiteral("OLEImagesLoaded"))))
            return;
        for (engine::ReportControl* control : *oReport()->Controls()) {
            goOn([&] {
                if (vb::CLng(control->GetProperty(QStringLiteral("ControlType"))) != ControlTypeObjectFrame ||
                    vb::CLng(control->GetProperty(QStringLiteral("OLEType"))) != 0)
                    return;
                const QString document = vb::CStr(control->GetProperty(QStringLiteral("SourceDocument")));
                if (!UtilityGlobal::FileExists(document))
                    return;
                if (TablControl* design = TablCtl(vb::CInt(control->GetProperty(QStringLiteral("EditControlIndex"))))) {
                    design->setSourceDoc(document);
                    tookDocument = true;
                }
            });
        }
    });

    CheckSize(-1, true);
    goOn([&] { oReport()->Data(); });
    // A new report, or one whose frames took a document, starts out changed, so closing it asks
    // about saving.
    oReport()->SetChanged(IsNew || tookDocument);
    update();
    SetDrawingVisible(false, false);
    if (ShowPreview) {
        m_host->SetToolbarButtonValue(QStringLiteral("PREVIEW"), 1);
        m_host->SetToolbarButtonValue(QStringLiteral("EDITPREVIEW"), 1);
        m_host->UpdateEditMenu();
        m_host->UpdateFileMenu();
        // EditInPreview first follows the menu's preview check and is set true after pending
        // events run; without a preview the message filter is switched on instead.
        oReport()->SetProperty(QStringLiteral("EditInPreview"), m_host->MenuChecked(QStringLiteral("FILE|PREVIEW")));
        SetPreviewVisible(true);
    }
    SetDrawingVisible(false, true);
    if (ShowPreview) {
        QCoreApplication::processEvents();
        oReport()->SetProperty(QStringLiteral("EditInPreview"), true);
    } else {
        m_msgFilterActive = true;
    }
    result = true;

    // When the side panel shows only page 1, page 2 is added.
    if (m_host->GetPanelPages() == 1)
        m_host->SetPanelPages(2, true, false, false);
    m_host->InsertReportTab(oReport());
    goOn([&] {
        const int count = oReport()->Controls()->Count();
        const engine::ReportSection* layout = oReport()->Sections()->Item(LayoutBand);
        // When every control of the report sits in the layout band, the window opens in layout
        // view, e.g. 5 controls with a layout ControlCount of 5; a report with no controls never
        // does.
        if (count >= 1 && layout && vb::CLng(layout->GetProperty(QStringLiteral("ControlCount"), false)) == count)
            ToggleLayoutView();
    });
    m_isOpening = false;
    return result;
}

void frmReportEditor::closeFailedOpen()
{
    m_document.ReleaseReport();
    Unload();
}

// Without a parent the parent ID is 0. With one, each property named in the parent's
// PassToSubProps list is copied, and credential properties are marked memory-only so a save leaves
// them out of the file.
void frmReportEditor::passToSubProps(engine::Report* parent)
{
    if (!parent) {
        m_document.SetParentReportID(0);
        return;
    }
    m_document.SetParentReportID(vb::CInt(parent->GetProperty(QStringLiteral("ReportID"))));
    const QString list = vb::CStr(parent->GetProperty(QStringLiteral("PassToSubProps")));
    for (const QString& name : document::SubReportPropertyNames(list)) {
        if (name.isEmpty())
            continue;
        oReport()->SetProperty(name, parent->GetProperty(name));
        if (document::CredentialPropertyNames().contains(name))
            m_document.AddMemoryOnlyProp(name);
    }
}

// Unlike an opened file, the tab is inserted before design mode is set, the panel pages come from
// the registry, and the report ends unchanged.
void frmReportEditor::NewReport()
{
    m_document.SetReport(engine::ReportEngine::instance()->OpenReport());
    if (!oReport())
        return;
    connectEngineEvents();
    m_host->InsertReportTab(oReport());
    oReport()->SetDesignMode(true);
    oReport()->SetProperty(QStringLiteral("Version"), VersionStamp());
    RefreshReport();
    m_document.RememberConnection();
    UpdateCaption();
    ReorgSections(-1);
    update();
    show();
    const qint16 pages = UtilityGlobal::ReadRegistryInteger(
        UtilityGlobal::HKEY_CURRENT_USER, Globals::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto"),
        QStringLiteral("Properties"), 9, true);
    m_host->SetPanelPages(pages, true, false, false);
    oReport()->SetChanged(false);
}

bool frmReportEditor::SaveReport(const QString& sSaveAs)
{
    if (!oReport())
        return false;
    QString fileName;
    bool ask = false;
    // An empty sSaveAs saves under the current name, asking only for a new or unnamed report; "!"
    // always asks; any other text is the path used without asking.
    const bool saveAs = sSaveAs == QLatin1String("!");
    if (sSaveAs.isEmpty()) {
        fileName = oReport()->FileName();
        ask = fileName.isEmpty() || m_document.IsNewReport();
    } else if (saveAs) {
        ask = true;
    } else {
        fileName = sSaveAs;
    }
    if (ask) {
        bool zipped = false;
        const vb::ResumeNext goOn(SaveProcName);
        goOn([&] { zipped = vb::CBool(oReport()->GetProperty(QStringLiteral("ZippedFile"))); });
        QString suggested;
        // An empty answer means the user cancelled and the save ends with false.
        fileName = m_host->AskSaveFileName(this, suggested, zipped);
    }
    if (fileName.isEmpty())
        return false;

    UtilityGlobal::SetBusyPointer(this, true);
    // Restored when the save fails, so a failed save leaves the changed state as it was.
    const bool wasChanged = oReport()->Changed();
    bool result = false;
    try {
        if (saveAs)
            oReport()->SetProperty(QStringLiteral("Version"), VersionStamp());
        // The login taken over from the parent stays out of the file.
        QList<std::pair<QString, QVariant>> held;
        // Each memory-only property is blanked for the Save call and then given back its value,
        // whether or not the save succeeded.
        for (const QString& name : m_document.MemoryOnlyProps()) {
            held.append({name, oReport()->GetProperty(name)});
            oReport()->SetProperty(name, QVariant());
        }
        result = oReport()->Save(fileName);
        for (const auto& [name, value] : std::as_const(held))
            oReport()->SetProperty(name, value);
        if (!result)
            Globals::LogProcError(SaveProcName, 75, QStringLiteral("The report could not be saved to \"%1\".").arg(fileName));
    } catch (const vb::Error& error) {
        Globals::LogProcError(SaveProcName, error);
        result = false;
    }
    if (result) {
        // Only a save that succeeded clears the changes and tells the parent.
        oReport()->SetChanged(false);
        UpdateCaption();
        m_document.SetIsNewReport(false);
        m_host->AddRecentFile(fileName);
        m_host->ReportSaved(oReport()->FileName());
        m_host->SetReportTabToolTip(oReport()->ReportID(), oReport()->FileName());
        if (HasParentReport()) {
            // The parent is told through its RaiseEvent property, if it is still open.
            if (engine::Report* parent = engine::ReportEngine::instance()->Reports().Item(m_document.ParentReportID()))
                parent->SetProperty(QStringLiteral("RaiseEvent"), QStringLiteral("SAVED"));
        }
    } else {
        oReport()->SetChanged(wasChanged);
    }
    UtilityGlobal::SetBusyPointer(this, false);
    return result;
}

bool frmReportEditor::CheckForSave()
{
    bool result = true;
    if (oReport() && oReport()->Changed()) {
        const int answer = UtilityGlobal::ShowMessageBox(Globals::ResText(QStringLiteral("idAskSaveReport")),
                                                         67, // Yes, No, Cancel with the question icon
                                                         NameOfReport());
        // Yes succeeds only when the save does; No drops the changes by clearing the flag; Cancel
        // or any other answer stops the caller.
        if (answer == UtilityGlobal::idYes) {
            if (!SaveReport(QString()))
                result = false;
        } else if (answer == UtilityGlobal::idNo) {
            oReport()->SetChanged(false);
        } else {
            result = false;
        }
    }
    QCoreApplication::processEvents();
    return result;
}

bool frmReportEditor::CloseReport(bool bUnloading)
{
    // A cancelled save question leaves the report open and returns false.
    if (!CheckForSave())
        return false;
    // The ID is taken before the report is released, so the tab can still be removed afterwards.
    qint32 reportId = 0;
    if (oReport())
        reportId = oReport()->ReportID();
    hide();
    if (oReport()) {
        // Signals and the refresh timer are stopped before the release, so none reaches a released
        // report.
        disconnect(oReport(), nullptr, this, nullptr);
        m_timRefresh->stop();
        m_previewVisible = false;
        m_document.ReleaseReport();
    }
    m_host->RemoveReportTab(reportId);
    // When the caller is already unloading the window, it is not unloaded again here.
    if (!bUnloading)
        Unload();
    m_host->RefreshProperties(false, -1);
    return true;
}
