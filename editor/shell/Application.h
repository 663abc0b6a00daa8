#pragma once
// The editor's application object: one for the process (TheApplication),
// serving every window. This part holds the editor options and the
// language; start-up, reports and the automation members join it.

#include "editor/foundation/EditorOptions.h"
#include "editor/session/EditorSession.h"

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class MainWindowStartup;
class QWidget;
class ReportWindowApi;
namespace vb {
class Error;
class ResumeNext;
}

// What a modal Start tells its client when the editor was closed.
enum ReportResultConstants : int { RRNOTREADY = 0, RRSAVE = 1, RRCANCEL = 2 };

class Application : public QObject, public EditorOptionStore {
    Q_OBJECT
public:
    // What the application calls in other parts of the editor. The engine
    // settings go to the process's report engine from the start; the main
    // window installs the members it serves when it loads. A member left
    // empty does nothing.
    struct Hooks {
        std::function<void()> checkForUpdate;         // the main window's update check
        std::function<void()> updateRecentFilesMenu;  // re-read the recent files under the new maximum
        std::function<void()> refreshVisiblePreviews; // every report window that shows its preview
        std::function<void()> applyOptions;           // push the options into the open windows
        std::function<QVariant(const QString&)> getEngineSetting;
        std::function<void(const QString&, const QVariant&)> setEngineSetting;
        // Report windows (ApplicationOpenReport.cpp): the main window makes
        // them, lists the loaded ones, and keeps the active one.
        std::function<ReportWindowApi*()> createReportWindow;
        std::function<QList<ReportWindowApi*>()> reportWindows;
        std::function<ReportWindowApi*()> activeEditor;
        std::function<void(ReportWindowApi*)> setActiveEditor;
        // Fills the main window's font-name box with the fonts of a printer.
        std::function<void(const QString& printerName)> fillFontNames;
    };

    // The application serves the options of its session (the program's
    // session when none is given) unless another one already does.
    explicit Application(QObject* parent = nullptr);
    explicit Application(EditorSession& session, QObject* parent = nullptr);
    ~Application() override;

    // The session whose report windows the application opens.
    EditorSession& Session() const { return m_session; }

    // Installs the hooks; returns the previous ones.
    Hooks SetHooks(Hooks hooks);
    const Hooks& GetHooks() const { return m_hooks; }

    // Options by key (any case; the 31 keys of EditorOptionTable). Another
    // name is one of the report engine's global settings.
    QVariant GetOption(const QString& name) const override;
    // Stores an option (converted to its type; a value that does not
    // convert throws vb::Error and changes nothing), saves all of them and
    // applies them; another name goes to the engine and refreshes the shown
    // previews, writing nothing to the registry.
    void SetOption(const QString& name, const QVariant& value) override;
    // Reads every option (missing ones take their default) and applies them.
    void LoadOptions();
    // Writes every option (a failing write is skipped) and applies them.
    void SaveOptions();
    // Makes the options visible in every loaded window.
    void ApplyOptions();

    // The option record, read by the windows; written only through the
    // members above.
    const EditorOptions& Options() const { return m_options; }

    // The user interface language: 1 German, 2 English. The getter reads the
    // user's "Language" (default the machine's "DefaultLanguage", default 1;
    // a stored 8 is 1) as every program of the product reads it, without
    // writing; the setter stores it and reloads the language texts and
    // value lists.
    static qint16 Language();
    void SetLanguage(qint16 language);

    // --- Start-up and automation (ApplicationStart.cpp) ---

    // Opens the editor's main window (set up with the splash at the first
    // start after creation or Quit) and, when FileName is not empty, the
    // report; FileName then holds the name the engine reports. Modal 1
    // returns only when the editor was closed or Quit was called. A call on
    // another object than TheApplication is passed on to it without splash.
    // Errors are shown and logged; in a process started by an automation
    // client they are logged and thrown again as vb::Error with source
    // "Editor:Start" instead of shown, so no box holds the client's call.
    void Start(int Modal, QString& FileName, bool NoSplash = false, bool OpenAsTemplate = false,
               bool ShowPreview = false);
    // Ends a modal Start and marks the main window for a fresh set-up.
    void Quit();
    // RRNOTREADY until the editor of a Start closes: then RRSAVE when the
    // report of that Start was saved, else RRCANCEL.
    // An object that passed its Start on reports the outcome of the object
    // that ran it.
    ReportResultConstants Result() const;
    // The report windows tell the application a report was saved.
    void ReportSaved(const QString& fileName);
    // A step of the main window's start-up failed: the runtime-error box
    // shows it. During the Start of an automation client, whose call no box
    // may hold up, it is logged instead and that Start raises the first
    // such error once the editor is shown.
    void StartupStepFailed(const vb::Error& error, const QString& source);
    // A start-up step whose failure leaves the start whole (a side part such
    // as the object library that does not load): shown as StartupStepFailed
    // shows it, only logged for an automation client, whose Start answers
    // what happened to the start.
    void StartupStepWarned(const vb::Error& error, const QString& source);

    bool IsRunning() const { return m_running; }
    bool IsInitialised() const { return m_initialised; }
    // The "ExtMessageDebug" switch and the default printer, as read when
    // the settings were laid down.
    bool ExtMessageDebug() const { return m_extMessageDebug; }
    QString DefaultPrinterName() const { return m_defaultPrinterName; }
    // The main window while it is loaded.
    MainWindowStartup* MainWindow() const;

    // Lays the settings down and loads the documents; once per object.
    void Initialize();
    void InitializeSettings();
    void SetupMainWindow();

    // Opening a report (an open file only brings its window forward) and a
    // new report window; see ApplicationOpenReport.cpp. A file that cannot
    // be opened is logged with the reason and told to the user in one
    // message per batch, after its last file (an automation client's Start
    // raises it instead).
    bool OpenReport(QString& FileName, bool OpenAsTemplate, bool ShowPreview, QObject* parentReport = nullptr);
    // Opens the names of a hand-over one after the other as one batch. Empty
    // names are skipped; names of no file are logged in one line and told to
    // the user together with the files that fail to open.
    void OpenHandedOverReports(const QStringList& names, bool showPreview);
    // One report of a batch, with the way it opens.
    struct ReportToOpen {
        QString fileName;
        bool asTemplate = false;
        bool showPreview = false;
    };
    // Opens existing regular files one after the other as one batch, each
    // as it asks: the session's BatchOpening is set for all but the last and cleared
    // however the batch ends. Names of no file are logged in one line and
    // told to the user with the files that fail to open. A batch of two
    // files or more shows its progress with a Cancel: a cancel keeps the
    // reports already open, opens no more and gives false.
    bool OpenReports(const QList<ReportToOpen>& reports);
    // A batch cancelled between its files ends (see OpeningProgress): the
    // session's BatchOpening is cleared and the reports already open get
    // the batch's closing work.
    void EndCancelledBatch();
    void NewReportWindow();
    // The report window the side panel and the grid show, or none.
    ReportWindowApi* ActiveEditor() const;
    // The loaded report windows, in the order the main window keeps them.
    QList<ReportWindowApi*> ReportWindows() const;

    // The recent files under the product key's "Editor\RecentFiles", the
    // most recent first (ApplicationRecentFiles.cpp). Paths are kept whole
    // (a ";" in a path survives); entries that are empty or whose file is
    // gone are dropped.
    QStringList GetRecentFiles() const;
    void SetRecentFiles(const QStringList& Files);
    void AddRecentFile(const QString& FileName);

    // The main window of the program; the program installs the factory.
    using MainWindowFactory = std::function<MainWindowStartup*()>;
    static void SetMainWindowFactory(MainWindowFactory factory);
    // Loads the property catalogue with the language documents (the
    // property model installs it).
    static void SetPropertyCatalogLoader(std::function<bool()> loader);
    // Loads it through the installed loader; false without one.
    static bool RunPropertyCatalogLoader();
    // True in a process started for an automation client: Start errors then
    // reach the caller.
    static void SetStartedByAutomation(bool automation);
    static bool StartedByAutomation();

    // The main window was closed (its unload): Quit, settle the Result and
    // let TheApplication go.
    void MainWindowUnloaded();

Q_SIGNALS:
    // Quit was called: a modal Start stops waiting.
    void Stopped();

private:
    // The process's one application (this one when there is none yet),
    // and letting it go when this one is it.
    Application& claimProcess();
    void releaseProcess();

    void CreationSteps();
    void StartSteps(int Modal, QString& FileName, bool NoSplash, bool OpenAsTemplate, bool ShowPreview);
    void CloseSplash();
    void ReleaseDocuments();
    // Settings files found damaged since the last time, each said once: in
    // a box, or in the log when an automation client started the program
    // (a box would hold up its call).
    void tellDamagedSettings();

    bool m_running = false;
    bool m_initialised = false;
    bool m_settingsDone = false;
    bool m_startReportSaved = false;
    QString m_startFileName;
    ReportResultConstants m_result = RRNOTREADY;
    QPointer<Application> m_forwardedTo;

    // Read when the settings are laid down (shell::ExtMessageDebug and
    // shell::DefaultPrinterName tell those of the process's application).
    bool m_extMessageDebug = false;
    QString m_defaultPrinterName;
    // The main window the factory made at the first start, and the splash
    // of the running start. The process has one: its application keeps it.
    MainWindowStartup* m_mainWindow = nullptr;
    QPointer<QWidget> m_mainWindowWidget;
    QPointer<QWidget> m_splash;

    // The program's wiring, installed before any application is made.
    static inline MainWindowFactory s_mainWindowFactory;
    static inline std::function<bool()> s_propertyCatalogLoader;
    static inline bool s_startedByAutomation = false;

    EditorSession& m_session;
    Hooks m_hooks;
    // The work after an opened or refused file that no more files of its
    // batch follow: status text and busy pointer off, the side panel's
    // pages and the printer's fonts.
    void endOpening();
    // The same when a batch is under way and its last entry opened nothing
    // new (empty, or a file that is open already).
    void endPendingBatch();
    // Brings the window that shows the file to the front; false when none does.
    bool showOpenWindow(const QString& fileName);
    void releaseOpeningBusy();

    // Files that could not be opened and the reason the engine or the
    // window gave.
    struct OpenFailure {
        QString fileName;
        qint32 number = 0;
        QString reason;
    };
    void noteOpenFailure(const OpenFailure& failure);
    // Shows the failures noted since the last message in one message, and
    // the reports that opened with pictures not shown in another.
    void tellOpenFailures();
    static QString openFailureText(const QList<OpenFailure>& failures);
    // Steps of StartSteps: the main window made and the splash shown at the
    // first start; the file opened (what failed, for an automation
    // client); the side panel's pages the user chose.
    void startMainWindow(bool NoSplash, const vb::ResumeNext& goOn);
    std::optional<OpenFailure> openStartFile(QString& FileName, bool OpenAsTemplate, bool ShowPreview, bool automation);
    void showStartPanelPages();
    QList<OpenFailure> m_openFailures;
    // Reports that opened with pictures shown as placeholders, and how many.
    struct PicturesNotShown {
        QString fileName;
        int count = 0;
    };
    void notePicturesNotShown(const PicturesNotShown& note);
    static QString picturesNotShownText(const QList<PicturesNotShown>& notes);
    QList<PicturesNotShown> m_picturesNotShown;
    // Why reports opened without the pictures beside them, one sentence each.
    void notePicturesLeftOut(const QString& why);
    QStringList m_picturesLeftOut;
    // Reports that opened with values that did not fit their properties.
    struct BadValues {
        QString fileName;
        QStringList values;
    };
    void noteBadValues(const BadValues& note);
    static QString badValuesText(const QList<BadValues>& notes);
    QList<BadValues> m_badValues;
    // The failure of the last OpenReport call, if it failed.
    std::optional<OpenFailure> m_lastOpenFailure;
    // The Start of an automation client raises the failure of its file
    // instead of telling the user twice.
    bool m_raiseOpenFailures = false;
    // While Start shows the splash and sets the window up, failures wait to
    // be told over the enabled editor.
    bool m_deferOpenFailures = false;
    // The start-up step errors of an automation client's Start, raised by
    // it: collecting while true, the first one kept.
    struct StepFailure {
        qint32 number = 0;
        QString description;
    };
    bool m_collectStepFailures = false;
    std::optional<StepFailure> m_stepFailure;

    // The busy pointer and status text an opening switched on and a batch
    // keeps until its last file.
    bool m_openingBusy = false;
    // Files of a batch were opened and its closing work is still owed.
    bool m_openingBatch = false;
    EditorOptions m_options = EditorOptions::Defaults();
};

// The process's one Application: the first one created, else one made on
// first use.
Application& TheApplication();
// The first Application created, or nullptr.
Application* TheApplicationIfAny();
// Stores app as the process's one Application (Start of an object when
// none is stored), or forgets it with nullptr.
void SetTheApplication(Application* app);

// The application that serves a session's options, as a window handed the
// session asks for it: ServingApplication gives nullptr when none does,
// ApplicationOf the process's one then (made on demand, as a window made
// before any application is served).
Application* ServingApplication(const EditorSession& session);
Application& ApplicationOf(const EditorSession& session);

namespace shell {
// Loads the property catalogue, the value lists and the language texts of
// the current language (resources 1, 2, 4).
void LoadDocuments();
// Set up by the creation of the Application.
bool ExtMessageDebug();
QString DefaultPrinterName();
// Version texts compared part by part as numbers ("10.0" is not below "5.0").
bool VersionBelow(const QString& version, const QString& reference);
// The number an automation client sees: 1 to 65534 become &H80040000 + n
// (an object error), every other number stays.
qint32 AutomationErrorNumber(qint32 number);
} // namespace shell
