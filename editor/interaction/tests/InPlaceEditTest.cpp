/*
 * GUI tests of in-place editing in the report designer, driven through DesignerFixture with mouse
 * and key events sent to the editor window. The InPlace fixture adds a label and a text box, sets
 * their starting properties, asks for a fresh undo group and waits for the window to become
 * active. Tests double-click a control to open the input box from Tools().InPlace(), type into it,
 * and then commit with Enter or a click elsewhere, or cancel with Esc or by unloading. They then
 * check engine properties, selection, handles and undo records. Further tests send images and rich
 * text to host dialogs, flash a band's partner from its caption, and check the order of folders
 * searched for sub-report files.
 */
#include "DesignerFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "editor/design/DesignTimer.h"
#include "editor/design/SectionControl.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "common/engine/EngineTypes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A double-click's first press lies this far (ms of the test clock) after
// the last press, so that the two never make a double-click of their own.
constexpr int NoDoubleClickWithTheLastPress = 1000;


struct InPlace : DesignerFixture {
    // Members are initialised in declaration order, before the constructor body runs, so both
    // controls already exist when the body sets their properties.
    int label = add(12, engine::ControlTypeLabel, 600, 300, 1500, 600);
    int field = add(12, engine::ControlTypeTextBox, 3000, 300, 1500, 600);
    InPlace()
    {
        editor->Document().SetControlProperty(engineControl(label), "Caption", "Old");
        editor->Document().SetControlProperty(engineControl(field), "ValueSource", "=[Amount]");
        // Requested after the two setup writes, so the tests' own edits land in a group that
        // starts after them.
        editor->InitNewUndoGroup();
        editor->activateWindow();
        (void)QTest::qWaitForWindowActive(editor);
        QCoreApplication::processEvents();
    }
    // Window point at the centre of the control, reached through on() with half the control's
    // width and height as the offsets.
    QPoint middle(int index) { return on(index, control(index)->ControlWidth() / 2, control(index)->ControlHeight() / 2); }
    // The pointer comes to p from beside it, as a user's pointer does.
    void arrive(QPoint p)
    {
        // Starting one pixel to the right makes the final move a real change of position.
        move(p + QPoint(1, 0));
        move(p);
    }
    // The bool argument is not read; the click is a press followed by a release at the same point.
    void click(QPoint p, Qt::KeyboardModifiers mods, bool)
    {
        arrive(p);
        press(p, mods);
        release(p, mods);
    }
    void doubleClick(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        arrive(p);
        // The delay puts this press well clear of any earlier press, so the two cannot pair into a
        // stray double-click.
        QTest::mouseDClick(editor->windowHandle(), Qt::LeftButton, mods, p, NoDoubleClickWithTheLastPress);
    }
    // Assumes the in-place input widget is a QPlainTextEdit.
    auto* box() const { return static_cast<QPlainTextEdit*>(editor->Tools().InPlace().txtInput()); }
    void type(const QString& text) { QTest::keyClicks(box(), text); }
    void key(Qt::Key k) { QTest::keyClick(box(), k); }
    QString prop(int index, const char* name) { return engineControl(index)->GetProperty(name).toString(); }
    // Only the records of the current undo group, which is what the commit checks compare.
    const std::vector<UndoRecord>& records()
    {
        return editor->Document().Undo().Records(editor->Document().Undo().CurrentGroup());
    }
};

TEST(InPlaceEdit, DoubleClickWithShiftOrOffAControlDoesNothing)
{
    InPlace f;
    // Shift is held on the window as well as passed in the event's modifiers; it is released
    // before the second check, which uses no modifiers.
    QTest::keyPress(f.editor, Qt::Key_Shift);
    f.doubleClick(f.middle(f.label), Qt::ShiftModifier);
    QTest::keyRelease(f.editor, Qt::Key_Shift);
    EXPECT_FALSE(f.box()->isVisible()) << "Shift held";
    // x 6000 lies right of both the label (600 to 2100) and the text box (3000 to 4500), so no
    // control is under the pointer.
    f.doubleClick(f.at(12, 6000, 1200));
    EXPECT_FALSE(f.box()->isVisible()) << "no control under the pointer";
}

TEST(InPlaceEdit, TypedTextIsCommittedOnEnterAndOnAClickElsewhere)
{
    const struct {
        const char* name;
        bool onLabel;
        bool byEnter;
        const char* property;
    } cases[] = {
        {"label, Enter", true, true, "Caption"},
        {"label, click elsewhere", true, false, "Caption"},
        {"text box, Enter", false, true, "ValueSource"},
        {"text box, click elsewhere", false, false, "ValueSource"},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so no edit or undo record carries over from the previous
        // case.
        InPlace f;
        const int index = c.onLabel ? f.label : f.field;
        f.doubleClick(f.middle(index));
        ASSERT_TRUE(f.box()->isVisible()) << c.name;
        EXPECT_EQ(f.box()->toPlainText(), f.control(index)->Text()) << c.name;
        EXPECT_FALSE(f.control(index)->HandlesShown()) << c.name << ": no handles beside the box";
        EXPECT_TRUE(f.control(index)->Selected()) << c.name << ": the grid shows what is edited";
        // The group and the record count are taken before typing, so the commit's single record
        // can be checked afterwards.
        const qint16 group = f.editor->Document().Undo().CurrentGroup();
        const size_t before = f.records().size();
        f.type("New");
        EXPECT_EQ(f.prop(index, c.property), c.onLabel ? "Old" : "=[Amount]") << c.name << ": nothing written while typing";
        if (c.byEnter)
            f.key(Qt::Key_Return);
        else
            f.click(f.at(12, 6000, 1200), Qt::NoModifier, true);
        EXPECT_FALSE(f.box()->isVisible()) << c.name;
        EXPECT_EQ(f.prop(index, c.property), "New") << c.name << ": Enter inserts no line break";
        if (c.byEnter) {
            // One record: into the current group, or into the group a step
            // before asked for (a group opens with its first record).
            const bool sameGroup = f.editor->Document().Undo().CurrentGroup() == group;
            EXPECT_TRUE(sameGroup || f.editor->Document().Undo().CurrentGroup() == group + 1) << c.name;
            // If the commit opened the next group, that group holds only this one record.
            EXPECT_EQ(f.records().size(), sameGroup ? before + 1 : 1) << c.name;
        }
        EXPECT_EQ(f.control(index)->Selected(), c.byEnter)
            << c.name << ": reselected only while the pointer is still over it";
        EXPECT_EQ(f.control(index)->HandlesShown(), c.byEnter) << c.name;
        // Undo must bring back the starting value, which shows that the commit went through the
        // undo store.
        f.editor->Document().RunUndoAction(UndoActionUndo);
        EXPECT_EQ(f.prop(index, c.property), c.onLabel ? "Old" : "=[Amount]") << c.name;
    }
}

TEST(InPlaceEdit, EscRestoresTheEnginesValueAndWritesNothing)
{
    InPlace f;
    f.doubleClick(f.middle(f.label));
    const size_t before = f.records().size();
    f.type("Typed");
    // Esc must also reset the control's displayed text, not only leave the engine property
    // untouched.
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.box()->isVisible());
    EXPECT_EQ(f.prop(f.label, "Caption"), "Old");
    EXPECT_EQ(f.control(f.label)->Text(), "Old");
    EXPECT_EQ(f.records().size(), before);
}

TEST(InPlaceEdit, AnEditOpenWhileTheWindowUnloadsWritesNothing)
{
    InPlace f;
    f.doubleClick(f.middle(f.label));
    ASSERT_TRUE(f.box()->isVisible());
    f.type("Typed");
    // Unloading with the box still open must not commit the typed text.
    f.editor->Unload();
    EXPECT_EQ(f.prop(f.label, "Caption"), "Old");
}

TEST(InPlaceEdit, ImagesAndRichTextReachTheirDialogs)
{
    InPlace f;
    const int image = f.add(24, engine::ControlTypeImage, 600, 100, 900, 900);
    const int rich = f.add(24, engine::ControlTypeRichText, 3000, 100, 1500, 600);
    f.engineControl(rich)->SetProperty("ValueSource", "Amount");
    // Cleared so that only the host calls made by the two double-clicks are checked.
    f.host.calls.clear();
    f.doubleClick(f.middle(image));
    EXPECT_TRUE(f.host.calls.contains("PropertyDialogClick Picture"));
    f.doubleClick(f.middle(rich));
    EXPECT_EQ(f.host.expressionProperty, "ValueSource");
    EXPECT_TRUE(f.host.calls.contains("InitExprEdit [[Amount]] 1"));
    // Neither control type opens the in-place text box.
    EXPECT_FALSE(f.box()->isVisible());
}

TEST(InPlaceEdit, TheCaptionBarFlashesThePartnerBand)
{
    // Expected partners: 3 and 21 flash each other, 0 flashes 24, and 12 and 25 flash nothing.
    const struct {
        int band;
        int partner; // -1: nothing flashes
    } cases[] = {{3, 21}, {0, 24}, {21, 3}, {12, -1}, {25, -1}};
    for (const auto& c : cases) {
        InPlace f;
        // Stops any flash left running from setup, so only the double-click's flash is seen; slots
        // without a section return null and are skipped.
        for (int i = 0; i < 26; ++i) {
            if (SectionControl* band = f.editor->TablSectionCtrl(i))
                band->FlashTimer()->Stop();
        }
        // Calls the handler directly; the real mouse wiring is checked after the loop.
        f.editor->Tools().InPlace().TablSectionCtrl_DblClickOnHeader(c.band);
        for (int i = 0; i < 26; ++i) {
            if (const SectionControl* band = f.editor->TablSectionCtrl(i)) {
                EXPECT_EQ(band->FlashTimer()->IsActive(), i == c.partner) << c.band << " band " << i;
            }
        }
    }
    InPlace f;
    const SectionControl* header = f.editor->TablSectionCtrl(0);
    // A point on the header section's caption, mapped into the editor's coordinates for the window
    // event.
    const QPoint caption = header->mapTo(f.editor, QPoint(40, 5));
    QTest::mouseDClick(f.editor->windowHandle(), Qt::LeftButton, {}, caption, NoDoubleClickWithTheLastPress);
    EXPECT_TRUE(f.editor->TablSectionCtrl(24)->FlashTimer()->IsActive()) << "the wiring of a real double-click";
}

// A sub-report control whose "SourceObject" names a file put in some of
// the places the window looks.
TEST(InPlaceEdit, SubReportsOpenFromTheFirstPlaceTheyAreFound)
{
    // Removed together with its contents when the test ends; it holds the resolved location.
    QTemporaryDir elsewhere;
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The process id keeps the file name apart from that of another run that uses the same program
    // folder.
    const QString unique = QStringLiteral("SubPart%1").arg(QCoreApplication::applicationPid());
    const auto write = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("<report/>");
    };
    const struct {
        const char* name;
        bool atResolved, besideReport, inProgram;
        // Which of the three locations the host is expected to open, given which ones hold the
        // file.
        int opened; // 0 none, 1 resolved, 2 beside, 3 program
    } cases[] = {
        {"at the resolved path", true, true, true, 1},
        {"only beside the report", false, true, true, 2},
        {"only in the program folder", false, false, true, 3},
        {"nowhere", false, false, false, 0},
    };
    for (const auto& c : cases) {
        InPlace f;
        const int sub = f.add(24, engine::ControlTypeSubReport, 600, 100, 3000, 700);
        // Three candidates with the same file name: the path SourceObject names, the fixture's
        // folder, and the program folder.
        const QString resolved = elsewhere.filePath(unique + ".tlp");
        const QString beside = QDir(f.dir.path()).filePath(unique + ".tlp");
        const QString program = QDir(programFolder).filePath(unique + ".tlp");
        for (const auto& [on, path] : {std::pair{c.atResolved, resolved}, {c.besideReport, beside}, {c.inProgram, program}})
            if (on)
                write(path);
        f.engineControl(sub)->SetProperty("SourceObject", resolved);
        f.host.calls.clear();
        f.doubleClick(f.middle(sub));
        // The code from the case turns into one expected path; an empty path means no
        // OpenSubReport call at all.
        const QString expected = c.opened == 1 ? resolved : c.opened == 2 ? beside : c.opened == 3 ? program : QString();
        EXPECT_EQ(f.host.calls.filter("OpenSubReport"),
                  expected.isEmpty() ? QStringList() : QStringList{"OpenSubReport " + expected})
            << c.name;
        // Even when no file is found, no dialog is shown.
        EXPECT_TRUE(f.dialogs.calls.empty()) << c.name << ": nothing reported";
        // Removes all three files, so the next case starts with none.
        for (const QString& path : {resolved, beside, program})
            QFile::remove(path);
    }
}

TEST(InPlaceEdit, ANeverSavedReportLooksInNoWorkingDirectory)
{
    QTemporaryDir working;
    // The current directory is changed for the test and restored at the end; the fixture lives in
    // an inner scope, so it is destroyed before the restore.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(working.path());
    {
        QFile file(working.filePath("Part.tlp"));
        file.open(QIODevice::WriteOnly);
        file.write("<report/>");
    }
    {
        InPlace f;
        const int sub = f.add(24, engine::ControlTypeSubReport, 600, 100, 3000, 700);
        // The named folder does not exist, so only a search by file name in the working directory
        // could find the Part.tlp written above.
        f.engineControl(sub)->SetProperty("SourceObject", "/nonexistent/folder/Part.tlp");
        f.editor->Document().SetIsNewReport(true);
        f.host.calls.clear();
        f.doubleClick(f.middle(sub));
        // A report marked as new must not open a sub-report found only in the working directory.
        EXPECT_TRUE(f.host.calls.filter("OpenSubReport").isEmpty());
    }
    QDir::setCurrent(previous);
}

} // namespace
