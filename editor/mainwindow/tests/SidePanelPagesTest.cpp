// The groups and object library pages in the running main window: their
// toolbars reach the active report window and the program's library.

#include "editor/mainwindow/tests/MainWindowFixture.h"

#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/UiTexts.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/sidepanel/SidePanel.h"

#include <QTreeWidget>

namespace {

class SidePanelPagesTest : public MainWindowFixture {
protected:
    static void click(zcToolbar* bar, const char* key) { emit bar->ButtonClick(&bar->Buttons().Item(QString::fromLatin1(key))); }
};

} // namespace

TEST_F(SidePanelPagesTest, GroupToolbarAddsAndRemovesLevelsOfTheActiveReport)
{
    frmReportEditor* editor = openSample();
    ASSERT_NE(editor, nullptr);
    settle();
    SidePanel* panel = m_main->sidePanel();
    m_main->PropertyModel().FillGroupList(-1);
    const int levels = panel->lvwGroups()->topLevelItemCount();
    ASSERT_LT(levels, 10);
    editor->oReport()->SetChanged(false);

    click(panel->tlbGroups(), "ADD");
    EXPECT_EQ(panel->lvwGroups()->topLevelItemCount(), levels + 1);
    EXPECT_TRUE(editor->oReport()->Changed());
    EXPECT_EQ(editor->SelectedSection(), levels + 2);

    click(panel->tlbGroups(), "REMOVE");
    EXPECT_EQ(panel->lvwGroups()->topLevelItemCount(), levels);
}

TEST_F(SidePanelPagesTest, LibraryToolbarStoresTheSelectedControlOfTheActiveWindow)
{
    frmReportEditor* editor = openSample();
    ASSERT_NE(editor, nullptr);
    settle();
    const int index = firstControlOfType(*editor, 109);
    ASSERT_GT(index, 0);
    editor->SelectControls(false, index);
    const QString name = editor->TablCtl(index)->Tag();

    SidePanel* panel = m_main->sidePanel();
    sidepanel::ObjectLibraryPage* page = panel->objectLibraryPage();
    sidepanel::ObjectLibraryDocument& library = sidepanel::ObjectLibraryDocument::Instance();
    click(panel->tlbObjects(), "ADDGRP");
    // The new collection is named in the user's language.
    const QString newCollection = Globals::ResText(QStringLiteral("idNewCollection"));
    ASSERT_FALSE(newCollection.isEmpty());
    QTreeWidgetItem* folder = page->FindFolderNode(newCollection);
    ASSERT_NE(folder, nullptr);
    panel->tvwObjectList()->setCurrentItem(folder);
    click(panel->tlbObjects(), "ADD");
    EXPECT_NE(page->FindEntryNode(newCollection, name), nullptr);
    EXPECT_TRUE(library.Entry(newCollection, name));
    EXPECT_TRUE(page->ObjectLibraryModified());

    // The program's library is left as it was.
    panel->tvwObjectList()->setCurrentItem(folder);
    click(panel->tlbObjects(), "DEL");
    EXPECT_FALSE(library.Folder(newCollection));
}
