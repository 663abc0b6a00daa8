// The grid as the user works it: categories that open and close and are
// remembered per kind of selection, value cycling by double-click, the key
// table, the current row's colours, presses over the scroll bar, and the
// colour drop-down's writes.

#include "GridFixture.h"

#include "common/engine/ReportControl.h"

#include "common/utility/UtilityInput.h"
#include "common/vb/Colors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace gridtest;
using namespace proptest;

namespace {

class GridHandlersTest : public GridFixture {
protected:
    QString stored(const QString& kind)
    {
        return UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_CURRENT_USER,
                                                 foundation::ProductRegistryKey(true) + QStringLiteral("\\Groups"), kind,
                                                 QStringLiteral("<missing>"), false);
    }
    QStringList openCategories()
    {
        QStringList open;
        for (int row = 0; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, 7) == QLatin1String("GROUP") && grid->TextMatrix(row, 13) == QLatin1String("EXPAND"))
                open << grid->TextMatrix(row, 5);
        return open;
    }
    void key(int code, int shift)
    {
        view->KeyDown(code, shift);
    }
};

TEST_F(GridHandlersTest, CategoriesAreRememberedPerKindOfSelection)
{
    selectControl();
    EXPECT_EQ(openCategories(), (QStringList{"Data", "Font", "FontExtra", "More"}));
    // Closing "FontExtra" leaves "Font" open after the next fill.
    view->ToggleCategory(rowOf(QStringLiteral("FontExtra")));
    EXPECT_EQ(stored(QStringLiteral("Control109")), QStringLiteral("|Data|Font|More|"));
    EXPECT_EQ(grid->RowHeight(rowOf(QStringLiteral("BACKCOLOR"))), 0);
    refill();
    EXPECT_EQ(openCategories(), (QStringList{"Data", "Font", "More"}));
    // And the other way round: "Font" closed, "FontExtra" open.
    view->ToggleCategory(rowOf(QStringLiteral("Font")));
    view->ToggleCategory(rowOf(QStringLiteral("FontExtra")));
    refill();
    EXPECT_EQ(openCategories(), (QStringList{"Data", "FontExtra", "More"}));

    // Closing all stores "", and the next fill shows them all closed.
    key(109, UtilityGlobal::CtrlMask);
    EXPECT_EQ(stored(QStringLiteral("Control109")), QString());
    refill();
    EXPECT_EQ(openCategories(), QStringList());
    // Another kind with nothing stored shows all open, and stays untouched.
    EXPECT_EQ(stored(QStringLiteral("Report")), QStringLiteral("<missing>"));
    editor.RemoveControlsFrom(1);
    editor.SetReportProperty(QStringLiteral("CAPTION"), QStringLiteral("r"));
    editor.SetReportProperty(QStringLiteral("FIXED"), QStringLiteral("f"));
    refill();
    ASSERT_EQ(set.CurrentType(), QStringLiteral("Report"));
    EXPECT_EQ(openCategories(), QStringList{"Data"});
    EXPECT_EQ(stored(QStringLiteral("Report")), QStringLiteral("<missing>"));
}

TEST_F(GridHandlersTest, DoubleClickCyclesListValues)
{
    FakeControl& control = selectControl();
    struct Case {
        QVariant value;
        bool shift;
        int expected;
    } const cases[] = {
        {2, false, 3}, {3, false, 1}, {1, true, 3}, {2, true, 1}, {7, false, 1}, {7, true, 3},
    };
    for (const Case& c : cases) {
        control.Set(QStringLiteral("KIND"), c.value);
        refill();
        const int row = rowOf(QStringLiteral("KIND"));
        goToRow(row);
        QTest::mouseMove(grid->viewport(), QPoint(40, grid->RowPos(row) / 15 + 3));
        UtilityGlobal::ResetKeyTracker();
        if (c.shift)
            QTest::keyPress(grid, Qt::Key_Shift);
        view->DblClick();
        if (c.shift)
            QTest::keyRelease(grid, Qt::Key_Shift);
        EXPECT_EQ(vb::CLng(control.Get(QStringLiteral("KIND"))), c.expected) << c.value.toInt() << c.shift;
    }
}

TEST_F(GridHandlersTest, TheKeyTable)
{
    FakeControl& control = selectControl();
    const auto undoCount = [&] { return editor.UndoGroups().size(); };

    // Left and Right are swallowed.
    for (int code : {37, 39}) {
        int k = code;
        view->KeyDown(k, 0);
        EXPECT_EQ(k, 0);
    }
    // Shift+Del resets the seven names when writable; nothing else.
    control.Set(QStringLiteral("PICTURE"), QStringLiteral("a.png"));
    control.Set(QStringLiteral("LEFT"), 10);
    struct Reset {
        const char* name;
        QVariant expected;
    } const resets[] = {{"PICTURE", QString()}, {"LEFT", 0}};
    for (const Reset& r : resets) {
        goToRow(rowOf(QString::fromLatin1(r.name)));
        key(46, UtilityGlobal::ShiftMask);
        EXPECT_TRUE(vb::equals(control.Get(QString::fromLatin1(r.name)), r.expected)) << r.name;
    }
    const size_t before = undoCount();
    for (const char* name : {"FIXED", "CAPTION", "Data"}) {
        goToRow(rowOf(QString::fromLatin1(name)));
        int k = 46;
        view->KeyDown(k, UtilityGlobal::ShiftMask);
        EXPECT_EQ(k, 0);
    }
    EXPECT_EQ(undoCount(), before);
    EXPECT_EQ(control.Get(QStringLiteral("FIXED")).toString(), QStringLiteral("f"));

    // Plus and minus on a category and on a property row.
    const int data = rowOf(QStringLiteral("Data"));
    goToRow(data);
    key(107, 0); // already open
    EXPECT_EQ(openCategories().size(), 4);
    key(189, 0);
    EXPECT_EQ(openCategories(), (QStringList{"Font", "FontExtra", "More"}));
    key(109, 0); // already closed
    EXPECT_EQ(openCategories().size(), 3);
    key(187, 0);
    EXPECT_EQ(openCategories().size(), 4);
    goToRow(rowOf(QStringLiteral("CAPTION")));
    key(109, 0);
    EXPECT_EQ(openCategories().size(), 4);

    // Ctrl with plus when all are open writes nothing.
    UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true) + QStringLiteral("\\Groups"));
    key(107, UtilityGlobal::CtrlMask);
    EXPECT_EQ(stored(QStringLiteral("Control109")), QStringLiteral("<missing>"));
    key(109, UtilityGlobal::CtrlMask);
    EXPECT_EQ(openCategories(), QStringList());
    key(187, UtilityGlobal::CtrlMask);
    EXPECT_EQ(openCategories().size(), 4);
    EXPECT_EQ(stored(QStringLiteral("Control109")), QStringLiteral("|Data|Font|FontExtra|More|"));
    EXPECT_TRUE(grid->Redraw());
}

TEST_F(GridHandlersTest, EnteringACellColoursTheCaptionsAndHandsOverTheProperty)
{
    selectControl();
    const auto captionColors = [&](int row) {
        grid->SetRow(row);
        grid->SetCol(2);
        return std::make_pair(grid->CellBackColor(), grid->CellForeColor());
    };
    const int fixed = rowOf(QStringLiteral("FIXED"));
    const int caption = rowOf(QStringLiteral("CAPTION"));
    grid->SetRow(fixed);
    EXPECT_EQ(set.ExpressionProperty(), QStringLiteral("fixed"));
    EXPECT_EQ(grid->HelpContextID(), 23);
    grid->SetRow(caption);
    EXPECT_EQ(set.ExpressionProperty(), QStringLiteral("caption"));
    EXPECT_EQ(grid->HelpContextID(), 17);
    view->SetPropertyGridBusy(true); // looking must not move the highlight
    EXPECT_EQ(captionColors(caption), std::make_pair(grid->BackColorSel(), grid->ForeColorSel()));
    EXPECT_EQ(captionColors(fixed).second, qint32(vb::vbGrayText));
    EXPECT_NE(captionColors(fixed).first, grid->BackColorSel());
    view->SetPropertyGridBusy(false);
    // The read-only row stays grey when it is the current row.
    grid->SetRow(caption);
    grid->SetRow(fixed);
    view->SetPropertyGridBusy(true);
    EXPECT_EQ(captionColors(fixed), std::make_pair(grid->BackColorSel(), qint32(vb::vbGrayText)));
    view->SetPropertyGridBusy(false);
}

TEST_F(GridHandlersTest, PressesAndReleasesOverTheScrollBarDoNothing)
{
    selectControl();
    frame.resize(420, 120); // the scroll bar shows
    QApplication::processEvents();
    ASSERT_GT(view->GridScrollBarWidth(), 0);
    const int beyond = grid->ColPos(4) - view->GridScrollBarWidth() + 15;
    const int data = rowOf(QStringLiteral("Data"));
    goToRow(rowOf(QStringLiteral("CAPTION")));
    QTest::mouseMove(grid->viewport(), QPoint(5, grid->RowPos(data) / 15 + 3)); // over column 1
    view->MouseDown(1, 0, beyond, 0);
    EXPECT_EQ(openCategories().size(), 4);
    EXPECT_EQ(grid->Row(), rowOf(QStringLiteral("CAPTION")));
    view->MouseMove(1, 0, beyond, 0);
    EXPECT_EQ(grid->Row(), rowOf(QStringLiteral("CAPTION")));
    view->MouseUp(1, 0, beyond, 0);
    EXPECT_FALSE(view->txtProperty()->isVisible());
    // Within the limit the press toggles the category.
    view->MouseDown(1, 0, 100, 0);
    EXPECT_EQ(openCategories().size(), 3);
    EXPECT_EQ(grid->Row(), data);
}

// A new set gives the grid its input back, whatever took it.
TEST_F(GridHandlersTest, ANewSetEnablesTheGrid)
{
    selectControl();
    frame.setEnabled(false);
    set.CheckProperties();
    set.FillPropertyGrid();
    EXPECT_TRUE(frame.isEnabled());
}

class ColorDropDownTest : public GridHandlersTest {};

TEST_F(ColorDropDownTest, BackColourMakesTransparentStylesOpaque)
{
    struct Case {
        const char* name;
        std::vector<int> styles; // of the selected controls
        std::vector<int> stylesAfter;
        QStringList undo;
    } const cases[] = {
        {"BACKCOLOR", {0}, {1}, {"Text1.BACKCOLOR=65280", "Text1.BACKSTYLE=1"}},
        {"BACKCOLOR", {1}, {1}, {"Text1.BACKCOLOR=65280"}},
        {"BACKCOLOR", {0, 1}, {1, 1}, {"Text1.BACKSTYLE=1", "Text1.BACKCOLOR=65280", "Text2.BACKCOLOR=65280"}},
        {"FORECOLOR", {0}, {0}, {"Text1.FORECOLOR=65280"}},
        // A border colour shows only with a border: the report switches it on.
        {"BORDERCOLOR", {0}, {0}, {"Text1.BORDERCOLOR=65280", "Text1.BorderStyle=1"}},
    };
    for (const Case& c : cases) {
        editor.RemoveControlsFrom(1);
        editor.ForgetUndoGroups();
        FakeControl& first = selectControl();
        first.Set(QStringLiteral("BACKSTYLE"), c.styles[0]);
        if (c.styles.size() > 1)
            editor.AddCopy(1, QStringLiteral("Text2"), true).Set(QStringLiteral("BACKSTYLE"), c.styles[1]);
        refill();
        editor.ForgetUndoGroups();
        QString name = QString::fromLatin1(c.name);
        view->DropColorList(name, grid, 0);
        EXPECT_TRUE(view->PropertyGridBusy());
        dropDown->Choose(0x00FF00);
        EXPECT_FALSE(view->PropertyGridBusy()) << c.name;
        for (size_t i = 0; i < c.styles.size(); ++i)
            EXPECT_EQ(vb::CLng(editor.controls[i + 1].Get(QStringLiteral("BACKSTYLE"))), c.stylesAfter[i]) << c.name;
        ASSERT_EQ(editor.UndoGroups().size(), 1u) << c.name << c.styles.size();
        QStringList group = editor.UndoGroups().front();
        group.sort();
        QStringList expected = c.undo;
        expected.sort();
        EXPECT_EQ(group, expected) << c.name << c.styles.size();
    }
}

TEST_F(ColorDropDownTest, TheGridIsFreeAgainHoweverTheListCloses)
{
    FakeControl& control = selectControl();
    // The report holds a blank colour (the engine would give its default).
    control.Engine()->properties().set("backcolor", QString());
    refill();
    const int row = rowOf(QStringLiteral("BACKCOLOR"));
    // A blank value starts at black.
    goToRow(row);
    QTest::mouseMove(grid->viewport(), QPoint(40, grid->RowPos(row) / 15 + 3));
    view->DblClick();
    ASSERT_TRUE(dropDown->IsDroppedDown());
    EXPECT_TRUE(view->PropertyGridBusy());
    EXPECT_EQ(dropDown->CurrentColor(), 0);
    EXPECT_TRUE(view->cliProperty()->isVisible());
    EXPECT_EQ(view->cliProperty()->Color(), -1); // no colour yet
    // Esc in any control closes it.
    QTest::keyClick(view->cliProperty()->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(dropDown->IsDroppedDown());
    EXPECT_FALSE(view->PropertyGridBusy());

    // A press outside closes it.
    goToRow(row);
    view->ShowPropertyEditor(true, true);
    view->DropDownClick();
    ASSERT_TRUE(dropDown->IsDroppedDown());
    EXPECT_FALSE(view->ColorDropDownOpening());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(dropDown->IsDroppedDown());
    EXPECT_FALSE(view->PropertyGridBusy());

    // The keys choose: Right marks the next colour, Enter takes it.
    view->DropColorList(QStringLiteral("FORECOLOR"), grid, 0);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(dropDown->IsDroppedDown());
    EXPECT_EQ(vb::CLng(control.Get(QStringLiteral("FORECOLOR"))), ColorCombo::PaletteColors().at(1));
    EXPECT_FALSE(view->PropertyGridBusy());
}

// While the list is open the grid may move on to another selection: a
// refresh after a selection change or a change of the report window closes
// the list as Esc does, and a colour chosen then is written nowhere, also
// when no refresh has run yet.
TEST_F(ColorDropDownTest, AColourGoesOnlyToTheSelectionTheListWasOpenedFor)
{
    FakeReportWindow other;
    other.AddControl(109, QStringLiteral("Other1"), true).Set(QStringLiteral("FORECOLOR"), 0);
    const auto selectSecond = [&] {
        editor.controls[1].Select(false);
        editor.controls[2].Select(true);
    };
    struct Case {
        const char* name;
        std::function<void()> moveOn;
        bool closes;
    } const cases[] = {
        {"another control, refreshed", [&] { selectSecond(); set.RefreshProperties(true, -1); }, true},
        {"another report window", [&] { SetActiveEditor(&other); }, true},
        {"another report window, refreshed", [&] { SetActiveEditor(&other); set.RefreshProperties(true, -1); }, true},
        {"another control, not yet refreshed", selectSecond, false},
    };
    for (const Case& c : cases) {
        SetActiveEditor(&editor);
        editor.RemoveControlsFrom(1);
        selectControl();
        editor.AddCopy(1, QStringLiteral("Text2"), false);
        editor.ForgetUndoGroups();
        other.ForgetUndoGroups();
        QSignalSpy closed(dropDown, &ColorCombo::CloseUp);

        view->DropColorList(QStringLiteral("FORECOLOR"), grid, 0);
        ASSERT_TRUE(dropDown->IsDroppedDown());
        c.moveOn();
        EXPECT_EQ(dropDown->IsDroppedDown(), !c.closes) << c.name;
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0) << c.name;
        if (c.closes) {
            EXPECT_FALSE(view->PropertyGridBusy()) << c.name;
        }

        dropDown->Choose(0x00FF00);
        EXPECT_FALSE(dropDown->IsDroppedDown()) << c.name;
        EXPECT_FALSE(view->PropertyGridBusy()) << c.name;
        for (const FakeReportWindow* window : {&editor, &other}) {
            EXPECT_TRUE(window->UndoGroups().empty()) << c.name;
            for (size_t i = 1; i < window->controls.size(); ++i)
                EXPECT_EQ(vb::CLng(window->controls[i].Get(QStringLiteral("FORECOLOR"))), 0)
                    << c.name << " " << window->controls[i].Tag().toStdString();
        }
    }
    SetActiveEditor(&editor);
}

} // namespace
