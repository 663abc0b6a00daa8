// The application object: language, the settings of its creation, Start
// with splash and forwarding, the modal wait, Quit and Result, errors.

#include "editor/shell/tests/StartupTestSupport.h"

#include "common/engine/tests/EngineTestSupport.h"

#include "editor/shell/tests/FakeReportWindow.h"

#include "common/engine/ReportPicture.h"
#include "common/engine/ui/UiLanguage.h"
#include "common/registry/Registry.h"
#include "common/utility/UtilityGlobal.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/UiTexts.h"
#include "common/testsupport/RecordingDialogProvider.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <sys/stat.h>

namespace {

using registry::Hive;

// The product key holds the language values. The editor key, from the same function with true,
// holds the editor's own settings such as window positions and Version.
const QString productKey = foundation::ProductRegistryKey(false);
const QString editorKey = foundation::ProductRegistryKey(true);

void clearValue(Hive hive, const QString& key, const QString& name)
{
    registry::deleteValue(hive, key, name);
}

using ApplicationStartTest = StartupTest;

TEST_F(ApplicationStartTest, LanguageTable)
{
    // A single application object serves every case, so Language() must read the registry on each
    // call rather than keep its first answer.
    Application app;
    const struct {
        int user;    // -1: no user value
        int machine; // -1: no machine value
        int expected;
    } cases[] = {{8, -1, 1}, {2, -1, 2}, {1, 2, 1}, {-1, 2, 2}, {-1, -1, 1}};
    for (const auto& c : cases) {
        // Both values are cleared before every case, so one case's writes do not carry into the
        // next.
        clearValue(Hive::CurrentUser, productKey, QStringLiteral("Language"));
        clearValue(Hive::LocalMachine, productKey, QStringLiteral("DefaultLanguage"));
        if (c.user >= 0)
            registry::write(Hive::CurrentUser, productKey, QStringLiteral("Language"), QVariant::fromValue(qint16(c.user)));
        if (c.machine >= 0)
            registry::write(Hive::LocalMachine, productKey, QStringLiteral("DefaultLanguage"),
                            QVariant::fromValue(qint16(c.machine)));
        EXPECT_EQ(app.Language(), c.expected) << c.user << " " << c.machine;
    }
    // Cleared again, so later tests see neither value.
    clearValue(Hive::CurrentUser, productKey, QStringLiteral("Language"));
    clearValue(Hive::LocalMachine, productKey, QStringLiteral("DefaultLanguage"));
}

TEST_F(ApplicationStartTest, CreationRoutesRecordedErrorsIntoTheLog)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EditorLog::instance().SetFolder(folder.path());
    // The current sink is replaced by an empty one. Only a sink laid down by the application's
    // creation can then carry the error into the log. The old sink is put back afterwards.
    const vb::ErrorSink before = vb::setErrorSink({});
    {
        Application app;
        // Error 13 is thrown inside ResumeNext under the procedure name "Report.Apply". The log
        // must then hold the text that ProcErrorText builds from that name, the number and its
        // standard description.
        vb::ResumeNext(QStringLiteral("Report.Apply"))([] { throw vb::Error(13); });
    }
    vb::setErrorSink(before);
    QFile file(EditorLog::instance().Path());
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    // The log folder is reset, because the temporary folder is removed when the test ends and
    // later tests must not write into it.
    EditorLog::instance().SetFolder(QString());
    EXPECT_TRUE(text.contains(foundation::ProcErrorText(QStringLiteral("Report.Apply"), 13, vb::Error::standardDescription(13))))
        << text.toStdString();
}

TEST_F(ApplicationStartTest, CreationLaysDownTheSettings)
{
    // Both hives lose the editor key, so every value checked below comes from this creation.
    registry::deleteKey(Hive::CurrentUser, editorKey);
    registry::deleteKey(Hive::LocalMachine, editorKey);
    {
        Application app;
        const QString positions = editorKey + QStringLiteral("\\Positions\\Forms\\frmMainFrame");
        const char* names[] = {"Left", "Top", "Height", "Width", "Maximized", "Minimized"};
        // The main frame is laid down as maximized, with zero for each coordinate and not
        // minimized.
        const int expected[] = {0, 0, 0, 0, 1, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(registry::read(Hive::CurrentUser, positions, QLatin1String(names[i]), -1).toInt(), expected[i])
                << names[i];
        EXPECT_EQ(registry::read(Hive::CurrentUser, editorKey, QStringLiteral("ExtMessageDebug"), -1).toInt(), 0);
        EXPECT_EQ(registry::read(Hive::CurrentUser, editorKey, QStringLiteral("AvailableMemory"), -1).toInt(), 8388608);
        EXPECT_FALSE(shell::ExtMessageDebug());
        // No installed version: nothing written.
        EXPECT_FALSE(registry::valueExists(Hive::CurrentUser, editorKey, QStringLiteral("Version")));
        // The language texts are loaded.
        EXPECT_FALSE(foundation::ResText(QStringLiteral("idPrgDescription1")).isEmpty());
    }

    // The installed settings version compares as numbers.
    const struct {
        const char* installed;
        bool written;
    } versions[] = {{"4.5", true}, {"5.0", false}, {"10.0", false}, {"4.10", true}};
    for (const auto& v : versions) {
        // The user value is cleared first, so a value written by the previous case does not count
        // as written now.
        clearValue(Hive::CurrentUser, editorKey, QStringLiteral("Version"));
        registry::write(Hive::LocalMachine, editorKey, QStringLiteral("Version"), QString::fromLatin1(v.installed));
        Application app;
        EXPECT_EQ(registry::valueExists(Hive::CurrentUser, editorKey, QStringLiteral("Version")), v.written) << v.installed;
        if (v.written) {
            EXPECT_EQ(registry::read(Hive::CurrentUser, editorKey, QStringLiteral("Version"), {}).toString(),
                      QStringLiteral("5.0"));
        }
    }
    clearValue(Hive::LocalMachine, editorKey, QStringLiteral("Version"));
    clearValue(Hive::CurrentUser, editorKey, QStringLiteral("Version"));

    // A user value of 1 turns ExtMessageDebug on at the next creation, which reads it from the
    // registry.
    registry::write(Hive::CurrentUser, editorKey, QStringLiteral("ExtMessageDebug"), QVariant::fromValue(qint16(1)));
    {
        Application app;
        EXPECT_TRUE(shell::ExtMessageDebug());
    }
    clearValue(Hive::CurrentUser, editorKey, QStringLiteral("ExtMessageDebug"));
}

TEST_F(ApplicationStartTest, FirstStartShowsSplashAndSetsTheWindowUp)
{
    Application app;
    QString none;
    // A non-modal start with no file returns once the start is done.
    app.Start(0, none);
    FakeMainWindow* main = mainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->initCalls, 1);
    EXPECT_TRUE(main->splashSeenAtInit);
    EXPECT_TRUE(main->splashEnabledAtInit); // a click can still hide it
    EXPECT_FALSE(main->enabledAtInit); // disabled until the start is done
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(SplashIsShown());
    // The panel is set to page 9 once for each Start, unlike the window's set-up.
    EXPECT_EQ(main->panelPages, std::vector<int>{9});
    EXPECT_GT(main->cboFontSize()->count(), 0); // the value list "fontsize"
    EXPECT_TRUE(app.IsRunning());
    // A non-modal start has no outcome yet.
    EXPECT_EQ(app.Result(), RRNOTREADY);

    // A second start neither shows the splash nor sets the window up again.
    app.Start(0, none);
    EXPECT_EQ(main->initCalls, 1);
    // initCalls stays at 1 while the page is set a second time.
    EXPECT_EQ(main->panelPages, (std::vector<int>{9, 9}));
}

TEST_F(ApplicationStartTest, StartOnASecondObjectIsForwardedWithoutSplash)
{
    Application first;
    Application second;
    // The first object created becomes the application. The second forwards its Start to it.
    EXPECT_EQ(TheApplicationIfAny(), &first);
    QString none;
    second.Start(0, none);
    ASSERT_TRUE(mainWindow());
    EXPECT_FALSE(mainWindow()->splashSeenAtInit);
    // Running belongs to the first object. The forwarding object never counts as running.
    EXPECT_TRUE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());

    // After Quit the next start sets the window up again.
    first.Quit();
    EXPECT_FALSE(first.IsRunning());
    // Quit clears initialisation, so the next Start calls the window's set-up a second time and
    // shows the splash again.
    EXPECT_FALSE(first.IsInitialised());
    first.Start(0, none);
    EXPECT_EQ(mainWindow()->initCalls, 2);
    EXPECT_TRUE(mainWindow()->splashSeenAtInit);
}

TEST_F(ApplicationStartTest, ModalStartReturnsWhenTheEditorCloses)
{
    // The report of the start is saved under the name it was started with,
    // under another name of the same file, or another report is saved.
    const struct {
        const char* savedAs;
        ReportResultConstants result;
    } cases[] = {
        {nullptr, RRCANCEL},
        {"/r/report.tlp", RRSAVE},
        {"/r/sub/../report.tlp", RRSAVE},
        {"/r/other.tlp", RRCANCEL},
        {"/r/Report.tlp", RRCANCEL},
    };
    // Names are compared after resolving "..", so "/r/sub/../report.tlp" matches "/r/report.tlp".
    // The comparison is case-sensitive, so "/r/Report.tlp" counts as another report and gives
    // RRCANCEL, as no save does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedAs ? c.savedAs : "not saved");
        Application app;
        QString file = QStringLiteral("/r/report.tlp");
        QTimer poll;
        // The lambda runs from the poll timer once the start is done, while Start(1, ...) below is
        // blocked in its modal wait. Saving and closing therefore both happen inside that wait.
        whenStartDone(poll, [&] {
            if (c.savedAs)
                app.ReportSaved(QString::fromUtf8(c.savedAs));
            mainWindow()->close();
        });
        // Modal start: this call returns only after the main window is closed.
        app.Start(1, file, true);
        EXPECT_FALSE(app.IsRunning());
        EXPECT_EQ(app.Result(), c.result);
        EXPECT_EQ(TheApplicationIfAny(), nullptr); // the unload lets it go
    }
}

// What the creation and the start lay down is in the registry's file once
// the start is done, also while a modal start waits for the editor to close.
TEST_F(ApplicationStartTest, SettingsAreInTheFileWhenTheStartIsDone)
{
    const QString positions = editorKey + QStringLiteral("\\Positions\\Forms\\frmMainFrame");
    const QString openAuto = editorKey + QStringLiteral("\\OpenAuto");
    // reset drops the cached registry so both values are read back from the hive file. It gives
    // true only once the maximized position and the OpenAuto page 9 are on disk.
    const auto inFile = [&] {
        registry::reset(); // what follows is read from the file
        return registry::read(Hive::CurrentUser, positions, QStringLiteral("Maximized"), -1).toInt() == 1
            && registry::read(Hive::CurrentUser, openAuto, QStringLiteral("Properties"), -1).toInt() == 9;
    };
    for (const int modal : {0, 1}) {
        SCOPED_TRACE(modal);
        registry::deleteKey(Hive::CurrentUser, editorKey);
        // Fails at once if earlier settings survived the delete, which would make the later check
        // prove nothing.
        ASSERT_FALSE(inFile());
        Application app;
        QString none;
        bool inFileWhileWaiting = false;
        QTimer poll;
        if (modal == 1) {
            whenStartDone(poll, [&] {
                // Read inside the modal wait and before the close, so the file must be written
                // before the wait begins.
                inFileWhileWaiting = inFile();
                mainWindow()->close();
            });
        }
        app.Start(modal, none, true);
        if (modal == 1) {
            EXPECT_TRUE(inFileWhileWaiting);
        } else {
            EXPECT_TRUE(inFile());
            // The non-modal start leaves the window open. It is closed here for the next pass.
            mainWindow()->close();
        }
    }
}

TEST_F(ApplicationStartTest, ForwardingObjectReportsTheOutcome)
{
    Application first;
    Application second;
    QString none;
    QTimer poll;
    whenStartDone(poll, [&] { mainWindow()->close(); });
    // The forwarding object's modal start waits for the close. With no report saved, it and the
    // first object both report RRCANCEL.
    second.Start(1, none, true);
    EXPECT_EQ(second.Result(), RRCANCEL);
    EXPECT_EQ(first.Result(), RRCANCEL);
}

TEST_F(ApplicationStartTest, QuitEndsAModalStartOfAForwardingObject)
{
    Application first;
    Application second;
    QString none;
    // Quit once the start is done and the modal wait has begun.
    QTimer poll;
    whenStartDone(poll, [&] { first.Quit(); });
    // Quit on the first object ends the modal wait of the second object's start, so this call
    // returns although the window stays open.
    second.Start(1, none, true);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_EQ(second.Result(), RRNOTREADY); // Quit alone settles no outcome
    // Quit closes no window.
    ASSERT_TRUE(mainWindow());
    EXPECT_TRUE(mainWindow()->isVisible());
}

TEST_F(ApplicationStartTest, StartErrorsAreShownLoggedAndRaisedForAutomation)
{
    // A factory that returns no window makes the start fail with error 91.
    Application::SetMainWindowFactory([]() -> MainWindowStartup* { return nullptr; });
    Application app;
    QString none;
    app.Start(0, none, true);
    // Interactively the failure is one message box, and its third argument carries the error
    // number.
    ASSERT_EQ(dialogs.callsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("MessageBox"))[0].args.at(2).toString(), QStringLiteral("91"));

    // Quit clears the state, so the next Start runs the whole start again.
    app.Quit();
    Application::SetStartedByAutomation(true);
    try {
        app.Start(0, none, true);
        ADD_FAILURE() << "no error raised";
    } catch (const vb::Error& error) {
        // For a client the number is raised as 0x80040000 + 91 = 0x8004005B, the translation that
        // AutomationErrorNumber gives.
        EXPECT_EQ(quint32(error.number()), 0x8004005Bu);
        EXPECT_EQ(error.source(), QStringLiteral("Editor:Start"));
    }
    // The client hears of it; no box holds its call up.
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("MessageBox")).size(), 1u);
}

TEST_F(ApplicationStartTest, AFailedStartupStepIsShownOrRaisedForAutomationWhenTheEditorIsUp)
{
    // Raised for a client, this number becomes 0x80040000 + 35602 while its description stays the
    // same.
    const vb::Error failure(35602, QStringLiteral("Key 'QUIT' is not unique in the toolbar"));
    for (const bool automation : {false, true}) {
        SCOPED_TRACE(automation);
        Application::SetStartedByAutomation(automation);
        Application app;
        QString none;
        app.Start(0, none, true);
        ASSERT_TRUE(mainWindow());
        // The same window is set up again after Quit, now with a failing step.
        app.Quit();
        mainWindow()->startupStep = [&] { throw failure; };
        // Cleared, so panelPages shows whether the start went on after the failing step.
        mainWindow()->panelPages.clear();
        dialogs.calls.clear();
        QStringList logged;
        // The sink collects each error with its source, number and description, to show what the
        // failing step logs.
        const vb::ErrorSink sink = vb::setErrorSink([&](int number, const QString& description, const QString& source) {
            logged << QStringLiteral("%1 %2 %3").arg(source).arg(number).arg(description);
        });
        std::optional<vb::Error> raised;
        try {
            app.Start(0, none, true);
        } catch (const vb::Error& error) {
            raised = error;
        }
        vb::setErrorSink(sink);

        // The value 2 shows the set-up ran again after Quit. The window being visible and enabled
        // shows the failure did not stop the start.
        EXPECT_EQ(mainWindow()->initCalls, 2);
        EXPECT_EQ(mainWindow()->panelPages, std::vector<int>{9}) << "the start goes on after the step";
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_TRUE(mainWindow()->isEnabled());
        const auto boxes = dialogs.callsOf(QStringLiteral("ShowMessage"));
        // Interactively the step's failure goes through ShowMessage. MessageBox is not used at
        // all.
        EXPECT_TRUE(dialogs.callsOf(QStringLiteral("MessageBox")).empty());
        ASSERT_EQ(raised.has_value(), automation);
        if (automation) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(quint32(raised->number()), 0x80040000u + 35602u);
            EXPECT_EQ(raised->source(), QStringLiteral("Editor:Start"));
            EXPECT_EQ(raised->description(), failure.description());
            // The log names the step's procedure, frmMainFrame.InitMainWindow, while the raised
            // error's source is Editor:Start.
            EXPECT_TRUE(logged.contains(QStringLiteral("frmMainFrame.InitMainWindow 35602 ") + failure.description()))
                << logged.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].args.at(1).toString().contains(failure.description()));
        }
        mainWindow()->close();
    }
}

// Records, with each message box, whether the editor was ready behind it.
class ReadinessRecorder : public UtilityGlobal::RecordingDialogProvider {
public:
    // Before recording the call, notes whether the splash was gone and the main window was visible
    // and enabled. With no application or no main window it records false.
    int messageBox(const QString& prompt, int buttons, const QString& title) override
    {
        QWidget* main = TheApplicationIfAny() && TheApplicationIfAny()->MainWindow()
            ? TheApplicationIfAny()->MainWindow()->Window()
            : nullptr;
        readyBehind.push_back(!SplashIsShown() && main && main->isVisible() && main->isEnabled());
        // The base records the call and gives its answer.
        return RecordingDialogProvider::messageBox(prompt, buttons, title);
    }
    std::vector<bool> readyBehind;
};

// An editor started interactively or for an automation client, its report
// windows opening through the engine and its boxes recorded.
struct RecordedStart {
    // asked() runs in the initialiser of automation, the first member. SetStartedByAutomation is
    // therefore set before the Application member is built.
    explicit RecordedStart(bool automation)
        : automation(asked(automation))
    {
        // Report windows open through the engine, and Install hooks them into this application
        // once it exists.
        windows.nextOutcome = FakeReportWindow::Outcome::Engine;
        windows.Install(*app);
    }
    static bool asked(bool automation)
    {
        Application::SetStartedByAutomation(automation);
        return automation;
    }

    const bool automation;
    ReadinessRecorder recorder;
    // Declared before app, so the recorder catches boxes from the creation on. Members are
    // destroyed in reverse order, so the application is gone before the provider is restored.
    UtilityGlobal::ScopedDialogProvider scoped{&recorder};
    std::unique_ptr<Application> app = std::make_unique<Application>();
    FakeReportWindows windows;
};

// Pictures an open leaves as placeholders, and pictures beside the report
// left out as their side file is a pipe, are told over the enabled editor;
// a client's Start answers first and the box follows.
TEST_F(ApplicationStartTest, PicturesNotShownAreToldAfterAnAutomationStartHasAnswered)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("pictures.tlp"));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(enginetest::pictureReportXml(2, 150));
    file.close();
    const QString piped = dir.filePath(QStringLiteral("piped.tlp"));
    ASSERT_TRUE(QFile::copy(report, piped));
    // The side file piped.tlx is a named pipe, so it is left out and named in the box.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("piped.tlx"))).constData(), 0600), 0);
    // The global budget is saved and restored after the loop, so other tests keep it.
    const qint64 budget = engine::PictureDecoder::pixelBudget();
    const struct {
        QString report;
        qint64 budget;
        QString told; // besides the report's name
    } cases[] = {
        {report, 25000, QString()}, // one 150 x 150 picture, not two
        {piped, 0, dir.filePath(QStringLiteral("piped.tlx"))},
    };
    for (const auto& c : cases) {
        // A budget of 25000 pixels fits one 150 x 150 picture (22500) but not two (45000), so the
        // second stays a placeholder.
        engine::PictureDecoder::setPixelBudget(c.budget);
        for (const bool automation : {false, true}) {
            SCOPED_TRACE(automation);
            SCOPED_TRACE(c.report.toStdString());
            RecordedStart start(automation);
            ReadinessRecorder& recorder = start.recorder;
            std::unique_ptr<Application>& app = start.app;
            QString fileName = c.report;
            app->Start(0, fileName, false);
            // Interactively the box comes during Start. For a client Start answers first, and the
            // box follows from the event loop.
            EXPECT_EQ(recorder.callsOf(QStringLiteral("MessageBox")).size(), automation ? 0u : 1u) << "during the call";
            QCoreApplication::processEvents();
            const auto boxes = recorder.callsOf(QStringLiteral("MessageBox"));
            ASSERT_EQ(boxes.size(), 1u);
            const QString text = boxes[0].args.at(0).toString();
            EXPECT_TRUE(text.contains(c.report)) << text.toStdString();
            EXPECT_TRUE(text.contains(c.told)) << text.toStdString();
            EXPECT_EQ(recorder.readyBehind, std::vector<bool>{true}) << "told over the enabled editor, the splash gone";
            mainWindow()->close();
            // The application is destroyed before the next pass creates another.
            app.reset();
        }
    }
    engine::PictureDecoder::setPixelBudget(budget);
}

TEST_F(ApplicationStartTest, AFileThatCannotBeOpenedIsToldOnceAndRaisedForAutomation)
{
    const QString missing = QStringLiteral("/nonexistent/x.tlp");
    for (const bool automation : {false, true}) {
        SCOPED_TRACE(automation);
        RecordedStart start(automation);
        ReadinessRecorder& recorder = start.recorder;
        std::unique_ptr<Application>& app = start.app;
        FakeReportWindows& windows = start.windows;
        QString fileName = missing;
        bool raised = false;
        try {
            app->Start(0, fileName, false);
        } catch (const vb::Error& error) {
            raised = true;
            // Error 30001, translated for the client: 0x80040000 + 30001.
            EXPECT_EQ(quint32(error.number()), 0x80040000u + 30001u);
            EXPECT_EQ(error.source(), QStringLiteral("Editor:Start"));
            EXPECT_TRUE(error.description().contains(missing)) << error.description().toStdString();
            // The engine's reason, in the user's language.
            const QString reason = engine::UiLanguage() == QLatin1String("de") ? QStringLiteral("gibt es nicht")
                                                                               : QStringLiteral("does not exist");
            EXPECT_TRUE(error.description().contains(reason)) << error.description().toStdString();
        }
        EXPECT_EQ(raised, automation);
        // Start leaves the caller's file name as it was handed in.
        EXPECT_EQ(fileName, missing);
        // A client hears of it from its call, which no box may hold up.
        const auto boxes = recorder.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), automation ? 0u : 1u);
        if (!automation) {
            EXPECT_TRUE(boxes[0].args.at(0).toString().contains(missing)) << boxes[0].args.at(0).toString().toStdString();
            EXPECT_EQ(recorder.readyBehind, std::vector<bool>{true}) << "told over the enabled editor, the splash gone";
        }
        // The editor is usable all the same.
        ASSERT_TRUE(mainWindow());
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_TRUE(mainWindow()->isEnabled());
        // No report window was loaded, although the editor is up.
        EXPECT_EQ(windows.Loaded(), 0);
        mainWindow()->close();
        app.reset();
    }
}

// An automation client's file name with line breaks and other control
// characters in it is logged on the lines of the start, each one line, the
// name's control characters escaped: it adds no line of its own to the log.
TEST_F(ApplicationStartTest, ANameHandedToStartIsLoggedWithItsControlCharactersEscaped)
{
    QTemporaryDir logFolder;
    EditorLog::instance().SetFolder(logFolder.path());
    RecordedStart start(true);
    const QString forged = QStringLiteral("13-12-2026 08:34:40 Report saved");
    // The name carries a line break, a carriage return, an escape sequence and a tab. Logged raw,
    // it would add a line that starts with the forged text.
    QString fileName = QStringLiteral("/nonexistent/a\n") + forged + QStringLiteral("\r\x1b[2K\tb.tlp");
    EXPECT_THROW(start.app->Start(0, fileName, false), vb::Error);
    QFile file(EditorLog::instance().Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EditorLog::instance().SetFolder(QString());
    mainWindow()->close();
    start.app.reset();

    // Each control character appears as its backslash escape, and ESC is written in upper-case
    // hex.
    const QString escaped = QStringLiteral("/nonexistent/a\\n") + forged + QStringLiteral("\\r\\x1B[2K\\tb.tlp");
    EXPECT_TRUE(log.contains(QStringLiteral("Open report '%1'").arg(escaped).toUtf8())) << log.constData();
    EXPECT_FALSE(log.contains('\x1b'));
    // Every line ends where the editor ended it, and none is the name's.
    const QList<QByteArray> lines = log.split('\n');
    // Each log line ends in CR LF, so splitting at LF leaves an empty last piece.
    EXPECT_TRUE(lines.last().isEmpty());
    for (const QByteArray& line : lines.first(lines.size() - 1)) {
        // One CR per line, at its end. A raw CR from the name would add a second one.
        EXPECT_TRUE(line.endsWith('\r') && line.count('\r') == 1) << line.constData();
        EXPECT_FALSE(line.startsWith(forged.toUtf8())) << line.constData();
        if (line.contains("Report saved")) {
            EXPECT_TRUE(line.contains(escaped.toUtf8())) << line.constData();
        }
    }
}

// A damaged settings file starts the editor with the default settings: the
// user is told once, over the enabled editor and in the chosen language,
// which file it was and where its damaged copy is kept (the user's file is
// set aside by the start's first write; the machine's, never written, stays
// where it is). An automation client's start is not held up by a box: the
// log says it.
TEST_F(ApplicationStartTest, ADamagedSettingsFileIsToldOnceNamingWhereItIsKept)
{
    QTemporaryDir logFolder;
    ASSERT_TRUE(logFolder.isValid());
    // A hive file that stops inside its elements, so it is not well-formed XML.
    const QByteArray broken = "<registry hive=\"HKCU\"><key name=\"Software\">";
    // One byte over the size limit makes a file count as damaged too, whatever it holds.
    const QByteArray oversized(registry::MaxHiveBytes + 1, ' ');
    const struct {
        const char* what;
        Hive hive;
        QByteArray bytes;
        bool keptAside;
    } damages[] = {
        {"the user's file, no XML", Hive::CurrentUser, broken, true},
        {"the user's file, too large", Hive::CurrentUser, oversized, true},
        {"the machine's file, no XML", Hive::LocalMachine, broken, false},
    };
    const struct {
        int language; // the machine's default, as the user's settings are lost
        const char* damaged;
        const char* kept;
        const char* inPlace;
    } languages[] = {
        {1, "ist beschädigt", "ist als", "bleibt unverändert"},
        {2, "is damaged", "is kept as", "is left as it is"},
    };
    // The settings of the other tests come back when this one is done.
    std::vector<std::pair<QString, std::optional<QByteArray>>> before;
    // Both hive files are saved as bytes, or as absent, so they can be put back at the end.
    for (const Hive hive : {Hive::CurrentUser, Hive::LocalMachine}) {
        QFile file(registry::hiveFile(hive));
        before.emplace_back(file.fileName(), file.open(QIODevice::ReadOnly) ? std::optional(file.readAll()) : std::nullopt);
    }
    for (const auto& damage : damages) {
        for (const auto& language : languages) {
            for (const bool automation : {false, true}) {
                SCOPED_TRACE(damage.what);
                SCOPED_TRACE(language.language);
                SCOPED_TRACE(automation);
                const QString file = registry::hiveFile(damage.hive);
                // The language is chosen in the settings file that is sound.
                registry::deleteKey(Hive::LocalMachine, productKey);
                registry::deleteValue(Hive::CurrentUser, productKey, QStringLiteral("Language"));
                if (damage.hive == Hive::CurrentUser)
                    ASSERT_TRUE(registry::write(Hive::LocalMachine, productKey, QStringLiteral("DefaultLanguage"),
                                                QVariant::fromValue(qint16(language.language))));
                else
                    ASSERT_TRUE(registry::write(Hive::CurrentUser, productKey, QStringLiteral("Language"),
                                                QVariant::fromValue(qint16(language.language))));
                // Copies kept by earlier passes are removed, so the check below sees only this
                // pass's copy.
                for (const QString& kept : QDir(QFileInfo(file).absolutePath()).entryList({QFileInfo(file).fileName() + ".corrupt*"}))
                    ASSERT_TRUE(QFile::remove(QFileInfo(file).dir().filePath(kept)));
                QFile damaged(file);
                ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(damaged.write(damage.bytes), damage.bytes.size());
                damaged.close();
                // reset makes the next creation read the damaged file from disk.
                registry::reset();
                EditorLog::instance().SetFolder(logFolder.path());
                QFile::remove(EditorLog::instance().Path());

                std::optional<RecordedStart> start(std::in_place, automation);
                // Two starts of one application show that the damage is told only once.
                for (int i = 0; i < 2; ++i) {
                    QString none;
                    start->app->Start(0, none, true);
                    QCoreApplication::processEvents();
                }
                QFile logFile(EditorLog::instance().Path());
                const QString logged = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
                EditorLog::instance().SetFolder(QString());
                const auto boxes = start->recorder.callsOf(QStringLiteral("MessageBox"));
                ASSERT_EQ(boxes.size(), automation ? 0u : 1u) << "once, and never for a client";
                const QString told = automation ? logged : boxes[0].args.at(0).toString();
                const auto& words = language;
                EXPECT_TRUE(told.contains(file)) << told.toStdString();
                EXPECT_TRUE(told.contains(QString::fromUtf8(words.damaged))) << told.toStdString();
                // The user's file is set aside as its name plus ".corrupt", and that name is
                // quoted in the message.
                if (damage.keptAside) {
                    EXPECT_TRUE(told.contains(QString::fromUtf8(words.kept))) << told.toStdString();
                    const QString kept = file + QStringLiteral(".corrupt");
                    EXPECT_TRUE(told.contains(QLatin1Char('\'') + kept + QLatin1Char('\''))) << told.toStdString();
                    QFile keptFile(kept);
                    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
                    EXPECT_TRUE(keptFile.readAll() == damage.bytes) << "the kept copy is the damaged file";
                } else {
                    EXPECT_TRUE(told.contains(QString::fromUtf8(words.inPlace))) << told.toStdString();
                    QFile left(file);
                    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
                    EXPECT_TRUE(left.readAll() == damage.bytes) << "the damaged file stays untouched";
                }
                if (!automation) {
                    EXPECT_EQ(start->recorder.readyBehind, std::vector<bool>{true}) << "told over the enabled editor";
                }
                mainWindow()->close();
                start.reset();
                // The next case starts from sound settings.
                QFile::remove(file);
                registry::reset();
                registry::deleteValue(Hive::CurrentUser, productKey, QStringLiteral("Language"));
                for (const QString& kept : QDir(QFileInfo(file).absolutePath()).entryList({QFileInfo(file).fileName() + ".corrupt*"}))
                    QFile::remove(QFileInfo(file).dir().filePath(kept));
                registry::reset();
            }
        }
    }
    // The saved hive files are written back. A file that was absent before stays removed.
    for (const auto& [name, bytes] : before) {
        QFile::remove(name);
        QFile file(name);
        if (bytes) {
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size());
        }
    }
    registry::reset();
}

// 0x80040000 is added to numbers from 1 to 65534, so 5 gives 0x80040005. The values 0 and 65535
// and negative numbers pass unchanged. An already translated number is below zero as a signed
// value, so it passes too.
TEST(ApplicationRulesTest, AutomationErrorNumbers)
{
    EXPECT_EQ(quint32(shell::AutomationErrorNumber(5)), 0x80040005u);
    EXPECT_EQ(quint32(shell::AutomationErrorNumber(65534)), 0x8004FFFEu);
    EXPECT_EQ(shell::AutomationErrorNumber(0), 0);
    EXPECT_EQ(shell::AutomationErrorNumber(65535), 65535);
    EXPECT_EQ(shell::AutomationErrorNumber(-7), -7);
    // Already translated: raised unchanged by a forwarding object.
    EXPECT_EQ(shell::AutomationErrorNumber(shell::AutomationErrorNumber(91)), shell::AutomationErrorNumber(91));
}

// Dotted parts compare as numbers one by one. 4.10 is below 5.0, while 10.0, 5 and 5.0.1 are not.
TEST(ApplicationRulesTest, VersionsCompareAsNumbers)
{
    EXPECT_TRUE(shell::VersionBelow(QStringLiteral("4.5"), QStringLiteral("5.0")));
    EXPECT_FALSE(shell::VersionBelow(QStringLiteral("10.0"), QStringLiteral("5.0")));
    EXPECT_FALSE(shell::VersionBelow(QStringLiteral("5"), QStringLiteral("5.0")));
    EXPECT_TRUE(shell::VersionBelow(QStringLiteral("4.10"), QStringLiteral("5.0")));
    EXPECT_FALSE(shell::VersionBelow(QStringLiteral("5.0.1"), QStringLiteral("5.0")));
}

} // namespace
