// Controls the design view hides or cannot show, and the undo steps of
// actions on many controls, driven in the running main window with the keys
// and clicks a user gives.

#include "DesignWindowFixture.h"

#include "common/controls/TabStrip.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"
#include "editor/document/ReportDocument.h"
#include "editor/session/EditorSession.h"

#include <QRegularExpression>

#include <map>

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
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    ASSERT_EQ(reportControls(*editor), 0);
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

} // namespace
