// The tree view: nodes by key and relative, the platform's errors for
// duplicate keys, missing relatives and pictures (a failing add changes
// nothing), sorting, removal, hit tests in twips, and which user actions
// raise which events.

#include "common/controls/ImageList.h"
#include "common/controls/TreeView.h"
#include "common/vb/Variant.h"
#include "common/testsupport/TestSupport.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::errorNumberOf;


// Lists one level in display order: with no parent, the view's top-level items; otherwise the
// parent's children walked through Child and Next. It therefore shows where nodes sit in the view,
// not in the collection.
QStringList childTexts(TreeView& tree, Node* parent)
{
    QStringList texts;
    // A null parent stands for the root level, which has no Node to walk from.
    if (!parent) {
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            texts << tree.topLevelItem(i)->text(0);
    } else {
        for (Node* n = parent->Child(); n; n = n->Next())
            texts << n->Text();
    }
    return texts;
}

// A 16x16 pixmap of one colour, so a test can tell pictures apart by reading a single pixel.
QPixmap square(Qt::GlobalColor colour)
{
    QPixmap picture(16, 16);
    picture.fill(colour);
    return picture;
}

// A structure like the one the structure view builds.
struct StructureTree : ::testing::Test {
    // The tree, its image list and the event log are fresh for each test; SetUp fills the first
    // two before each one runs.
    TreeView tree;
    ImageList images;
    QStringList events;

    // Builds five nodes: the root REPORT, its children LAYOUT and ENTWURF in that order, S12 under
    // ENTWURF and Feld1 under S12. Feld1 is therefore collection index 5 and four levels deep.
    void SetUp() override
    {
        images.Add(QStringLiteral("REPORT"), square(Qt::blue));
        images.Add(QStringLiteral("CATEGORY"), square(Qt::gray));
        images.Add(QStringLiteral("SECTION"), square(Qt::green));
        images.Add(QStringLiteral("C109"), square(Qt::red));
        // The image list goes in before any node names a picture key; the bare tree further down,
        // which has no list, rejects a picture key.
        tree.SetImageList(&images);
        // An empty relative with tvwLast adds a root; the last argument is the picture key looked
        // up in images.
        tree.Nodes().Add({}, tvwLast, QStringLiteral("REPORT"), QStringLiteral("Bericht"), QStringLiteral("REPORT"));
        tree.Nodes().Add(QStringLiteral("REPORT"), tvwChild, QStringLiteral("LAYOUT"), QStringLiteral("Layoutbereiche"), QStringLiteral("CATEGORY"));
        tree.Nodes().Add(QStringLiteral("REPORT"), tvwChild, QStringLiteral("ENTWURF"), QStringLiteral("Berichtsbereiche"), QStringLiteral("CATEGORY"));
        tree.Nodes().Add(QStringLiteral("ENTWURF"), tvwChild, QStringLiteral("S12"), QStringLiteral("Detail"), QStringLiteral("SECTION"));
        tree.Nodes().Add(QStringLiteral("S12"), tvwChild, QStringLiteral("Feld1"), QStringLiteral("Feld1"), QStringLiteral("C109"));
    }

    // Connects handlers that each append one line to events, so a test can compare the whole order
    // of raised events at once.
    void record()
    {
        QObject::connect(&tree, &TreeView::NodeClick, [this](Node* n) { events << "NodeClick " + n->Key(); });
        QObject::connect(&tree, &TreeView::Click, [this] { events << "Click"; });
        // Mouse events log only the button number: a left click reads 1 and a right click 2 in
        // these tests.
        QObject::connect(&tree, &TreeView::MouseDown, [this](int b, int, float, float) { events << QStringLiteral("MouseDown %1").arg(b); });
        QObject::connect(&tree, &TreeView::MouseUp, [this](int b, int, float, float) { events << QStringLiteral("MouseUp %1").arg(b); });
        QObject::connect(&tree, &TreeView::Expand, [this](Node* n) { events << "Expand " + n->Key(); });
        QObject::connect(&tree, &TreeView::Collapse, [this](Node* n) { events << "Collapse " + n->Key(); });
    }

    // Shows the tree at a fixed size and waits until it is exposed; processEvents lets pending
    // layout finish, so row rectangles and click points are valid.
    void showTree()
    {
        tree.resize(240, 200);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QApplication::processEvents();
    }

    // The pixel centre of a node's row in viewport coordinates, the point the mouse tests click
    // and the hit test converts to twips.
    QPoint centreOf(Node* node) { return tree.visualItemRect(node).center(); }
};

} // namespace

TEST(ImageListTest, PicturesByKeyAndIndex)
{
    ImageList images;
    // Add returns the new 1-based index, and an entry without a key still takes the next index, as
    // 2 here shows.
    EXPECT_EQ(images.Add(QStringLiteral("ASC"), square(Qt::red)), 1);
    EXPECT_EQ(images.Add({}, square(Qt::green)), 2);
    EXPECT_EQ(images.Add(QStringLiteral("DESC"), square(Qt::blue)), 3);
    EXPECT_EQ(images.IndexOf(QStringLiteral("DESC")), 3);
    EXPECT_EQ(images.Picture(QStringLiteral("DESC")).toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(images.Picture(2).toImage().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(images.ImageWidth(), 16);
    // Adding a key already in the list fails with 35602 and adds nothing; the count of 2 after one
    // removal shows this.
    EXPECT_EQ(errorNumberOf<vb::Error>([&] { images.Add(QStringLiteral("ASC"), square(Qt::red)); }), 35602);
    EXPECT_EQ(errorNumberOf<vb::Error>([&] { images.Picture(QStringLiteral("asc")); }), 35601) << "keys compare exactly";
    // Both 0 and one past the last entry lie outside the 1-based range and fail with 35600.
    EXPECT_EQ(errorNumberOf<vb::Error>([&] { images.Picture(4); }), 35600);
    EXPECT_EQ(errorNumberOf<vb::Error>([&] { images.Picture(0); }), 35600);
    // Removing ASC shifts every later entry down by one, so DESC goes from index 3 to 2.
    images.Remove(QStringLiteral("ASC"));
    EXPECT_EQ(images.IndexOf(QStringLiteral("DESC")), 2);
    EXPECT_EQ(images.Count(), 2);
}

TEST_F(StructureTree, NodesAreReachedByKeyIndexAndRelatives)
{
    Node* report = tree.Nodes().Item(QStringLiteral("REPORT"));
    Node* field = tree.Nodes().Item(QStringLiteral("Feld1"));
    // Collection indexes run from 1 to 5 in adding order, so the last-added Feld1 is 5 and Item(6)
    // fails with 35600.
    EXPECT_EQ(tree.Nodes().Count(), 5);
    EXPECT_EQ(tree.Nodes().Item(5), field);
    EXPECT_EQ(field->Index(), 5);
    EXPECT_EQ(report->Children(), 2);
    // Children keep adding order: LAYOUT was added under REPORT before ENTWURF.
    EXPECT_EQ(report->Child()->Key(), QStringLiteral("LAYOUT"));
    EXPECT_EQ(report->Child()->Next()->Key(), QStringLiteral("ENTWURF"));
    EXPECT_EQ(report->Child()->Next()->Previous(), report->Child());
    EXPECT_EQ(field->Parent()->Key(), QStringLiteral("S12"));
    EXPECT_EQ(field->Root(), report);
    EXPECT_EQ(report->Parent(), nullptr);
    // FullPath joins node texts, not keys, from the root down, separated by backslashes.
    EXPECT_EQ(field->FullPath(), QStringLiteral("Bericht\\Berichtsbereiche\\Detail\\Feld1"));
    // Image returns the key it was given as a variant, while icon(0) shows the picture resolved
    // from the image list.
    EXPECT_EQ(field->Image().toString(), QStringLiteral("C109"));
    EXPECT_FALSE(field->icon(0).isNull());
    // Find returns null for an unknown key, where Item raises 35601.
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("feld1")), nullptr) << "keys compare exactly";
    EXPECT_EQ(errorNumberOf<vb::Error>([&] { tree.Nodes().Item(QStringLiteral("S99")); }), 35601);
    EXPECT_EQ(errorNumberOf<vb::Error>([&] { tree.Nodes().Item(6); }), 35600);
}

TEST_F(StructureTree, RelationshipsPlaceTheNewNode)
{
    Node* design = tree.Nodes().Item(QStringLiteral("ENTWURF"));
    struct Case {
        const char* relative;
        int relationship;
        const char* key;
    };
    // Each adds beside or below the detail band "S12" under "ENTWURF".
    const std::vector<Case> cases = {
        {"S12", tvwNext, "S13"},      // S12 S13
        {"S12", tvwPrevious, "S2"},   // S2 S12 S13
        {"S13", tvwFirst, "S0"},      // S0 S2 S12 S13
        {"S0", tvwLast, "S24"},       // ... S24
        {"S12", tvwNext, "S14"},      // S0 S2 S12 S14 S13 S24
    };
    // tvwNext and tvwPrevious place a node right beside its relative, while tvwFirst and tvwLast
    // go to the ends of the relative's sibling level. So S24 goes after S13 although its relative
    // S0 is first, and S14 lands between S12 and S13.
    for (const Case& c : cases)
        tree.Nodes().Add(QString::fromLatin1(c.relative), c.relationship, QString::fromLatin1(c.key), QString::fromLatin1(c.key));
    // Detail is the text of S12; every other node added here uses its key as its text.
    EXPECT_EQ(childTexts(tree, design), (QStringList{"S0", "S2", "Detail", "S14", "S13", "S24"}));
    // With no relative, tvwFirst and tvwLast place a root before or after the existing root,
    // Bericht.
    tree.Nodes().Add({}, tvwFirst, QStringLiteral("FIRST"), QStringLiteral("first root"));
    tree.Nodes().Add({}, tvwLast, QStringLiteral("LAST"), QStringLiteral("last root"));
    EXPECT_EQ(childTexts(tree, nullptr), (QStringList{"first root", "Bericht", "last root"}));
    // Item(Count) is the last node added, even though FIRST sits first in the view.
    EXPECT_EQ(tree.Nodes().Item(tree.Nodes().Count())->Key(), QStringLiteral("LAST")) << "the collection keeps adding order";
}

TEST_F(StructureTree, AFailingAddChangesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> add;
        int error;
    };
    const std::vector<Case> cases = {
        // A second control of a group adding its group node again.
        {"duplicate key", [&] { tree.Nodes().Add(QStringLiteral("S12"), tvwChild, QStringLiteral("Feld1"), QStringLiteral("x")); }, 35602},
        {"duplicate of a root", [&] { tree.Nodes().Add({}, tvwLast, QStringLiteral("REPORT"), QStringLiteral("x")); }, 35602},
        {"missing relative", [&] { tree.Nodes().Add(QStringLiteral("S3"), tvwChild, QStringLiteral("G1"), QStringLiteral("x")); }, 35601},
        {"relative index", [&] { tree.Nodes().Add(17, tvwChild, QStringLiteral("G1"), QStringLiteral("x")); }, 35600},
        // A control type without a picture stops a library load.
        {"unknown picture", [&] { tree.Nodes().Add(QStringLiteral("S12"), tvwChild, QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("C107")); }, 35601},
        {"picture index", [&] { tree.Nodes().Add(QStringLiteral("S12"), tvwChild, QStringLiteral("T"), QStringLiteral("x"), 9); }, 35600},
        {"relationship", [&] { tree.Nodes().Add(QStringLiteral("S12"), 7, QStringLiteral("T"), QStringLiteral("x")); }, 5},
    };
    // After each failing case the count must still be 5, so no failed add leaves a node in the
    // collection.
    for (const Case& c : cases) {
        EXPECT_EQ(errorNumberOf<vb::Error>(c.add), c.error) << c.what;
        EXPECT_EQ(tree.Nodes().Count(), 5) << c.what;
    }
    // S12 still has only Feld1, so no failed add left a child in the view either.
    EXPECT_EQ(tree.Nodes().Item(QStringLiteral("S12"))->Children(), 1);

    TreeView bare;
    // A tree with no image list rejects any picture key with 35613 and adds nothing.
    EXPECT_EQ(errorNumberOf<vb::Error>([&] { bare.Nodes().Add({}, tvwLast, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("X")); }), 35613);
    EXPECT_EQ(bare.Nodes().Count(), 0);
    // Empty keys are not checked for duplicates, so two keyless nodes can sit side by side.
    bare.Nodes().Add({}, tvwLast, {}, QStringLiteral("no key"));
    bare.Nodes().Add({}, tvwLast, {}, QStringLiteral("no key either"));
    EXPECT_EQ(bare.Nodes().Count(), 2) << "nodes without a key never clash";
}

// Every node as key, parent key, text, picture, the colour its icon shows
// and place among its siblings, in the order of the collection.
QStringList dump(TreeView& tree)
{
    QStringList out;
    for (Node* n : tree.Nodes()) {
        const Node* parent = n->Parent();
        // Place is the node's index among its siblings in the view, read from its parent or from
        // the top level.
        const int place = parent ? parent->indexOfChild(n) : tree.indexOfTopLevelItem(n);
        const QIcon icon = n->icon(0);
        // Samples the centre pixel of the icon drawn at 4x4 as a colour name, or "-" when there is
        // no icon. Two trees are thus compared by the picture shown, not only by its key.
        const QString shown = icon.isNull() ? QStringLiteral("-") : icon.pixmap(4, 4).toImage().pixelColor(2, 2).name();
        out << QStringLiteral("%1<%2 %3 [%4 %5] #%6")
                   .arg(n->Key(), parent ? parent->Key() : QStringLiteral("-"), n->Text(), n->Image().toString(), shown)
                   .arg(place);
    }
    return out;
}

TEST_F(StructureTree, BranchesAddAsOneAddEach)
{
    using B = TreeNodes::Branch;
    // Entries 2 to 4 fail: key in use, no such parent, no such picture. Kind and the two keyless
    // nodes rely on ROOT2 being added earlier in the same list.
    const std::vector<B> branches = {
        {"G1", "S12", "Gruppe 1", "SECTION"},   // below a node in the tree
        {"Feld2", "G1", "Feld2", "C109"},       // below a new node
        {"Feld1", "S12", "again", {}},          // key in use
        {"X", "S3", "x", {}},                   // no such parent
        {"T", "S12", "x", "C107"},              // no such picture
        {"ROOT2", {}, "Zweiter", "REPORT"},     // a new root with a branch
        {"Kind", "ROOT2", "Kind", {}},
        {{}, "ROOT2", "ohne Schluessel", {}},   // nodes without a key never clash
        {{}, "ROOT2", "ohne Schluessel 2", {}},
        {"Feld3", "G1", "Feld3", "C109"},       // back to an earlier parent
    };
    // single is the reference tree. It rebuilds the fixture node by node in collection order, so
    // each parent comes before its children, and then adds each branch with its own Add.
    TreeView single;
    single.SetImageList(&images);
    for (Node* n : tree.Nodes()) {
        Node* parent = n->Parent();
        single.Nodes().Add(parent ? QVariant(parent->Key()) : QVariant(), parent ? tvwChild : tvwLast, n->Key(),
                           n->Text(), n->Image());
    }
    for (const B& b : branches)
        errorNumberOf<vb::Error>([&] { single.Nodes().Add(b.Parent.isEmpty() ? QVariant() : QVariant(b.Parent), b.Parent.isEmpty() ? tvwLast : tvwChild, b.Key, b.Text, b.Image); });

    const std::vector<Node*> added = tree.Nodes().AddBranches(branches);
    // Both trees must agree on key, parent, text, picture, shown colour and sibling place for
    // every node, in collection order.
    EXPECT_EQ(dump(tree), dump(single));
    ASSERT_EQ(added.size(), branches.size());
    for (size_t i = 0; i < added.size(); ++i) {
        // Only entries 2, 3 and 4 come back null; every other pointer is the node made from that
        // branch.
        const bool leftOut = i >= 2 && i <= 4;
        EXPECT_EQ(added[i] == nullptr, leftOut) << i;
        if (added[i]) {
            EXPECT_EQ(added[i]->Text(), branches[i].Text) << i;
        }
    }
    // Feld1 keeps its text, so the duplicate branch did not overwrite the existing node.
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("Feld1"))->Text(), QStringLiteral("Feld1"));
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("Kind"))->Tree(), &tree);
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("Kind"))->Root()->Key(), QStringLiteral("ROOT2"));
    // Kind is the ninth node: the five from the fixture, then G1, Feld2, ROOT2 and Kind.
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("Kind"))->Index(), 9);

    tree.SetCheckboxes(true);
    tree.Nodes().Clear();
    tree.SetSorted(true);
    // b is added before a, yet a comes first because the root level sorts; a1 finds its parent a,
    // which was added earlier in the same call.
    tree.Nodes().AddBranches({{"b", {}, "b", {}}, {"a", {}, "a", {}}, {"a1", "a", "a1", {}}});
    EXPECT_EQ(childTexts(tree, nullptr), (QStringList{"a", "b"})) << "sorted roots find their place";
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("a"))->Children(), 1);
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("a1"))->checkState(0), Qt::Unchecked);
}

TEST_F(StructureTree, ColumnWidthFollowsTheTexts)
{
    // Sizes are kept per look of a node; any change of the look measures
    // anew.
    showTree();
    // QTreeView declares sizeHintForColumn protected, so it is called through the public
    // base-class declaration; the virtual call still reaches the tree's override.
    const auto width = [this] { return static_cast<QAbstractItemView&>(tree).sizeHintForColumn(0); };
    Node* field = tree.Nodes().Item(QStringLiteral("Feld1"));
    // EnsureVisible opens Feld1's ancestors, so its row is among the rows the size hint measures.
    field->EnsureVisible();
    const int before = width();
    // A second measurement with nothing changed must return the same width.
    EXPECT_EQ(width(), before);
    field->SetText(QStringLiteral("Ein sehr viel laengerer Name des Feldes"));
    const int longer = width();
    EXPECT_GT(longer, before);
    const QFont original = tree.font();
    QFont bigger = original;
    bigger.setPointSizeF(bigger.pointSizeF() * 2);
    // A font change alone must also widen the column, so a kept size must not depend on the text
    // only.
    tree.setFont(bigger);
    EXPECT_GT(width(), longer);
    field->SetText(QStringLiteral("Feld1"));
    tree.setFont(original);
    // Restoring both the text and the font must give the first width again.
    EXPECT_EQ(width(), before);
}

TEST_F(StructureTree, RenamingToAKeyInUseIsRefused)
{
    Node* field = tree.Nodes().Item(QStringLiteral("Feld1"));
    // Renaming to a key another node holds fails with 35602 and leaves the old key in place.
    EXPECT_EQ(errorNumberOf<vb::Error>([&] { field->SetKey(QStringLiteral("S12")); }), 35602);
    EXPECT_EQ(field->Key(), QStringLiteral("Feld1"));
    field->SetKey(QStringLiteral("Feld2"));
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("Feld2")), field);
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("Feld1")), nullptr);
    // The rename freed the old key, so a new node can take it.
    tree.Nodes().Add(QStringLiteral("S12"), tvwChild, QStringLiteral("Feld1"), QStringLiteral("again"));
    EXPECT_EQ(tree.Nodes().Count(), 6);
}

TEST_F(StructureTree, RemovingANodeTakesItsSubtreeAndFreesTheKeys)
{
    // Removing ENTWURF takes S12 and Feld1 with it, leaving only REPORT and LAYOUT.
    tree.Nodes().Remove(QStringLiteral("ENTWURF"));
    EXPECT_EQ(tree.Nodes().Count(), 2);
    EXPECT_EQ(tree.Nodes().Find(QStringLiteral("Feld1")), nullptr);
    EXPECT_EQ(tree.Nodes().Item(2)->Key(), QStringLiteral("LAYOUT"));
    tree.Nodes().Add(QStringLiteral("REPORT"), tvwChild, QStringLiteral("S12"), QStringLiteral("Detail"));
    // S12 can be added again because its key was freed; it becomes index 3, after the two
    // remaining nodes.
    EXPECT_EQ(tree.Nodes().Item(QStringLiteral("S12"))->Index(), 3);

    tree.Nodes().Clear();
    EXPECT_EQ(tree.Nodes().Count(), 0);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // Clear also leaves no node selected.
    EXPECT_EQ(tree.SelectedItem(), nullptr);
    tree.Nodes().Add({}, tvwLast, QStringLiteral("REPORT"), QStringLiteral("Bericht"));
    EXPECT_EQ(tree.Nodes().Count(), 1);
}

TEST(TreeViewSorting, SortedLevelsInsertInTextOrderAndKeepAddingOrderInTheCollection)
{
    TreeView tree;
    tree.SetSorted(true);
    for (const char* name : {"Word", "excel", "Access", "binder"})
        tree.Nodes().Add({}, tvwLast, QString::fromLatin1(name), QString::fromLatin1(name));
    // Roots sort without regard to case: binder and excel fall between Access and Word.
    EXPECT_EQ(childTexts(tree, nullptr), (QStringList{"Access", "binder", "excel", "Word"}));
    // The collection keeps adding order, so Item(1) is still Word.
    EXPECT_EQ(tree.Nodes().Item(1)->Key(), QStringLiteral("Word"));

    Node* word = tree.Nodes().Item(QStringLiteral("Word"));
    for (const char* name : {"Word.Document", "Word.Basic", "Word.Application"})
        tree.Nodes().Add(QStringLiteral("Word"), tvwChild, QString::fromLatin1(name), QString::fromLatin1(name));
    // Word's children stay unsorted although the roots sort, because sorting applies level by
    // level.
    EXPECT_EQ(childTexts(tree, word), (QStringList{"Word.Document", "Word.Basic", "Word.Application"}))
        << "children stay in adding order unless their parent sorts";
    word->SetExpanded(true);
    // Turning sorting on for a node reorders its existing children at once and leaves the node
    // expanded.
    word->SetSorted(true);
    EXPECT_EQ(childTexts(tree, word), (QStringList{"Word.Application", "Word.Basic", "Word.Document"}));
    EXPECT_TRUE(word->Expanded());

    TreeView unsorted;
    for (const char* name : {"b", "a"})
        unsorted.Nodes().Add({}, tvwLast, QString::fromLatin1(name), QString::fromLatin1(name));
    unsorted.SetSorted(true);
    EXPECT_EQ(childTexts(unsorted, nullptr), (QStringList{"a", "b"})) << "switching on sorts what is there";
}

TEST_F(StructureTree, HitTestFindsTheNodeAtAPointInTwips)
{
    showTree();
    // Every node is expanded so that each one has a visible row to hit.
    for (Node* node : tree.Nodes())
        node->SetExpanded(true);
    QApplication::processEvents();
    for (Node* node : tree.Nodes()) {
        const QPoint centre = centreOf(node);
        // HitTest takes twips; here the pixel centre times 15 is passed, and at that scale each
        // row's centre must return its own node.
        EXPECT_EQ(tree.HitTest(float(centre.x() * 15), float(centre.y() * 15)), node) << node->Key().toStdString();
    }
    const QRect last = tree.visualItemRect(tree.Nodes().Item(QStringLiteral("Feld1")));
    // A point 30 pixels below the last row lies on empty viewport, so HitTest returns null.
    EXPECT_EQ(tree.HitTest(float(last.center().x() * 15), float((last.bottom() + 30) * 15)), nullptr);
    EXPECT_GE(tree.GetVisibleCount(), 5);
}

TEST_F(StructureTree, OnlyTheUserRaisesExpandAndCollapse)
{
    showTree();
    record();
    Node* design = tree.Nodes().Item(QStringLiteral("ENTWURF"));
    // Expanding, collapsing and EnsureVisible done from code must leave events empty, although the
    // handlers are already connected.
    design->SetExpanded(true);
    design->SetExpanded(false);
    tree.Nodes().Item(QStringLiteral("Feld1"))->EnsureVisible();
    EXPECT_TRUE(design->Expanded()) << "EnsureVisible opens the nodes above";
    EXPECT_TRUE(tree.Nodes().Item(QStringLiteral("Feld1"))->Visible());
    EXPECT_TRUE(events.isEmpty());

    tree.SetSelectedItem(design);
    tree.setFocus();
    // ENTWURF is expanded after EnsureVisible, so Left collapses it and Right opens it again;
    // these key actions must raise Collapse, then Expand.
    QTest::keyClick(&tree, Qt::Key_Left);
    QTest::keyClick(&tree, Qt::Key_Right);
    EXPECT_EQ(events, (QStringList{"Collapse ENTWURF", "Expand ENTWURF"}));
}

TEST_F(StructureTree, AClickRaisesNodeClickAndClickBeforeMouseUp)
{
    showTree();
    record();
    Node* report = tree.Nodes().Item(QStringLiteral("REPORT"));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(report));
    // A left click on a node raises MouseDown first, then NodeClick and Click, and MouseUp last.
    EXPECT_EQ(events, (QStringList{"MouseDown 1", "NodeClick REPORT", "Click", "MouseUp 1"}));
    EXPECT_EQ(tree.SelectedItem(), report);

    events.clear();
    // A point 5 pixels in from the bottom-left corner is expected to be empty space below the
    // rows.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, tree.viewport()->height() - 5));
    EXPECT_EQ(events, (QStringList{"MouseDown 1", "Click", "MouseUp 1"})) << "beside the nodes: no NodeClick";

    events.clear();
    // A right click raises only MouseDown and MouseUp with button 2, without NodeClick or Click.
    QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, centreOf(report));
    EXPECT_EQ(events, (QStringList{"MouseDown 2", "MouseUp 2"}));
}

TEST_F(StructureTree, KeyDownCanSwallowAKeyBeforeTheSelectionMoves)
{
    showTree();
    record();
    Node* report = tree.Nodes().Item(QStringLiteral("REPORT"));
    report->SetExpanded(true);
    tree.SetSelectedItem(report);
    tree.setFocus();
    bool swallow = true;
    QList<int> codes;
    // The handler gets the key code by reference; setting it to 0 swallows the key before the view
    // moves the selection.
    QObject::connect(&tree, &TreeView::KeyDown, [&](int& keyCode, int) {
        codes << keyCode;
        if (swallow)
            keyCode = 0;
    });
    // The swallowed Down leaves REPORT selected and raises no NodeClick.
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(tree.SelectedItem(), report);
    EXPECT_TRUE(events.isEmpty());
    swallow = false;
    // Unswallowed, Down moves to LAYOUT, the first child of the expanded REPORT, and raises
    // NodeClick for it.
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(tree.SelectedItem()->Key(), QStringLiteral("LAYOUT"));
    EXPECT_EQ(events, (QStringList{"NodeClick LAYOUT"}));
    QTest::keyClick(&tree, Qt::Key_F2);
    QTest::keyClick(&tree, Qt::Key_Delete);
    // KeyDown reported every key, including the swallowed one, as 40 for Down, 113 for F2 and 46
    // for Delete.
    EXPECT_EQ(codes, (QList<int>{40, 40, 113, 46}));
}

TEST_F(StructureTree, LabelEditsPassThroughTheHandlers)
{
    showTree();
    tree.SetLabelEdit(tvwManual);
    Node* layout = tree.Nodes().Item(QStringLiteral("LAYOUT"));
    tree.Nodes().Item(QStringLiteral("REPORT"))->SetExpanded(true);
    tree.SetSelectedItem(layout);

    int refuse = 0;
    QString seen;
    // cancel and the new text both come by reference: cancel set to 1 keeps the old text;
    // otherwise newString, as the handler leaves it, becomes the node's text.
    QObject::connect(&tree, &TreeView::AfterLabelEdit, [&](int& cancel, QString& newString) {
        seen = newString;
        if (refuse)
            cancel = 1;
        else
            newString = newString.trimmed();
    });
    // Starts an edit on the selected node, finds the editor as the viewport's QLineEdit child,
    // types the text and commits with Return.
    auto typeLabel = [&](const QString& text) {
        tree.StartLabelEdit();
        auto* editor = tree.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits through a queued call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // and then goes
    };

    refuse = 1;
    typeLabel(QStringLiteral("Taken"));
    EXPECT_EQ(seen, QStringLiteral("Taken"));
    EXPECT_EQ(layout->Text(), QStringLiteral("Layoutbereiche")) << "a refused name keeps the old text";
    refuse = 0;
    typeLabel(QStringLiteral("  Seiten  "));
    EXPECT_EQ(layout->Text(), QStringLiteral("Seiten")) << "the handler's text is shown";
    EXPECT_EQ(layout->Key(), QStringLiteral("LAYOUT")) << "the key is the handler's business";

    int before = 0;
    // A BeforeLabelEdit handler that sets cancel stops the edit before any editor is created.
    QObject::connect(&tree, &TreeView::BeforeLabelEdit, [&](int& cancel) {
        ++before;
        cancel = 1;
    });
    tree.StartLabelEdit();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(tree.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(StructureTree, OnlyTheUserRaisesNodeCheck)
{
    tree.SetCheckboxes(true);
    QList<QString> checked;
    QObject::connect(&tree, &TreeView::NodeCheck, [&](Node* n) { checked << n->Key(); });
    Node* field = tree.Nodes().Item(QStringLiteral("Feld1"));
    // Setting the check from code raises no NodeCheck.
    field->SetChecked(true);
    EXPECT_TRUE(field->Checked());
    EXPECT_TRUE(checked.isEmpty());
    // The view's own toggle, as a click on the check box makes it.
    tree.model()->setData(tree.indexFromItem(field), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(field->Checked());
    EXPECT_EQ(checked, (QList<QString>{"Feld1"}));
    Node* added = tree.Nodes().Add(QStringLiteral("S12"), tvwChild, QStringLiteral("Feld2"), QStringLiteral("Feld2"));
    EXPECT_EQ(added->checkState(0), Qt::Unchecked) << "new nodes get a check box";
}

TEST(TreeViewDrag, TheDraggedDataNamesItsTree)
{
    auto tree = std::make_unique<TreeView>();
    QMimeData data;
    // DragPayload marks the data under the tree's MIME type, and DraggedTree maps that payload
    // back to the live tree.
    data.setData(TreeView::MimeType(), tree->DragPayload());
    EXPECT_EQ(TreeView::DraggedTree(&data), tree.get());
    QMimeData other;
    other.setText(QStringLiteral("text"));
    // Data without that MIME type names no tree.
    EXPECT_EQ(TreeView::DraggedTree(&other), nullptr);
    // Destroying the tree makes the earlier payload resolve to null.
    tree.reset();
    EXPECT_EQ(TreeView::DraggedTree(&data), nullptr) << "a closed tree is no drag source";
}
