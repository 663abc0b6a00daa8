// The embedded preview of a report window: the deferred refresh, the
// engine's error reports, and picks made in the editable preview.

#include "DesignerTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityGlobal.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"
#include "common/testsupport/RecordingDialogProvider.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

// A recording host that also keeps menu check states in a map, so tests can set a menu as checked
// and see it turned off. Every commit and every change of a check is appended to calls.
struct PreviewHost : RecordingHost {
    QHash<QString, bool> menus;
    void CommitPropertyEdit() override { calls << "CommitPropertyEdit"; }
    // A path never set reads as unchecked, the QHash::value default.
    bool MenuChecked(const QString& path) override { return menus.value(path); }
    void SetMenuChecked(const QString& path, bool on) override
    {
        menus[path] = on;
        // Recorded as "Menu <path> 0" or "... 1", the form PreviewClosedFromInsideResetsTheCommand
        // matches.
        calls << QStringLiteral("Menu %1 %2").arg(path).arg(on);
    }
};

// Status texts as the main window would show them.
struct StatusRecorder {
    QStringList texts;
    QList<bool> busyWhileShown;
    shell::StatusTextHooks previous;
    StatusRecorder()
    {
        // The hook records each text together with whether the busy pointer was on at that moment.
        // The second hook is left empty.
        previous = shell::SetStatusTextHooks({[this](const QString& text) {
                                                    texts << text;
                                                    busyWhileShown << UtilityGlobal::IsBusyPointer();
                                                },
                                                {}});
    }
    // Restores the earlier hooks, so later status texts do not reach this destroyed recorder
    // through the captured this.
    ~StatusRecorder() { shell::SetStatusTextHooks(previous); }
};

// Simulates a held Shift for one scope by feeding a key press to the key tracker. The tracker is
// reset at both ends, so a press from an earlier case does not linger.
struct ShiftKey {
    explicit ShiftKey(bool down)
    {
        UtilityGlobal::InstallKeyTracker();
        UtilityGlobal::ResetKeyTracker();
        if (down) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            QApplication::sendEvent(qApp, &press);
        }
    }
    ~ShiftKey() { UtilityGlobal::ResetKeyTracker(); }
};

// A new report in a window: labels 1 and 2 in the detail band, 3 on the
// page layout, a sub-report control 4 showing "sub.tlp" of the folder.
struct PreviewFixture {
    QTemporaryDir dir;
    PreviewHost host;
    UtilityGlobal::RecordingDialogProvider dialogs;
    // Declared after dialogs, so the provider is installed once dialogs exists and removed before
    // dialogs is destroyed.
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
    StatusRecorder status;
    frmReportEditor* editor = nullptr;
    engine::Report* report = nullptr;
    // Index 0 stays null, so controls[i] matches design index i, as the selection checks compare.
    engine::ReportControl* controls[5] = {};

    PreviewFixture()
    {
        LoadEnglishDocuments();
        editor = new frmReportEditor(&host);
        editor->resize(800, 600);
        editor->NewReport();
        report = editor->Document().Report();
        const struct {
            int band, type;
        } made[] = {{12, 100}, {12, 109}, {25, 100}, {12, 112}};
        for (int i = 0; i < 4; ++i) {
            // Each control gets its design control at once and in order, so design indices 1 to 4
            // follow the array.
            controls[i + 1] = report->AddControl(made[i].band, made[i].type);
            editor->CreateDesignControl(controls[i + 1]);
        }
        controls[4]->SetProperty("SourceObject", "sub.tlp");
    }
    ~PreviewFixture()
    {
        // Only when a report is still open: the change mark is cleared so that closing asks
        // nothing.
        if (editor->Document().Report()) {
            editor->Document().Report()->SetChanged(false);
            editor->CloseReport(false);
        }
        delete editor;
    }
    // Design indices of the selected design controls, in ascending order. Empty slots are skipped.
    QList<int> selected() const
    {
        QList<int> out;
        for (int i = 1; i <= editor->TablCtlUBound(); ++i)
            if (editor->TablCtl(i) && editor->TablCtl(i)->Selected())
                out << i;
        return out;
    }
    // A sub-report as the preview reads it: its own file, marked as such.
    std::unique_ptr<engine::Report> subReport()
    {
        // The sub-report's name is relative to the report's folder.
        EXPECT_TRUE(report->Save(dir.filePath("main.tlp")));
        engine::Report* made = engine::ReportEngine::instance()->OpenReport();
        made->AddControl(12, 100, "SubLabel");
        made->AddControl(12, 100, "Other");
        const QString path = dir.filePath("sub.tlp");
        EXPECT_TRUE(made->Save(path));
        made->SetChanged(false);
        engine::ReportEngine::instance()->CloseReport(made);
        QString error;
        // Loaded outside the engine's report list and owned by the unique_ptr. On failure, error
        // holds the reason.
        std::unique_ptr<engine::Report> sub(engine::ReportEngine::instance()->loadDetachedReport(path, error));
        EXPECT_TRUE(sub) << error.toStdString();
        if (sub)
            sub->setSubReport(true);
        return sub;
    }
};

// Polls in 5 ms steps while the refresh timer runs and gives up after 200 steps, about 1 s, so a
// timer that never fires cannot hang the test.
void waitForTick(frmReportEditor& e)
{
    for (int i = 0; i < 200 && e.timRefresh()->isActive(); ++i)
        UtilityGlobal::WaitMilliseconds(5, true);
}

TEST(PreviewRefresh, ManyRequestsMakeOneRefreshAndARebuildSurvivesAHiddenPreview)
{
    PreviewFixture f;
    frmReportEditor& e = *f.editor;
    int ticks = 0;
    QObject::connect(e.timRefresh(), &QTimer::timeout, [&] { ++ticks; });
    // The refresh timer fires once, 100 ms after it is started.
    EXPECT_EQ(e.timRefresh()->interval(), 100);
    EXPECT_TRUE(e.timRefresh()->isSingleShot());

    // Hidden: the tick finds no preview and keeps the rebuild request.
    e.RefreshPreview(true, false);
    EXPECT_TRUE(e.PreviewRebuildPending());
    waitForTick(e);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(e.PreviewRebuildPending());

    e.SetPreviewVisible(true);
    ASSERT_TRUE(f.report->PreviewVisible());
    const engine::ReportRenderer* before = &f.report->renderer();
    // A burst of writes: the timer is started once and never restarted.
    e.RefreshPreview(false, false);
    const int first = e.timRefresh()->remainingTime();
    UtilityGlobal::WaitMilliseconds(30, false);
    for (int i = 0; i < 20; ++i)
        e.Document().SetControlProps("Caption", false, f.controls[1]->name(), QStringLiteral("Text %1").arg(i));
    // After 30 ms of waiting and 20 writes, a restarted timer would show about 100 ms again. A
    // remaining time of at most first - 20 shows it kept running.
    EXPECT_LE(e.timRefresh()->remainingTime(), first - 20);
    waitForTick(e);
    EXPECT_EQ(ticks, 2);
    EXPECT_NE(&f.report->renderer(), before) << "the surviving request rebuilds";
    EXPECT_FALSE(e.PreviewRebuildPending());

    // Without a request the next tick repaints the same layout.
    const engine::ReportRenderer* rebuilt = &f.report->renderer();
    e.RefreshPreview();
    waitForTick(e);
    EXPECT_EQ(ticks, 3);
    // The same renderer means the tick only repainted.
    EXPECT_EQ(&f.report->renderer(), rebuilt);

    // A writer's request is kept until the tick carries it out.
    e.RequestPreviewRebuild();
    e.Document().SetControlProps("Caption", false, f.controls[1]->name(), QStringLiteral("again"));
    EXPECT_TRUE(e.PreviewRebuildPending());
    waitForTick(e);
    EXPECT_NE(&f.report->renderer(), rebuilt);
    EXPECT_FALSE(e.PreviewRebuildPending());
    e.SetPreviewVisible(false);
    EXPECT_FALSE(f.report->PreviewVisible());
}

TEST(PreviewRefresh, PageAfterRefreshFollowsTheShownPageUnlessReset)
{
    PreviewFixture f;
    const struct {
        int shown;
        bool reset;
        int after;
    } cases[] = {{3, false, 3}, {3, true, 1}, {2, false, 2}};
    for (const auto& c : cases) {
        // PageAfterRefresh takes the shown PreviewPage (3 gives 3, 2 gives 2) unless the refresh
        // resets it, which gives 1. The 7 written before each refresh shows the value is
        // overwritten every time.
        f.report->SetProperty("PreviewPage", c.shown);
        f.report->SetProperty("PageAfterRefresh", 7);
        f.editor->RefreshPreview(false, c.reset);
        EXPECT_EQ(f.report->GetProperty("PageAfterRefresh").toInt(), c.after) << c.shown << c.reset;
    }
}

TEST(PreviewRefresh, ARebuildShowsTheBusyPointerARepaintDoesNot)
{
    PreviewFixture f;
    frmReportEditor& e = *f.editor;
    // An invalid expression makes the layout report a status text, seen
    // while the rebuild runs.
    f.controls[2]->SetProperty("ValueSource", "=Left(");
    e.SetPreviewVisible(true);
    f.status.texts.clear();
    f.status.busyWhileShown.clear();
    e.RefreshPreview(true, false);
    // The timer slot is called directly, so the test does not wait for the tick.
    e.timRefresh_Timer();
    ASSERT_FALSE(f.status.texts.isEmpty());
    // The first status text came while the busy pointer was on, and the pointer is off again after
    // the rebuild.
    EXPECT_TRUE(f.status.busyWhileShown.first());
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
    f.status.texts.clear();
    // A repaint without a rebuild reports no status text.
    e.RefreshPreview(false, false);
    e.timRefresh_Timer();
    EXPECT_TRUE(f.status.texts.isEmpty());
    EXPECT_TRUE(f.dialogs.calls.empty()) << "status texts are no messages";
    e.SetPreviewVisible(false);
}

// The language texts of these cases, put in place for one test.
class ScopedTexts {
public:
    // Saves the current UI text document as XML and loads the given one. The destructor loads the
    // saved XML back, so texts set for one test do not reach the next.
    explicit ScopedTexts(const QString& xml)
    {
        std::ostringstream saved;
        foundation::TheUiTexts().Document().save(saved);
        m_saved = QString::fromStdString(saved.str());
        foundation::TheUiTexts().LoadText(xml);
    }
    ~ScopedTexts() { foundation::TheUiTexts().LoadText(m_saved); }

private:
    QString m_saved;
};

TEST(PreviewEvents, EngineErrorsAreShownOncePerFiveSeconds)
{
    PreviewFixture f;
    ScopedTexts texts(QStringLiteral(R"(<resources>
  <item name="error" number="30001" text="Heading~Message~not shown"/>
  <item name="error" number="30002" text="A plain warning"/>
  <item name="31000" text="Found by its id"/>
  <item name="idRuntimeError" text="Runtime error %d"/>
  <item name="idRuntimeErrorMsg" text="In '%s': error %d: %s%s"/>
</resources>)"));
    frmReportEditor& e = *f.editor;
    qint64 now = 0;
    e.SetEngineErrorClock([&] { return now; });
    // Traced through the table: 30001 is shown at 1000 and stays quiet through 6000, which is 5 s
    // later and still inside the pause; it is shown again at 7000. A different number, 30002 at
    // 7100, is shown at once. -1 is a status text, which starts no pause, so 30002 at 7300 still
    // falls within 7100's pause. Numbers without a text item are shown as runtime errors.
    const struct Case {
        qint64 time;
        qint32 number;
        const char* kind; // "" nothing, "status", "message", "box", "runtime"
        const char* shown;
    } cases[] = {
        {1000, 30001, "message", "Heading|Message"},
        {2000, 30001, "", ""},
        {5900, 30001, "", ""},
        {6000, 30001, "", ""}, // the last moment of the pause
        {7000, 30001, "message", "Heading|Message"},
        {7100, 30002, "box", "A plain warning"},
        {7200, -1, "status", "Reading data"},
        {7300, 30002, "", ""}, // a status text is no shown error
        {7400, 31000, "box", "Found by its id"},
        {7500, 31999, "runtime", "Runtime error 31999|In 'TabulonEngine.Report': error 31999: It broke"},
        {7600, 70000, "runtime", "Runtime error 70000|In 'TabulonEngine.Report': error 70000: It broke"},
        // Across midnight of a day clock: the pause still ends after 5 s.
        {86'398'000, 30002, "box", "A plain warning"},
        {86'401'000, 30002, "", ""},
        {86'404'000, 30002, "box", "A plain warning"},
    };
    // At 86,401,000 the clock has passed a day's 86,400,000 ms. Only 3 s after the last shown box
    // it stays quiet; at 86,404,000, 6 s after, it shows again.
    for (const Case& c : cases) {
        now = c.time;
        f.dialogs.calls.clear();
        f.status.texts.clear();
        // -1 carries a status description. Every other number carries the same fixed text, so
        // runtime messages end in "It broke".
        const QString description = c.number == -1 ? QStringLiteral("Reading data") : QStringLiteral("It broke");
        Q_EMIT f.report->Error(c.number, description);
        const QString kind = QString::fromLatin1(c.kind);
        const std::string name = std::to_string(c.time) + " " + std::to_string(c.number);
        EXPECT_EQ(f.status.texts, kind == "status" ? QStringList{QString::fromLatin1(c.shown)} : QStringList{}) << name;
        const auto messages = f.dialogs.callsOf("ShowMessage");
        const auto boxes = f.dialogs.callsOf("MessageBox");
        // The message and runtime kinds both arrive as ShowMessage; the box kind arrives as
        // MessageBox.
        EXPECT_EQ(messages.size(), size_t(kind == "message" || kind == "runtime")) << name;
        EXPECT_EQ(boxes.size(), size_t(kind == "box")) << name;
        if (!messages.empty()) {
            const QVariantList& a = messages.front().args;
            EXPECT_EQ(a[0].toString() + "|" + a[1].toString(), QString::fromLatin1(c.shown)) << name;
            // An engine error with a heading is a failure: the warning icon.
            EXPECT_EQ(a[2].toInt(), kind == "message" ? 48 : 16) << name;
            EXPECT_EQ(a[3].toString(), "Tabulon Editor") << name;
            EXPECT_EQ(a[4].toInt(), kind == "message" ? 0 : 4) << name;
            EXPECT_EQ(a[5].toInt(), kind == "message" ? 10 : 13) << name;
            EXPECT_EQ(a[6].toBool(), kind == "message") << name;
        }
        if (!boxes.empty()) {
            const QVariantList& a = boxes.front().args;
            EXPECT_EQ(a[0].toString(), QString::fromLatin1(c.shown)) << name;
            EXPECT_EQ(a[1].toInt(), 48) << name;
            EXPECT_EQ(a[2].toString(), "Tabulon Editor") << name;
        }
    }
}

TEST(PreviewEvents, EngineErrorsWhileOpeningStayQuiet)
{
    // The sample report without its database: reading the data fails while
    // the window opens the file.
    EditorFixture f;
    const QString path = f.copyExample(QStringLiteral("sample.tlp"));
    QFile::remove(f.dir.filePath(QStringLiteral("sample.sqlite")));
    StatusRecorder status;
    ASSERT_TRUE(f.open(path));
    EXPECT_TRUE(f.dialogs.callsOf("ShowMessage").empty());
    EXPECT_TRUE(f.dialogs.callsOf("MessageBox").empty());
    EXPECT_EQ(f.editor->LastEngineErrorNumber(), 0);
    // Once open, the same failure is shown.
    f.editor->Document().Report()->ResetConnection();
    f.editor->Document().Report()->Data();
    EXPECT_NE(f.editor->LastEngineErrorNumber(), 0);
}

TEST(PreviewEvents, AskForConfirmAnswersThroughTheReference)
{
    PreviewFixture f;
    const struct {
        int answer;
        bool confirm;
    } cases[] = {{UtilityGlobal::idYes, true}, {UtilityGlobal::idNo, false}};
    for (const auto& c : cases) {
        f.dialogs.calls.clear();
        f.dialogs.answer(c.answer);
        // Starts opposite to the expected answer, so the check proves the slot wrote the answer
        // through the reference.
        bool confirm = !c.confirm;
        Q_EMIT f.report->AskForConfirm("Remove the group?", confirm);
        EXPECT_EQ(confirm, c.confirm);
        const auto boxes = f.dialogs.callsOf("MessageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().args[0].toString(), "Remove the group?");
        EXPECT_EQ(boxes.front().args[1].toInt(), 4 | 32);
        EXPECT_EQ(boxes.front().args[2].toString(), "Tabulon Editor");
    }
}

TEST(PreviewEvents, APickInThePreviewSelectsInTheDesignView)
{
    PreviewFixture f;
    frmReportEditor& e = *f.editor;
    std::unique_ptr<engine::Report> sub = f.subReport();
    ASSERT_TRUE(sub);
    engine::ReportControl* subLabel = sub->Controls()->Item("SubLabel");
    engine::ReportControl* subOther = sub->Controls()->Item("Other");
    // "Other" starts highlighted, so the end can show that a pick inside the sub-report moves the
    // highlight to the picked control only.
    subOther->SetProperty("HighLighted", true);
    engine::ReportSection* detail = f.report->Sections()->Item(12);
    auto* both = f.report->previewSelection({f.controls[1], f.controls[2]});

    // The cases run in order on one window, each starting from the previous selection. Shift
    // toggles a control in or out, and the last selected falls back to the remaining control or to
    // -1. A band pick clears the controls. A sub-report control selects design control 4. A
    // page-layout control switches to the layout view with band 25 selected. The area object
    // toggles both labels.
    struct Case {
        const char* name;
        QObject* object;
        bool shift;
        QList<int> selected;
        int last;
        int band; // the selected band, -1 none
        bool layoutView;
    } cases[] = {
        {"a label alone", f.controls[1], false, {1}, 1, -1, false},
        {"shift adds", f.controls[2], true, {1, 2}, 2, -1, false},
        {"shift removes, first stays", f.controls[2], true, {1}, 1, -1, false},
        {"shift removes the last", f.controls[1], true, {}, -1, -1, false},
        {"a band", detail, false, {}, -1, 12, false},
        {"a control inside a sub-report", subLabel, false, {4}, 4, -1, false},
        // The layout view comes up with its band selected.
        {"a page layout control switches the view", f.controls[3], false, {3}, 3, 25, true},
        {"a band of the report view switches back", detail, false, {}, -1, 12, false},
        {"a dragged area toggles its controls", both, false, {1, 2}, 2, -1, false},
        {"with shift the area toggles again", both, true, {}, -1, -1, false},
        {"nothing clears", nullptr, false, {}, -1, -1, false},
    };
    for (const Case& c : cases) {
        ShiftKey shift(c.shift);
        f.host.calls.clear();
        QVariant value;
        Q_EMIT f.report->MouseOverPreviewControl(c.object, value);
        EXPECT_EQ(f.selected(), c.selected) << c.name;
        EXPECT_EQ(e.LastSelectedControl(), c.last) << c.name;
        EXPECT_EQ(e.SelectedSection(), c.band) << c.name;
        EXPECT_EQ(e.IsLayoutView(), c.layoutView) << c.name;
        ASSERT_FALSE(f.host.calls.isEmpty()) << c.name;
        // Any pending property edit is committed before the selection changes.
        EXPECT_EQ(f.host.calls.first(), "CommitPropertyEdit") << c.name;
        // The grid follows the selection's notice: nobody asks it to.
        EXPECT_FALSE(f.host.calls.contains("RefreshProperties")) << c.name;
    }
    EXPECT_TRUE(subLabel->GetProperty("HighLighted").toBool());
    EXPECT_FALSE(subOther->GetProperty("HighLighted").toBool());
}

TEST(PreviewEvents, ShowDesignControlSelectsAndLeavesThePreview)
{
    PreviewFixture f;
    frmReportEditor& e = *f.editor;
    std::unique_ptr<engine::Report> sub = f.subReport();
    ASSERT_TRUE(sub);
    engine::ReportControl* subLabel = sub->Controls()->Item("SubLabel");
    struct Case {
        const char* name;
        QObject* object;
        QList<int> selected;
        int band;
    } cases[] = {
        {"a control", f.controls[2], {2}, -1},
        {"a band", f.report->Sections()->Item(12), {}, 12},
        // A control pick leaves the band selection alone.
        {"a control of a sub-report", subLabel, {4}, 12},
    };
    for (const Case& c : cases) {
        // Each case starts from the same state: the menu checked, the selection reset through the
        // selection tool, and the preview shown.
        f.host.menus["FILE|PREVIEW"] = true;
        e.Tools().Selection().SelectControls(false, 1);
        e.SetPreviewVisible(true);
        ASSERT_TRUE(f.report->PreviewVisible()) << c.name;
        f.host.calls.clear();
        Q_EMIT f.report->ShowDesignControl(c.object);
        EXPECT_EQ(f.selected(), c.selected) << c.name;
        EXPECT_EQ(e.SelectedSection(), c.band) << c.name;
        EXPECT_FALSE(e.PreviewVisible()) << c.name;
        EXPECT_FALSE(f.report->PreviewVisible()) << c.name;
        // Leaving the preview turns the host's PREVIEW value and menu check off.
        EXPECT_TRUE(f.host.calls.contains("Value PREVIEW 0")) << c.name;
        EXPECT_FALSE(f.host.menus["FILE|PREVIEW"]) << c.name;
    }
    EXPECT_FALSE(subLabel->GetProperty("HighLighted").toBool());
}

TEST(PreviewEvents, PreviewClosedFromInsideResetsTheCommand)
{
    PreviewFixture f;
    frmReportEditor& e = *f.editor;
    f.host.menus["FILE|PREVIEW"] = true;
    e.SetPreviewVisible(true);
    f.host.calls.clear();
    int told = 0;
    QObject::connect(&e, &frmReportEditor::PreviewShownChanged, &e, [&] { ++told; });
    // The slot sets cancel and closes the preview itself through the editor. The host sees the
    // PREVIEW value and then the menu check turned off, in that order.
    bool cancel = false;
    Q_EMIT f.report->PreviewClosed(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(e.PreviewVisible());
    EXPECT_FALSE(f.report->PreviewVisible());
    EXPECT_EQ(f.host.calls, (QStringList{"Value PREVIEW 0", "Menu FILE|PREVIEW 0"}));
    // The commands that follow the preview hear it went.
    EXPECT_EQ(told, 1);
}

TEST(PreviewEvents, ADroppedBandTakesItsDesignControls)
{
    PreviewFixture f;
    frmReportEditor& e = *f.editor;
    ASSERT_TRUE(f.report->AddGroup(2, "Name"));
    const int inGroup = e.CreateDesignControl(f.report->AddControl(2, 100))->Index();
    ASSERT_TRUE(e.TablCtl(inGroup));
    // Removing the group removes the design control made in its band; the four fixture controls
    // stay.
    ASSERT_TRUE(f.report->RemoveGroup(2));
    EXPECT_EQ(e.TablCtl(inGroup), nullptr);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(e.TablCtl(i), nullptr) << i;
    // Dropping band 12 takes controls 1, 2 and 4, which sit in it. Only 3, on the page layout,
    // remains.
    Q_EMIT f.report->SectionDropped(12);
    const QList<int> left = {3};
    QList<int> loaded;
    for (int i = 1; i <= e.TablCtlUBound(); ++i)
        if (e.TablCtl(i))
            loaded << i;
    EXPECT_EQ(loaded, left);
}

} // namespace

namespace {

// Reads a language's text file from the build's language folder. A file that cannot be opened
// gives an empty string.
QString languageFile(int language)
{
    QFile file(QStringLiteral(TABULON_LANG_DIR "/%1/4.xml").arg(language));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Pictures the engine cannot show are a warning the user can act on, in the
// chosen language: its heading, what it means, and the pictures and why,
// as the engine names them; no runtime error box.
TEST(PreviewEvents, PicturesNotShownAreAWarningThatNamesThem)
{
    PreviewFixture f;
    const QString description = QStringLiteral("Bild1: The picture \"/tmp/gone.png\" is not shown: it is beyond the memory");
    const struct {
        int language;
        const char* heading;
    } cases[] = {{1, "Bilder nicht angezeigt"}, {2, "Pictures not shown"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ScopedTexts texts(languageFile(c.language));
        // Each language case is a new user action, so its error is not merged with the previous
        // case's.
        f.editor->BeginUserAction();
        f.dialogs.calls.clear();
        Q_EMIT f.report->Error(engine::errPicturesNotShown, description);
        const auto messages = f.dialogs.callsOf("ShowMessage");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(f.dialogs.callsOf("MessageBox").empty());
        const QVariantList& a = messages.front().args;
        EXPECT_EQ(a[0].toString(), QString::fromUtf8(c.heading));
        EXPECT_TRUE(a[1].toString().endsWith(description)) << a[1].toString().toStdString();
        EXPECT_GT(a[1].toString().size(), description.size() + 10) << "what it means comes first";
        EXPECT_EQ(a[2].toInt(), 48) << "a warning, not a runtime error";
        EXPECT_FALSE(a[1].toString().contains("TabulonEngine")) << a[1].toString().toStdString();
    }
}

// A picture refused for an object frame's document or an image's picture
// is told as the other picture messages are: a heading above the reason,
// in the chosen language.
TEST(PreviewEvents, ARefusedPictureIsToldUnderAHeading)
{
    PreviewFixture f;
    const qint64 budget = engine::PictureDecoder::pixelBudget();
    // 10000 pixels is less than the file's 200 x 200 = 40000, so the picture is refused. The scope
    // guard restores the earlier budget even after a failed assertion.
    engine::PictureDecoder::setPixelBudget(10000);
    const auto restore = qScopeGuard([budget] { engine::PictureDecoder::setPixelBudget(budget); });
    const QString path = f.dir.filePath("large.png");
    QImage large(200, 200, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    ASSERT_TRUE(large.save(path));
    engine::ReportControl* frame = f.report->AddControl(12, engine::ControlTypeObjectFrame);
    engine::ReportControl* image = f.report->AddControl(12, engine::ControlTypeImage);
    const struct {
        int language;
        const char* heading;
        engine::ReportControl* control;
        const char* property;
    } cases[] = {{1, "Bild nicht übernommen", frame, "SourceDocument"}, {2, "Picture not taken", frame, "SourceDocument"},
                 {2, "Picture not taken", image, "Picture"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        SCOPED_TRACE(c.language);
        ScopedTexts texts(languageFile(c.language));
        f.dialogs.calls.clear();
        f.editor->Document().SetControlProperty(c.control, QString::fromLatin1(c.property), path);
        EXPECT_TRUE(f.dialogs.callsOf("MessageBox").empty());
        const auto messages = f.dialogs.callsOf("ShowMessage");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front().args[0].toString(), QString::fromUtf8(c.heading));
        EXPECT_TRUE(messages.front().args[1].toString().contains(QDir::toNativeSeparators(path)));
        EXPECT_EQ(messages.front().args[2].toInt(), 48);
        // The refused path is not stored in the property.
        EXPECT_EQ(c.control->GetProperty(QString::fromLatin1(c.property)).toString(), QString()) << "nothing taken";
    }
}

// A linked picture file removed between two previews of an unchanged report
// is told when its page is drawn again, once, though the page is painted
// again and again.
TEST(PreviewEvents, APictureFileGoneSinceTheLastPreviewIsTold)
{
    PreviewFixture f;
    ScopedTexts texts(languageFile(2));
    frmReportEditor& e = *f.editor;
    const QString path = f.dir.filePath("linked.png");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path, "PNG"));
    engine::ReportControl* linked = f.report->AddControl(12, engine::ControlTypeImage, "Linked");
    e.CreateDesignControl(linked);
    linked->SetProperty("Width", 600);
    linked->SetProperty("Height", 450);
    linked->SetProperty("PictureType", 1);
    linked->SetProperty("Picture", path);
    e.show();
    const auto shownAndPainted = [&] {
        e.SetPreviewVisible(true);
        // Every visible child is repainted, so the preview page is actually drawn.
        for (QWidget* view : e.findChildren<QWidget*>()) {
            if (view->isVisible())
                view->repaint();
        }
        QCoreApplication::processEvents();
    };
    shownAndPainted();
    ASSERT_TRUE(f.report->PreviewVisible());
    EXPECT_EQ(e.LastEngineErrorNumber(), 0);
    e.SetPreviewVisible(false);

    // The file is removed while the report stays unchanged, so only drawing the page again can
    // find it missing.
    ASSERT_TRUE(QFile::remove(path));
    f.dialogs.calls.clear();
    shownAndPainted();
    const auto messages = f.dialogs.callsOf("ShowMessage");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().args[0].toString(), "Pictures not shown");
    EXPECT_TRUE(messages.front().args[1].toString().contains("linked.png")) << messages.front().args[1].toString().toStdString();
    // Painted again, after the pause of repeated errors: told already.
    e.BeginUserAction();
    f.dialogs.calls.clear();
    shownAndPainted();
    // The same missing picture is not told a second time.
    EXPECT_TRUE(f.dialogs.callsOf("ShowMessage").empty());
    e.hide();
}
