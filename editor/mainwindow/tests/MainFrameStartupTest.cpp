// The main window's part in the start: the hand-over box and its timer,
// the side-panel pages, and the unload that ends the application's start.

#include "common/controls/ColorCombo.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/registry/Registry.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"
#include "common/vb/Variant.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"
#include "editor/designer/frmReportEditor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class MainFrameStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test writes its log into its own folder, named after the running test (for example
        // ".../mainframe-log-HandOverIsQueuedAndOpenedAfterTheTimer"), so the text that log()
        // reads holds only this test's lines.
        m_folder = testsupport::privateConfigDir() + QStringLiteral("/mainframe-log-")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
        EditorLog::instance().SetFolder(m_folder);
        // A first entry goes into the new folder before any step of the test runs.
        EditorLog::instance().Write(QStringLiteral("start"), true);
    }
    // The folder is reset after each test, so the next test's SetUp sets up its own and nothing is
    // written into this one after the test.
    void TearDown() override { EditorLog::instance().SetFolder(QString()); }

    // Reads the log file at the log's current path as UTF-8. A missing or unreadable file gives an
    // empty string, so a contains() check on it fails instead of throwing.
    QString log() const
    {
        QFile file(EditorLog::instance().Path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Runs the event loop in slices of at most 20 ms until done() holds or ms milliseconds pass.
    // It returns quietly on timeout, so the caller's next expectation is what reports the failure.
    static void waitFor(const std::function<bool()>& done, int ms = testsupport::PatienceMs)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QString m_folder;
};

TEST_F(MainFrameStartupTest, HandOverIsQueuedAndOpenedAfterTheTimer)
{
    // Dialogs go to the recorder instead of the screen, so the message boxes the hand-over raises
    // can be counted and read.
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    Application app;
    frmMainFrame main;
    // The marker is the box's resting text. Any other text written into the box is taken as a
    // hand-over and replaced by the marker again.
    const QString marker = QString::fromLatin1(frmMainFrame::OpenReportMarker);
    EXPECT_EQ(main.txtOpenReport()->text(), marker);

    const QString existing = testsupport::privateConfigDir() + QStringLiteral("/handed.tlp");
    ASSERT_TRUE(testsupport::writeFile(existing, "<report/>"));
    const QString missing = testsupport::privateConfigDir() + QStringLiteral("/missing.tlp");

    // Two names in one hand-over: a leading ">" and "||" between them. The log later shows the
    // first name opened with preview and the second reported as not found.
    main.txtOpenReport()->setText(QStringLiteral(">") + existing + QStringLiteral("||") + missing);
    EXPECT_EQ(main.txtOpenReport()->text(), marker); // back at rest at once
    // Only the box is reset at once. The opening itself waits for timOpenReport.
    EXPECT_TRUE(main.timOpenReport()->isActive());
    // The same text again while it waits is taken once only.
    main.txtOpenReport()->setText(existing);
    EXPECT_EQ(main.txtOpenReport()->text(), marker);

    // Nothing is opened or reported until the timer has stopped, so every check on the log comes
    // after this wait.
    waitFor([&] { return !main.timOpenReport()->isActive(); });
    const QString text = log();
    // A count of exactly 1 shows that the second setText, made while the timer was still waiting,
    // did not queue the same file again.
    EXPECT_EQ(text.count(QStringLiteral("Open report '") + existing + QStringLiteral("' with preview")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Handed-over file not found: ") + missing));
    // The user hears of the missing file once.
    const auto messages = dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].args.at(0).toString().contains(missing)) << messages[0].args.at(0).toString().toStdString();
    // An empty name, as between or around the separators, is never opened.
    EXPECT_FALSE(text.contains(QStringLiteral("Open report ''")));
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(MainFrameStartupTest, PanelPagesGoThroughTheSidePanel)
{
    // An Application must exist before the main window is built.
    Application app;
    frmMainFrame main;
    bool add = true, force = false, replace = false;
    // Page value 9 goes in through the main window, and the side panel reports the same 9 back.
    // This shows that the main window only forwards the pages.
    main.SetPanelPages(9, add, force, replace);
    EXPECT_EQ(main.sidePanel()->GetPanelPages(0), 9);
    EXPECT_EQ(main.sidePanel()->fraProps(), main.fraProps()); // the grid's frame sits in the panel
    EXPECT_TRUE(main.sidePanel()->shpProps());
}

TEST_F(MainFrameStartupTest, UnloadEndsTheStartAndWritesLastReport)
{
    // Any application left by an earlier test is cleared, so the nullptr check at the end reflects
    // this start's own unload.
    SetTheApplication(nullptr);
    const QString key = foundation::ProductRegistryKey(true);
    // LastReport is seeded with a known value, so the end can show that an unload with no report
    // window leaves it unchanged.
    registry::write(registry::Hive::CurrentUser, key, QStringLiteral("LastReport"), QStringLiteral("/r/old.tlp"));
    Application app;
    // The factory makes Start build a frmMainFrame. It is set back to empty at the end, so later
    // tests do not inherit it.
    Application::SetMainWindowFactory([] { return new frmMainFrame; });
    QString none;
    app.Start(0, none, true);
    ASSERT_TRUE(app.MainWindow());
    // A QPointer follows the window, so the wait at the end can see it being deleted.
    QPointer<QWidget> window = app.MainWindow()->Window();
    EXPECT_EQ(window->windowTitle(), foundation::ResText(QStringLiteral("idPrgDescription1")));
    EXPECT_FALSE(window->windowIcon().isNull());
    // The unload runs within close(): running state, result and the global application are already
    // cleared on the next lines, before any event is processed.
    window->close();
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.Result(), RRCANCEL);
    EXPECT_EQ(TheApplicationIfAny(), nullptr);
    // No report window was open: the report remembered before stays.
    EXPECT_EQ(registry::read(registry::Hive::CurrentUser, key, QStringLiteral("LastReport"), {}).toString(), QStringLiteral("/r/old.tlp"));
    // The window itself is deleted later from the event loop, hence the wait.
    waitFor([&] { return window.isNull(); });
    EXPECT_TRUE(window.isNull());
    Application::SetMainWindowFactory({});
}

// The colour list floats on its own once the program has started (the
// main window is disabled while it starts): it is enabled, and a click on a
// colour square or a system colour picks that colour.
TEST_F(MainFrameStartupTest, TheColourListTakesTheMouseAfterTheStart)
{
    Application app;
    Application::SetMainWindowFactory([] { return new frmMainFrame; });
    QString none;
    app.Start(0, none, true);
    auto* main = dynamic_cast<frmMainFrame*>(app.MainWindow());
    ASSERT_TRUE(main);
    // The main window is disabled while it starts, so this shows that Start has finished.
    ASSERT_TRUE(main->isEnabled());
    ColorCombo* list = main->ccbColProp();
    QList<qint32> chosen;
    // Every ColorSelected emission appends its colour, so the list's size counts the picks made by
    // the clicks below.
    QObject::connect(list, &ColorCombo::ColorSelected, [&](qint32 color, QString&) { chosen << color; });

    list->DropDown(main, 0, main, true, QStringLiteral("BackColor"));
    ASSERT_TRUE(list->IsDroppedDown());
    EXPECT_TRUE(list->isEnabled());
    // Square "color9" must give PaletteColors().at(9): the object names and the palette share
    // their index.
    auto* square = list->findChild<QToolButton*>(QStringLiteral("color9"));
    ASSERT_TRUE(square);
    EXPECT_TRUE(square->isEnabled());
    QTest::mouseClick(square, Qt::LeftButton, {}, square->rect().center());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first(), ColorCombo::PaletteColors().at(9));
    // A pick closes the list, which is why it is dropped down again before the system colour.
    EXPECT_FALSE(list->IsDroppedDown());

    list->DropDown(main, 0, main, true, QStringLiteral("BackColor"));
    auto* system = list->findChild<QListWidget*>(QStringLiteral("lstSystemColors"));
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->isEnabled());
    // The click lands on the centre of item 1's rectangle in the viewport. The colour reported is
    // that item's Qt::UserRole data.
    const QRect entry = system->visualItemRect(system->item(1));
    QTest::mouseClick(system->viewport(), Qt::LeftButton, {}, entry.center());
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.last(), system->item(1)->data(Qt::UserRole).toInt());

    // After close the window is deleted later. The wait keeps it from outliving the test.
    QPointer<QWidget> window = main;
    main->close();
    waitFor([&] { return window.isNull(); });
    Application::SetMainWindowFactory({});
}

int menuItemCount(const std::vector<std::unique_ptr<MenuItem>>& items)
{
    // Counts items at every depth: each item adds 1 plus all its sub-items. For example, two top
    // menus with three and four entries give 2 + 3 + 4 = 9.
    int count = 0;
    for (const auto& item : items)
        count += 1 + menuItemCount(item->Items());
    return count;
}

// What the start-up makes in a main window, one line per part.
std::string madeParts(frmMainFrame& main)
{
    // The lines built here form a text fingerprint. Two calls give equal strings only if the
    // start-up made the same buttons, menu items, editors, timers, labels and font sizes both
    // times.
    QStringList parts;
    const QList<zcToolbar*> toolbars{main.tlbMain(0), main.tlbMain(1), main.tlbMain(2), main.sidePanel()->tlbGroups(), main.sidePanel()->tlbObjects()};
    for (zcToolbar* bar : toolbars) {
        QStringList keys;
        for (const auto& button : bar->Buttons())
            keys << button->Key();
        parts << bar->objectName() + QLatin1Char(':') + keys.join(QLatin1Char(','));
        // The set is smaller than the list only when some key repeats, which would show a button
        // added twice to one bar.
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << parts.last().toStdString();
    }
    parts << QStringLiteral("menu items %1").arg(menuItemCount(main.mnuMain()->TopItems()));
    parts << QStringLiteral("expression editors %1").arg(main.findChildren<ExpressionEditor*>().size());
    parts << QStringLiteral("timers %1").arg(main.findChildren<QTimer*>().size());
    parts << QStringLiteral("status panels %1").arg(main.statusBar()->findChildren<QLabel*>().size());
    parts << QStringLiteral("font sizes %1").arg(main.cboFontSize()->count());
    // Each of the three checks prints 1 when the frame sits on its placeholder button's widget, so
    // a correct window gives "1/1/1".
    parts << QStringLiteral("frames on placeholders %1/%2/%3")
                 .arg(main.fraToolbar(0)->parentWidget() == main.tlbMain(0)->Buttons().Item(QStringLiteral("COMBOS")).Widget())
                 .arg(main.fraToolbar(1)->parentWidget() == main.tlbMain(1)->Buttons().Item(QStringLiteral("FONT")).Widget())
                 .arg(main.fraToolbar(3)->parentWidget() == main.tlbMain(2)->Buttons().Item(QStringLiteral("SHOWPOS")).Widget());
    return parts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainFrameStartupTest, AStartAfterQuitSetsTheSameWindowUpAgainWithoutMakingItsPartsTwice)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    Application::SetMainWindowFactory([] { return new frmMainFrame; });
    // The whole check runs twice, first for a start by a user and then for a start by automation.
    for (const bool automation : {false, true}) {
        SCOPED_TRACE(automation);
        // Each pass clears the global application first, so the Application made next is the one
        // in use.
        SetTheApplication(nullptr);
        Application::SetStartedByAutomation(automation);
        Application app;
        QString none;
        app.Start(0, none, true);
        auto* main = dynamic_cast<frmMainFrame*>(app.MainWindow());
        ASSERT_TRUE(main);
        const std::string parts = madeParts(*main);
        // The QPointer becomes null if this menu item is deleted, so it can show later whether the
        // second start rebuilt the menu.
        const QPointer<MenuItem> quitItem = main->mnuMain()->Find(QStringLiteral("FILE|QUIT"));
        ASSERT_TRUE(quitItem);
        // As with a report open: rows in the grid and a report tab.
        main->flxProperties()->SetRows(4);
        main->tbsReports()->addTab(QStringLiteral("Report"));
        main->UpdateTabStrip(true);

        // Quit and then Start with false reuse the same window. The recorder is cleared in
        // between, so any dialog raised by the second start fails the test through the loop below.
        app.Quit();
        dialogs.calls.clear();
        app.Start(0, none, false);
        for (const auto& call : dialogs.calls)
            ADD_FAILURE() << call.kind.toStdString() << ": " << call.args.value(1).toString().toStdString();
        EXPECT_TRUE(app.IsRunning());
        ASSERT_EQ(app.MainWindow(), main);
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(main->isEnabled());
        EXPECT_EQ(madeParts(*main), parts);
        EXPECT_TRUE(quitItem) << "the menu is not made anew";
        EXPECT_EQ(main->flxProperties()->Rows(), 4) << "the grid keeps what it shows";
        EXPECT_TRUE(main->picTabStrip()->isVisibleTo(main)) << "the report tabs stay in view";

        // The window works: a click on a toolbar button reaches the dispatcher.
        QStringList commands;
        // Records each command key the window announces through BeforeCommand and sets intercept
        // on it. The test expects exactly one key, QUIT, from the button click.
        QObject::connect(main, &frmMainFrame::BeforeCommand, [&](const QString& key, const QString&, bool& intercept) {
            commands << key;
            intercept = true;
        });
        auto* quit = qobject_cast<QAbstractButton*>(main->tlbMain(0)->Buttons().Item(QStringLiteral("QUIT")).Widget());
        ASSERT_TRUE(quit);
        quit->click();
        EXPECT_EQ(commands, QStringList{QStringLiteral("QUIT")});

        QPointer<QWidget> window = main;
        main->close();
        waitFor([&] { return window.isNull(); });
    }
    // Both statics are reset, so later tests start as a user with the default main window.
    Application::SetStartedByAutomation(false);
    Application::SetMainWindowFactory({});
}

// A damaged object library is a warning: an automation client's Start of a
// report that opens answers success, and the log tells of the library; a
// user still sees it in a box. Every kind of damage the same way.
TEST_F(MainFrameStartupTest, ADamagedObjectLibraryLeavesAnAutomationStartASuccess)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    Application::SetMainWindowFactory([] { return new frmMainFrame; });
    const QString library = sidepanel::ObjectLibraryDocument::DefaultPath();
    QDir().mkpath(QFileInfo(library).absolutePath());
    // encodeName gives the library path in the file system's encoding, as the POSIX calls below
    // need it.
    const QByteArray name = QFile::encodeName(library);
    // A copy: the program remembers the report it opened and may write it
    // later; the example beside the sources stays as it is.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* part : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(part),
                                folder.filePath(QLatin1String(part))));
    const QString sample = folder.filePath(QStringLiteral("sample.tlp"));
    // Each case builds one kind of damaged file at the library path and returns whether that
    // worked. A failed build stops the test at the ASSERT below.
    const struct {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"cut off at 43 bytes",
         [&] { return testsupport::writeFile(library, QByteArray("<collection><folder name=\"Heads\"><entry na")); }},
        {"a named pipe", [&] { return ::mkfifo(name.constData(), 0600) == 0; }},
        {"a link to a device", [&] { return ::symlink("/dev/zero", name.constData()) == 0; }},
        {"a loop of links", [&] { return ::symlink(name.constData(), name.constData()) == 0; }},
    };
    for (const auto& c : cases) {
        for (const bool automation : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (automation ? " automation" : " user"));
            ::unlink(name.constData());
            // The unlink before it has removed whatever the previous pass left at the path, so
            // each build starts from an empty place.
            ASSERT_TRUE(c.make());
            SetTheApplication(nullptr);
            Application::SetStartedByAutomation(automation);
            dialogs.calls.clear();
            Application app;
            QString file = sample;
            // Start may throw vb::Error. Catching it lets the test print the error's description
            // instead of stopping.
            std::optional<vb::Error> raised;
            try {
                app.Start(0, file, true);
            } catch (const vb::Error& error) {
                raised = error;
            }
            auto* main = dynamic_cast<frmMainFrame*>(app.MainWindow());
            ASSERT_TRUE(main);
            // The report window may arrive only after Start returns, so the event loop runs until
            // an active report editor exists.
            waitFor([&] { return main->ActiveReportEditor() != nullptr; });
            EXPECT_TRUE(main->ActiveReportEditor()) << "the report opens";
            EXPECT_FALSE(raised.has_value()) << raised->description().toStdString();
            const auto boxes = dialogs.callsOf(QStringLiteral("ShowMessage"));
            // Under automation the damage shows only in the log. A user gets exactly one
            // ShowMessage box whose text, its second argument, names the library file.
            if (automation) {
                EXPECT_TRUE(boxes.empty());
                EXPECT_TRUE(log().contains(library)) << log().toStdString();
            } else {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_TRUE(boxes[0].args.at(1).toString().contains(library)) << boxes[0].args.at(1).toString().toStdString();
            }
            QPointer<QWidget> window = main;
            main->close();
            waitFor([&] { return window.isNull(); });
        }
    }
    ::unlink(name.constData());
    // Once the last damaged file is removed, the library is loaded again, so later tests see it in
    // its normal state.
    sidepanel::ObjectLibraryDocument::Instance().Load();
    Application::SetStartedByAutomation(false);
    Application::SetMainWindowFactory({});
}

} // namespace
