// Reports reaching the main window from outside its menus: the hand-over
// of a second start and files dropped on the window or a design surface.

#include "editor/mainwindow/HandOverQueue.h"
#include "editor/session/EditorSession.h"
#include "editor/mainwindow/ReportDrops.h"
#include "editor/mainwindow/tests/MainWindowFixture.h"
#include "editor/design/DesignCursors.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/Start.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityWindows.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <iostream>
#include <utility>

namespace {

// Tests how reports reach the main window from outside its menus: through a hand-over text from a
// second start, through the first start's own command line, and through files dropped on the
// window or a design surface. HandOverQueue and ReportDrops are checked on their own first; the
// queue splits each text at '|', takes a leading '>' as the preview flag for the whole text, and
// keeps a path already waiting only once. The HandOverTest fixture then drives a real main window:
// handOver writes the text field a hand-over arrives in, and each test calls OpenHandedOverReports
// in place of the timer tick. watchOpenings wraps the application's window-creation hook so a test
// can record batch state, throw, cancel or hand over more at a chosen window. FirstCopyStartTest
// runs Start::Main under a runtime folder of its own, and the last tests cover drags, the bound on
// log lines, and the toolbar and menus following the report that became active.
QStringList paths(const HandOverQueue& queue)
{
    QStringList list;
    // A '>' before the path marks the preview flag, so one string list compares flag and path
    // together.
    for (const HandOverQueue::Entry& entry : queue.Entries())
        list << (entry.showPreview ? QStringLiteral(">") : QString()) + entry.path;
    return list;
}

TEST(HandOverQueueTest, EachPathIsQueuedOnceWithItsOwnPreviewFlag)
{
    // Each case feeds its hand-over texts in order and lists what must wait afterwards, in queue
    // order; a leading '>' marks the preview flag for every path of that text.
    struct Case {
        const char* name;
        QStringList handOvers;
        QStringList queued;
    } cases[] = {
        {"preview then plain", {">R/a.tlp|R/b.tlp", "R/c.tlp"}, {">R/a.tlp", ">R/b.tlp", "R/c.tlp"}},
        {"the same text twice", {"R/a.tlp|R/b.tlp", "R/a.tlp|R/b.tlp"}, {"R/a.tlp", "R/b.tlp"}},
        {"only the waiting path is dropped", {"R/a.tlp", "R/b.tlp|R/a.tlp|R/c.tlp"}, {"R/a.tlp", "R/b.tlp", "R/c.tlp"}},
        {"part of a waiting path", {"R/a.tlp.tlz", "R/a.tlp"}, {"R/a.tlp.tlz", "R/a.tlp"}},
        {"a plain hand-over keeps the earlier preview", {">R/a.tlp", "R/a.tlp|R/b.tlp"}, {">R/a.tlp", "R/b.tlp"}},
        {"empty names", {"|R/a.tlp|", ">"}, {"R/a.tlp"}},
    };
    // Cases, traced: in the third, "R/b.tlp|R/a.tlp|R/c.tlp" adds b and c, while a, already
    // waiting, is skipped. In the fourth, "R/a.tlp" is only a prefix of the waiting "R/a.tlp.tlz",
    // so it is still queued. In the fifth, the second text carries no preview flag, yet a keeps
    // its earlier '>'. In the last, empty segments and a lone ">" queue nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandOverQueue queue;
        for (const QString& text : c.handOvers)
            queue.Take(text);
        EXPECT_EQ(paths(queue), c.queued);
    }
    HandOverQueue queue;
    // Take returns how many paths it newly queued: 2 for "a|b", then 0 because "a" already waits.
    // TakeAll hands both over and empties the queue.
    EXPECT_EQ(queue.Take(QStringLiteral("a|b")), 2);
    EXPECT_EQ(queue.Take(QStringLiteral("a")), 0);
    EXPECT_EQ(queue.TakeAll().size(), 2);
    EXPECT_TRUE(queue.IsEmpty());
}

// Hand-overs of tens of thousands of names (each message holds up to a
// megabyte of them, and they add up until the timer opens them) are
// queued in time linear in the names: each is checked against the waiting
// ones at once, not one by one.
TEST(HandOverQueueTest, ManyNamesAreQueuedInLinearTime)
{
    // 60000 names joined into one text; the second Take of the same text must find every name
    // waiting and queue none.
    constexpr int Count = 60000;
    QStringList names;
    for (int i = 0; i < Count; ++i)
        names << QStringLiteral("/reports/r%1.tlp").arg(i);
    const QString text = names.join(QLatin1Char('|'));
    HandOverQueue queue;
    // CPU time of this thread only, so other load on the machine does not count against the bound.
    const qint64 start = testsupport::threadCpuMilliseconds();
    EXPECT_EQ(queue.Take(text), Count);
    EXPECT_EQ(queue.Take(text), 0);
    const qint64 cpu = testsupport::threadCpuMilliseconds() - start;
    std::cout << "[ info ] " << Count << " names handed over twice: " << cpu << " ms CPU\n";
    // Some tens of milliseconds; checked one by one, some tens of seconds.
    EXPECT_LT(cpu, 3000);
    EXPECT_EQ(queue.TakeAll().size(), Count);
    // Once TakeAll has emptied the queue, the same path is new again and Take counts it.
    EXPECT_EQ(queue.Take(names.first()), 1) << "a taken path waits no more";
}

TEST(ReportDropsTest, OnlyLocalReportFilesAreTakenATemplateAsNew)
{
    // Each case lists the URLs set on the mime data and the reports expected back, in order.
    struct Case {
        const char* name;
        QList<QUrl> urls;
        QStringList reports; // "T " before a template
    } cases[] = {
        {"every kind in any case",
         {QUrl::fromLocalFile("/r/a.TLP"), QUrl::fromLocalFile("/r/b.tlz"), QUrl::fromLocalFile("/r/c.TlT")},
         {"/r/a.TLP", "/r/b.tlz", "T /r/c.TlT"}},
        {"a report with a text file", {QUrl::fromLocalFile("/r/a.tlp"), QUrl::fromLocalFile("/r/notes.txt")}, {"/r/a.tlp"}},
        {"only a text file", {QUrl::fromLocalFile("/r/notes.txt")}, {}},
        {"a remote address", {QUrl("https://example.org/r/a.tlp"), QUrl::fromLocalFile("/r/b.tlp")}, {"/r/b.tlp"}},
        {"no extension", {QUrl::fromLocalFile("/r/tlp")}, {}},
    };
    // Cases: the extensions .tlp, .tlz and .tlt are matched in any letter case, and only .tlt
    // comes back as a template. Other files, non-local URLs and a file merely named "tlp" are
    // skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setUrls(c.urls);
        QStringList got;
        for (const Application::ReportToOpen& report : ReportDrops::DroppedReports(&data)) {
            // A drop never asks for the preview, unlike a hand-over with '>'.
            EXPECT_FALSE(report.showPreview);
            got << (report.asTemplate ? QStringLiteral("T ") : QString()) + report.fileName;
        }
        EXPECT_EQ(got, c.reports);
        // OffersReports must agree with DroppedReports: true exactly when at least one report
        // would be taken.
        EXPECT_EQ(ReportDrops::OffersReports(&data), !c.reports.isEmpty());
    }
    // Plain text holding a report path is not a drop of files, and a null mime data offers
    // nothing.
    QMimeData text;
    text.setText(QStringLiteral("/r/a.tlp"));
    EXPECT_FALSE(ReportDrops::OffersReports(&text));
    EXPECT_FALSE(ReportDrops::OffersReports(nullptr));
}

// Drives a real main window (from MainWindowFixture) with report files copied into the fixture's
// folder m_dir.
class HandOverTest : public MainWindowFixture {
protected:
    // A copy of the sample report under another name.
    QString sample(const QString& name)
    {
        // The two companion example files are copied beside each copy; QFile::copy does not
        // overwrite, so later calls leave the first copies as they are.
        for (const char* file : {"sample.sqlite", "sample_customers.tlp"})
            QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(file), m_dir.filePath(QLatin1String(file)));
        const QString path = m_dir.filePath(name);
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.tlp"), path);
        return path;
    }
    // A file with a report's name whose content is plain text, for openings that must fail.
    QString broken(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("no report");
        return path;
    }
    // Writing the field is the hand-over itself; the window queues the text, restarts its timer
    // and resets the field to frmMainFrame::OpenReportMarker, as the first fixture test checks.
    void handOver(const QString& text) { m_main->txtOpenReport()->setText(text); }
    // Finds the opening progress window by its object name among all widgets; nullptr when none is
    // shown.
    static QProgressDialog* openingProgress()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget); progress && progress->objectName() == "OpeningProgress")
                return progress;
        return nullptr;
    }
    QList<frmReportEditor*> windows() const { return m_main->ReportHost()->ReportWindows(); }
    // Matches the file name exactly; nullptr if no open window has that path.
    frmReportEditor* windowOf(const QString& path) const
    {
        for (frmReportEditor* editor : windows())
            if (editor->ReportFileName() == path)
                return editor;
        return nullptr;
    }
    // Records BatchOpening as each report window is made; failAt makes that
    // window's creation fail (0-based), throwing what fail throws.
    void watchOpenings(int failAt = -1, std::function<void()> fail = {})
    {
        // The hook set at the time of the call is captured as make, so a wrapper set earlier still
        // runs inside it.
        Application::Hooks hooks = m_app->GetHooks();
        hooks.createReportWindow = [this, make = hooks.createReportWindow, failAt, fail]() -> ReportWindowApi* {
            // The index comes from the number of flags recorded so far, so a test that calls this
            // again must clear m_batchFlags first or failAt counts from the old total.
            const int index = int(m_batchFlags.size());
            m_batchFlags.append(TheEditorSession().BatchOpening());
            m_enabledWhileOpening.append(m_main->isEnabled());
            // The action runs at the first window made after it is set and is then cleared, so it
            // runs once.
            if (m_duringOpening) {
                m_duringOpening();
                m_duringOpening = {};
            }
            // fail runs before make, so a throw there means that window is never created; failAt
            // -1 never matches.
            if (index == failAt)
                fail();
            return make();
        };
        m_app->SetHooks(hooks);
    }
    // No message box waits for a user.
    UtilityGlobal::RecordingDialogProvider m_dialogs;
    // Declared after m_dialogs, so it is built after the provider it installs and destroyed before
    // it.
    UtilityGlobal::ScopedDialogProvider m_scopedDialogs{&m_dialogs};
    // One entry per created window: BatchOpening at that moment.
    QList<bool> m_batchFlags;
    // One entry per created window: whether the main window was enabled then.
    QList<bool> m_enabledWhileOpening;
    // Run once inside the next window creation, then cleared by the hook.
    std::function<void()> m_duringOpening;
};

TEST_F(HandOverTest, HandedOverReportsOpenAfterTheTimerEachWithItsPreviewFlag)
{
    const QString a = sample(QStringLiteral("a.tlp"));
    const QString b = sample(QStringLiteral("b.tlp"));
    const QString c = sample(QStringLiteral("c.tlp"));
    watchOpenings();
    // '>' before the whole text asks the preview for a and b; c comes plain.
    handOver(QLatin1Char('>') + a + QLatin1Char('|') + b);
    handOver(c);
    // An exact repeat queues nothing more, so three windows still result.
    handOver(QLatin1Char('>') + a + QLatin1Char('|') + b); // again before the tick
    EXPECT_EQ(m_main->txtOpenReport()->text(), QString::fromLatin1(frmMainFrame::OpenReportMarker));
    EXPECT_TRUE(m_main->timOpenReport()->isActive());
    // The hand-overs wait 500 ms for the timer; the test calls OpenHandedOverReports itself
    // instead of waiting.
    EXPECT_EQ(m_main->timOpenReport()->interval(), 500);
    EXPECT_TRUE(windows().isEmpty());

    m_main->OpenHandedOverReports();

    EXPECT_FALSE(m_main->timOpenReport()->isActive());
    ASSERT_EQ(windows().size(), 3);
    ASSERT_TRUE(windowOf(a) && windowOf(b) && windowOf(c));
    EXPECT_TRUE(windowOf(a)->PreviewVisible());
    EXPECT_TRUE(windowOf(b)->PreviewVisible());
    EXPECT_FALSE(windowOf(c)->PreviewVisible());
    // BatchOpening is on while further reports wait after the one being made and off for the last.
    EXPECT_EQ(m_batchFlags, (QList<bool>{true, true, false}));
    // The main window is disabled during every creation and enabled again afterwards.
    EXPECT_EQ(m_enabledWhileOpening, (QList<bool>{false, false, false}));
    EXPECT_TRUE(m_main->isEnabled());
    EXPECT_FALSE(TheEditorSession().BatchOpening());

    // An open report is only brought forward.
    handOver(b);
    m_main->OpenHandedOverReports();
    EXPECT_EQ(windows().size(), 3);
    EXPECT_EQ(m_main->ActiveReportEditor(), windowOf(b));
}

TEST_F(HandOverTest, APathThatIsPartOfAWaitingPathStillOpens)
{
    // The shorter path is a prefix of the one already waiting and must not be taken for it.
    const QString longer = sample(QStringLiteral("a.tlp.tlp"));
    const QString shorter = sample(QStringLiteral("a.tlp"));
    handOver(longer);
    handOver(shorter);
    m_main->OpenHandedOverReports();
    EXPECT_TRUE(windowOf(longer));
    EXPECT_TRUE(windowOf(shorter));
}

TEST_F(HandOverTest, AHandOverDuringTheOpeningOpensInTheNextPass)
{
    const QString a = sample(QStringLiteral("a.tlp"));
    const QString late = sample(QStringLiteral("late.tlp"));
    watchOpenings();
    // Handed over from inside the first creation, with the preview flag; it must still open within
    // the same call, and the queue must be empty at the end.
    m_duringOpening = [&] { handOver(QLatin1Char('>') + late); };
    handOver(a);
    m_main->OpenHandedOverReports();
    ASSERT_TRUE(windowOf(a));
    ASSERT_TRUE(windowOf(late));
    EXPECT_FALSE(windowOf(a)->PreviewVisible());
    EXPECT_TRUE(windowOf(late)->PreviewVisible());
    EXPECT_TRUE(m_main->HandedOverReports().IsEmpty());
}

TEST_F(HandOverTest, AFailedOpeningLeavesTheWindowEnabledAndTheBatchEnded)
{
    const QString a = sample(QStringLiteral("a.tlp"));
    // The broken file still reaches window creation, so three flags are recorded, but no window
    // stays for it.
    const QString bad = broken(QStringLiteral("bad.tlp"));
    const QString c = sample(QStringLiteral("c.tlp"));
    watchOpenings();
    handOver(a + QLatin1Char('|') + bad + QLatin1Char('|') + c);
    m_main->OpenHandedOverReports();
    EXPECT_EQ(m_batchFlags, (QList<bool>{true, true, false}));
    EXPECT_TRUE(windowOf(a));
    EXPECT_TRUE(windowOf(c));
    EXPECT_EQ(windows().size(), 2);
    EXPECT_TRUE(m_main->isEnabled());
    EXPECT_FALSE(TheEditorSession().BatchOpening());

    // An opening that ends with an error halfway.
    m_batchFlags.clear();
    // The throw leaves the first creation before make, so only one flag is recorded; the window is
    // enabled and the batch ended even though the exception leaves OpenHandedOverReports.
    watchOpenings(0, [] { throw 53; });
    handOver(sample(QStringLiteral("d.tlp")) + QLatin1Char('|') + sample(QStringLiteral("e.tlp")));
    EXPECT_ANY_THROW(m_main->OpenHandedOverReports());
    EXPECT_EQ(m_batchFlags, (QList<bool>{true}));
    EXPECT_TRUE(m_main->isEnabled());
    EXPECT_FALSE(TheEditorSession().BatchOpening());
}

// Many handed-over files open under a progress window whose Cancel stops
// the opening: the reports already open stay, no
// more open, and what was handed over meanwhile is dropped with the rest.
TEST_F(HandOverTest, ACancelOfManyHandedOverFilesKeepsTheReportsAlreadyOpen)
{
    // Each case is one way of cancelling the shown progress window.
    const struct {
        const char* what;
        std::function<void(QProgressDialog*)> cancel;
    } cases[] = {
        {"the Cancel button",
         [](QProgressDialog* progress) {
             QPushButton* button = progress->findChild<QPushButton*>();
             ASSERT_NE(button, nullptr);
             ASSERT_TRUE(button->isVisible() && button->isEnabled());
             QTest::mouseClick(button, Qt::LeftButton);
         }},
    };
    // Gives each case its own file names, so the windows of an earlier case never match.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList files;
        for (int i = 0; i < 8; ++i)
            files << sample(QStringLiteral("r%1_%2.tlp").arg(round).arg(i));
        const QString late = sample(QStringLiteral("late%1.tlp").arg(round));
        ++round;
        const qsizetype before = windows().size();
        QProgressDialog* shown = nullptr;
        bool enabledWhileShown = false;
        m_batchFlags.clear();
        // At the third creation (index 2) the progress window must already be up; a late hand-over
        // arrives and Cancel is pressed. make still runs afterwards, so that third window opens
        // and no later one.
        watchOpenings(2, [&] {
            shown = openingProgress();
            ASSERT_NE(shown, nullptr);
            // Over the main window, which is disabled while it opens.
            enabledWhileShown = shown->isVisible() && shown->isEnabled() && shown->window()->parentWidget() == m_main.get()
                                && !m_main->isEnabled();
            handOver(late);
            c.cancel(shown);
        });
        // A hand-over brings the main window forward.
        QApplication::setActiveWindow(m_main.get());
        handOver(files.join(QLatin1Char('|')));
        m_main->OpenHandedOverReports();

        EXPECT_TRUE(enabledWhileShown);
        // Three new windows: files 0 to 2 open, 3 to 7 and the late one are dropped, and no box
        // was shown for the cancel.
        EXPECT_EQ(windows().size(), before + 3);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(windowOf(files.at(i)) != nullptr, i < 3) << i;
        EXPECT_FALSE(windowOf(late));
        EXPECT_TRUE(m_main->HandedOverReports().IsEmpty());
        EXPECT_EQ(m_batchFlags.size(), 3);
        EXPECT_TRUE(m_main->isEnabled());
        EXPECT_FALSE(TheEditorSession().BatchOpening());
        EXPECT_EQ(openingProgress(), nullptr);
        EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("MessageBox")).empty());
    }
}

// The first copy started with many files on its command line opens them
// under the same progress window, over its main window once the first file
// has made it: a click on Cancel or Escape opens no more and keeps the
// reports already open.
class FirstCopyStartTest : public HandOverTest {
protected:
    // m_runtime is created with the fixture, so its folder exists before SetUp points
    // XDG_RUNTIME_DIR at it.
    void SetUp() override
    {
        HandOverTest::SetUp();
        // A hand-over socket of this test's own: no other copy answers on it.
        ASSERT_TRUE(m_runtime.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        // Start::Main takes the fixture's main window instead of making its own.
        Application::SetMainWindowFactory([this] { return static_cast<MainWindowStartup*>(m_main.get()); });
    }
    // Undone in reverse order of SetUp, before the base fixture tears its window down.
    void TearDown() override
    {
        Application::SetMainWindowFactory({});
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        HandOverTest::TearDown();
    }
    // Starts the first copy with eight files and runs cancel at the third window's creation; three
    // reports must stay and the rest must not open.
    void startCancelledBy(const std::function<void(QProgressDialog*)>& cancel)
    {
        QStringList files;
        for (int i = 0; i < 8; ++i)
            files << sample(QStringLiteral("s%1.tlp").arg(i));
        QProgressDialog* shown = nullptr;
        bool overTheMainWindow = false;
        watchOpenings(2, [&] {
            shown = openingProgress();
            ASSERT_NE(shown, nullptr);
            // Here the progress window's own parent is the main window.
            overTheMainWindow = shown->isVisible() && shown->isEnabled() && shown->parentWidget() == m_main.get();
            // Made active so a key such as Escape reaches it.
            QApplication::setActiveWindow(shown);
            cancel(shown);
        });
        // As it was: an earlier test of the process may have left it on.
        const bool busyBefore = UtilityGlobal::IsBusyPointer();
        // Start::Main opens the files and returns without running the event loop, so the state is
        // checked right after.
        EXPECT_EQ(Start::Main(QStringList{QStringLiteral("-NOSPLASH")} + files), Start::MainResult::RunEventLoop);

        EXPECT_TRUE(overTheMainWindow);
        EXPECT_EQ(windows().size(), 3);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(windowOf(files.at(i)) != nullptr, i < 3) << i;
        // All three flags are on: a cancel does not make the third window the last of its batch.
        EXPECT_EQ(m_batchFlags, (QList<bool>{true, true, true}));
        EXPECT_TRUE(m_main->isEnabled());
        EXPECT_FALSE(TheEditorSession().BatchOpening());
        EXPECT_EQ(openingProgress(), nullptr);
        // The busy pointer ends as it was before the start, whatever an earlier test left.
        EXPECT_EQ(UtilityGlobal::IsBusyPointer(), busyBefore);
        EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("MessageBox")).empty());
    }

private:
    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
};

TEST_F(FirstCopyStartTest, AClickOnCancelKeepsTheReportsAlreadyOpen)
{
    startCancelledBy([](QProgressDialog* progress) {
        QPushButton* button = progress->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

TEST_F(FirstCopyStartTest, EscapeKeepsTheReportsAlreadyOpen)
{
    startCancelledBy([](QProgressDialog* progress) { QTest::keyClick(progress, Qt::Key_Escape); });
}

// The messages of a batch show once its progress window has gone.
TEST_F(FirstCopyStartTest, TheBatchsMessagesShowWithoutItsProgressWindow)
{
    // Notes at each box whether the progress window was still shown, then records it as usual;
    // installed over the fixture's provider for this test.
    struct Recorder : UtilityGlobal::RecordingDialogProvider {
        int messageBox(const QString& prompt, int buttons, const QString& title) override
        {
            progressBehind.append(openingProgress() != nullptr);
            return RecordingDialogProvider::messageBox(prompt, buttons, title);
        }
        QList<bool> progressBehind;
    } recorder;
    const UtilityGlobal::ScopedDialogProvider scoped(&recorder);
    // The broken third file yields exactly one box, which must come after the progress window is
    // gone.
    QStringList files{sample(QStringLiteral("a.tlp")), sample(QStringLiteral("b.tlp")), broken(QStringLiteral("c.tlp"))};
    EXPECT_EQ(Start::Main(QStringList{QStringLiteral("-NOSPLASH")} + files), Start::MainResult::RunEventLoop);
    EXPECT_EQ(windows().size(), 2);
    EXPECT_EQ(recorder.progressBehind, QList<bool>{false});
}

TEST_F(HandOverTest, AMinimisedWindowIsRestoredAfterTheOpening)
{
    const QString a = sample(QStringLiteral("a.tlp"));
    m_main->showMinimized();
    ASSERT_TRUE(m_main->isMinimized());
    handOver(a);
    m_main->OpenHandedOverReports();
    EXPECT_FALSE(m_main->isMinimized());
    EXPECT_TRUE(windowOf(a));
}

TEST_F(HandOverTest, DroppedReportFilesOpenAndOtherFilesAreRefused)
{
    const QString a = sample(QStringLiteral("a.tlp"));
    const QString notes = m_dir.filePath(QStringLiteral("notes.txt"));
    // Creates an empty text file to drag.
    QFile(notes).open(QIODevice::WriteOnly);

    QMimeData onlyText;
    onlyText.setUrls({QUrl::fromLocalFile(notes)});
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(notes)});

    // The drag over the window: refused for the text file alone.
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &onlyText, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_main.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(refused.dropAction(), Qt::IgnoreAction);
    // With one report among the files the whole drag is accepted as a copy, on enter and on move.
    QDragEnterEvent accepted(QPoint(100, 100), Qt::CopyAction, &mixed, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_main.get(), &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_EQ(accepted.dropAction(), Qt::CopyAction);
    QDragMoveEvent moved(QPoint(120, 120), Qt::CopyAction, &mixed, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_main.get(), &moved);
    EXPECT_TRUE(moved.isAccepted());

    // The drop opens only the report; the text file is passed over without a message box.
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mixed, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_main.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(windows().size(), 1);
    EXPECT_TRUE(windowOf(a));
    EXPECT_FALSE(TheEditorSession().BatchOpening());
}

// Dragged files from another program, each read of the list counted.
class CountedReportList : public QMimeData {
public:
    // count text files first and one report last, so a report is found only after reading past
    // every other entry.
    CountedReportList(int count, const QString& folder)
    {
        QList<QUrl> urls;
        urls.reserve(count);
        for (int i = 0; i < count; ++i)
            urls << QUrl::fromLocalFile(QStringLiteral("%1/Notiz%2.txt").arg(folder).arg(i));
        urls << QUrl::fromLocalFile(folder + QStringLiteral("/a.tlp"));
        setUrls(urls);
    }
    // Counts reads of the URL list; mutable because retrieveData is const.
    mutable int reads = 0;

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        // Only the URL list is counted, other formats pass through uncounted.
        if (format == QLatin1String("text/uri-list"))
            ++reads;
        return QMimeData::retrieveData(format, type);
    }
};

TEST_F(HandOverTest, ADragOfManyFilesReadsItsListOncePerEntry)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    CountedReportList data(200000, m_dir.path());
    // Over the window itself, and over a design surface that passes its
    // drags on.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_main.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Reads by the enter event serve as the unit for the bound below.
    const int entered = data.reads;
    const qint64 start = testsupport::threadCpuMilliseconds();
    for (int i = 0; i < 20; ++i) {
        QDragMoveEvent moved(QPoint(100 + i, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &moved);
        EXPECT_TRUE(moved.isAccepted());
    }
    int state = 0;
    int effect = 0;
    // A design surface forwards the same drag; the test expects effect 1 on its first and on every
    // later call.
    editor->Host().DesignerDragOver(&data, effect, 0, state);
    EXPECT_EQ(effect, 1);
    for (int i = 0; i < 20; ++i) {
        state = 2;
        effect = 0;
        editor->Host().DesignerDragOver(&data, effect, 0, state);
        EXPECT_EQ(effect, 1);
    }
    std::cout << "40 moves over 200,001 files: " << data.reads - entered << " reads, "
              << testsupport::threadCpuMilliseconds() - start << " ms thread CPU\n";
    // All 40 later moves together may read the list at most as often as the enter alone did.
    EXPECT_LE(data.reads, 2 * entered);
}

TEST_F(HandOverTest, ADropForwardedByADesignSurfaceOpensATemplateAsANewReport)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    const QString templ = sample(QStringLiteral("letter.TLT"));
    QMimeData data;
    // A local template and a remote report: only the template counts, and it opens as a new report
    // in a second window.
    data.setUrls({QUrl::fromLocalFile(templ), QUrl(QStringLiteral("https://example.org/x.tlp"))});

    EXPECT_EQ(dragOver(editor->Host(), data), 1);
    EXPECT_EQ(drop(editor->Host(), data), 1);
    ASSERT_EQ(windows().size(), 2);
    frmReportEditor* created = windows().at(1);
    EXPECT_TRUE(created->Document().IsNewReport());

    // Nothing local to take: the surface refuses the drag and the drop, and no window is added.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/x.tlp"))});
    EXPECT_EQ(dragOver(editor->Host(), remote), 0);
    EXPECT_EQ(drop(editor->Host(), remote), 0);
    EXPECT_EQ(windows().size(), 2);
}

TEST_F(HandOverTest, TheProgramsOwnDragsShowTheRefusingPointerOverTheWindow)
{
    QWidget source;
    // The drag is parented to source, so it goes with it; the mime data set on it belongs to the
    // drag.
    auto* drag = new QDrag(&source);
    drag->setMimeData(new QMimeData);
    QMimeData item;
    item.setData(QStringLiteral("application/x-tabulon-field"), "Name");
    QDragMoveEvent move(QPoint(100, 100), Qt::CopyAction, &item, Qt::LeftButton, Qt::NoModifier);
    // Accepted beforehand, so the check shows that DragOver itself refuses the program's own drag.
    move.accept();
    m_main->DragOver(&source, &move);
    EXPECT_FALSE(move.isAccepted());
    const auto refusing = DesignCursors::LoadCursor(DesignCursors::DragRefuse);
    ASSERT_TRUE(refusing);
    // The refusing design cursor must be the one the drag shows for IgnoreAction.
    EXPECT_EQ(drag->dragCursor(Qt::IgnoreAction).toImage(), refusing->pixmap().toImage());
}

} // namespace

namespace {

// A huge hand-over (names of a mebibyte) adds one cut line to the log, not
// the whole text.
TEST_F(HandOverTest, AHugeHandOverAddsOneCutLineToTheLog)
{
    // Log lines go to the fixture's folder while the test runs.
    EditorLog::instance().SetFolder(m_dir.path());
    const QString logPath = EditorLog::instance().Path();
    // An earlier line makes sure the file exists, so the growth counts only this hand-over.
    foundation::WriteLog(QStringLiteral("before"), true);
    const qint64 before = QFileInfo(logPath).size();
    QString names;
    // Each name gets a distinct number, the current length; the text ends with '|', whose empty
    // last segment the queue skips.
    while (names.size() < (1 << 20))
        names += m_dir.filePath(QStringLiteral("missing-%1.tlp|").arg(names.size()));
    handOver(names);
    m_main->OpenHandedOverReports();
    const qint64 grown = QFileInfo(logPath).size() - before;
    // The folder is reset before the checks, so a failing check does not leave the log pointed at
    // the test folder.
    EditorLog::instance().SetFolder(QString());
    EXPECT_GT(grown, 0);
    // Each line at most the bound, its time and its mark.
    const QByteArray log = testsupport::readFile(logPath);
    for (const QByteArray& line : log.split('\n'))
        EXPECT_LE(line.size(), EditorLog::MaxLineText + 64) << line.left(80).toStdString();
    EXPECT_TRUE(log.contains("more characters cut]"));
    // The whole hand-over adds fewer than four lines of the bound, not the megabyte of names.
    EXPECT_LT(grown, 4 * (EditorLog::MaxLineText + 64));
}

// A box the user leaves up while starting the program a second time: what
// the user does then runs while the box waits.
class BoxLeftUp : public UtilityGlobal::RecordingDialogProvider {
public:
    // Work to run while the first box is up; cleared before it runs.
    std::function<void()> whileUp;
    // Counts every box shown, message or question.
    int shown = 0;
    void showMessage(const UtilityGlobal::MessageRequest& request) override
    {
        RecordingDialogProvider::showMessage(request);
        up();
    }
    int messageBox(const QString& prompt, int buttons, const QString& title) override
    {
        const int answer = RecordingDialogProvider::messageBox(prompt, buttons, title);
        up();
        return answer;
    }

private:
    void up()
    {
        ++shown;
        // std::exchange clears whileUp before the work runs, so a box shown inside it does not run
        // it again.
        if (auto work = std::exchange(whileUp, {}))
            work();
    }
};

// A report handed over while a command's box is up becomes active behind
// the box; once the box is closed the toolbar and the menu show that
// report's view (its design), not what the command set for the report it
// began on.
TEST_F(HandOverTest, AReportHandedOverWhileACommandsBoxIsUpHasTheToolbarFollowIt)
{
    // Its preview tells that its data cannot be read.
    QDir(m_dir.path()).mkdir(QStringLiteral("ohne"));
    // Copied alone into a subfolder, without the companion files beside the other copies.
    const QString a = m_dir.filePath(QStringLiteral("ohne/a.tlp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.tlp"), a));
    const QString b = sample(QStringLiteral("b.tlp"));
    // Caught up once neither the hand-over timer nor the form-change timer is still pending.
    const auto caughtUp = [this] {
        return QTest::qWaitFor([this] { return !m_main->timOpenReport()->isActive() && !m_main->timChangeForm()->isActive(); },
                               testsupport::PatienceMs);
    };
    // Here the hand-over opens through the timer in the event loop, not by calling
    // OpenHandedOverReports.
    handOver(a);
    ASSERT_TRUE(QTest::qWaitFor([this, &a] { return windowOf(a) && m_main->ActiveReportEditor() == windowOf(a); },
                                testsupport::PatienceMs));
    ASSERT_TRUE(caughtUp());
    QApplication::processEvents();

    BoxLeftUp box;
    UtilityGlobal::ScopedDialogProvider scoped(&box);
    // While the preview's box is up, b is handed over and must become the active editor behind it.
    box.whileUp = [&] {
        handOver(b);
        EXPECT_TRUE(QTest::qWaitFor([this, &b] { return windowOf(b) && m_main->ActiveReportEditor() == windowOf(b); },
                                    testsupport::PatienceMs));
        EXPECT_TRUE(caughtUp());
        QApplication::processEvents();
    };
    ToolbarButton& preview = m_main->tlbMain(0)->Buttons().Item(QStringLiteral("PREVIEW"));
    ASSERT_TRUE(preview.Widget() && preview.Widget()->isVisible());
    // The button must hold value 2 before the click, so the unchanged value after it shows the
    // state of a report in its design.
    ASSERT_EQ(preview.Value(), 2);
    // The click shows a's preview, whose data fault brings up the box.
    clickInWindow(preview.Widget()->mapTo(m_main.get(), preview.Widget()->rect().center()));
    ASSERT_TRUE(caughtUp());
    QApplication::processEvents();

    ASSERT_GE(box.shown, 1) << "the preview told of no fault";
    ASSERT_TRUE(windowOf(b));
    EXPECT_EQ(m_main->ActiveReportEditor(), windowOf(b));
    // b must be in its design, and both the button and the FILE|PREVIEW menu item must show that,
    // not a's preview.
    EXPECT_FALSE(windowOf(b)->PreviewVisible());
    EXPECT_EQ(preview.Value(), 2) << "the button shows the preview of a report in its design";
    EXPECT_FALSE(m_main->mnuMain()->Item(QStringLiteral("FILE|PREVIEW")).Checked());
}

// The menus follow the window that becomes active, whichever way it came:
// a report handed over after the last one was closed by its key answers the
// keys of the File and Edit menus at once, not only after a menu was opened.
TEST_F(HandOverTest, AReportHandedOverAfterTheLastWasClosedAnswersTheMenuKeys)
{
    const QString a = sample(QStringLiteral("a.tlp"));
    QApplication::setActiveWindow(m_main.get());
    // Keys go to whichever widget has focus; deferred deletions are flushed so a closed window is
    // gone from windows() before the next check.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    // Waits for the window and for the form-change timer, so the menus have followed the new
    // report before a key is pressed.
    const auto openByHandOver = [&] {
        handOver(a);
        ASSERT_TRUE(QTest::qWaitFor([this] { return windows().size() == 1; }, testsupport::PatienceMs));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_main->timChangeForm()->isActive(); }, testsupport::PatienceMs));
        QApplication::processEvents();
    };
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;
    } cases[] = {
        {"Ctrl+F4 closes", Qt::Key_F4, Qt::ControlModifier, [this] { return windows().isEmpty(); }},
        {"F5 shows the preview", Qt::Key_F5, Qt::NoModifier, [this, &a] { return windowOf(a) && windowOf(a)->PreviewVisible(); }},
        {"Ctrl+S saves", Qt::Key_S, Qt::ControlModifier, [this, &a] { return windowOf(a) && !windowOf(a)->Document().Report()->Changed(); }},
        {"Ctrl+A selects", Qt::Key_A, Qt::ControlModifier, [this, &a] { return windowOf(a) && windowOf(a)->SelCount() > 0; }},
    };
    // The first report is closed by its key, so each case starts from a hand-over after the last
    // report was closed.
    openByHandOver();
    press(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(windows().isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openByHandOver();
        // Marked changed so Ctrl+S has a change to clear.
        windowOf(a)->Document().Report()->SetChanged(true);
        press(c.key, c.modifiers);
        EXPECT_TRUE(c.done());
        // Back to no report, closed by the key as the user does.
        if (!windows().isEmpty()) {
            // The change mark is cleared and a preview left by F5 is closed with F5 again before
            // Ctrl+F4 closes the report.
            windowOf(a)->Document().Report()->SetChanged(false);
            if (windowOf(a)->PreviewVisible())
                press(Qt::Key_F5, Qt::NoModifier);
            press(Qt::Key_F4, Qt::ControlModifier);
        }
        EXPECT_TRUE(windows().isEmpty());
        // Any window still left is unloaded here, so the next case starts with none.
        for (frmReportEditor* left : windows())
            left->QueryUnload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(windows().isEmpty());
    }
}

} // namespace
