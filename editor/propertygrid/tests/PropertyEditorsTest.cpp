// The in-place editors: which editor each property gets and what it holds,
// where it lies, how a change is committed or discarded, the Tab walk over
// the writable rows, and the order of a left editor's commit and the next
// opening.

#include "GridFixture.h"

#include "common/engine/ReportControl.h"

#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityInput.h"
#include "common/vb/Variant.h"
#include "editor/foundation/UiTexts.h"

#include <QTest>

using namespace gridtest;
using namespace proptest;

namespace {

class PropertyEditorsTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        const QString key = foundation::ProductRegistryKey(false) + QStringLiteral("\\Interfaces");
        UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_LOCAL_MACHINE, key);
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, key + QStringLiteral("\\ODBC"), QString(),
                                          QStringLiteral("ODBC data source"));
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, key + QStringLiteral("\\SQLITE"), QStringLiteral("Path"),
                                          QStringLiteral("x"));
        UtilityGlobal::ResetKeyTracker();
    }
    // Opens the editor of a property's row.
    void open(const QString& name, bool selectAll = true)
    {
        goToRow(rowOf(name));
        view->ShowPropertyEditor(selectAll, true);
        QApplication::processEvents();
    }
    // Which editors show, as letters: t text box, c combo, k colour input,
    // d "..." button.
    QString shown() const
    {
        QString out;
        out += view->txtProperty()->isVisible() ? QStringLiteral("t") : QString();
        out += view->cboProperty()->isVisible() ? QStringLiteral("c") : QString();
        out += view->cliProperty()->isVisible() ? QStringLiteral("k") : QString();
        out += view->cmdDialog()->isVisible() ? QStringLiteral("d") : QString();
        return out;
    }
    QStringList comboEntries() const
    {
        QStringList out;
        for (int i = 0; i < view->cboProperty()->ListCount(); ++i)
            out << view->cboProperty()->List(i);
        return out;
    }
    // The value cell's rectangle in the frame.
    QRect cell(int row) const
    {
        const QPoint origin = grid->viewport()->mapTo(&frame, QPoint(0, 0));
        return QRect(origin.x() + (grid->ColPos(2) + grid->ColWidth(2)) / 15, origin.y() + grid->RowPos(row) / 15,
                     (grid->ColWidth(3) - view->GridScrollBarWidth()) / 15, grid->RowHeight(row) / 15);
    }
    void pressTab(bool shift)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        if (shift)
            QTest::keyPress(focus, Qt::Key_Shift);
        QTest::keyPress(focus, shift ? Qt::Key_Backtab : Qt::Key_Tab, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        QTest::keyRelease(QApplication::focusWidget(), shift ? Qt::Key_Backtab : Qt::Key_Tab,
                          shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (shift)
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QString currentName() const { return grid->TextMatrix(grid->Row(), 5); }
};

TEST_F(PropertyEditorsTest, EachTypeOpensItsEditorWithItsContent)
{
    FakeControl& control = selectControl();
    // The report holds no colour (the engine would give its default).
    control.Engine()->properties().set("forecolor", QVariant::fromValue(vb::Null()));
    refill();
    struct Case {
        const char* name;
        const char* editors;
        QString content; // text box or combo text
        QStringList entries = {};
    } const cases[] = {
        {"CAPTION", "t", QStringLiteral("Hello")},
        {"CODE", "t", QStringLiteral("secret")},
        {"KIND", "c", QStringLiteral("Two"), {"One", "Two", "Three"}},
        {"FORMAT", "c", QStringLiteral("General"), {"General", "Fixed"}},
        {"FIXED", "", QString()},
        {"Data", "", QString()},
        {"PICTURE", "d", QString()},
        {"RTF", "d", QString()},
        {"NOTES", "td", QStringLiteral("n")},
        {"CONNTYPE", "c", QStringLiteral("Conn2"), {"ODBC data source", "Conn2"}},
        {"SECTION", "c", QStringLiteral("Page header"), {"Detail", "Page header"}},
        {"DECIMALPLACES", "c", QStringLiteral("Auto"), {"Auto", "0", "1"}},
        {"RECORDSOURCE", "c", QStringLiteral("Orders"), {"Orders", "Customers"}},
        {"FONTNAME", "c", QStringLiteral("Arial"), {"Arial", "Tahoma"}},
        {"PAPERBIN", "c", QStringLiteral("Automatic"), {"Automatic"}},
        {"FORECOLOR", "k", QString()},
        {"BACKCOLOR", "k", QStringLiteral("&H000000FF&")},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        open(name);
        EXPECT_EQ(shown(), QString::fromLatin1(c.editors)) << c.name;
        EXPECT_FALSE(view->PropertyEditDirty()) << c.name;
        EXPECT_EQ(grid->Col(), 2) << c.name;
        if (shown().startsWith(QLatin1Char('t'))) {
            EXPECT_EQ(view->txtProperty()->text(), c.content) << c.name;
        }
        if (shown() == QLatin1String("c")) {
            EXPECT_EQ(view->cboProperty()->Text(), c.content) << c.name;
            EXPECT_EQ(comboEntries(), c.entries) << c.name;
        }
        if (shown() == QLatin1String("k")) {
            EXPECT_EQ(view->cliProperty()->Text(), c.content) << c.name;
            // The input shows the colour as the grid's cell does.
            if (!c.content.isEmpty()) {
                EXPECT_TRUE(grid->TextMatrix(grid->Row(), 3).endsWith(c.content)) << c.name;
            }
        }
        view->HidePropertyEditors(true);
        QApplication::processEvents();
    }
    // Masked code, two format columns, a section without a match.
    open(QStringLiteral("CODE"));
    EXPECT_EQ(view->txtProperty()->echoMode(), QLineEdit::Password);
    open(QStringLiteral("FORMAT"));
    EXPECT_EQ(view->cboProperty()->ColumnWidths(), QStringLiteral("1800;2400"));
    open(QStringLiteral("KIND"));
    EXPECT_EQ(view->cboProperty()->ColumnWidths(), QString());
    control.Set(QStringLiteral("SECTION"), 5);
    refill();
    open(QStringLiteral("SECTION"));
    EXPECT_EQ(view->cboProperty()->ListIndex(), -1);
}

TEST_F(PropertyEditorsTest, EditorsLieOverTheValueCell)
{
    selectControl();
    for (const QSize size : {QSize(420, 700), QSize(420, 120)}) {
        frame.resize(size);
        QApplication::processEvents();
        const bool scrollBar = size.height() < 200;
        EXPECT_EQ(view->GridScrollBarWidth() > 0, scrollBar);
        open(QStringLiteral("CAPTION"));
        const QRect c = cell(grid->Row());
        EXPECT_EQ(view->txtProperty()->geometry(), QRect(c.x() + 3, c.y() + 1, c.width() - 3, c.height() - 3));
        open(QStringLiteral("KIND"));
        const QRect k = cell(grid->Row());
        EXPECT_EQ(view->cboProperty()->geometry(), QRect(k.x() + 1, k.y(), k.width() - 1, k.height() - 1));
        open(QStringLiteral("PICTURE"));
        const QRect p = cell(grid->Row());
        EXPECT_EQ(view->cmdDialog()->geometry().right(), p.right());
        // The editor ends left of the scroll bar.
        EXPECT_LE(view->cmdDialog()->geometry().right(), grid->viewport()->mapTo(&frame, QPoint(grid->viewport()->width(), 0)).x());
        view->HidePropertyEditors(true);
    }
    // A row out of view becomes the top row.
    const int last = rowOf(QStringLiteral("NOTES"));
    ASSERT_FALSE(grid->RowIsVisible(last));
    open(QStringLiteral("NOTES"));
    EXPECT_TRUE(grid->RowIsVisible(last));
    EXPECT_GT(grid->TopRow(), 0);
}

TEST_F(PropertyEditorsTest, CommitPaths)
{
    FakeControl& control = selectControl();
    const auto caption = [&] { return control.Get(QStringLiteral("CAPTION")).toString(); };
    // Enter commits and hides.
    open(QStringLiteral("CAPTION"));
    QTest::keyClicks(view->txtProperty(), QStringLiteral("World"));
    EXPECT_TRUE(view->PropertyEditDirty());
    EXPECT_EQ(host.typed.last(), QStringLiteral("caption:World"));
    QTest::keyClick(view->txtProperty(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(caption(), QStringLiteral("World"));
    EXPECT_EQ(shown(), QString());

    // Esc writes nothing, and the design controls show the old text again.
    for (const char* name : {"CAPTION", "KIND", "BACKCOLOR"}) {
        editor.ForgetUndoGroups();
        open(QString::fromLatin1(name));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << name;
        QTest::keyClicks(focus, QStringLiteral("1"));
        EXPECT_TRUE(view->PropertyEditDirty()) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(editor.UndoGroups().empty()) << name;
        EXPECT_EQ(shown(), QString()) << name;
    }
    EXPECT_EQ(host.typed.last(), QStringLiteral("stored"));

    // Focus loss without a change writes nothing; with one it writes.
    editor.ForgetUndoGroups();
    open(QStringLiteral("CAPTION"));
    grid->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(editor.UndoGroups().empty());
    open(QStringLiteral("CAPTION"));
    QTest::keyClicks(view->txtProperty(), QStringLiteral("Again"));
    grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(caption(), QStringLiteral("Again"));
    EXPECT_EQ(shown(), QString());

    // A list choice is written at once and the combo stays.
    open(QStringLiteral("KIND"));
    view->cboProperty()->setCurrentIndex(0);
    emit view->cboProperty()->activated(0);
    EXPECT_EQ(vb::CLng(control.Get(QStringLiteral("KIND"))), 1);
    EXPECT_EQ(shown(), QStringLiteral("c"));
    editor.ForgetUndoGroups();
    grid->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(editor.UndoGroups().empty()); // nothing left to write
}

// The record being edited is gone (the set was rebuilt under the editor):
// the commit fails, told once in the user's language, the text kept.
TEST_F(PropertyEditorsTest, AFailedCommitKeepsTheEditorAndTellsOnce)
{
    selectControl();
    for (const char* language : {"1/4.xml", "2/4.xml"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(ReadLanguageFile(QLatin1String(language))));
        UtilityGlobal::RecordingDialogProvider dialogs;
        const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
        open(QStringLiteral("CAPTION"));
        QTest::keyClicks(view->txtProperty(), QStringLiteral("X"));
        set.SetEditProp(QStringLiteral("nosuchproperty"));
        grid->setFocus();
        QApplication::processEvents();
        const auto told = dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].args.value(0).toString(), foundation::ResText(QStringLiteral("idPropertyGone")));
        EXPECT_FALSE(foundation::ResText(QStringLiteral("idPropertyGone")).isEmpty());
        EXPECT_TRUE(view->txtProperty()->isVisible());
        EXPECT_EQ(view->txtProperty()->text(), QStringLiteral("X"));
        QTest::keyClick(view->txtProperty(), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

// A value the model refuses is told once, in the language's words, whether
// Enter ends the edit or the window commits the pending edit; the control
// keeps its value and the editor closes.
TEST_F(PropertyEditorsTest, ARefusedValueIsToldAndWritesNothing)
{
    FakeControl& control = selectControl();
    ASSERT_TRUE(foundation::TheUiTexts().LoadText(ReadLanguageFile(QStringLiteral("2/4.xml"))));
    UtilityGlobal::RecordingDialogProvider dialogs;
    const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    const struct {
        const char* what;
        const char* typed;
        bool byEnter;
        const char* told;
    } cases[] = {
        {"outside the limits, Enter", "50", true, "Limits are set for this property value.\r\nOnly values between 0 and 20 are allowed."},
        {"outside the limits, pending", "50", false, "Limits are set for this property value.\r\nOnly values between 0 and 20 are allowed."},
        {"a word, Enter", "abc", true, "'\u2068abc\u2069' is not a number. Please enter a number."},
        {"a word, pending", "abc", false, "'\u2068abc\u2069' is not a number. Please enter a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.calls.clear();
        editor.ForgetUndoGroups();
        open(QStringLiteral("LEFT"));
        // A row of whole numbers from 0 to 20.
        record(QStringLiteral("LEFT")).Format = QStringLiteral("0");
        record(QStringLiteral("LEFT")).MinValue = QStringLiteral("0");
        record(QStringLiteral("LEFT")).MaxValue = QStringLiteral("20");
        QTest::keyClicks(view->txtProperty(), QString::fromLatin1(c.typed));
        if (c.byEnter)
            QTest::keyClick(view->txtProperty(), Qt::Key_Return);
        else
            view->CommitPropertyEdit();
        QApplication::processEvents();

        const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].args.value(0).toString(), QString::fromUtf8(c.told));
        EXPECT_TRUE(editor.UndoGroups().empty());
        EXPECT_EQ(control.Get(QStringLiteral("LEFT")), QVariant(10));
        if (c.byEnter) {
            // Enter keeps the refused text in its open editor to be put right.
            EXPECT_EQ(shown(), QStringLiteral("t"));
            EXPECT_EQ(view->txtProperty()->text(), QString::fromLatin1(c.typed));
            QTest::keyClick(view->txtProperty(), Qt::Key_Escape);
            QApplication::processEvents();
        }
        EXPECT_EQ(shown(), QString());
        view->SetPropertyEditDirty(false);
    }
    foundation::TheUiTexts().Clear();
}

TEST_F(PropertyEditorsTest, TabWalksTheWritableRows)
{
    FakeControl& control = selectControl();
    // Forward from CAPTION: CODE; backward from CAPTION wraps to the last.
    open(QStringLiteral("CAPTION"));
    pressTab(false);
    EXPECT_EQ(currentName(), QStringLiteral("CODE"));
    EXPECT_EQ(shown(), QStringLiteral("t"));
    EXPECT_EQ(view->txtProperty()->selectedText().size(), view->txtProperty()->text().size());
    open(QStringLiteral("CAPTION"));
    pressTab(true);
    EXPECT_EQ(currentName(), QStringLiteral("NOTES"));
    // Read-only rows are passed over.
    open(QStringLiteral("FORMAT"));
    pressTab(false);
    EXPECT_EQ(currentName(), QStringLiteral("VALUESOURCE"));
    // The last row wraps to the first and the grid scrolls to the top;
    // from its text box the focus first goes to its "..." button, which
    // keeps the editors.
    open(QStringLiteral("NOTES"));
    pressTab(false);
    EXPECT_EQ(currentName(), QStringLiteral("NOTES"));
    EXPECT_EQ(shown(), QStringLiteral("td"));
    pressTab(false);
    EXPECT_EQ(currentName(), QStringLiteral("CAPTION"));
    EXPECT_EQ(grid->TopRow(), 0);
    // Collapsed rows are passed over.
    view->HidePropertyEditors(true);
    view->ToggleCategory(rowOf(QStringLiteral("Font")));
    open(QStringLiteral("VALUESOURCE"));
    pressTab(false);
    EXPECT_EQ(currentName(), QStringLiteral("BACKCOLOR"));

    // One writable row reopens itself; none ends without an editor.
    editor.RemoveControlsFrom(1);
    editor.SetReportProperty(QStringLiteral("CAPTION"), QStringLiteral("r"));
    editor.SetReportProperty(QStringLiteral("FIXED"), QStringLiteral("f"));
    refill();
    open(QStringLiteral("CAPTION"));
    pressTab(false);
    EXPECT_EQ(currentName(), QStringLiteral("CAPTION"));
    EXPECT_EQ(shown(), QStringLiteral("t"));
    set.Item(QStringLiteral("caption"))->ReadOnly = true;
    pressTab(false);
    EXPECT_EQ(shown(), QString());
    (void)control;
}

TEST_F(PropertyEditorsTest, AHeldTabMovesOneRowOnItsRelease)
{
    selectControl();
    open(QStringLiteral("CAPTION"));
    QTest::keyPress(view->txtProperty(), Qt::Key_Tab);
    QApplication::processEvents();
    // Held: nothing moved yet, and repeats are swallowed.
    EXPECT_EQ(currentName(), QStringLiteral("CAPTION"));
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    }
    QApplication::processEvents();
    EXPECT_EQ(currentName(), QStringLiteral("CAPTION"));
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(currentName(), QStringLiteral("CODE"));
    EXPECT_FALSE(view->TabWasDown());
}

TEST_F(PropertyEditorsTest, TheLeftEditorsCommitRunsBeforeTheNextOpens)
{
    FakeControl& control = selectControl();
    QStringList order;
    open(QStringLiteral("CAPTION"));
    QTest::keyClicks(view->txtProperty(), QStringLiteral("Moved"));
    // The next opening (by a click on another value) sees the write done.
    QObject::connect(view->cboProperty(), &QComboBox::currentTextChanged, [&] {
        if (order.isEmpty())
            order << control.Get(QStringLiteral("CAPTION")).toString();
    });
    goToRow(rowOf(QStringLiteral("KIND")));
    view->ShowPropertyEditor(false, true);
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.front(), QStringLiteral("Moved"));
    EXPECT_EQ(shown(), QStringLiteral("c"));
}

TEST_F(PropertyEditorsTest, TypingOnTheGridStartsAnEdit)
{
    FakeControl& control = selectControl();
    goToRow(rowOf(QStringLiteral("VALUESOURCE")));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Q);
    EXPECT_EQ(view->txtProperty()->text(), QStringLiteral("q"));
    EXPECT_EQ(host.typed.last(), QStringLiteral("source:q"));
    EXPECT_TRUE(view->PropertyEditDirty());
    view->CommitPropertyEdit();
    EXPECT_EQ(control.Get(QStringLiteral("VALUESOURCE")).toString(), QStringLiteral("q"));
    // In the combo the caret stands after the character.
    goToRow(rowOf(QStringLiteral("FORMAT")));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F);
    EXPECT_EQ(view->cboProperty()->Text(), QStringLiteral("f"));
    EXPECT_EQ(view->cboProperty()->lineEdit()->cursorPosition(), 1);
    // On a category row the character is lost.
    view->HidePropertyEditors(true);
    goToRow(rowOf(QStringLiteral("Data")));
    int ascii = 'x';
    view->KeyPress(ascii);
    EXPECT_EQ(ascii, 0);
    EXPECT_EQ(shown(), QString());
}

} // namespace

namespace {

// An edit whose write fails as the editors close (its property is no longer
// the one being edited) is not dropped without a word: the reason is shown.
TEST_F(PropertyEditorsTest, AWriteThatFailsAsTheEditorsCloseIsTold)
{
    selectControl();
    goToRow(rowOf(QStringLiteral("VALUESOURCE")));
    view->ShowPropertyEditor(true, true);
    QTest::keyClicks(view->txtProperty(), QStringLiteral("q"));
    ASSERT_TRUE(view->PropertyEditDirty());
    set.SetEditProp(QStringLiteral("nosuchproperty"));
    UtilityGlobal::RecordingDialogProvider dialogs;
    const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    view->CommitPropertyEdit();
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_FALSE(view->PropertyEditDirty());
}

} // namespace
