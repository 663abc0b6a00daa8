/*
 * Tests the object library page against a document kept in a temporary file. It covers loading a
 * tree of folders and their entries, why a load stops or a file cannot be read, toolbar commands
 * and renames that must change tree and document alike, saving, and drags. Each test builds a
 * PageFixture, which writes the library file, adds the four toolbar buttons, loads the page, and
 * gives it a fake report window through an editor session. Dialogs go to a recording provider, so
 * message boxes are counted instead of shown. Nodes are compared through their keys, either a
 * folder name or folder\entry, in tree order.
 */
#include "editor/interaction/SidePanelDrag.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/sidepanel/tests/ObjectLibraryTestSupport.h"

#include "editor/session/EditorSession.h"
#include "editor/properties/tests/PropertyTestSupport.h"

#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "common/xml/Xml.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "common/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

#include <sys/stat.h>

using sidepanel::ObjectLibraryDocument;
using sidepanel::ObjectLibraryPage;
using proptest::FakeControl;
using proptest::FakeReportWindow;

namespace {

// Two folders. The second one's name decodes to OddFolder, with quotes and a backslash, and holds
// an entry named Sum], so the lookups by name meet quotes, brackets and backslashes.
const QByteArray FixtureLibrary = "<collection>"
                                  "<folder name=\"Heads\"><entry name=\"Title\" controltype=\"100\" caption=\"Sales\"/>"
                                  "<entry name=\"Logo\" controltype=\"103\" picture=\"logo.png\"/></folder>"
                                  "<folder name=\"Say &quot;x&quot;\\y\"><entry name=\"Sum]\" controltype=\"109\"/></folder>"
                                  "</collection>";

// Members are built in declaration order: the temporary folder before the path inside it, and the
// recording provider before useDialogs installs it for the fixture's lifetime.
struct PageFixture {
    QTemporaryDir folder;
    QTreeWidget tree;
    zcToolbar toolbar;
    std::unique_ptr<ObjectLibraryDocument> library;
    std::unique_ptr<ObjectLibraryPage> page;
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider useDialogs{&dialogs};
    FakeReportWindow window;
    EditorSession session;
    engine::Report* report = nullptr;

    explicit PageFixture(const QByteArray& file = FixtureLibrary)
    {
        const QString path = folder.filePath(QStringLiteral("ObjList.XML"));
        // Empty bytes write no file, which leaves the library missing.
        if (!file.isEmpty()) {
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(file);
        }
        // These are the four command keys. The page's buttons are enabled or not by these keys,
        // and enabled() reads them back.
        for (const char* key : {"ADDGRP", "ADD", "DEL", "SAVE"})
            toolbar.Buttons().Add(QString::fromLatin1(key), ToolbarButtonStyle::Button, 0, false, true);
        library = std::make_unique<ObjectLibraryDocument>(path);
        page = std::make_unique<ObjectLibraryPage>(&tree, &toolbar, *library);
        // The result is ignored here; tests that care call LoadObjectLibrary again and check it.
        page->LoadObjectLibrary();
        report = &window.Report();
        // The page reaches the report window through the session, and ADD takes its control from
        // there.
        session.SetActiveWindow(&window);
        page->SetSession(&session);
    }
    void selectControl(int type, const QString& name)
    {
        // Adds a control to the window's detail section; ADD then stores it under its name, as the
        // ADD cases show.
        window.AddControl(type, name, true, engine::SectionDetail);
    }
    void select(QTreeWidgetItem* node)
    {
        // Sets both the current item and the page's click handler, as a user's click would.
        tree.setCurrentItem(node);
        page->NodeClick(node);
    }
    bool enabled(const char* key) const { return toolbar.Buttons().Item(QString::fromLatin1(key)).Enabled(); }
    QStringList nodeKeys() const { return librarytest::treeKeys(tree); }
    // Counts the message boxes the recording provider received.
    size_t messageBoxes() const { return dialogs.callsOf(QStringLiteral("MessageBox")).size(); }
};

const QString OddFolder = QStringLiteral("Say \"x\"\\y");

} // namespace

TEST(ObjectLibraryPage, LoadingFillsTheTreeWithKeysIconsAndTips)
{
    PageFixture f;
    // Keys follow the file's order, each folder followed by its entries. An entry key joins the
    // two names with a backslash, so OddFolder's entry key holds two backslashes.
    EXPECT_EQ(f.nodeKeys(), (QStringList{"Heads", "Heads\\Title", "Heads\\Logo", OddFolder, OddFolder + "\\Sum]"}));
    // A caption's tip is its caption text; an image entry's tip is its picture.
    EXPECT_EQ(f.page->FindEntryNode("Heads", "Title")->toolTip(0), QStringLiteral("Sales"));
    EXPECT_EQ(f.page->FindEntryNode("Heads", "Logo")->toolTip(0), QStringLiteral("logo.png"));
    // Loaded folders are expanded, and the load itself leaves the library unmodified.
    EXPECT_TRUE(f.tree.topLevelItem(0)->isExpanded());
    EXPECT_FALSE(f.page->ObjectLibraryModified());

    // A stored control type without a picture ends the loading there.
    PageFixture stopped("<collection><folder name=\"A\"><entry name=\"R\" controltype=\"107\"/>"
                        "<entry name=\"L\" controltype=\"100\"/></folder><folder name=\"B\"/></collection>");
    // Entry R, of type 107, stops the loading. Folder A stays, but R, L and folder B are never
    // added.
    EXPECT_EQ(stopped.nodeKeys(), QStringList{"A"});
}

// A load that ends early says why, naming the collection and the object
// where it stopped; a complete load has nothing to say.
TEST(ObjectLibraryPage, AStoppedLoadTellsWhereAndWhy)
{
    // The language documents must be loaded, or ResText would give no texts to compare with.
    ASSERT_TRUE(foundation::LoadLanguageDocuments());
    const struct {
        const char* what;
        QByteArray file;
        const char* textId; // nullptr: complete
        QStringList names;
    } cases[] = {
        {"complete", FixtureLibrary, nullptr, {}},
        {"a second folder of a name",
         "<collection><folder name=\"A\"/><folder name=\"B\"/><folder name=\"A\"/></collection>", "idLibFolderTwice", {"A"}},
        {"a second entry of a name",
         "<collection><folder name=\"A\"><entry name=\"X\" controltype=\"100\"/><entry name=\"X\" controltype=\"109\"/>"
         "</folder></collection>",
         "idLibEntryTwice", {"A", "X"}},
        {"a control type the library cannot hold",
         "<collection><folder name=\"A\"><entry name=\"R\" controltype=\"107\"/></folder></collection>", "idLibEntryType",
         {"A", "R", "107"}},
        {"a control type that is no number",
         "<collection><folder name=\"A\"><entry name=\"R\" controltype=\"x\"/></folder></collection>", "idLibEntryType",
         {"A", "R", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture f(c.file);
        // The load is run a second time here, and only the complete case returns true.
        EXPECT_EQ(f.page->LoadObjectLibrary(), c.textId == nullptr);
        if (!c.textId) {
            EXPECT_EQ(f.page->LoadStopReason(), QString());
            continue;
        }
        const QString reason = f.page->LoadStopReason();
        const QString text = foundation::ResText(QString::fromLatin1(c.textId));
        ASSERT_FALSE(text.isEmpty());
        // Texts carry their arguments after a %, so only the part before the first % is compared.
        // A name may be quoted with straight quotes or with „“, depending on the language of the
        // texts.
        EXPECT_EQ(reason.left(text.indexOf(QLatin1Char('%'))), text.left(text.indexOf(QLatin1Char('%'))));
        for (const QString& name : c.names)
            EXPECT_TRUE(reason.contains(QLatin1Char('"') + name + QLatin1Char('"')) || reason.contains(QStringLiteral("„") + name + QStringLiteral("“")))
                << reason.toStdString();
    }
}

// A library file that cannot be read fills nothing and says why, naming
// the file; a missing one is an empty library with nothing to say.
TEST(ObjectLibraryPage, AnUnreadableLibraryFileIsTold)
{
    ASSERT_TRUE(foundation::LoadLanguageDocuments());
    const QString text = foundation::ResText(QStringLiteral("idLibUnreadable"));
    ASSERT_FALSE(text.isEmpty());
    const struct {
        const char* what;
        QByteArray file;
        // make builds something other than a file at the path; when it is empty, the file bytes
        // are written instead.
        std::function<void(const QString& path)> make; // in place of writing file
    } cases[] = {
        {"not well-formed", "<collection><folder name=\"A\">", {}},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe binary", 14), {}},
        {"another root", "<library><folder name=\"A\"/></library>", {}},
        {"a folder", "", [](const QString& path) { QDir().mkpath(path); }},
        {"a pipe", "", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir other;
        const QString path = other.filePath(QStringLiteral("ObjList.XML"));
        if (c.make)
            c.make(path);
        else
            ASSERT_TRUE(testsupport::writeFile(path, c.file));
        // f provides the tree, toolbar and dialogs, and has already filled the tree from its own
        // library. A count of zero after the second page's load therefore shows that the failed
        // load emptied the tree.
        PageFixture f;
        ObjectLibraryDocument library(path);
        ObjectLibraryPage page(&f.tree, &f.toolbar, library);
        EXPECT_FALSE(page.LoadObjectLibrary());
        EXPECT_EQ(f.tree.topLevelItemCount(), 0);
        // Even after a failed load the document has a root, so later commands have a collection to
        // add to.
        EXPECT_TRUE(library.Root());
        const QString reason = page.LoadStopReason();
        EXPECT_TRUE(reason.startsWith(text.left(text.indexOf(QLatin1Char('%'))))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(path)) << reason.toStdString();
    }
    // Empty bytes write no file: a missing library loads as complete and gives no reason.
    PageFixture missing("");
    EXPECT_TRUE(missing.page->LoadObjectLibrary());
    EXPECT_EQ(missing.page->LoadStopReason(), QString());
}

// Why a library cannot be read or saved is told in the language the user
// chose, at the start's load and at a click on the save button alike.
TEST(ObjectLibraryPage, TheReasonsSpeakTheChosenLanguage)
{
    // The previous key is restored at the end, so later tests read the language they had before.
    const QString previousKey = UtilityGlobal::LanguageKey();
    const QString key = QStringLiteral("SOFTWARE\\TabulonLibraryLanguageTest");
    UtilityGlobal::SetLanguageKey(key);
    // The text of an id up to its first argument.
    const auto lead = [](const char* textId) {
        const QString text = foundation::ResText(QString::fromLatin1(textId));
        return text.left(text.indexOf(QLatin1Char('%')));
    };
    const struct {
        const char* what;
        QByteArray file;
        bool folder; // a folder where the file should be
        const char* reasonId;
    } cases[] = {
        {"a folder", "", true, "idLibNotFile"},
        {"no XML", "<collection><folder name=\"A\">", false, "idLibNoXml"},
        {"another root", "<library/>", false, "idLibNoCollection"},
    };
    // leads[0] holds language 1's texts and leads[1] holds language 2's, in the same case order,
    // for the pairwise check at the end.
    QStringList leads[2];
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        // The language number is stored under the test key; LoadLanguageDocuments then reads the
        // texts in that language.
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Language"), qint16(language));
        ASSERT_TRUE(foundation::LoadLanguageDocuments());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            QTemporaryDir other;
            const QString path = other.filePath(QStringLiteral("ObjList.XML"));
            if (c.folder)
                ASSERT_TRUE(QDir().mkpath(path));
            else
                ASSERT_TRUE(testsupport::writeFile(path, c.file));
            PageFixture f;
            ObjectLibraryDocument library(path);
            ObjectLibraryPage page(&f.tree, &f.toolbar, library);
            EXPECT_FALSE(page.LoadObjectLibrary());
            const QString reason = lead(c.reasonId);
            ASSERT_FALSE(reason.isEmpty());
            // Each reason starts with the general unreadable text and also contains the particular
            // cause.
            EXPECT_TRUE(page.LoadStopReason().startsWith(lead("idLibUnreadable"))) << page.LoadStopReason().toStdString();
            EXPECT_TRUE(page.LoadStopReason().contains(reason)) << page.LoadStopReason().toStdString();
            leads[language - 1] << reason;
        }
        // The save cannot write where the folder was taken away.
        PageFixture f;
        // Deleting an entry marks the library as modified, so SAVE really writes. Removing the
        // folder makes that write fail.
        f.select(f.page->FindEntryNode("Heads", "Logo"));
        f.page->ButtonClick("DEL");
        ASSERT_TRUE(f.folder.remove());
        f.page->ButtonClick("SAVE");
        const auto boxes = f.dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), 1u);
        // The first argument of a recorded message box is its text.
        const QString told = boxes[0].args.value(0).toString();
        ASSERT_FALSE(lead("idLibUnsaved").isEmpty());
        EXPECT_TRUE(told.startsWith(lead("idLibUnsaved"))) << told.toStdString();
        EXPECT_TRUE(told.contains(f.library->Path())) << told.toStdString();
        leads[language - 1] << lead("idLibUnsaved");
    }
    // Each language in words of its own.
    for (qsizetype i = 0; i < leads[0].size(); ++i)
        EXPECT_NE(leads[0][i], leads[1][i]);
    // Restores the earlier key and reloads the texts.
    UtilityGlobal::SetLanguageKey(previousKey);
    ASSERT_TRUE(foundation::LoadLanguageDocuments());
}

// Each case runs on a fresh fixture. Afterwards the keys, the modified flag and the SAVE button
// are checked, and SAVE must be enabled exactly when the library is modified.
TEST(ObjectLibraryPage, CommandsKeepTreeAndDocumentInStep)
{
    struct Case {
        const char* what;
        std::function<void(PageFixture&)> run;
        QStringList keys;
        bool modified;
    };
    const Case cases[] = {
        {"ADD with an entry node selected",
         [](PageFixture& f) {
             f.selectControl(109, "Amount");
             // With an entry node as the target, ADD stores nothing: keys and modified flag stay
             // as they were loaded.
             f.select(f.page->FindEntryNode("Heads", "Title"));
             f.page->ButtonClick("ADD");
         },
         {"Heads", "Heads\\Title", "Heads\\Logo", OddFolder, OddFolder + "\\Sum]"}, false},
        {"ADD without a node", [](PageFixture& f) {
             f.selectControl(109, "Amount");
             // With no current node, ADD stores nothing either.
             f.select(nullptr);
             f.page->ButtonClick("ADD");
         },
         {"Heads", "Heads\\Title", "Heads\\Logo", OddFolder, OddFolder + "\\Sum]"}, false},
        {"ADD twice stores once", [](PageFixture& f) {
             f.selectControl(109, "Amount");
             f.select(f.page->FindFolderNode(OddFolder));
             f.page->ButtonClick("ADD");
             // After two ADDs the odd folder holds two entries, Sum] and Amount. The keys show
             // Amount once, so the second ADD of the same name stores nothing new.
             f.page->ButtonClick("ADD");
             EXPECT_EQ(f.library->Entries(OddFolder).size(), 2u);
         },
         {"Heads", "Heads\\Title", "Heads\\Logo", OddFolder, OddFolder + "\\Sum]", OddFolder + "\\Amount"}, true},
        {"DEL of a folder", [](PageFixture& f) {
             f.select(f.page->FindFolderNode("Heads"));
             // Deleting a folder takes its entries with it, in the document as in the tree.
             f.page->ButtonClick("DEL");
             EXPECT_FALSE(f.library->Folder("Heads"));
             EXPECT_TRUE(f.library->Entries("Heads").empty());
         },
         {OddFolder, OddFolder + "\\Sum]"}, true},
        {"DEL of an entry with an odd name", [](PageFixture& f) {
             f.select(f.page->FindEntryNode(OddFolder, "Sum]"));
             f.page->ButtonClick("DEL");
             EXPECT_TRUE(f.library->Entries(OddFolder).empty());
         },
         {"Heads", "Heads\\Title", "Heads\\Logo", OddFolder}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture f;
        c.run(f);
        EXPECT_EQ(f.nodeKeys(), c.keys);
        EXPECT_EQ(f.page->ObjectLibraryModified(), c.modified);
        EXPECT_EQ(f.enabled("SAVE"), c.modified);
    }

    // ADDGRP twice: one new collection, named in the language of the texts.
    const struct {
        int language;
        QString name;
    } languages[] = {{1, QStringLiteral("(Neue Sammlung)")}, {2, QStringLiteral("(New Collection)")}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        // Loads the UI texts of one language, from which the new folder's name is taken.
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(
            UtilityGlobal::LoadResourceText(ResourceUiTexts, QStringLiteral("XML"), l.language)));
        PageFixture f;
        f.tree.show();
        f.page->ButtonClick("ADDGRP");
        f.page->ButtonClick("ADDGRP");
        // Two folders were loaded and the second ADDGRP adds no second new one: 2 + 1 = 3.
        EXPECT_EQ(f.library->Folders().size(), 3u);
        EXPECT_EQ(ObjectLibraryPage::NodeKey(f.tree.currentItem()), l.name);
        // The new folder is the current node, and a QLineEdit inside the tree shows that its label
        // is being edited.
        EXPECT_NE(f.tree.findChild<QLineEdit*>(), nullptr);
        EXPECT_EQ(f.nodeKeys(), (QStringList{"Heads", "Heads\\Title", "Heads\\Logo", OddFolder, OddFolder + "\\Sum]", l.name}));
        EXPECT_TRUE(f.page->ObjectLibraryModified());
        EXPECT_TRUE(f.enabled("SAVE"));
    }
}

TEST(ObjectLibraryPage, SaveClearsModifiedAndAFailedSaveKeepsIt)
{
    PageFixture f;
    f.select(f.page->FindEntryNode("Heads", "Logo"));
    f.page->ButtonClick("DEL");
    ASSERT_TRUE(f.enabled("SAVE"));
    f.page->ButtonClick("SAVE");
    EXPECT_FALSE(f.page->ObjectLibraryModified());
    EXPECT_FALSE(f.enabled("SAVE"));
    // A new document reads back what the save wrote.
    ObjectLibraryDocument saved(f.library->Path());
    ASSERT_TRUE(saved.Load());
    EXPECT_FALSE(saved.Entry("Heads", "Logo"));

    // The folder taken away: the save cannot write and says so.
    f.select(f.page->FindEntryNode("Heads", "Title"));
    f.page->ButtonClick("DEL");
    // With the folder gone, the save fails: the flag and the button stay set, and one message box
    // explains why.
    ASSERT_TRUE(f.folder.remove());
    f.page->ButtonClick("SAVE");
    EXPECT_TRUE(f.page->ObjectLibraryModified());
    EXPECT_TRUE(f.enabled("SAVE"));
    EXPECT_EQ(f.messageBoxes(), 1u);
}

TEST(ObjectLibraryPage, RenamesAreRefusedForTakenNamesAndFolderRenamesCarryTheirEntries)
{
    PageFixture f;
    QTreeWidgetItem* heads = f.page->FindFolderNode("Heads");
    // Each refused rename returns true and shows a box. A folder renamed to its own name counts as
    // taken, and so do a folder name already in use and an entry name already in the folder.
    EXPECT_TRUE(f.page->AfterLabelEdit(heads, "Heads"));
    EXPECT_TRUE(f.page->AfterLabelEdit(heads, OddFolder));
    EXPECT_TRUE(f.page->AfterLabelEdit(f.page->FindEntryNode("Heads", "Logo"), "Title"));
    const auto boxes = f.dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 3u);
    // Masked with 0x70, the style argument must equal mbInformation. The third argument is the
    // program's file description.
    EXPECT_EQ(boxes[0].args.value(1).toInt() & 0x70, UtilityGlobal::mbInformation);
    EXPECT_EQ(boxes[0].args.value(2).toString(), foundation::ProgramFileDescription());
    EXPECT_EQ(boxes[0].args.value(0).toString(), foundation::ResText(QStringLiteral("idGrpNotUnique")));
    EXPECT_EQ(boxes[2].args.value(0).toString(), foundation::ResText(QStringLiteral("idObjNotUnique")));
    EXPECT_TRUE(f.library->Folder("Heads"));

    EXPECT_FALSE(f.page->AfterLabelEdit(heads, "Top]\\"));
    EXPECT_FALSE(f.page->ObjectLibraryModified());
    EXPECT_EQ(f.nodeKeys().mid(0, 3), (QStringList{"Top]\\", "Top]\\\\Title", "Top]\\\\Logo"}));
    EXPECT_TRUE(f.library->Entry("Top]\\", "Logo"));

    // The entries are found by the new name: dragged and deleted.
    QTreeWidgetItem* logo = f.page->FindEntryNode("Top]\\", "Logo");
    ASSERT_NE(logo, nullptr);
    // DragData makes the node current and keeps both names in the node's data roles, so the drop
    // can find the entry under the folder's new name.
    std::unique_ptr<QMimeData> data(ObjectLibraryPage::DragData(logo));
    ASSERT_NE(data, nullptr);
    // The drop reads the tree's current node and the names it keeps.
    EXPECT_EQ(interaction::SidePanelDragSource(data.get()), logo->treeWidget());
    EXPECT_EQ(logo->treeWidget()->currentItem(), logo);
    EXPECT_EQ(logo->data(0, interaction::LibraryFolderRole).toString(), QStringLiteral("Top]\\"));
    EXPECT_EQ(logo->data(0, interaction::LibraryEntryRole).toString(), QStringLiteral("Logo"));
    f.select(logo);
    f.page->ButtonClick("DEL");
    EXPECT_FALSE(f.library->Entry("Top]\\", "Logo"));
    EXPECT_EQ(f.page->FindEntryNode("Top]\\", "Logo"), nullptr);
}

// An entry or folder without a name shows as "" in the tree, a name that
// is no UTF-8 with replacement characters; DEL and a rename find each in
// the document by the name the tree shows.
TEST(ObjectLibraryPage, EntriesAndFoldersAreFoundByTheNamesTheTreeShows)
{
    // Includes a nameless entry and a nameless folder. The last folder holds byte \xc3 followed by
    // &, an incomplete UTF-8 sequence, and its entry name ends in \xff, which is never valid
    // UTF-8. Each invalid part shows as U+FFFD.
    const QByteArray file = "<collection><folder name=\"Heads\"><entry controltype=\"100\" caption=\"Sales\"/>"
                            "<entry name=\"Title\" controltype=\"100\"/></folder>"
                            "<folder><entry controltype=\"109\"/></folder>"
                            "<folder name=\"Gr\xc3&amp;e\"><entry name=\"x\xff\" controltype=\"100\"/></folder></collection>";
    const QString bad = QStringLiteral("Gr\uFFFD&e");
    const QString badEntry = bad + QStringLiteral("\\x\uFFFD");
    struct Case {
        const char* what;
        std::function<void(PageFixture&)> run;
        QStringList keys;
    };
    const Case cases[] = {
        {"loaded", [](PageFixture& f) {
             // A nameless entry is found by the empty name. Its key is "Heads\", and the nameless
             // folder's entry key is a lone backslash.
             EXPECT_TRUE(f.library->Entry("Heads", ""));
             EXPECT_TRUE(f.library->Folder(""));
             EXPECT_EQ(f.library->Entries("").size(), 1u);
         },
         {"Heads", "Heads\\", "Heads\\Title", "", "\\", bad, badEntry}},
        {"DEL of the nameless entry", [](PageFixture& f) {
             f.select(f.page->FindEntryNode("Heads", ""));
             f.page->ButtonClick("DEL");
             EXPECT_FALSE(f.library->Entry("Heads", ""));
             EXPECT_EQ(f.library->Entries("Heads").size(), 1u);
         },
         {"Heads", "Heads\\Title", "", "\\", bad, badEntry}},
        {"DEL of the nameless folder", [](PageFixture& f) {
             f.select(f.page->FindFolderNode(""));
             f.page->ButtonClick("DEL");
             EXPECT_EQ(f.library->Folders().size(), 2u);
         },
         {"Heads", "Heads\\", "Heads\\Title", bad, badEntry}},
        {"DEL of an entry whose name is no UTF-8", [&](PageFixture& f) {
             // The entry is found by the name with the replacement character, so the document
             // lookup decodes names the same way the tree does.
             f.select(f.page->FindEntryNode(bad, QStringLiteral("x\uFFFD")));
             f.page->ButtonClick("DEL");
             EXPECT_TRUE(f.library->Entries(bad).empty());
         },
         {"Heads", "Heads\\", "Heads\\Title", "", "\\", bad}},
        {"rename of the nameless entry", [](PageFixture& f) {
             // The rename names the nameless entry but keeps its other attributes: the tip still
             // reads Sales.
             EXPECT_FALSE(f.page->AfterLabelEdit(f.page->FindEntryNode("Heads", ""), "Named"));
             EXPECT_EQ(ObjectLibraryDocument::EntryTip(f.library->Entry("Heads", "Named")), QStringLiteral("Sales"));
         },
         {"Heads", "Heads\\Named", "Heads\\Title", "", "\\", bad, badEntry}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture f(file);
        c.run(f);
        EXPECT_EQ(f.nodeKeys(), c.keys);
    }
}

TEST(ObjectLibraryPage, ADragBeginsOnlyFromAPressOnANode)
{
    PageFixture f;
    f.tree.resize(300, 300);
    f.tree.show();
    const QPoint onNode = f.tree.visualItemRect(f.page->FindEntryNode("Heads", "Title")).center();
    // At the bottom of the 300-pixel tree, below the few nodes, this point lies on no node, as the
    // next line asserts.
    const QPoint beside(5, 290);
    ASSERT_EQ(f.tree.itemAt(beside), nullptr);

    f.page->MousePress(beside, Qt::LeftButton, Qt::NoModifier);
    // A press beside the nodes records (-1, -1) as the start, so a later move begins no drag, even
    // over a node.
    EXPECT_EQ(f.page->ObjectDragStart(), QPoint(-1, -1));
    EXPECT_EQ(f.page->DragNodeAt(onNode, Qt::LeftButton, Qt::NoModifier), nullptr);

    f.page->MousePress(onNode, Qt::LeftButton, Qt::NoModifier);
    // No drag begins at the press point itself. Three pixels away, one begins only with the left
    // button alone and no modifier.
    EXPECT_EQ(f.page->DragNodeAt(onNode, Qt::LeftButton, Qt::NoModifier), nullptr);
    EXPECT_EQ(f.page->DragNodeAt(onNode + QPoint(3, 0), Qt::LeftButton | Qt::RightButton, Qt::NoModifier), nullptr);
    EXPECT_EQ(f.page->DragNodeAt(onNode + QPoint(3, 0), Qt::LeftButton, Qt::ShiftModifier), nullptr);
    EXPECT_EQ(f.page->DragNodeAt(onNode + QPoint(3, 0), Qt::LeftButton, Qt::NoModifier),
              f.page->FindEntryNode("Heads", "Title"));
}

TEST(ObjectLibraryPage, LargeLibrariesLoadInLinearTimeAndStillStopAtADuplicate)
{
    // Each duplicate check once compared a new node with all its siblings:
    // 20,000 entries kept the editor's start busy for half a minute.
    auto library = [](int folders, int entries, const QByteArray& tail = {}) {
        QByteArray xml = "<collection>";
        for (int f = 0; f < folders; ++f) {
            xml += "<folder name=\"F" + QByteArray::number(f) + "\">";
            for (int e = 0; e < entries; ++e)
                xml += "<entry name=\"E" + QByteArray::number(e) + "\" controltype=\"109\"/>";
            xml += "</folder>";
        }
        return xml + tail + "</collection>";
    };
    struct Case {
        const char* what;
        QByteArray file;
        int folders;
        int entries;
    };
    // In the last case, x and X count as different names, while the second X ends the loading.
    // That leaves 1 folder with 2 entries, and B is never added.
    const Case cases[] = {
        {"one folder of 30,000 entries", library(1, 30000), 1, 30000},
        {"30,000 folders", library(30000, 1), 30000, 30000},
        {"a second folder of a name ends the filling", library(3, 2, "<folder name=\"F1\"/><folder name=\"G\"/>"), 3,
         6},
        {"a second entry of a name ends its folder's filling",
         "<collection><folder name=\"A\"><entry name=\"X\" controltype=\"100\"/><entry name=\"x\" controltype=\"100\"/>"
         "<entry name=\"X\" controltype=\"100\"/><entry name=\"Y\" controltype=\"100\"/></folder>"
         "<folder name=\"B\"/></collection>",
         1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Measures the thread's CPU time, so other work on the machine affects the timing less
        // than wall time would.
        const qint64 start = testsupport::threadCpuMilliseconds();
        PageFixture f(c.file);
        const qint64 cpu = testsupport::threadCpuMilliseconds() - start;
        std::cout << "[ info ] " << c.what << ": loaded in " << cpu << " ms CPU\n";
        // Working time, generous for a debug build: the old load took 24 s
        // here for 30,000 entries.
        EXPECT_LT(cpu, 10000);
        // Counts the entries across all the folders.
        int entries = 0;
        for (int i = 0; i < f.tree.topLevelItemCount(); ++i)
            entries += f.tree.topLevelItem(i)->childCount();
        EXPECT_EQ(f.tree.topLevelItemCount(), c.folders);
        EXPECT_EQ(entries, c.entries);
    }
    // The names of a loaded library still find their nodes.
    PageFixture f(library(2, 3));
    ASSERT_NE(f.page->FindEntryNode("F1", "E2"), nullptr);
    EXPECT_EQ(ObjectLibraryPage::NodeKey(f.page->FindEntryNode("F1", "E2")), QStringLiteral("F1\\E2"));
    // Folders are still loaded expanded in a library built this way.
    EXPECT_TRUE(f.page->FindFolderNode("F0")->isExpanded());
    // Nodes of one kind share one picture: reading the picture's drawing
    // again for each node took most of the load (200,000 entries: 20 s).
    const QTreeWidgetItem* first = f.tree.topLevelItem(0);
    const QTreeWidgetItem* second = f.tree.topLevelItem(1);
    ASSERT_FALSE(first->child(0)->icon(0).isNull());
    // Equal cache keys mean that entries of one kind share one icon, even across folders, and
    // folders share another.
    EXPECT_EQ(first->child(0)->icon(0).cacheKey(), second->child(2)->icon(0).cacheKey());
    EXPECT_EQ(first->icon(0).cacheKey(), second->icon(0).cacheKey());
}
