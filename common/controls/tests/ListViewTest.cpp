/*
 * Exercises the ListView control through its public calls. A shown two-column fixture is filled
 * with rows by key, and the rows are read back both by key and by a 1-based index. Column widths
 * are checked in twips. The vertical scroll bar is watched as rows are added and cleared. KeyDown
 * and KeyUp are captured from key events sent straight to the widget. Each test builds its own
 * list, so no state carries from one test to the next.
 */
#include "common/controls/ListView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

// Fixture giving each test a shown list of 200 by 120 pixels with two column headers whose widths
// are given in twips.
struct TwoColumnList {
    ListView list;
    TwoColumnList()
    {
        list.AddColumnHeader(QStringLiteral("Field"), 1500);
        list.AddColumnHeader(QStringLiteral("Description"), 1200);
        list.resize(200, 120);
        list.show();
    }
};

} // namespace

TEST(ListView, RowsHaveKeysTextsAndSubItemsAndADuplicateKeyAddsNothing)
{
    TwoColumnList f;
    ListItemCollection& items = f.list.ListItems();
    // Add takes the key first and the display text second, and returns the new row, or null when
    // it refuses the key.
    ListItem* first = items.Add(QStringLiteral("Name"), QStringLiteral("Name"));
    ASSERT_NE(first, nullptr);
    first->SetSubItems(1, QStringLiteral("TEXT"));
    ListItem* second = items.Add(QStringLiteral("Price"), QStringLiteral("Price"));
    second->SetSubItems(1, QStringLiteral("REAL"));

    // The duplicate neither appears nor touches the row that holds the key.
    EXPECT_EQ(items.Add(QStringLiteral("Name"), QStringLiteral("Other")), nullptr);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Item(QStringLiteral("Name")), first);
    // Index lookups count from 1, so index 0 and index 3 (one past the two rows) both give null
    // rather than throwing.
    EXPECT_EQ(items.Item(1)->Text(), QStringLiteral("Name"));
    EXPECT_EQ(items.Item(1)->SubItems(1), QStringLiteral("TEXT"));
    EXPECT_EQ(items.Item(2)->Key(), QStringLiteral("Price"));
    EXPECT_EQ(items.Item(3), nullptr);
    EXPECT_EQ(items.Item(0), nullptr);

    // Empty keys never collide.
    EXPECT_NE(items.Add(QString(), QStringLiteral("a")), nullptr);
    EXPECT_NE(items.Add(QString(), QStringLiteral("b")), nullptr);
    EXPECT_EQ(items.Count(), 4);

    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(items.Item(QStringLiteral("Name")), nullptr);
    EXPECT_NE(items.Add(QStringLiteral("Name"), QStringLiteral("Name")), nullptr) << "a cleared key is free again";
}

TEST(ListView, ColumnHeaderWidthsAreTwipsCountedFromOne)
{
    TwoColumnList f;
    EXPECT_EQ(f.list.ColumnHeaderCount(), 2);
    EXPECT_EQ(f.list.ColumnHeaderWidth(1), 1500);
    EXPECT_EQ(f.list.ColumnHeaderWidth(2), 1200);
    f.list.SetColumnHeaderWidth(1, 300);
    EXPECT_EQ(f.list.ColumnHeaderWidth(1), 300);
    // Columns also count from 1, and a column outside 1 to 2 reads as width 0 rather than failing.
    EXPECT_EQ(f.list.ColumnHeaderWidth(0), 0);
    EXPECT_EQ(f.list.ColumnHeaderWidth(3), 0);
    // The 200-pixel width comes back as 3000 twips, at 15 twips per pixel.
    EXPECT_EQ(f.list.WidthTwips(), 200 * 15);
}

TEST(ListView, TheVerticalScrollBarShowsOnlyWhenTheRowsDoNotFit)
{
    TwoColumnList f;
    f.list.ListItems().Add(QStringLiteral("a"), QStringLiteral("a"));
    // A single row fits in the 120-pixel view, so under the default policy no bar is shown.
    EXPECT_FALSE(f.list.VerticalScrollBarShown());
    for (int i = 0; i < 40; ++i)
        f.list.ListItems().Add(QStringLiteral("k%1").arg(i), QStringLiteral("row %1").arg(i));
    EXPECT_TRUE(f.list.VerticalScrollBarShown());
    f.list.ListItems().Clear();
    EXPECT_FALSE(f.list.VerticalScrollBarShown());

    // An explicit policy overrides the row count both ways: AlwaysOn shows the bar on an empty
    // list, and AlwaysOff hides it over forty rows.
    f.list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(f.list.VerticalScrollBarShown());
    f.list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < 40; ++i)
        f.list.ListItems().Add(QStringLiteral("k%1").arg(i), QStringLiteral("row %1").arg(i));
    EXPECT_FALSE(f.list.VerticalScrollBarShown());
}

TEST(ListView, KeysAreReportedOnPressAndReleaseAndHelpIdsAreKept)
{
    ListView list;
    EXPECT_EQ(list.WhatsThisHelpID(), 0);
    EXPECT_EQ(list.HelpContextID(), 0);
    list.SetWhatsThisHelpID(12);
    list.SetHelpContextID(34);
    EXPECT_EQ(list.WhatsThisHelpID(), 12);
    EXPECT_EQ(list.HelpContextID(), 34);

    QList<QPair<QString, int>> seen;
    // The key is passed by reference, so a handler could change it; here it is only recorded.
    QObject::connect(&list, &ListView::KeyDown, [&](int& key, int shift) { seen.append({QStringLiteral("down %1").arg(key), shift}); });
    QObject::connect(&list, &ListView::KeyUp, [&](int& key, int shift) { seen.append({QStringLiteral("up %1").arg(key), shift}); });
    // Ctrl on the press is expected as shift value 2 and no modifier on the release as 0, while F1
    // is expected as key code 112 in both signals.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    // The fifth argument marks an auto-repeat release, and the expected list has no entry for it,
    // so a repeated release raises no KeyUp.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier, QString(), true);
    for (QKeyEvent* event : {&press, &repeat, &release})
        QApplication::sendEvent(&list, event);
    const QList<QPair<QString, int>> wanted{{QStringLiteral("down 112"), 2}, {QStringLiteral("up 112"), 0}};
    EXPECT_EQ(seen, wanted);
}
