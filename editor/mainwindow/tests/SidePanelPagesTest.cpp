// The groups and object library pages in the running main window: their
// toolbars reach the active report window and the program's library.

#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/tests/MainWindowFixture.h"

#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/properties/TablProperties.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/sidepanel/SidePanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTreeWidget>

#include <functional>

namespace {

class SidePanelPagesTest : public MainWindowFixture {
protected:
    static void click(zcToolbar* bar, const char* key) { emit bar->ButtonClick(&bar->Buttons().Item(QString::fromLatin1(key))); }
};

// The main window starts on a library file of the user's that holds one
// collection twice.
class BrokenLibraryStart : public MainWindowFixture {
protected:
    void SetUp() override
    {
        m_path = sidepanel::ObjectLibraryDocument::DefaultPath();
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(libraryText());
        file.close();
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        QFile::remove(m_path);
        sidepanel::ObjectLibraryDocument::Instance().Load();
    }
    virtual QByteArray libraryText() const
    {
        return "<collection><folder name=\"Heads\"><entry name=\"Title\" controltype=\"100\"/></folder>"
               "<folder name=\"Heads\"/><folder name=\"Feet\"/></collection>";
    }
    // The texts of the runtime-error boxes shown.
    QStringList errorBoxes() const
    {
        QStringList shown;
        for (const auto& call : m_dialogs.callsOf(QStringLiteral("ShowMessage")))
            if (call.args.value(2).toInt() == 16)
                shown << call.args.value(1).toString();
        return shown;
    }
    QString m_path;
    UtilityGlobal::RecordingDialogProvider m_dialogs;
    UtilityGlobal::ScopedDialogProvider m_scoped{&m_dialogs};
};

// ... and on one that is no XML at all.
class UnreadableLibraryStart : public BrokenLibraryStart {
protected:
    QByteArray libraryText() const override { return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); }
};

} // namespace

// The start keeps what came before the second "Heads" and shows the reason
// in a runtime-error box, once.
TEST_F(BrokenLibraryStart, AStoppedLibraryLoadIsShown)
{
    QTreeWidget* tree = m_main->sidePanel()->tvwObjectList();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Heads"));
    const QStringList shown = errorBoxes();
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown[0].contains(foundation::ResText(QStringLiteral("idLibFolderTwice")).arg(QStringLiteral("Heads"))))
        << shown[0].toStdString();
}

// A library file that cannot be read at all shows an empty library and
// says why in the same box, naming the file.
TEST_F(UnreadableLibraryStart, AnUnreadableLibraryIsShown)
{
    EXPECT_EQ(m_main->sidePanel()->tvwObjectList()->topLevelItemCount(), 0);
    const QStringList shown = errorBoxes();
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    const QString text = foundation::ResText(QStringLiteral("idLibUnreadable"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(shown[0].contains(text.left(text.indexOf(QLatin1Char('%'))))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(m_path)) << shown[0].toStdString();
}

TEST_F(SidePanelPagesTest, GroupToolbarAddsAndRemovesLevelsOfTheActiveReport)
{
    frmReportEditor* editor = openSample();
    ASSERT_NE(editor, nullptr);
    settle();
    SidePanel* panel = m_main->sidePanel();
    m_main->PropertyModel().FillGroupList(-1);
    const int levels = panel->lvwGroups()->topLevelItemCount();
    ASSERT_LT(levels, 10);
    editor->Document().Report()->SetChanged(false);

    click(panel->tlbGroups(), "ADD");
    EXPECT_EQ(panel->lvwGroups()->topLevelItemCount(), levels + 1);
    EXPECT_TRUE(editor->Document().Report()->Changed());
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
    editor->Tools().Selection().SelectControls(false, index);
    const QString name = editor->TablCtl(index)->Tag();

    SidePanel* panel = m_main->sidePanel();
    sidepanel::ObjectLibraryPage* page = panel->objectLibraryPage();
    sidepanel::ObjectLibraryDocument& library = sidepanel::ObjectLibraryDocument::Instance();
    click(panel->tlbObjects(), "ADDGRP");
    // The new collection is named in the user's language.
    const QString newCollection = foundation::ResText(QStringLiteral("idNewCollection"));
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

// With no report open the properties pane shows the program's page: its
// tab stays selected whichever way the user chooses "Eigenschaften" (a click,
// the arrow keys). With a report open the same ways show the report's page.
TEST_F(SidePanelPagesTest, TheChosenPropertiesTabFollowsThePageShown)
{
    QTabBar* strip = m_main->sidePanel()->tbsProps();
    const auto keyOf = [strip](int index) { return strip->tabData(index).toString(); };
    const auto indexOf = [&](const char* key) {
        for (int i = 0; i < strip->count(); ++i)
            if (keyOf(i) == QLatin1String(key))
                return i;
        return -1;
    };
    const auto clickTab = [&](const char* key) {
        clickInWindow(strip->mapTo(m_main.get(), strip->tabRect(indexOf(key)).center()));
        QTest::qWait(20);
    };
    const auto keyToTab = [&](const char* key) {
        strip->setFocus();
        QTest::keyClick(strip, indexOf(key) > strip->currentIndex() ? Qt::Key_Right : Qt::Key_Left);
        QTest::qWait(20);
    };
    // As the program's start: the pages saved (options, object library).
    bool add = true, force = false, replace = false;
    m_main->SetPanelPages(9, add, force, replace);
    ASSERT_GE(indexOf("T1"), 0);
    ASSERT_GE(indexOf("T2"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, testsupport::PatienceMs));
    ASSERT_EQ(keyOf(strip->currentIndex()), "T1");
    for (const auto& choose : {std::function<void(const char*)>(clickTab), std::function<void(const char*)>(keyToTab)}) {
        choose("T2");
        EXPECT_EQ(keyOf(strip->currentIndex()), "T1") << "no report: the program's page";
        EXPECT_EQ(m_main->sidePanel()->GetPanelPages() & 3, 1);
    }
    ASSERT_TRUE(openSample());
    for (const auto& choose : {std::function<void(const char*)>(clickTab), std::function<void(const char*)>(keyToTab)}) {
        choose("T2");
        EXPECT_EQ(keyOf(strip->currentIndex()), "T2");
        EXPECT_EQ(m_main->sidePanel()->GetPanelPages() & 3, 2);
        choose("T1");
        EXPECT_EQ(keyOf(strip->currentIndex()), "T1");
        EXPECT_EQ(m_main->sidePanel()->GetPanelPages() & 3, 1);
    }
}
