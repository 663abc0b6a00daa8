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

constexpr int ControlTypeObjectFrame = 114;
const QString SaveProcName = QStringLiteral("ReportEditor.SaveReport");

qint32 VersionStamp()
{
    return Globals::ProgramMajorVersion() * 100000 + Globals::ProgramMinorVersion() * 1000 + Globals::ProgramRevision();
}

// Engine errors while a file loads are not shown: the open reports failure
// by its result. Connected only while opening.
class QuietEngineErrors {
public:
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
    m_isOpening = true;
    bool result = false;
    {
        QuietEngineErrors quiet;
        m_oReport = engine::ReportEngine::instance()->OpenReport(FileName);
    }
    if (!m_oReport) {
        closeFailedOpen();
        m_isOpening = false;
        return false;
    }
    connectEngineEvents();

    goOn([&] { passToSubProps(ParentReport); });
    m_oReport->SetDesignMode(true);
    m_isNewReport = IsNew;
    if (IsNew)
        m_oReport->SetProperty(QStringLiteral("Description"), Globals::ResText(QStringLiteral("idNewReport")));
    QCoreApplication::processEvents();
    RefreshReport();
    rememberConnection();
    UpdateCaption();

    bool tookDocument = false;
    goOn([&] {
        if (!vb::CBool(m_oReport->GetProperty(QStringLiteral("OLEImagesLoaded"))))
            return;
        for (engine::ReportControl* control : *m_oReport->Controls()) {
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
    goOn([&] { m_oReport->Data(); });
    m_oReport->SetChanged(IsNew || tookDocument);
    update();
    SetDrawingVisible(false, false);
    if (ShowPreview) {
        m_host->SetToolbarButtonValue(QStringLiteral("PREVIEW"), 1);
        m_host->SetToolbarButtonValue(QStringLiteral("EDITPREVIEW"), 1);
        m_host->UpdateEditMenu();
        m_host->UpdateFileMenu();
        m_oReport->SetProperty(QStringLiteral("EditInPreview"), m_host->MenuChecked(QStringLiteral("FILE|PREVIEW")));
        SetPreviewVisible(true);
    }
    SetDrawingVisible(false, true);
    if (ShowPreview) {
        QCoreApplication::processEvents();
        m_oReport->SetProperty(QStringLiteral("EditInPreview"), true);
    } else {
        m_msgFilterActive = true;
    }
    result = true;

    if (m_host->GetPanelPages() == 1)
        m_host->SetPanelPages(2, true, false, false);
    m_host->InsertReportTab(m_oReport);
    goOn([&] {
        const int count = m_oReport->Controls()->Count();
        const engine::ReportSection* layout = m_oReport->Sections()->Item(LayoutBand);
        if (count >= 1 && layout && vb::CLng(layout->GetProperty(QStringLiteral("ControlCount"), false)) == count)
            ToggleLayoutView();
    });
    m_isOpening = false;
    return result;
}

void frmReportEditor::closeFailedOpen()
{
    if (m_oReport)
        engine::ReportEngine::instance()->CloseReport(std::exchange(m_oReport, nullptr));
    Unload();
}

void frmReportEditor::passToSubProps(engine::Report* parent)
{
    if (!parent) {
        m_parentReportID = 0;
        return;
    }
    m_parentReportID = vb::CInt(parent->GetProperty(QStringLiteral("ReportID")));
    const QString list = vb::CStr(parent->GetProperty(QStringLiteral("PassToSubProps")));
    for (const QString& name : ReportDocument::SubReportPropertyNames(list)) {
        if (name.isEmpty())
            continue;
        m_oReport->SetProperty(name, parent->GetProperty(name));
        if (ReportDocument::CredentialPropertyNames().contains(name) && !m_memoryOnlyProps.contains(name))
            m_memoryOnlyProps.append(name);
    }
}

void frmReportEditor::NewReport()
{
    m_oReport = engine::ReportEngine::instance()->OpenReport();
    if (!m_oReport)
        return;
    connectEngineEvents();
    m_host->InsertReportTab(m_oReport);
    m_oReport->SetDesignMode(true);
    m_oReport->SetProperty(QStringLiteral("Version"), VersionStamp());
    RefreshReport();
    rememberConnection();
    UpdateCaption();
    ReorgSections(-1);
    update();
    show();
    const qint16 pages = UtilityGlobal::ReadRegistryInteger(
        UtilityGlobal::HKEY_CURRENT_USER, Globals::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto"),
        QStringLiteral("Properties"), 9, true);
    m_host->SetPanelPages(pages, true, false, false);
    m_oReport->SetChanged(false);
}

bool frmReportEditor::SaveReport(const QString& sSaveAs)
{
    if (!m_oReport)
        return false;
    QString fileName;
    bool ask = false;
    const bool saveAs = sSaveAs == QLatin1String("!");
    if (sSaveAs.isEmpty()) {
        fileName = m_oReport->FileName();
        ask = fileName.isEmpty() || m_isNewReport;
    } else if (saveAs) {
        ask = true;
    } else {
        fileName = sSaveAs;
    }
    if (ask) {
        bool zipped = false;
        const vb::ResumeNext goOn(SaveProcName);
        goOn([&] { zipped = vb::CBool(m_oReport->GetProperty(QStringLiteral("ZippedFile"))); });
        QString suggested;
        fileName = m_host->AskSaveFileName(this, suggested, zipped);
    }
    if (fileName.isEmpty())
        return false;

    UtilityGlobal::SetBusyPointer(this, true);
    const bool wasChanged = m_oReport->Changed();
    bool result = false;
    try {
        if (saveAs)
            m_oReport->SetProperty(QStringLiteral("Version"), VersionStamp());
        // The login taken over from the parent stays out of the file.
        QList<std::pair<QString, QVariant>> held;
        for (const QString& name : std::as_const(m_memoryOnlyProps)) {
            held.append({name, m_oReport->GetProperty(name)});
            m_oReport->SetProperty(name, QVariant());
        }
        result = m_oReport->Save(fileName);
        for (const auto& [name, value] : std::as_const(held))
            m_oReport->SetProperty(name, value);
        if (!result)
            Globals::LogProcError(SaveProcName, 75, QStringLiteral("The report could not be saved to \"%1\".").arg(fileName));
    } catch (const vb::Error& error) {
        Globals::LogProcError(SaveProcName, error);
        result = false;
    }
    if (result) {
        // Only a save that succeeded clears the changes and tells the parent.
        m_oReport->SetChanged(false);
        UpdateCaption();
        m_isNewReport = false;
        m_host->AddRecentFile(fileName);
        m_host->ReportSaved(m_oReport->FileName());
        m_host->SetReportTabToolTip(m_oReport->ReportID(), m_oReport->FileName());
        if (HasParentReport()) {
            if (engine::Report* parent = engine::ReportEngine::instance()->Reports().Item(m_parentReportID))
                parent->SetProperty(QStringLiteral("RaiseEvent"), QStringLiteral("SAVED"));
        }
    } else {
        m_oReport->SetChanged(wasChanged);
    }
    UtilityGlobal::SetBusyPointer(this, false);
    return result;
}

bool frmReportEditor::CheckForSave()
{
    bool result = true;
    if (m_oReport && m_oReport->Changed()) {
        const int answer = UtilityGlobal::ShowMessageBox(Globals::ResText(QStringLiteral("idAskSaveReport")),
                                                         67, // Yes, No, Cancel with the question icon
                                                         NameOfReport());
        if (answer == UtilityGlobal::idYes) {
            if (!SaveReport(QString()))
                result = false;
        } else if (answer == UtilityGlobal::idNo) {
            m_oReport->SetChanged(false);
        } else {
            result = false;
        }
    }
    QCoreApplication::processEvents();
    return result;
}

bool frmReportEditor::CloseReport(bool bUnloading)
{
    if (!CheckForSave())
        return false;
    qint32 reportId = 0;
    if (m_oReport)
        reportId = m_oReport->ReportID();
    hide();
    if (m_oReport) {
        disconnect(m_oReport, nullptr, this, nullptr);
        m_timRefresh->stop();
        m_previewVisible = false;
        engine::ReportEngine::instance()->CloseReport(std::exchange(m_oReport, nullptr));
    }
    m_host->RemoveReportTab(reportId);
    if (!bUnloading)
        Unload();
    m_host->RefreshProperties(false, -1);
    return true;
}
