// Controls the design view hides or cannot show, and the undo steps of
// actions on many controls, driven in the running main window with the keys
// and clicks a user gives.

#include "DesignWindowFixture.h"

#include "common/controls/TabStrip.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"
#include "common/controls/zcXPButton.h"
#include "editor/designer/frmSearchReplace.h"
#include "editor/document/ReportDocument.h"
#include "editor/session/EditorSession.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

namespace {

class UnseenControlsTest : public DesignWindowFixture {
protected:
    void SetUp() override
    {
        DesignWindowFixture::SetUp();
        TheEditorSession().SetBatchOpening(false);
    }
    void TearDown() override
    {
        ReportDocument::SetStartingControlLimit(0);
        DesignWindowFixture::TearDown();
    }

    // The sample report with `controls` in place of its own (none when
    // empty), written as `name` beside the sample; its path.
    QString writeReport(const QString& name, const QString& controls)
    {
        QFile sample(m_dir.filePath(QStringLiteral("sample.tlp")));
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(sample.readAll());
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((text.left(text.indexOf(QStringLiteral("<control "))) + controls + QStringLiteral("</report>")).toUtf8());
        return path;
    }
    // The sample report with `attributes` added to the named controls.
    QString writeSampleWith(const QString& name, const QStringList& controls, const QString& attributes)
    {
        QFile sample(m_dir.filePath(QStringLiteral("sample.tlp")));
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(sample.readAll());
        for (const QString& control : controls)
            text.replace(QStringLiteral("<control name=\"%1\" ").arg(control),
                         QStringLiteral("<control name=\"%1\" %2 ").arg(control, attributes));
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
    // count labels in the detail band, each with `extra(i)` as attributes.
    static QString labels(int count, const std::function<QString(int)>& extra = {})
    {
        QString xml;
        for (int i = 0; i < count; ++i)
            xml += QStringLiteral("<control name=\"L%1\" sectiontype=\"12\" controltype=\"100\" left=\"%2\" top=\"%3\" "
                                  "width=\"400\" height=\"250\" caption=\"L%1\" %4/>")
                       .arg(i)
                       .arg((i % 20) * 450)
                       .arg((i / 20) * 280)
                       .arg(extra ? extra(i) : QString());
        return xml;
    }
    // The report at path opened in a window of the main window, which has
    // caught up with it.
    frmReportEditor* open(const QString& path)
    {
        QString fileName = path;
        if (!m_app->OpenReport(fileName, false, false))
            return nullptr;
        settle();
        return m_main->ActiveReportEditor();
    }
    // A key with modifiers as the user presses it in the window in front.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_main.get(), k, modifiers);
        QCoreApplication::processEvents();
    }
    // A click on the report's first shown design control gives the design
    // surface the keys.
    void clickFirstShown(frmReportEditor& editor)
    {
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (const TablControl* c = editor.TablCtl(i); c && !c->isHidden()) {
                clickInWindow(c->mapTo(m_main.get(), QPoint(c->width() / 2, c->height() / 2)));
                settle();
                return;
            }
        ADD_FAILURE() << "no control shown";
    }
    // Each design control by the name it shows: whether it is shown.
    static std::map<QString, bool> shownByView(const frmReportEditor& editor)
    {
        std::map<QString, bool> shown;
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (const TablControl* c = editor.TablCtl(i))
                shown[c->Tag()] = !c->isHidden();
        return shown;
    }
    // Each control of the report by name: whether the editor should show it.
    static std::map<QString, bool> shownByReport(const frmReportEditor& editor)
    {
        std::map<QString, bool> shown;
        for (const engine::ReportControl* c : *editor.Document().Report()->Controls())
            shown[c->name()] = vb::CBool(c->GetProperty(QStringLiteral("VisibleInEditor")));
        return shown;
    }
    static int designControls(const frmReportEditor& editor)
    {
        int count = 0;
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            count += editor.TablCtl(i) ? 1 : 0;
        return count;
    }
    static int reportControls(const frmReportEditor& editor) { return int(editor.Document().Report()->Controls()->Count()); }
    // The controls a report file holds.
    static int controlsInFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return int(QString::fromUtf8(file.readAll()).count(QStringLiteral("<control ")));
    }
    // The warnings shown (exclamation icon).
    QStringList warnings() const
    {
        QStringList shown;
        for (const auto& call : m_dialogs.callsOf(QStringLiteral("MessageBox")))
            if ((call.args.value(1).toInt() & 0x70) == 48)
                shown << call.args.value(0).toString();
        return shown;
    }
    // A menu command reached with Alt and the letters of its menus.
    void menuKeys(const std::vector<Qt::Key>& keys)
    {
        QWidget* popup = nullptr;
        bool first = true;
        for (const Qt::Key k : keys) {
            if (first) {
                QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier);
                first = false;
                continue;
            }
            // Each letter goes to the menu that opened last.
            for (int i = 0; i < 2000 && (!QApplication::activePopupWidget() || QApplication::activePopupWidget() == popup); ++i)
                QTest::qWait(5);
            popup = QApplication::activePopupWidget();
            ASSERT_TRUE(popup) << "a menu opened";
            QTest::keyClick(popup, k);
        }
        for (int i = 0; i < 2000 && QApplication::activePopupWidget(); ++i)
            QTest::qWait(5);
        // The window system gives the main window the keyboard back after
        // the menu; the offscreen one does not.
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        settle();
    }
    void closeWindow(frmReportEditor* editor)
    {
        editor->Document().Report()->SetChanged(false);
        ASSERT_TRUE(editor->QueryUnload());
        QCoreApplication::processEvents();
        settle();
    }
};

// A control hidden in the editor stays hidden every way it comes into the
// design view: the view shows exactly the controls the report marks as
// shown in the editor, after each step.
TEST_F(UnseenControlsTest, AControlHiddenInTheEditorStaysHiddenEveryWayItComes)
{
    // A label, a picture and a text box hidden in the editor.
    const QString path = writeSampleWith(QStringLiteral("versteckt.tlp"), {"KopfArtikel", "Logo", "Betrag"},
                                         QStringLiteral("visibleineditor=\"False\""));
    frmReportEditor* editor = open(path);
    ASSERT_TRUE(editor);
    const auto agree = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto byView = shownByView(*editor);
        EXPECT_EQ(byView, shownByReport(*editor));
        int hidden = 0;
        for (const auto& [name, shown] : byView)
            hidden += shown ? 0 : 1;
        EXPECT_GE(hidden, 3) << "the hidden controls are in the view, hidden";
    };
    agree("open");
    clickFirstShown(*editor);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_GT(reportControls(*editor), 30) << "pasted";
    agree("paste");
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Y, Qt::ControlModifier);
    agree("paste undone and redone");
    // Select all and Delete take what the view shows; the hidden ones stay.
    std::map<QString, bool> hiddenOnly;
    for (const auto& [name, shown] : shownByReport(*editor))
        if (!shown)
            hiddenOnly[name] = false;
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    ASSERT_EQ(shownByReport(*editor), hiddenOnly);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_GT(reportControls(*editor), 30);
    agree("delete undone");

    TabStrip* tabs = m_main->tbsReports();
    ASSERT_EQ(tabs->Tabs().Count(), 2);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    ASSERT_EQ(m_main->ActiveReportEditor(), m_editor);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    settle();
    ASSERT_EQ(m_main->ActiveReportEditor(), editor);
    agree("tab switch");

    clickFirstShown(*editor);
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(editor->Document().Report()->Changed()) << "saved";
    const int saved = reportControls(*editor);
    closeWindow(editor);
    editor = open(path);
    ASSERT_TRUE(editor);
    EXPECT_EQ(reportControls(*editor), saved);
    agree("reopened");
    EXPECT_EQ(errorBoxes(), QStringList());
}

// The file's design indices never hide a control: duplicates, gaps, stray
// and foreign numbers are numbered afresh, so every control of the report
// has its design control, Select all takes them all and a delete and save
// leaves a file without controls.
TEST_F(UnseenControlsTest, AFilesDesignIndicesHideNoControl)
{
    const struct {
        const char* what;
        std::function<QString(int)> index;
    } cases[] = {
        {"all the same", [](int) { return QStringLiteral("editcontrolindex=\"1\""); }},
        {"pairs", [](int i) { return QStringLiteral("editcontrolindex=\"%1\"").arg(1 + i / 2); }},
        {"gaps and the highest", [](int i) { return QStringLiteral("editcontrolindex=\"%1\"").arg(i % 2 ? 32767 : 7 * i + 3); }},
        {"backwards", [](int i) { return QStringLiteral("editcontrolindex=\"%1\"").arg(6 - i); }},
        {"none, zero and negative", [](int i) { return i % 3 == 0 ? QString() : QStringLiteral("editcontrolindex=\"%1\"").arg(-i); }},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeReport(QStringLiteral("indices%1.tlp").arg(++file), labels(6, c.index));
        frmReportEditor* editor = open(path);
        ASSERT_TRUE(editor);
        std::map<QString, bool> all;
        for (int i = 0; i < 6; ++i)
            all[QStringLiteral("L%1").arg(i)] = true;
        EXPECT_EQ(shownByView(*editor), all);
        EXPECT_EQ(shownByReport(*editor), all);
        clickFirstShown(*editor);
        key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(editor->SelCount(), 6);
        key(Qt::Key_Delete);
        EXPECT_EQ(reportControls(*editor), 0);
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(controlsInFile(path), 0);
        closeWindow(editor);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
    EXPECT_EQ(m_logged, QStringList());
}

// A report with more controls than a window can show opens with all of them
// kept, as many shown as the window can show and the rest told once with
// their count; Select all takes the unseen ones too, so a delete and save
// leaves a file without controls. The limit is lowered for the test; the
// program's own is checked on its own.
TEST_F(UnseenControlsTest, ControlsPastTheLimitAreToldOnceAndGoWithSelectAll)
{
    EXPECT_EQ(ReportDocument::MaxControls, 32766);
    EXPECT_EQ(m_editor->Document().ControlLimit(), ReportDocument::MaxControls);
    const int limit = 6;
    const struct {
        int controls;
        int unseen;
    } cases[] = {{5, 0}, {6, 0}, {7, 1}, {11, 5}};
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controls);
        ReportDocument::SetStartingControlLimit(limit);
        const QString path = writeReport(QStringLiteral("viele%1.tlp").arg(++file), labels(c.controls));
        m_dialogs.calls.clear();
        frmReportEditor* editor = open(path);
        ASSERT_TRUE(editor);
        EXPECT_EQ(reportControls(*editor), c.controls);
        EXPECT_EQ(designControls(*editor), c.controls - c.unseen);
        const QStringList told = warnings();
        if (c.unseen == 0) {
            EXPECT_EQ(told, QStringList());
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.front().contains(QStringLiteral(" %1 ").arg(c.unseen))) << told.front().toStdString();
            EXPECT_TRUE(told.front().contains(QString::number(c.controls))) << told.front().toStdString();
        }
        clickFirstShown(*editor);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Delete);
        EXPECT_EQ(reportControls(*editor), 0);
        // One step brings them all back, the unseen ones with them.
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(reportControls(*editor), c.controls);
        key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(reportControls(*editor), 0);
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(controlsInFile(path), 0);
        closeWindow(editor);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
    EXPECT_EQ(m_logged, QStringList()) << "no line per control past the limit";
}

// Select all on a report with more controls than the design view shows
// looks each selected name up once: the names without a design control are
// known to have none until a design control is named again, so neither the
// selection nor the menus' later questions walk all design controls per
// unseen control. Counted in builds of the index by name.
TEST_F(UnseenControlsTest, SelectAllPastTheLimitBuildsTheIndexByNameOnce)
{
    const int limit = 6;
    for (const int controls : {7, 40, 400}) {
        SCOPED_TRACE(controls);
        ReportDocument::SetStartingControlLimit(limit);
        const QString path = writeReport(QStringLiteral("alle%1.tlp").arg(controls), labels(controls));
        frmReportEditor* editor = open(path);
        ASSERT_TRUE(editor);
        clickFirstShown(*editor);
        const int before = editor->DesignIndexBuilds();
        key(Qt::Key_A, Qt::ControlModifier);
        settle();
        EXPECT_EQ(editor->Document().Selection().Controls().size(), controls);
        EXPECT_LE(editor->DesignIndexBuilds() - before, 1);
        const int selected = editor->DesignIndexBuilds();
        // The menus and the grid ask again and again.
        for (int ask = 0; ask < 5; ++ask) {
            EXPECT_EQ(editor->SelectedDesignIndices().size(), size_t(limit));
            EXPECT_EQ(editor->SelectedControlNames().size(), controls);
        }
        EXPECT_EQ(editor->DesignIndexBuilds(), selected);
        // A renamed control is found by its new name, the old one finds none.
        const QString oldName = editor->TablCtl(editor->SelectedDesignIndices().front())->Tag();
        editor->Document().SetControlProps(QStringLiteral("Name"), false, oldName, QStringLiteral("Umbenannt"));
        EXPECT_EQ(editor->SelectedDesignIndices().size(), size_t(limit));
        EXPECT_TRUE(editor->SelectedControlNames().contains(QStringLiteral("Umbenannt")));
        EXPECT_FALSE(editor->SelectedControlNames().contains(oldName));
        key(Qt::Key_Delete);
        EXPECT_EQ(reportControls(*editor), 0);
        EXPECT_EQ(designControls(*editor), 0);
        closeWindow(editor);
    }
}

// One user action on many controls is one undo step: a delete, a cut and a
// paste of more controls than a thousand each come back, and go again, with
// one Ctrl+Z and one Ctrl+Y; the report and the design view agree on the
// controls after each key.
TEST_F(UnseenControlsTest, OneActionOnManyControlsIsOneUndoStep)
{
    const int count = 1200;
    frmReportEditor* editor = open(writeReport(QStringLiteral("tausend.tlp"), labels(count)));
    ASSERT_TRUE(editor);
    ASSERT_EQ(reportControls(*editor), count);
    const auto agree = [&](int expected, const char* step) {
        EXPECT_EQ(reportControls(*editor), expected) << step;
        EXPECT_EQ(designControls(*editor), expected) << step;
    };
    const struct {
        const char* what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int before;
        int after;
    } actions[] = {
        {"delete", {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Delete, {}}}, count, 0},
        {"cut", {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier}}, count, 0},
        {"paste", {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier}},
         count, 2 * count},
    };
    clickFirstShown(*editor);
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        agree(a.before, "before");
        for (const auto& [k, modifiers] : a.keys)
            key(k, modifiers);
        agree(a.after, "done");
        key(Qt::Key_Z, Qt::ControlModifier);
        agree(a.before, "undone with one key");
        key(Qt::Key_Y, Qt::ControlModifier);
        agree(a.after, "redone with one key");
        key(Qt::Key_Z, Qt::ControlModifier);
        agree(a.before, "undone again");
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// An action larger than the undo history says so before it is done: going
// on does it without undo (and the steps before it are gone), giving up
// leaves the report and its history as they were. The history is made
// small for the test; the program's own bound is checked with the store.
TEST_F(UnseenControlsTest, AnActionTooLargeForUndoIsAskedAboutFirst)
{
    const struct {
        const char* what;
        bool goOn;
        int left;         // controls after the delete
        int afterUndo;    // controls after one Ctrl+Z
    } cases[] = {
        {"going on without undo", true, 0, 0},
        {"giving up", false, 12, 13},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmReportEditor* editor = open(writeReport(QStringLiteral("gross%1.tlp").arg(++file), labels(13)));
        ASSERT_TRUE(editor);
        editor->Document().Undo().SetHistoryLimit(10);
        // A step before: one label deleted.
        clickFirstShown(*editor);
        key(Qt::Key_Delete);
        ASSERT_EQ(reportControls(*editor), 12);
        m_dialogs.calls.clear();
        m_dialogs.answer(c.goOn);
        clickFirstShown(*editor);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Delete);
        const auto asked = m_dialogs.callsOf(QStringLiteral("AskYesNo"));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked.front().args.value(0).toString().contains(QStringLiteral("12"))) << "the changes are named";
        EXPECT_EQ(reportControls(*editor), c.left);
        EXPECT_EQ(designControls(*editor), c.left);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(reportControls(*editor), c.afterUndo);
        EXPECT_EQ(designControls(*editor), c.afterUndo);
        closeWindow(editor);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Every other way that changes many controls at once asks too before it
// overflows the history: arrow keys moving and sizing the selection, the
// menu's aligning, sizing and spacing commands reached by the keyboard, a
// resize with the mouse and "Replace all". Going on, the action is done and
// nothing before it can be undone; giving up, the report, the design view
// and the history stay as they were.
TEST_F(UnseenControlsTest, EveryActionOnManyControlsAsksBeforeItOverflowsTheHistory)
{
    m_main->SetLanguage(German);
    settle();
    // Labels of different sizes in one row, so that each action changes
    // every one of them.
    const auto varied = [](int i) {
        return QStringLiteral("<control name=\"L%1\" sectiontype=\"12\" controltype=\"100\" left=\"%2\" top=\"%3\" "
                              "width=\"%4\" height=\"%5\" caption=\"L%1\"/>")
            .arg(i)
            .arg(i * 600)
            .arg(30 * (i % 3))
            .arg(300 + 15 * i)
            .arg(240 + 15 * (i % 4));
    };
    QString xml;
    for (int i = 0; i < 13; ++i)
        xml += varied(i);
    // The report's controls and the design view's, each with its place,
    // size and caption.
    const auto state = [](const frmReportEditor& editor) {
        QStringList all;
        for (const engine::ReportControl* c : *editor.Document().Report()->Controls())
            all << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(c->name(), c->GetProperty(QStringLiteral("Left")).toString(),
                            c->GetProperty(QStringLiteral("Top")).toString(), c->GetProperty(QStringLiteral("Width")).toString(),
                            c->GetProperty(QStringLiteral("Height")).toString(), c->GetProperty(QStringLiteral("Caption")).toString());
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (const TablControl* c = editor.TablCtl(i))
                all << QStringLiteral("design %1 %2 %3 %4 %5")
                           .arg(c->Tag())
                           .arg(c->ControlLeft())
                           .arg(c->RelativeTop())
                           .arg(c->ControlWidth())
                           .arg(c->ControlHeight());
        all.sort();
        return all.join(QLatin1Char('\n'));
    };
    const auto resizeWithMouse = [&](frmReportEditor& editor) {
        const TablControl* c = editor.TablCtl(indexOf(editor, QStringLiteral("L3")));
        ASSERT_TRUE(c);
        // The handle in the middle of the right edge.
        const QPoint from = c->mapTo(m_main.get(), QPoint(c->width() - 2, c->height() / 2));
        drawInWindow(from, from + QPoint(12, 0));
        settle();
    };
    const auto replaceAll = [&] {
        bool done = false;
        QTimer poll;
        // The dialog is modal: its steps run once it shows.
        QObject::connect(&poll, &QTimer::timeout, m_main.get(), [&] {
            auto* dialog = qobject_cast<frmSearchReplace*>(QApplication::activeModalWidget());
            if (!dialog || done)
                return;
            done = true;
            poll.stop();
            QObject::connect(dialog, &frmSearchReplace::FindShown, dialog,
                             [dialog] { QTest::mouseClick(dialog->cmdReplaceAll(), Qt::LeftButton); });
            QTest::keyClicks(dialog->txtSearch(), QStringLiteral("L"));
            QTest::keyClicks(dialog->txtReplace(), QStringLiteral("Neu"));
            QTest::mouseClick(dialog->cmdSearch(), Qt::LeftButton);
            dialog->close();
        });
        poll.start(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::processEvents();
        settle();
        EXPECT_TRUE(done) << "the search dialog opened";
    };
    const struct {
        const char* what;
        std::function<void(frmReportEditor&)> act;
    } ways[] = {
        {"arrow key", [&](frmReportEditor&) { key(Qt::Key_Right); }},
        {"Shift and arrow key", [&](frmReportEditor&) { key(Qt::Key_Down, Qt::ShiftModifier); }},
        {"align left", [&](frmReportEditor&) { menuKeys({Qt::Key_B, Qt::Key_C, Qt::Key_L}); }},
        {"same size", [&](frmReportEditor&) { menuKeys({Qt::Key_B, Qt::Key_G, Qt::Key_G}); }},
        {"spacing", [&](frmReportEditor&) { menuKeys({Qt::Key_B, Qt::Key_H, Qt::Key_V}); }},
        {"resize with the mouse", resizeWithMouse},
        {"replace all", [&](frmReportEditor&) { replaceAll(); }},
    };
    int file = 0;
    for (const auto& way : ways) {
        for (const bool goOn : {true, false}) {
            SCOPED_TRACE(testing::Message() << way.what << (goOn ? ", going on" : ", giving up"));
            frmReportEditor* editor = open(writeReport(QStringLiteral("viele%1.tlp").arg(++file), xml));
            ASSERT_TRUE(editor);
            editor->Document().Undo().SetHistoryLimit(10);
            m_main->activateWindow();
            (void)QTest::qWaitForWindowActive(m_main.get());
            // A step before: the last label deleted.
            clickInWindow(middleOf(*editor, indexOf(*editor, QStringLiteral("L12"))));
            settle();
            key(Qt::Key_Delete);
            ASSERT_EQ(reportControls(*editor), 12);
            // All selected, the first clicked last: the reference of the
            // menu's commands.
            clickFirstShown(*editor);
            key(Qt::Key_A, Qt::ControlModifier);
            QWindow* window = m_main->windowHandle();
            QTest::keyPress(window, Qt::Key_Shift);
            QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, middleOf(*editor, indexOf(*editor, QStringLiteral("L0"))));
            QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, middleOf(*editor, indexOf(*editor, QStringLiteral("L0"))));
            QTest::keyRelease(window, Qt::Key_Shift);
            settle();
            ASSERT_EQ(editor->SelCount(), 12);
            const QString before = state(*editor);
            // The history as it stands: its steps and the records of the last.
            const auto history = [&] {
                const UndoStore& undo = editor->Document().Undo();
                return std::make_pair(undo.CanUndo() ? int(undo.CurrentGroup()) : -1, undo.RecordCount(undo.CurrentGroup()));
            };
            const auto historyBefore = history();
            ASSERT_NE(historyBefore.first, -1) << "the delete can be undone";
            m_dialogs.calls.clear();
            m_dialogs.answer(goOn);
            way.act(*editor);
            EXPECT_EQ(m_dialogs.callsOf(QStringLiteral("AskYesNo")).size(), 1u) << "asked once, before";
            const QString after = state(*editor);
            if (goOn) {
                EXPECT_NE(after, before) << "done";
                EXPECT_FALSE(editor->Document().CanUndo()) << "nothing before it can be undone";
            } else {
                EXPECT_EQ(after, before) << "nothing changed";
                EXPECT_EQ(history(), historyBefore) << "the history as it was";
            }
            m_main->activateWindow();
            (void)QTest::qWaitForWindowActive(m_main.get());
            clickFirstShown(*editor);
            key(Qt::Key_Z, Qt::ControlModifier);
            if (goOn) {
                EXPECT_EQ(state(*editor), after) << "nothing to undo";
                EXPECT_EQ(reportControls(*editor), 12);
            } else {
                // The step before the refused action is still the last one.
                EXPECT_EQ(reportControls(*editor), 13) << "the deleted label is back";
                EXPECT_EQ(designControls(*editor), 13);
            }
            closeWindow(editor);
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Grouping and ungrouping change the report (the group is kept in the file):
// each is one undo step that Ctrl+Z takes back and Ctrl+Y gives again, the
// menu reached by the keyboard in either language.
TEST_F(UnseenControlsTest, GroupingAndUngroupingAreOneUndoStepEach)
{
    const QStringList names{QStringLiteral("KopfArtikel"), QStringLiteral("KopfMenge")};
    const struct {
        int language;
        std::vector<Qt::Key> group, ungroup;
    } languages[] = {
        {German, {Qt::Key_B, Qt::Key_P}, {Qt::Key_B, Qt::Key_I}},
        {English, {Qt::Key_E, Qt::Key_O}, {Qt::Key_E, Qt::Key_G}},
    };
    const auto groups = [&] {
        QList<int> all;
        for (const QString& name : names)
            all << m_editor->Document().Report()->Controls()->Item(name)->GetProperty(QStringLiteral("Group")).toInt();
        return all;
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        m_main->SetLanguage(l.language);
        settle();
        const QList<int> before = groups();
        ASSERT_EQ(before, (QList<int>{0, 0}));
        clickControl(indexOf(*m_editor, names[0]));
        clickControl(indexOf(*m_editor, names[1]), Qt::ShiftModifier);
        ASSERT_EQ(m_editor->SelCount(), 2);
        menuKeys(l.group);
        const QList<int> grouped = groups();
        ASSERT_GT(grouped[0], 0) << "grouped";
        EXPECT_EQ(grouped[1], grouped[0]);
        EXPECT_TRUE(m_editor->Document().Report()->Changed());
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(groups(), before) << "one Ctrl+Z takes the group back";
        key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(groups(), grouped) << "Ctrl+Y gives it again";
        clickControl(indexOf(*m_editor, names[0]));
        clickControl(indexOf(*m_editor, names[1]), Qt::ShiftModifier);
        menuKeys(l.ungroup);
        EXPECT_EQ(groups(), before) << "ungrouped";
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(groups(), grouped) << "one Ctrl+Z takes the ungrouping back";
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(groups(), before) << "and the next the grouping";
    }
    EXPECT_EQ(errorBoxes(), QStringList());
    EXPECT_EQ(m_logged, QStringList());
}

// "Visible in editor" of the Edit menu, reached by the keyboard in either
// language, hides the selected controls in the design view and shows them
// again; each is one undo step, and the view follows Ctrl+Z and Ctrl+Y.
TEST_F(UnseenControlsTest, TheMenuHidesAndShowsTheSelectionInTheEditorWithUndo)
{
    const QStringList names{QStringLiteral("KopfArtikel"), QStringLiteral("KopfMenge")};
    const struct {
        int language;
        std::vector<Qt::Key> keys;
    } languages[] = {{German, {Qt::Key_B, Qt::Key_D}}, {English, {Qt::Key_E, Qt::Key_B}}};
    // Each named control: whether the report shows it in the editor, and
    // whether the design view does.
    const auto shown = [&] {
        QStringList all;
        for (const QString& name : names)
            all << QStringLiteral("%1 %2 %3")
                       .arg(name)
                       .arg(shownByReport(*m_editor).at(name))
                       .arg(shownByView(*m_editor).at(name));
        return all.join(QLatin1Char(',')).toStdString();
    };
    const std::string visible = "KopfArtikel 1 1,KopfMenge 1 1";
    const std::string hidden = "KopfArtikel 0 0,KopfMenge 0 0";
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        m_main->SetLanguage(l.language);
        settle();
        ASSERT_EQ(shown(), visible);
        clickControl(indexOf(*m_editor, names[0]));
        clickControl(indexOf(*m_editor, names[1]), Qt::ShiftModifier);
        ASSERT_EQ(m_editor->SelCount(), 2);
        menuKeys(l.keys);
        EXPECT_EQ(shown(), hidden) << "hidden";
        EXPECT_TRUE(m_editor->Document().Report()->Changed());
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shown(), visible) << "one Ctrl+Z shows them again";
        key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(shown(), hidden) << "Ctrl+Y hides them again";
        // Still selected, the menu shows them again.
        menuKeys(l.keys);
        EXPECT_EQ(shown(), visible) << "shown by the menu";
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shown(), hidden);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shown(), visible);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
    EXPECT_EQ(m_logged, QStringList());
}

} // namespace
