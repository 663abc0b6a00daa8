// The views of the running main window follow the active report's document,
// whoever changed it: the design controls show its selection, the groups
// list and the field list show its grouping levels and fields.

#include "MainWindowFixture.h"

#include "editor/designer/DesignSurface.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/ReportSection.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QLineEdit>

#include <QTreeWidget>

#include <algorithm>

namespace {

bool handlesShow(const TablControl& control)
{
    const auto& handles = control.Items().handles;
    return std::any_of(handles.begin(), handles.end(), [](const auto& handle) { return handle.visible; });
}

QStringList itemTexts(const QTreeWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts << list.topLevelItem(i)->text(0);
    return texts;
}

class DocumentViewsTest : public MainWindowFixture {};

TEST_F(DocumentViewsTest, TheDesignControlsShowTheDocumentsSelection)
{
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    settle();
    const int label = firstControlOfType(*editor, engine::ControlTypeLabel);
    ASSERT_GT(label, 0);
    TablControl* control = editor->TablCtl(label);
    ReportSelection& selection = editor->Document().Selection();

    clickInWindow(middleOf(*editor, label));
    ASSERT_TRUE(selection.Contains(control->Tag()));
    EXPECT_TRUE(control->Selected());
    EXPECT_TRUE(handlesShow(*control));

    // Changed in the document, the design control shows it at once.
    selection.SelectControl(control->Tag(), false);
    EXPECT_FALSE(control->Selected());
    EXPECT_FALSE(handlesShow(*control));
    selection.SelectControl(control->Tag(), true);
    EXPECT_TRUE(control->Selected());
    EXPECT_TRUE(handlesShow(*control));

    // A rename keeps the control selected, in the document and on screen.
    editor->Document().SetControlProps(QStringLiteral("Name"), false, QString(), QStringLiteral("Renamed"));
    EXPECT_EQ(control->Tag(), QStringLiteral("Renamed"));
    EXPECT_TRUE(selection.Contains(QStringLiteral("Renamed")));
    EXPECT_TRUE(control->Selected());
    EXPECT_TRUE(handlesShow(*control));

    // A click on the empty band takes the selection away in both.
    selection.SelectControl(control->Tag(), true);
    editor->Tools().Selection().SelectControls(false, -1);
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_FALSE(handlesShow(*control));
}

TEST_F(DocumentViewsTest, TheGroupsAndFieldListsFollowTheDocument)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(2 | 4, add, force, replace);
    settle();
    QTreeWidget* groups = m_main->sidePanel()->lvwGroups();
    ASSERT_EQ(groups->topLevelItemCount(), 1);
    const int header = SidePanel::GroupItemKey(groups->topLevelItem(0)).mid(1).toInt();
    ASSERT_GT(header, 0);
    ASSERT_TRUE(m_main->sidePanel()->SelectGroupByKey(QStringLiteral("G%1").arg(header)));
    settle();
    ReportDocument& document = editor->Document();

    // A level's grouping value and order, written through the document.
    document.SetSectionProps(header, QStringLiteral("ValueSource"), QStringLiteral("city"));
    EXPECT_EQ(itemTexts(*groups), QStringList{QStringLiteral("city")});
    document.SetSectionProps(header, QStringLiteral("SortingDesc"), true);
    EXPECT_EQ(SidePanel::GroupItemIcon(groups->topLevelItem(0)), QStringLiteral("DESC"));

    // A second level moved up: the list is filled again in the new order,
    // with the moved level selected and the keyboard in the list.
    ASSERT_TRUE(document.AddGroupLevel(header + 1));
    m_main->PropertyModel().FillGroupList(-1);
    const QStringList two = itemTexts(*groups);
    ASSERT_EQ(two.size(), 2);
    ASSERT_EQ(two.first(), QStringLiteral("city"));
    groups->clearSelection();
    editor->Document().MoveGroupLevel(qint16(header + 1), true);
    EXPECT_EQ(itemTexts(*groups), (QStringList{two.last(), two.first()}));
    ASSERT_NE(groups->currentItem(), nullptr);
    EXPECT_TRUE(groups->currentItem()->isSelected());
    EXPECT_EQ(groups->currentItem()->text(0), two.last());
    EXPECT_TRUE(groups->hasFocus() || QApplication::focusWidget() == groups);

    // The fields of another record source show in the field list.
    m_main->SetPanelPages(2 | 16, add, force, replace);
    settle();
    QTreeWidget* fields = m_main->sidePanel()->lvwFieldList();
    const QStringList before = itemTexts(*fields);
    ASSERT_FALSE(before.isEmpty());
    document.SetProperties(QStringLiteral("RecordSource"), QStringLiteral("SELECT 1 AS only_field"));
    QApplication::processEvents();
    EXPECT_EQ(itemTexts(*fields), QStringList{QStringLiteral("only_field")});
}

// Levels made and given their fields on the groups page with the mouse and
// the keyboard; a level removed there stays out of the history, yet Ctrl+Z
// afterwards still reaches the level each step was made on: the level
// behind the removed one gets back its own old field, never one of the
// removed level's, and what is saved holds the same.
TEST_F(DocumentViewsTest, UndoAfterARemovedGroupLevelReachesTheLevelItWasMadeOn)
{
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(2 | 4, add, force, replace);
    settle();
    SidePanel* panel = m_main->sidePanel();
    QTreeWidget* groups = panel->lvwGroups();
    ASSERT_EQ(itemTexts(*groups), QStringList{QStringLiteral("customer")});
    const auto clickButton = [&](const char* key) {
        QWidget* button = panel->tlbGroups()->Buttons().Item(QLatin1String(key)).Widget();
        ASSERT_TRUE(button && button->isVisible()) << key;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
        settle();
    };
    const auto clickLevel = [&](int row) {
        QTreeWidgetItem* item = groups->topLevelItem(row);
        ASSERT_TRUE(item);
        groups->scrollToItem(item);
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(item).center());
        QApplication::processEvents();
        settle();
    };
    const auto typeField = [&](const QString& field) {
        const QString row = gridRowOf(QStringLiteral("GROUPVALUESOURCE")) >= 0 ? QStringLiteral("GROUPVALUESOURCE")
                                                                               : QStringLiteral("VALUESOURCE");
        ASSERT_TRUE(clickGridValue(row));
        QLineEdit* box = m_main->PropertyGrid()->txtProperty();
        ASSERT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, field);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    };
    const auto valueSource = [&](int header) {
        const engine::ReportSection* section = editor->Document().Report()->Sections()->Item(header);
        return section ? section->GetProperty(QStringLiteral("ValueSource"), false).toString() : QStringLiteral("(none)");
    };

    clickButton("ADD");
    clickButton("ADD");
    ASSERT_EQ(groups->topLevelItemCount(), 3);
    clickLevel(1);
    typeField(QStringLiteral("city"));
    typeField(QStringLiteral("ort"));
    clickLevel(2);
    typeField(QStringLiteral("zip"));
    ASSERT_EQ(valueSource(3), QStringLiteral("ort"));
    ASSERT_EQ(valueSource(4), QStringLiteral("zip"));
    const QString added; // a new level has no field yet

    clickLevel(1);
    clickButton("REMOVE");
    ASSERT_EQ(groups->topLevelItemCount(), 2);
    ASSERT_EQ(valueSource(3), QStringLiteral("zip"));
    ASSERT_EQ(valueSource(4), QStringLiteral("(none)"));

    const auto undo = [&] {
        editor->picReport()->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    };
    undo();
    EXPECT_EQ(valueSource(3), added) << "the zip level's own step";
    undo();
    EXPECT_EQ(valueSource(2), QStringLiteral("customer"));
    EXPECT_EQ(valueSource(3), added) << "a step of the removed level reached another";
    EXPECT_EQ(editor->Document().Report()->GroupLevelCount(), 2);

    const QString target = m_dir.filePath(QStringLiteral("groups.tlp"));
    ASSERT_TRUE(editor->SaveReport(target));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("\"city\""))) << "the removed level's field came back";
    EXPECT_FALSE(text.contains(QStringLiteral("\"ort\"")));
}

} // namespace
