// The field list page: sorting by a click on a column header, which
// buttons start a field drag, and what the drag carries.

#include "editor/interaction/SidePanelDrag.h"
#include "editor/sidepanel/SidePanel.h"

#include "common/controls/ListView.h"

#include <QMimeData>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three rows whose columns sort differently. By field, the order is Amount, Customer, Date. By
// description, it is Date (a), Customer (b), Amount (c). So each column gives a different first
// row.
struct FieldsFixture {
    SidePanel panel;
    // This is null if the panel's field list is not a ListView, which the first test asserts
    // before using it.
    ListView* list = qobject_cast<ListView*>(panel.lvwFieldList());
    FieldsFixture()
    {
        for (const auto& [field, description] : {std::pair{"Customer", "b"}, {"Amount", "c"}, {"Date", "a"}})
            new QTreeWidgetItem(list, QStringList{QString::fromLatin1(field), QString::fromLatin1(description)});
    }
    // Reads the first column of the top-level rows, top to bottom.
    QStringList order() const
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0);
        return texts;
    }
};

} // namespace

TEST(FieldListPage, ColumnClicksSortAscendingThenFlip)
{
    FieldsFixture f;
    ASSERT_NE(f.list, nullptr);
    // Each click gives the column position, the expected key (the column index) and order, and the
    // first row. Clicking position 1 gives key 0 in order 0 with Amount first. Clicking it again
    // gives order 1 with Date first, and a third click flips it back. Position 2 then starts at
    // order 0 with Date ("a") first, and a second click there gives Amount ("c"). Going back to
    // position 1 starts at order 0 again.
    const struct {
        int position;
        int key, order;
        const char* first;
    } clicks[] = {
        {1, 0, 0, "Amount"}, {1, 0, 1, "Date"}, {1, 0, 0, "Amount"}, {2, 1, 0, "Date"}, {2, 1, 1, "Amount"}, {1, 0, 0, "Amount"},
    };
    int n = 0;
    for (const auto& c : clicks) {
        emit f.list->ColumnClick(c.position);
        EXPECT_TRUE(f.list->Sorted()) << n;
        EXPECT_EQ(f.list->SortKey(), c.key) << n;
        EXPECT_EQ(f.list->SortOrder(), c.order) << n;
        // value(0) gives an empty string on an empty list, so a list that lost its rows fails the
        // check instead of reading past its end.
        EXPECT_EQ(f.order().value(0), QString::fromLatin1(c.first)) << n;
        ++n;
    }
}

TEST(FieldListPage, OnlyTheRightButtonAloneStartsADrag)
{
    // Only the right button with no modifier starts a drag. A second button held with it, any
    // modifier, or no button at all does not.
    EXPECT_TRUE(SidePanel::FieldDragStarts(Qt::RightButton, Qt::NoModifier));
    EXPECT_FALSE(SidePanel::FieldDragStarts(Qt::LeftButton, Qt::NoModifier));
    EXPECT_FALSE(SidePanel::FieldDragStarts(Qt::RightButton, Qt::ShiftModifier));
    EXPECT_FALSE(SidePanel::FieldDragStarts(Qt::RightButton, Qt::ControlModifier));
    EXPECT_FALSE(SidePanel::FieldDragStarts(Qt::RightButton | Qt::LeftButton, Qt::NoModifier));
    EXPECT_FALSE(SidePanel::FieldDragStarts(Qt::NoButton, Qt::NoModifier));
}

TEST(FieldListPage, TheDragCarriesTheSelectedFieldsInTheSortedOrder)
{
    FieldsFixture f;
    EXPECT_EQ(f.panel.FieldDragData(), nullptr);
    for (int i = 0; i < f.list->topLevelItemCount(); ++i)
        f.list->topLevelItem(i)->setSelected(f.list->topLevelItem(i)->text(0) != QLatin1String("Amount"));
    emit f.list->ColumnClick(2); // by description: Date, Customer, Amount
    // FieldDragData gives null when nothing is selected (checked above). The object it returns
    // here is deleted by the unique_ptr.
    std::unique_ptr<QMimeData> data(f.panel.FieldDragData());
    ASSERT_NE(data, nullptr);
    // The drop takes the selected fields from the list in its order.
    EXPECT_EQ(interaction::SidePanelDragSource(data.get()), f.list);
    QStringList selected;
    for (int i = 0; i < f.list->topLevelItemCount(); ++i)
        if (f.list->topLevelItem(i)->isSelected())
            selected << f.list->topLevelItem(i)->text(0);
    // After the sort by description, the selected rows read top to bottom are Date (a) then
    // Customer (b).
    EXPECT_EQ(selected, (QStringList{"Date", "Customer"}));
}
