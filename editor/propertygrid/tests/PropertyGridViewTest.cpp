// The property grid showing a property set: its rows, hidden columns,
// colour squares, open and closed categories, the current row of the
// current property, and a failing fill that leaves the grid drawing.

#include "GridFixture.h"

#include "common/controls/FlexGrid.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/foundation/EditorOptions.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace proptest;

namespace {

const char* const Catalog = R"(
<item itemtype="proplist" name="all" props="#Data;Caption;Code;#Look;BackColor;Rtf;Fixed;GroupBy"/>
<item itemtype="proplist" name="ctltype_109" props="#Name;Name;#Data;Caption;Code;#Look;BackColor;Rtf;Fixed"/>
<item itemtype="proplist" name="ctltype_110" props="#Data;Caption;GroupBy"/>
<item itemtype="propgroup" name="Data" desc="Data"/>
<item itemtype="propgroup" name="Look" desc="Appearance"/>
<item itemtype="propgroup" name="Name" desc="Identity"/>
<item itemtype="property" name="Name" prop="name" desc="Name" type="text"/>
<item itemtype="property" name="Caption" prop="caption" desc="Caption" type="text" helpid="17"/>
<item itemtype="property" name="Code" prop="code" desc="Password" type="code"/>
<item itemtype="property" name="BackColor" prop="backcolor" desc="Back colour" type="color"/>
<item itemtype="property" name="Rtf" prop="rtf" desc="Rich text" type="treeview" format="RTFTEXT"/>
<item itemtype="property" name="Fixed" prop="fixed" desc="Fixed" access="ro"/>
<item itemtype="property" name="GroupBy" prop="groupby" desc="Group by" type="combo" list="groupby"/>
)";

// A model whose grouping list can't be read once it is broken.
class BreakableModel : public TablProperties {
public:
    void ChooseGroupByList(TablProperty& record) override
    {
        if (broken)
            throw vb::Error(5, QStringLiteral("list gone"));
        TablProperties::ChooseGroupByList(record);
    }
    bool broken = false;
};

class PropertyGridViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadCatalog(QString::fromUtf8(Catalog));
        UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER,
                                         foundation::ProductRegistryKey(true) + QStringLiteral("\\Groups"));
        grid.SetRowHeightMin(240);
        view.InitPropertyGrid();
    }

    // One selected text box of that window, its set built and read.
    void selectTextBox(FakeReportWindow& window)
    {
        FakeControl& control = window.AddControl(109, QStringLiteral("Text1"), true);
        control.Set(QStringLiteral("NAME"), QStringLiteral("Text1"));
        control.Set(QStringLiteral("CAPTION"), QStringLiteral("Hello"));
        control.Set(QStringLiteral("CODE"), QStringLiteral("secret"));
        control.Set(QStringLiteral("BACKCOLOR"), 255);
        control.Set(QStringLiteral("RTF"), QStringLiteral("{\\rtf1 x}"));
        control.Set(QStringLiteral("FIXED"), QStringLiteral("f"));
        set.CheckProperties();
        set.ReadProperties();
    }
    QStringList column(int col)
    {
        QStringList out;
        for (int row = 0; row < grid.Rows(); ++row)
            out << grid.TextMatrix(row, col);
        return out;
    }

    FakeReportWindow editor;
    FakeMainWindow main;
    ScopedWindows windows{&editor, &main};
    BreakableModel set;
    FlexGrid grid;
    ColorControl strip{&grid};
    ColorCombo dropDown;
    gridtest::FakeGridHost host;
    PropertyGridView view{grid, strip, set, host, dropDown};
};

TEST_F(PropertyGridViewTest, SetUpGivesFourteenColumnsOfWhichThreeShow)
{
    EXPECT_EQ(grid.Cols(), PropertyGridColumns);
    EXPECT_EQ(grid.Rows(), 0);
    EXPECT_EQ(grid.ColWidth(1), 300);
    EXPECT_EQ(grid.ColWidth(2), 2100);
    for (int col = 4; col < PropertyGridColumns; ++col)
        EXPECT_EQ(grid.ColWidth(col), 0) << col;
    EXPECT_TRUE(grid.Redraw());
}

TEST_F(PropertyGridViewTest, RowsShowCategoriesValuesAndHiddenColumns)
{
    selectTextBox(editor);
    ASSERT_EQ(set.CurrentType(), QStringLiteral("Control109"));
    view.FillPropertyGrid(set);
    EXPECT_EQ(column(7), (QStringList{"GROUP", "", "GROUP", "", "", "GROUP", "", "", ""}));
    EXPECT_EQ(column(5), (QStringList{"Name", "NAME", "Data", "CAPTION", "CODE", "Look", "BACKCOLOR", "RTF", "FIXED"}));
    // Category rows show their description across caption and value.
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("Data"));
    EXPECT_EQ(grid.TextMatrix(5, 3), QStringLiteral("Appearance"));
    EXPECT_EQ(grid.TextMatrix(5, 6), QStringLiteral("Appearance"));
    EXPECT_EQ(grid.TextMatrix(3, 2), QStringLiteral("Caption"));
    EXPECT_EQ(grid.TextMatrix(3, 3), QStringLiteral("Hello"));
    EXPECT_EQ(grid.TextMatrix(3, 12), QStringLiteral("17"));
    EXPECT_EQ(grid.TextMatrix(3, 1).trimmed(), QStringLiteral("Data"));
    // A code value never shows, not even in the hidden columns.
    EXPECT_EQ(grid.TextMatrix(4, 3), QStringLiteral("**********"));
    EXPECT_EQ(grid.TextMatrix(4, 13), QString());
    // A colour: the gap, the hex form, the square of its row.
    EXPECT_TRUE(grid.TextMatrix(6, 3).endsWith(QStringLiteral("&H000000FF&")));
    EXPECT_TRUE(grid.TextMatrix(6, 3).startsWith(QLatin1Char(' ')));
    EXPECT_EQ(strip.Color(7), 255);
    EXPECT_EQ(strip.Color(4), -1);
    EXPECT_EQ(strip.Rows(), 9);
    EXPECT_EQ(grid.TextMatrix(7, 3), QStringLiteral("(Formatierter Text)"));
    EXPECT_EQ(grid.TextMatrix(7, 13), QStringLiteral("{\\rtf1 x}"));
    // Read-only values are grey and marked.
    EXPECT_EQ(grid.TextMatrix(8, 4), QStringLiteral("RO"));
    EXPECT_EQ(grid.TextMatrix(3, 4), QStringLiteral("RW"));
    grid.SetRow(8);
    grid.SetCol(3);
    EXPECT_EQ(grid.CellForeColor(), qint32(0x80000011));
    // Every category open without a stored choice.
    EXPECT_EQ(column(13).filter(QStringLiteral("EXPAND")).size(), 3);
    EXPECT_TRUE(grid.Redraw());

    // A second fill replaces the rows and squares of the first.
    editor.RemoveControlsFrom(1);
    editor.AddControl(110, QStringLiteral("Text2"), true).Set(QStringLiteral("CAPTION"), QStringLiteral("x"));
    set.CheckProperties();
    set.ReadProperties();
    view.FillPropertyGrid(set);
    EXPECT_EQ(column(5), (QStringList{"Data", "CAPTION", "GROUPBY"}));
    // The column keeps its rows; the colours of the old rows are gone.
    EXPECT_EQ(strip.Rows(), 9);
    EXPECT_EQ(strip.Color(7), -1);
}

TEST_F(PropertyGridViewTest, StoredCategoriesOpenOnlyThoseNamed)
{
    selectTextBox(editor);
    TablProperties::StoreExpandedCategories(QStringLiteral("Control109"), {QStringLiteral("Data")});
    EXPECT_EQ(TablProperties::ExpandedCategories(QStringLiteral("Control109")), QStringLiteral("|Data|"));
    EXPECT_EQ(TablProperties::ExpandedCategories(QStringLiteral("Report")), QStringLiteral("*"));
    view.FillPropertyGrid(set);
    EXPECT_EQ(grid.TextMatrix(2, 13), QStringLiteral("EXPAND"));
    EXPECT_EQ(grid.TextMatrix(5, 13), QString());
    EXPECT_GT(grid.RowHeight(3), 0); // Data's rows show
    EXPECT_EQ(grid.RowHeight(6), 0); // Look's rows are folded away
    EXPECT_GT(grid.RowHeight(5), 0); // its category row stays
    const auto pictureOf = [this](int row) {
        grid.SetRow(row);
        grid.SetCol(1);
        return grid.CellPicture().toImage();
    };
    EXPECT_EQ(pictureOf(5), view.CategoryPicture(false).toImage()); // the closed picture
    EXPECT_EQ(pictureOf(2), view.CategoryPicture(true).toImage());
    EXPECT_NE(view.CategoryPicture(true).toImage(), view.CategoryPicture(false).toImage());
}

TEST_F(PropertyGridViewTest, CurrentRowGoesToTheExpressionPropertyOrRowZero)
{
    selectTextBox(editor);
    view.FillPropertyGrid(set);
    // What the grid's cell entry would see: the row and whether it is busy.
    QList<std::pair<int, bool>> entered;
    QObject::connect(&grid, &FlexGrid::EnterCell, [&] { entered.append({grid.Row(), view.PropertyGridBusy()}); });

    set.StoreExpressionProperty(QStringLiteral("caption"));
    view.SelectCurrentProp(set);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(set.ExpressionProperty(), QStringLiteral("caption"));
    ASSERT_FALSE(entered.isEmpty());
    // The grid is busy while the row is looked up, no longer when the
    // current row is entered.
    EXPECT_TRUE(entered.front().second);
    EXPECT_EQ(entered.back(), std::make_pair(3, false));
    EXPECT_TRUE(grid.Redraw());
    EXPECT_FALSE(view.PropertyGridBusy());

    // A category can be the current property too; a name the set lacks
    // gives row 0.
    set.StoreExpressionProperty(QStringLiteral("look"));
    view.SelectCurrentProp(set);
    EXPECT_EQ(grid.Row(), 5);
    set.StoreExpressionProperty(QStringLiteral("nosuchproperty"));
    view.SelectCurrentProp(set);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_TRUE(grid.Redraw());
    EXPECT_FALSE(view.PropertyGridBusy());
}

TEST_F(PropertyGridViewTest, AFailingFillLeavesTheGridDrawing)
{
    editor.AddControl(110, QStringLiteral("Text2"), true).Set(QStringLiteral("GROUPBY"), 1);
    set.CheckProperties();
    set.ReadProperties();
    ASSERT_TRUE(set.Item(QStringLiteral("GROUPBY")));
    set.broken = true;
    EXPECT_THROW(view.FillPropertyGrid(set), vb::Error);
    EXPECT_TRUE(grid.Redraw());
}

TEST_F(PropertyGridViewTest, TheColourStripShowsOverTheValues)
{
    grid.resize(300, 200);
    strip.hide();
    view.LayoutPropertyGrid();
    view.ShowColorStrip();
    EXPECT_FALSE(strip.isHidden());
    // Over the value column, to the right edge of the client area.
    EXPECT_EQ(strip.x(), grid.ColPos(3) / 15);
    EXPECT_EQ(strip.x() + strip.width(), grid.ClientWidth() / 15);
    EXPECT_GE(grid.ColWidth(3), 20 * 15);
}

} // namespace
