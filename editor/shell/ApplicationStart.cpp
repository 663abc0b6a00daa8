// The application object's creation, settings, language documents and the
// start of the main window with the splash.

#include "editor/shell/Application.h"

#include "common/engine/ReportEngine.h"
#include "common/engine/ui/UiLanguage.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/registry/Registry.h"
#include "common/utility/UtilityGlobal.h"
#include "common/vb/Colors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/shell/Start.h"
#include "editor/foundation/UiTexts.h"
#include "editor/shell/WindowServices.h"
#include "editor/shell/frmSplash.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QPrinterInfo>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace {


// "5.0" < "10.0": the parts compare as numbers, a missing part as 0.
bool versionBelow(const QString& version, const QString& reference)
{
    const QStringList a = version.trimmed().split(QLatin1Char('.'));
    const QStringList b = reference.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a.at(i).toInt() : 0;
        const int y = i < b.size() ? b.at(i).toInt() : 0;
        if (x != y)
            return x < y;
    }
    return false;
}

// Where no language texts are loaded.
constexpr const char* SettingsDamaged =
    "Die Einstellungsdatei '%s' ist beschädigt und kann nicht gelesen werden. Der Editor beginnt mit den "
    "Standardeinstellungen; die beschädigte Datei ist als '%s' aufbewahrt.";
constexpr const char* SettingsDamagedInPlace =
    "Die Einstellungsdatei '%s' ist beschädigt und kann nicht gelesen werden. Der Editor beginnt mit den "
    "Standardeinstellungen; die beschädigte Datei bleibt unverändert liegen.";

// Puts a flag back to its value when the scope ends.
struct Restore {
    bool& flag;
    bool old;
    ~Restore() { flag = old; }
};

} // namespace

namespace shell {

void LoadDocuments()
{
    Application::RunPropertyCatalogLoader();
    foundation::LoadLanguageDocuments();
    // Qt's own dialogs and the engine's windows speak the language of the
    // texts; the language texts fall back to German, so do they.
    vb::addGermanTexts(UtilityGlobal::QtDialogProvider::germanTexts());
    const QString key = UtilityGlobal::LanguageKey();
    engine::SetUiLanguage(!key.isEmpty() && UtilityGlobal::GetLanguage(key) == 2 ? QStringLiteral("en") : QStringLiteral("de"));
}

bool VersionBelow(const QString& version, const QString& reference)
{
    return versionBelow(version, reference);
}

qint32 AutomationErrorNumber(qint32 number)
{
    if (number >= 1 && number <= 65534)
        return qint32(0x80040000u + quint32(number));
    return number;
}

} // namespace shell

void Application::SetMainWindowFactory(MainWindowFactory factory)
{
    s_mainWindowFactory = std::move(factory);
}

void Application::SetPropertyCatalogLoader(std::function<bool()> loader)
{
    s_propertyCatalogLoader = std::move(loader);
}

bool Application::RunPropertyCatalogLoader()
{
    return s_propertyCatalogLoader && s_propertyCatalogLoader();
}

void Application::SetStartedByAutomation(bool automation)
{
    s_startedByAutomation = automation;
}

bool Application::StartedByAutomation()
{
    return s_startedByAutomation;
}

void Application::CreationSteps()
{
    // From here on, errors recorded without being shown go to the log.
    foundation::RouteRecordedErrorsToLog();
    // The settings laid down here reach the registry file in one write.
    registry::SaveBatch settings;
    const vb::ResumeNext goOn(QStringLiteral("Application.CreationSteps"));
    goOn([] { engine::ReportEngine::instance()->SetSetting(QStringLiteral("ShowErrorMessages"), true); });
    goOn([] { UtilityGlobal::SetLanguageKey(foundation::ProductRegistryKey(false)); });
    claimProcess();
    goOn([this] { Initialize(); });
}

void Application::Initialize()
{
    const vb::ResumeNext goOn(QStringLiteral("Application.Initialize"));
    if (m_settingsDone)
        return;
    m_settingsDone = true;
    InitializeSettings();
    goOn([this] { m_defaultPrinterName = QPrinterInfo::defaultPrinter().printerName(); });
}

void Application::InitializeSettings()
{
    const vb::ResumeNext goOn(QStringLiteral("Application.InitializeSettings"));
    using namespace UtilityGlobal;
    const QString key = foundation::EditorRegistryKey();
    goOn([&] {
        const QString version = ReadRegistryString(HKEY_LOCAL_MACHINE, key, QStringLiteral("Version"), QStringLiteral("5.0"));
        if (shell::VersionBelow(version, QStringLiteral("5.0")))
            WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Version"), QStringLiteral("5.0"));
    });
    goOn([&] {
        m_extMessageDebug = ReadRegistryInteger(HKEY_CURRENT_USER, key, QStringLiteral("ExtMessageDebug"), 0, true) == 1;
    });
    goOn([&] {
        // The defaults stay in the key for the main window's first placement.
        const QString positions = key + QStringLiteral("\\Positions\\Forms\\frmMainFrame");
        if (RegistryKeyExists(HKEY_CURRENT_USER, positions))
            return;
        const char* names[] = {"Left", "Top", "Height", "Width", "Maximized", "Minimized"};
        const qint16 defaults[] = {0, 0, 0, 0, 1, 0};
        for (int i = 0; i < 6; ++i)
            ReadRegistryValue(HKEY_CURRENT_USER, positions, QString::fromLatin1(names[i]), defaults[i], true);
    });
    goOn([this] { LoadOptions(); });
    goOn([&] { ReadRegistryLong(HKEY_CURRENT_USER, key, QStringLiteral("AvailableMemory"), 8388608, true); });
    goOn([] { shell::LoadDocuments(); });
}

void Application::ReleaseDocuments()
{
    foundation::TheUiTexts().Clear();
    foundation::TheValueLists().Clear();
}

void Application::Start(int Modal, QString& FileName, bool NoSplash, bool OpenAsTemplate, bool ShowPreview)
{
    try {
        StartSteps(Modal, FileName, NoSplash, OpenAsTemplate, ShowPreview);
    } catch (const vb::Error& error) {
        const int number = error.number();
        const QString description = error.description();
        // An automation client hears of the error from its call, which a
        // box would hold up until someone closes it.
        if (!StartedByAutomation())
            UtilityGlobal::ShowMessageBox(description, UtilityGlobal::mbOKOnly, QString::number(number));
        if (!NoSplash)
            CloseSplash();
        foundation::WriteLog(QStringLiteral("Editor.Start (Err %1, %2)").arg(number).arg(description));
        if (StartedByAutomation())
            throw vb::Error(shell::AutomationErrorNumber(number), description, QStringLiteral("Editor:Start"));
    }
}

void Application::startMainWindow(bool NoSplash, const vb::ResumeNext& goOn)
{
    m_initialised = true;
    if (!MainWindow()) {
        if (!s_mainWindowFactory)
            throw vb::Error(91, QStringLiteral("The editor has no main window."));
        m_mainWindow = s_mainWindowFactory();
        m_mainWindowWidget = m_mainWindow ? m_mainWindow->Window() : nullptr;
        if (!m_mainWindowWidget)
            throw vb::Error(91, QStringLiteral("The editor's main window could not be loaded."));
    }
    m_mainWindowWidget->setEnabled(false);
    if (!NoSplash) {
        // A window of its own that stays on top: owned by the disabled
        // main window it would be disabled too and ignore its click.
        m_splash = new frmSplash;
        m_splash->show();
        m_splash->raise();
        UtilityGlobal::SetBusyPointer(m_splash, true);
        QCoreApplication::processEvents();
    }
    m_running = true;
    m_initialised = true;
    SetupMainWindow();
    goOn([this] { m_mainWindow->UpdateRecentFilesMenu(); });
    QCoreApplication::processEvents();
}

std::optional<Application::OpenFailure> Application::openStartFile(QString& FileName, bool OpenAsTemplate, bool ShowPreview,
                                                                   bool automation)
{
    if (FileName.isEmpty()) {
        if (OpenAsTemplate)
            NewReportWindow();
        // An empty last entry still ends the batch of the entries before it.
        endPendingBatch();
        return std::nullopt;
    }
    {
        Restore raising{m_raiseOpenFailures, std::exchange(m_raiseOpenFailures, automation)};
        OpenReport(FileName, OpenAsTemplate, ShowPreview, nullptr);
    }
    m_startFileName = FileName;
    return automation ? m_lastOpenFailure : std::nullopt;
}

void Application::showStartPanelPages()
{
    const qint16 pages = UtilityGlobal::ReadRegistryInteger(UtilityGlobal::HKEY_CURRENT_USER,
                                                            foundation::EditorRegistryKey() + QStringLiteral("\\OpenAuto"),
                                                            QStringLiteral("Properties"), 9, true);
    if (MainWindow()) {
        bool add = true;
        bool force = false;
        bool replace = false;
        m_mainWindow->SetPanelPages(pages, add, force, replace);
    }
}

void Application::StartSteps(int Modal, QString& FileName, bool NoSplash, bool OpenAsTemplate, bool ShowPreview)
{
    const vb::ResumeNext goOn(QStringLiteral("Application.StartSteps"));
    // Only the process's one application object starts windows.
    if (Application& owner = claimProcess(); &owner != this) {
        m_forwardedTo = &owner;
        owner.Start(Modal, FileName, true, OpenAsTemplate, ShowPreview);
        return;
    }

    // What the start writes to the registry reaches its file in one write,
    // before a modal start waits.
    std::optional<registry::SaveBatch> settings(std::in_place);
    m_forwardedTo = nullptr;
    const bool automation = StartedByAutomation();
    Restore collecting{m_collectStepFailures, std::exchange(m_collectStepFailures, automation)};
    m_stepFailure.reset();
    m_result = RRNOTREADY;
    m_startReportSaved = false;
    m_startFileName = FileName;

    if (!m_initialised)
        startMainWindow(NoSplash, goOn);
    m_running = true;

    m_mainWindowWidget->show();
    QCoreApplication::processEvents();

    // A file that cannot be opened is told once the splash is gone and the
    // editor is enabled; a client learns of it from the error this Start
    // raises then.
    Restore deferring{m_deferOpenFailures, std::exchange(m_deferOpenFailures, true)};
    const std::optional<OpenFailure> failed = openStartFile(FileName, OpenAsTemplate, ShowPreview, automation);
    showStartPanelPages();

    if (!NoSplash)
        CloseSplash();
    if (m_mainWindowWidget)
        m_mainWindowWidget->setEnabled(true);
    // The start's settings are on disk, a damaged settings file kept aside
    // on the way: the user learns that the settings started afresh.
    settings.reset();
    tellDamagedSettings();
    m_deferOpenFailures = deferring.old;
    m_collectStepFailures = collecting.old;
    if (failed)
        throw vb::Error(failed->number, openFailureText({*failed}));
    if (const std::optional<StepFailure> step = std::exchange(m_stepFailure, std::nullopt))
        throw vb::Error(step->number, step->description);
    if (!m_session.BatchOpening()) {
        // A client's call must not wait for a box: what is left to tell (an
        // open's notices) shows once the call has answered.
        if (automation)
            QTimer::singleShot(0, this, [this] { tellOpenFailures(); });
        else
            tellOpenFailures();
    }

    if (Modal == 1 && m_running) {
        // Waits in the event loop; Quit (the editor closing) ends it.
        QEventLoop wait;
        connect(this, &Application::Stopped, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

void Application::tellDamagedSettings()
{
    const std::vector<registry::DamagedHive> damaged = registry::takeDamagedHives();
    if (damaged.empty())
        return;
    QStringList notes;
    for (const registry::DamagedHive& file : damaged) {
        const QString path = QDir::toNativeSeparators(file.file);
        notes << (file.keptAs.isEmpty()
                      ? UtilityGlobal::FormatText(foundation::ResTextOr("idMsgSettingsDamagedInPlace", SettingsDamagedInPlace),
                                                  QStringList{path})
                      : UtilityGlobal::FormatText(foundation::ResTextOr("idMsgSettingsDamaged", SettingsDamaged),
                                                  QStringList{path, QDir::toNativeSeparators(file.keptAs)}));
    }
    const QString text = notes.join(QStringLiteral("\n\n"));
    if (StartedByAutomation())
        foundation::WriteLog(text);
    else
        UtilityGlobal::ShowMessageBox(text, UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                      foundation::ProgramFileDescription());
}

void Application::CloseSplash()
{
    if (!m_splash)
        return;
    UtilityGlobal::SetBusyPointer(m_splash, false);
    delete m_splash.data();
}

void Application::SetupMainWindow()
{
    if (!m_initialised || !MainWindow())
        return;
    const vb::ResumeNext goOn(QStringLiteral("Application.SetupMainWindow"));
    MainWindowStartup* main = m_mainWindow;
    QWidget* window = m_mainWindowWidget;
    goOn([main] { main->InitMainWindow(); });
    goOn([main] {
        if (QComboBox* combo = main->cboFontSize())
            WindowServices::FillListControl(combo, QStringLiteral("fontsize"));
    });
    goOn([window] {
        UtilityGlobal::RestoreWindowPlacement(window, QStringLiteral("frmMainFrame"), UtilityGlobal::HKEY_CURRENT_USER,
                                              foundation::EditorRegistryKey(), false);
        if (UtilityGlobal::GetStateValue(QStringLiteral("Maximized")))
            UtilityGlobal::MaximizeWindow(window);
    });
    goOn([main] { main->RefreshPanelLayout(); });
    window->show();
    QCoreApplication::processEvents();
}

ReportResultConstants Application::Result() const
{
    return m_forwardedTo ? m_forwardedTo->Result() : m_result;
}

void Application::Quit()
{
    m_running = false;
    m_initialised = false;
    emit Stopped();
}

void Application::StartupStepFailed(const vb::Error& error, const QString& source)
{
    if (!m_collectStepFailures) {
        shell::ShowRuntimeError(error, source);
        return;
    }
    vb::logError(error.number(), error.description(), source);
    if (!m_stepFailure)
        m_stepFailure = StepFailure{error.number(), error.description()};
}

void Application::StartupStepWarned(const vb::Error& error, const QString& source)
{
    if (!m_collectStepFailures) {
        shell::ShowRuntimeError(error, source);
        return;
    }
    vb::logError(error.number(), error.description(), source);
}

void Application::ReportSaved(const QString& fileName)
{
    if (m_startFileName.isEmpty() || UtilityGlobal::SameFile(fileName, m_startFileName))
        m_startReportSaved = true;
}

void Application::MainWindowUnloaded()
{
    m_mainWindow = nullptr;
    m_mainWindowWidget = nullptr;
    m_result = m_startReportSaved ? RRSAVE : RRCANCEL;
    Quit();
    releaseProcess();
}
