// Opening reports into report windows, new report windows, and applying
// the options to the loaded windows, with fake report windows.

#include "editor/shell/tests/FakeReportWindow.h"
#include "editor/session/EditorSession.h"
#include "editor/shell/tests/StartupTestSupport.h"

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ui/UiLanguage.h"
#include "common/utility/UtilityWindows.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/Start.h"
#include "editor/shell/StatusText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Starts a real Application for each test and then installs the fake report-window hooks, so every
// window an open creates is a FakeReportWindow. The panel page count is taken before the hooks go
// in, so pagesApplied counts only pages added by the tests. Status texts are captured through a
// show hook; the restore hook is left empty.
class OpenReportTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The capture is installed before Start, and the list is cleared after start-up, so each
        // test sees only the texts its own opens produce.
        previousStatusHooks = shell::SetStatusTextHooks({[this](const QString& text) { statusTexts.append(text); }, {}});
        QString none;
        app = std::make_unique<Application>();
        app->Start(0, none, true);
        ASSERT_NE(mainWindow(), nullptr);
        pagesAtStart = mainWindow()->panelPages.size();
        windows.Install(*app);
        statusTexts.clear();
    }
    void TearDown() override
    {
        // Resets the globals that tests change (picture pixel budget, log folder, batch flag,
        // status hooks), so one test's settings do not reach the next.
        engine::PictureDecoder::setPixelBudget(0);
        EditorLog::instance().SetFolder(QString());
        TheEditorSession().SetBatchOpening(false);
        shell::SetStatusTextHooks(previousStatusHooks);
        StartupTest::TearDown();
        app.reset();
    }
    QString makeFile(const QString& name)
    {
        // Opening for writing creates the file empty; it is closed when the QFile leaves scope, so
        // the path can be opened again at once.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    qsizetype pagesApplied() const { return mainWindow()->panelPages.size() - pagesAtStart; }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // makeFile creates the file first; it is then opened again to write the bytes.
        const QString path = makeFile(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The prompts of the message boxes shown so far.
    QStringList messages() const
    {
        QStringList prompts;
        // The first argument of each recorded MessageBox call is its prompt, in the order shown.
        for (const auto& call : dialogs.callsOf(QStringLiteral("MessageBox")))
            prompts << call.args.at(0).toString();
        return prompts;
    }
    // The log written from now on (a folder of this test's own).
    QString startLog()
    {
        // The log folder is set and created, and a first line is written so that the log file
        // exists and Path() names it before the test runs.
        EditorLog::instance().SetFolder(dir.filePath(QStringLiteral("log")));
        QDir().mkpath(dir.filePath(QStringLiteral("log")));
        EditorLog::instance().Write(QStringLiteral("start"), true);
        return EditorLog::instance().Path();
    }
    static QString readLog()
    {
        QFile file(EditorLog::instance().Path());
        // A log that cannot be opened reads as empty, so "contains" checks fail instead of
        // crashing.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Opens the files as one batch; nothing is told before its last file.
    void openBatch(const QStringList& files)
    {
        // StartEach runs the batch and calls this for each file. While the session still says the
        // batch is open, no message box may have appeared; everything must wait for the last file.
        Start::StartEach(app->Session(), files, [&](QString& fileName) {
            app->OpenReport(fileName, false, false);
            if (TheEditorSession().BatchOpening()) {
                EXPECT_TRUE(messages().isEmpty()) << "told before the batch ends";
            }
        });
    }

    QString pictureReport(const QString& name, int pictures, int side)
    {
        // The report holds the given number of pictures, each side pixels square.
        return writeFile(name, enginetest::pictureReportXml(pictures, side));
    }

    QTemporaryDir dir;
    std::unique_ptr<Application> app;
    FakeReportWindows windows;
    QStringList statusTexts;
    shell::StatusTextHooks previousStatusHooks;
    qsizetype pagesAtStart = 0;
};

TEST_F(OpenReportTest, OpenedReportBecomesActiveRecentAndShown)
{
    QString fileName = makeFile(QStringLiteral("a.tlp"));
    const QString given = fileName;
    // The two true arguments reach the window as "opened as new" and "with preview".
    EXPECT_TRUE(app->OpenReport(fileName, true, true));
    ASSERT_EQ(windows.windows.size(), 1u);
    FakeReportWindow& window = *windows.windows.front();
    EXPECT_EQ(windows.active, &window);
    EXPECT_TRUE(window.openedAsNew);
    EXPECT_TRUE(window.openedWithPreview);
    EXPECT_EQ(window.showCalls, 1);
    EXPECT_EQ(window.rulerPlacements, 1);
    EXPECT_GE(window.optionRuns, 1);
    EXPECT_EQ(app->GetRecentFiles().value(0), given);
    EXPECT_EQ(pagesApplied(), 1);
    // The fake's printer name is "Printer of " plus its file name, so this shows the font list was
    // filled once, from the opened window.
    EXPECT_EQ(windows.fontNameFills, QStringList{QStringLiteral("Printer of ") + given});
    // Status text shown, then cleared; the busy pointer is off again.
    ASSERT_EQ(statusTexts.size(), 2);
    EXPECT_TRUE(statusTexts.first().contains(given));
    EXPECT_EQ(statusTexts.last(), QString());
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
}

TEST_F(OpenReportTest, OpeningAnOpenFileOnlyActivatesItsWindow)
{
    QString first = makeFile(QStringLiteral("a.tlp"));
    makeFile(QStringLiteral("b.tlp"));
    ASSERT_TRUE(app->OpenReport(first, false, false));
    QString other = makeFile(QStringLiteral("c.tlp"));
    ASSERT_TRUE(app->OpenReport(other, false, false));
    // A symbolic link and the "sub" folder give other spellings of the first file: through the
    // link, through "sub/..", and through "/./".
    ASSERT_TRUE(QFile::link(first, dir.filePath(QStringLiteral("link.tlp"))));
    QDir(dir.path()).mkdir(QStringLiteral("sub"));

    const int menusBefore = mainWindow()->recentMenuUpdates;
    const qsizetype pagesBefore = pagesApplied();
    const QStringList recentBefore = app->GetRecentFiles();
    statusTexts.clear();
    // The same file, however its path is written.
    for (QString sameFile : {first, dir.filePath(QStringLiteral("link.tlp")), dir.path() + QStringLiteral("/sub/../a.tlp"),
                             dir.path() + QStringLiteral("/./a.tlp")}) {
        // Clearing the active window first means the check below shows that this open set it
        // again.
        windows.active = nullptr;
        EXPECT_TRUE(app->OpenReport(sameFile, false, false)) << sameFile.toStdString();
        EXPECT_EQ(windows.windows.size(), 2u) << sameFile.toStdString();
        EXPECT_EQ(windows.active, windows.windows.front().get()) << sameFile.toStdString();
    }
    // One show from the first open plus one for each of the four repeated opens; no second window
    // is made.
    EXPECT_EQ(windows.windows.front()->showCalls, 1 + 4);
    EXPECT_TRUE(statusTexts.isEmpty());
    EXPECT_EQ(mainWindow()->recentMenuUpdates, menusBefore);
    EXPECT_EQ(pagesApplied(), pagesBefore);
    EXPECT_EQ(app->GetRecentFiles(), recentBefore);
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
}

TEST_F(OpenReportTest, BatchOfThreeAppliesPagesAndFontsOnceAfterTheLast)
{
    const QStringList files{makeFile(QStringLiteral("1.tlp")), makeFile(QStringLiteral("2.tlp")),
                            makeFile(QStringLiteral("3.tlp"))};
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The flag is true for every file except the last, as a batch of three sets it.
        TheEditorSession().SetBatchOpening(i < files.size() - 1);
        QString fileName = files.at(i);
        ASSERT_TRUE(app->OpenReport(fileName, false, false));
        if (TheEditorSession().BatchOpening()) {
            EXPECT_TRUE(UtilityGlobal::IsBusyPointer()) << i;
            EXPECT_EQ(pagesApplied(), 0) << i;
            EXPECT_TRUE(windows.fontNameFills.isEmpty()) << i;
            // During the batch no empty status text, that is no clearing, may have been sent, and
            // pages and fonts wait.
            EXPECT_FALSE(statusTexts.contains(QString())) << i;
        }
    }
    TheEditorSession().SetBatchOpening(false);
    EXPECT_EQ(windows.Loaded(), 3);
    EXPECT_EQ(pagesApplied(), 1);
    EXPECT_EQ(windows.fontNameFills, QStringList{QStringLiteral("Printer of ") + files.last()});
    EXPECT_EQ(statusTexts.last(), QString());
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
    // The recent list puts the newest first, so the third file heads it.
    EXPECT_EQ(app->GetRecentFiles().mid(0, 3), (QStringList{files.at(2), files.at(1), files.at(0)}));
}

TEST_F(OpenReportTest, BatchEndsWithItsLastEntryWhateverBecomesOfIt)
{
    enum class Last { Refused, Throws, OpenAlready, Empty };
    const struct {
        Last last;
        // 0 expects one fill with an empty printer name; 1 or 2 expect the printer of that file of
        // the batch.
        int fontsOf; // the printer of the fonts: 0 none, else the batch's file 1 or 2
    } cases[] = {
        {Last::Refused, 0},
        {Last::Throws, 0},
        {Last::OpenAlready, 1},
        {Last::Empty, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.last));
        const QString prefix = QString::number(int(c.last));
        const QStringList files{makeFile(prefix + QStringLiteral("-1.tlp")), makeFile(prefix + QStringLiteral("-2.tlp"))};
        // A previous case may have left Refuse or Throw set, and the batch itself must open.
        windows.nextOutcome = FakeReportWindow::Outcome::Open;
        windows.fontNameFills.clear();
        const qsizetype pagesBefore = pagesApplied();
        TheEditorSession().SetBatchOpening(true);
        for (QString fileName : files)
            ASSERT_TRUE(app->OpenReport(fileName, false, false));
        EXPECT_EQ(pagesApplied(), pagesBefore);
        EXPECT_TRUE(windows.fontNameFills.isEmpty());
        EXPECT_TRUE(UtilityGlobal::IsBusyPointer());

        TheEditorSession().SetBatchOpening(false);
        QString last;
        if (c.last == Last::Refused || c.last == Last::Throws) {
            windows.nextOutcome = c.last == Last::Refused ? FakeReportWindow::Outcome::Refuse : FakeReportWindow::Outcome::Throw;
            last = makeFile(prefix + QStringLiteral("-bad.tlp"));
        } else if (c.last == Last::OpenAlready) {
            last = files.at(0);
        }
        // The result is not checked: a refused, throwing, already open or empty last entry must
        // still end the batch. A refused or throwing last file fills fonts with no printer, an
        // already open file 1 fills with its printer, and an empty name fills with file 2's.
        app->OpenReport(last, false, false);

        EXPECT_EQ(pagesApplied(), pagesBefore + 1);
        const QString printer = c.fontsOf ? QStringLiteral("Printer of ") + files.at(c.fontsOf - 1) : QString();
        EXPECT_EQ(windows.fontNameFills, QStringList{printer});
        // The default "?" makes an empty list fail, where the empty string it must equal would
        // not.
        EXPECT_EQ(statusTexts.value(statusTexts.size() - 1, QStringLiteral("?")), QString());
        EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
    }
}

TEST_F(OpenReportTest, FailedOpenLeavesNoWindowAndRestoresStatusAndPointer)
{
    for (auto outcome : {FakeReportWindow::Outcome::Refuse, FakeReportWindow::Outcome::Throw}) {
        for (bool batch : {false, true}) {
            // Outcome counts from Open = 0, so the trace reads, for example, 10 for Refuse alone
            // and 21 for Throw in a batch.
            SCOPED_TRACE(int(outcome) * 10 + int(batch));
            windows.nextOutcome = outcome;
            statusTexts.clear();
            TheEditorSession().SetBatchOpening(batch);
            QString fileName = makeFile(QStringLiteral("bad.tlp"));
            EXPECT_FALSE(app->OpenReport(fileName, false, false));
            TheEditorSession().SetBatchOpening(false);
            EXPECT_EQ(windows.Loaded(), 0);
            // The window made for the failed open exists but is unloaded, so the hooks' window
            // list leaves it out.
            EXPECT_TRUE(windows.windows.back()->unloaded);
            EXPECT_EQ(windows.active, nullptr);
            EXPECT_EQ(statusTexts.value(statusTexts.size() - 1, QStringLiteral("?")), QString());
            EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
            EXPECT_FALSE(app->GetRecentFiles().contains(fileName));
        }
    }
}

TEST_F(OpenReportTest, NewReportWindowAndItsErrors)
{
    app->NewReportWindow();
    ASSERT_EQ(windows.windows.size(), 1u);
    EXPECT_EQ(windows.windows.front()->newReportCalls, 1);
    EXPECT_EQ(windows.active, windows.windows.front().get());
    EXPECT_GE(windows.windows.front()->optionRuns, 1);
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());

    // Without report windows the error reaches the caller; the pointer is off.
    Application::Hooks hooks = app->GetHooks();
    // An empty createReportWindow hook makes NewReportWindow fail; the error must reach the caller
    // with the busy pointer already off.
    hooks.createReportWindow = {};
    app->SetHooks(hooks);
    EXPECT_THROW(app->NewReportWindow(), vb::Error);
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
}

TEST_F(OpenReportTest, ApplyOptionsReachesEveryWindowWhateverFails)
{
    // No report window: only the main window's steps run.
    app->ApplyOptions();
    EXPECT_EQ(windows.mainWindowOptionRuns, 1);

    app->NewReportWindow();
    app->NewReportWindow();
    windows.windows.front()->throwOnOptions = true;
    const int before = windows.windows.back()->optionRuns;
    EXPECT_NO_THROW(app->ApplyOptions());
    EXPECT_EQ(windows.windows.back()->optionRuns, before + 1);
    // 1 from the first ApplyOptions, 2 from the two NewReportWindow calls, and 1 from the second
    // ApplyOptions. The first window throwing does not stop the second window or the main window.
    EXPECT_EQ(windows.mainWindowOptionRuns, 1 + 2 + 1);

    // Any single option change re-applies everything.
    app->SetOption(QStringLiteral("MaxRecentFiles"), 5);
    // Changing a single option runs each window's options again.
    EXPECT_EQ(windows.windows.back()->optionRuns, before + 2);
}

TEST_F(OpenReportTest, AReportThatCannotBeOpenedIsToldOnceWithItsReason)
{
    startLog();
    windows.nextOutcome = FakeReportWindow::Outcome::Engine;
    const struct {
        const char* name;
        const char* content; // nullptr: no such file
        const char* reason; // in English and in German: the engine speaks the user's language
        const char* germanReason;
    } cases[] = {
        {"empty.tlp", "", "not well-formed XML", "kein wohlgeformtes XML"},
        {"text.tlp", "this is no report", "not well-formed XML", "kein wohlgeformtes XML"},
        {"cut.tlp", "<report><section", "not well-formed XML", "kein wohlgeformtes XML"},
        {"missing.tlp", nullptr, "does not exist", "gibt es nicht"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        // A null content means no file is written, so the path names a missing file.
        QString fileName = c.content ? writeFile(QLatin1String(c.name), QByteArray(c.content))
                                     : dir.filePath(QLatin1String(c.name));
        const QString given = fileName;
        EXPECT_FALSE(app->OpenReport(fileName, false, false));
        // The fake writes the name back only on success, so a failed open leaves the caller's
        // string as given.
        EXPECT_EQ(fileName, given);
        const QStringList shown = messages();
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown.first().contains(given)) << shown.first().toStdString();
        // The engine's reason is in the user interface language, so the expected reason is picked
        // by it.
        const QString reason = QString::fromUtf8(engine::UiLanguage() == QLatin1String("de") ? c.germanReason : c.reason);
        EXPECT_TRUE(shown.first().contains(reason)) << shown.first().toStdString();
        EXPECT_TRUE(readLog().contains(QStringLiteral("Cannot open report '") + given)) << readLog().toStdString();
        EXPECT_EQ(windows.Loaded(), 0);
    }

    // A report that opens says nothing.
    dialogs.calls.clear();
    QString good = writeFile(QStringLiteral("good.tlp"), "<report/>");
    EXPECT_TRUE(app->OpenReport(good, false, false));
    EXPECT_TRUE(messages().isEmpty());
}

// A report file that is a loop of symbolic links is there but leads to no
// file: every way of opening it names the loop, none says it does not exist.
TEST_F(OpenReportTest, ALoopOfLinksIsToldAsALoopEveryWayItIsOpened)
{
    startLog();
    windows.nextOutcome = FakeReportWindow::Outcome::Engine;
    const QString self = dir.filePath(QStringLiteral("self.tlp"));
    // The link points at itself; ping and pong then point at each other, giving a loop of two.
    ASSERT_TRUE(QFile::link(self, self));
    const QString ping = dir.filePath(QStringLiteral("ping.tlp"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("pong.tlp")), ping));
    ASSERT_TRUE(QFile::link(ping, dir.filePath(QStringLiteral("pong.tlp"))));
    const bool german = engine::UiLanguage() == QLatin1String("de");
    const QString loop = german ? QStringLiteral("Schleife symbolischer Verknüpfungen") : QStringLiteral("loop of symbolic links");
    const auto expectLoopTold = [&](const QString& shown, const QString& name) {
        EXPECT_TRUE(shown.contains(name)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(loop)) << shown.toStdString();
        // Both languages' "missing" phrases are rejected whatever the interface language is, so
        // neither may slip through.
        for (const char* missing : {"does not exist", "gibt es nicht", "could not be found", "nicht gefunden"})
            EXPECT_FALSE(shown.contains(QLatin1String(missing))) << shown.toStdString();
    };
    for (const QString& name : {self, ping}) {
        SCOPED_TRACE(name.toStdString());
        // File > Open, the recent-files menu, Start and a single drop.
        dialogs.calls.clear();
        QString fileName = name;
        EXPECT_FALSE(app->OpenReport(fileName, false, false));
        ASSERT_EQ(messages().size(), 1) << messages().join(QLatin1Char('\n')).toStdString();
        expectLoopTold(messages().first(), name);
        // The command line's and a second instance's hand-over, a drop of several files.
        dialogs.calls.clear();
        // A hand-over takes a different path from OpenReport, and it must also give exactly one
        // message naming the loop.
        app->OpenHandedOverReports({name}, false);
        ASSERT_EQ(messages().size(), 1) << messages().join(QLatin1Char('\n')).toStdString();
        expectLoopTold(messages().first(), name);
        EXPECT_EQ(windows.Loaded(), 0);
    }
    EXPECT_FALSE(readLog().contains(QStringLiteral("not found"))) << readLog().toStdString();
}

// The report window opens quietly; pictures beyond the memory set aside
// for them show placeholders, and the user hears of it once.
TEST_F(OpenReportTest, PicturesNotShownAreToldOnceAfterTheOpen)
{
    startLog();
    windows.nextOutcome = FakeReportWindow::Outcome::Engine;
    // 150 x 150 is 22500 pixels, within 25000, while two such pictures need 45000, so each report
    // shows one picture and the rest are placeholders.
    engine::PictureDecoder::setPixelBudget(25000); // a 150 x 150 picture, not two
    const struct {
        const char* name;
        int pictures;
        const char* told; // the count the message gives; nullptr: no message
    } cases[] = {
        {"one.tlp", 1, nullptr},
        {"three.tlp", 3, " 2 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        QString fileName = pictureReport(QLatin1String(c.name), c.pictures, 150);
        const QString given = fileName;
        EXPECT_TRUE(app->OpenReport(fileName, false, false));
        const QStringList shown = messages();
        if (!c.told) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown.first().contains(given)) << shown.first().toStdString();
        // Three pictures with room for one leave 2 not shown, which is the count in the message
        // and in the log line below.
        EXPECT_TRUE(shown.first().contains(QLatin1String(c.told))) << shown.first().toStdString();
        EXPECT_TRUE(readLog().contains(QStringLiteral("Report '%1' opened with 2 pictures not shown").arg(given)))
            << readLog().toStdString();
        // Once: bringing the open report to the front says nothing more.
        dialogs.calls.clear();
        // A second open only activates the window, so nothing is said again.
        EXPECT_TRUE(app->OpenReport(fileName, false, false));
        EXPECT_TRUE(messages().isEmpty());
    }

    // A batch: one message after its last file, naming each report.
    dialogs.calls.clear();
    const QStringList files{pictureReport(QStringLiteral("a.tlp"), 2, 150), pictureReport(QStringLiteral("b.tlp"), 1, 150),
                            pictureReport(QStringLiteral("c.tlp"), 4, 150)};
    openBatch(files);
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    // By the budget, a.tlp leaves 1 of its 2 pictures unshown and c.tlp 3 of its 4, while b.tlp's
    // one picture fits. The first line's " 2 " matches the two reports named, and b.tlp is absent.
    EXPECT_TRUE(shown.first().section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 2 "))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(files.at(0) + QStringLiteral(": 1")));
    EXPECT_TRUE(shown.first().contains(files.at(2) + QStringLiteral(": 3")));
    EXPECT_FALSE(shown.first().contains(files.at(1)));
}

TEST_F(OpenReportTest, FailuresOfABatchAreToldInOneMessageAfterItsLastFile)
{
    windows.nextOutcome = FakeReportWindow::Outcome::Engine;
    // Files 1 (empty, not XML) and 3 (never written) fail, while files 2 and 4 hold a minimal
    // report and open.
    const QStringList files{writeFile(QStringLiteral("1.tlp"), ""), writeFile(QStringLiteral("2.tlp"), "<report/>"),
                            dir.filePath(QStringLiteral("3.tlp")), writeFile(QStringLiteral("4.tlp"), "<report/>")};
    openBatch(files);
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.first().contains(files.at(0)));
    EXPECT_TRUE(shown.first().contains(files.at(2)));
    EXPECT_FALSE(shown.first().contains(files.at(1)));
    EXPECT_EQ(windows.Loaded(), 2);
}

TEST_F(OpenReportTest, AHandOverOfManyMissingFilesWritesOneLogLineAndOneMessage)
{
    startLog();
    windows.nextOutcome = FakeReportWindow::Outcome::Engine;
    QStringList names;
    for (int i = 0; i < 250; ++i)
        names << dir.filePath(QStringLiteral("missing-%1.tlp").arg(i));
    const QString existing = writeFile(QStringLiteral("there.tlp"), "<report/>");
    const QString broken = writeFile(QStringLiteral("broken.tlp"), "no report");
    names.insert(100, existing);
    // Inserting the existing file at 100 and the empty name at 7 leaves entries 0 and 1 as
    // missing-0 and missing-1, and the broken file goes last.
    names.insert(7, QString());
    names.append(broken);

    // The true argument reaches the loaded window as "with preview".
    app->OpenHandedOverReports(names, true);

    EXPECT_EQ(windows.Loaded(), 1);
    EXPECT_TRUE(windows.windows.front()->openedWithPreview);
    const QString log = readLog();
    EXPECT_EQ(log.count(QStringLiteral("Handed-over file")), 1) << log.left(2000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Handed-over files not found (250): ")));
    // The 250 missing names go into one log line, joined by '|' and ending with CRLF after the
    // last one.
    EXPECT_TRUE(log.contains(names.at(0) + QLatin1Char('|') + names.at(1) + QLatin1Char('|')));
    EXPECT_TRUE(log.contains(QLatin1Char('|') + dir.filePath(QStringLiteral("missing-249.tlp")) + QStringLiteral("\r\n")));
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    // 250 missing files plus the broken one give 251; the empty name is not counted.
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("251 "))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(names.at(0)));
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());

    // Only missing files: still one message.
    dialogs.calls.clear();
    app->OpenHandedOverReports({names.at(0)}, false);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(names.at(0)));
}

} // namespace

namespace {

TEST_F(OpenReportTest, ABatchOpensEachFileTheWayItAsks)
{
    const QString a = writeFile(QStringLiteral("a.tlp"), "<report/>");
    const QString t = writeFile(QStringLiteral("t.tlt"), "<report/>");
    const QString b = writeFile(QStringLiteral("b.tlp"), "<report/>");
    QList<bool> batchFlags;
    Application::Hooks hooks = app->GetHooks();
    // The installed fake hook is copied into the wrapper, which records the batch flag at each
    // window creation and then calls it.
    hooks.createReportWindow = [make = hooks.createReportWindow, &batchFlags] {
        batchFlags.append(TheEditorSession().BatchOpening());
        return make();
    };
    app->SetHooks(hooks);

    // Each entry is name, open as new, and show preview. The empty name makes no window, so four
    // entries give three windows.
    app->OpenReports({{a, false, true}, {t, true, false}, {QString(), false, false}, {b, false, false}});

    ASSERT_EQ(windows.windows.size(), 3u);
    EXPECT_TRUE(windows.windows.at(0)->openedWithPreview);
    EXPECT_FALSE(windows.windows.at(0)->openedAsNew);
    EXPECT_TRUE(windows.windows.at(1)->openedAsNew);
    EXPECT_FALSE(windows.windows.at(1)->openedWithPreview);
    EXPECT_FALSE(windows.windows.at(2)->openedWithPreview);
    // The flag is set for each file except the last one that is opened.
    EXPECT_EQ(batchFlags, (QList<bool>{true, true, false}));
    EXPECT_FALSE(TheEditorSession().BatchOpening());

    // A failure that leaves the batch early still clears the flag.
    hooks.createReportWindow = []() -> ReportWindowApi* { throw 7; };
    app->SetHooks(hooks);
    const QString c = writeFile(QStringLiteral("c.tlp"), "<report/>");
    const QString d = writeFile(QStringLiteral("d.tlp"), "<report/>");
    EXPECT_ANY_THROW(app->OpenReports({{c, false, false}, {d, false, false}}));
    EXPECT_FALSE(TheEditorSession().BatchOpening());
}

} // namespace
