// The sub-report links dialog: the add rule, link rows from the two lists,
// results, keys, and the operation around it with a real sub-report file.

#include "editor/properties/tests/PropertyTestSupport.h"

#include "common/controls/ListView.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/ReportEngine.h"
#include "editor/propertygrid/frmLinkReports.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Tests the dialog that links main-report fields to sub-report fields, and the EditSubreportLinks
// operation that runs it. Field lists 0 and 1 hold the main and sub-report fields, each row keyed
// and titled by the field name with its type in column 1, and list 2 holds the link rows. SetLinks
// fills the link list, and UpdateLinkButtons must run before button states are read. The operation
// test drives the modal dialog from a zero-delay timer, then checks what two controls received,
// the single undo group, and that the sub-report opened from file is closed again.
void fill(ListView* list, const QList<std::pair<QString, QString>>& fields)
{
    for (const auto& [name, type] : fields)
        list->ListItems().Add(name, name)->SetSubItems(1, type);
}

// Looks the row up by its key, which fill set to the field name as given.
void select(ListView* list, const QString& name)
{
    list->SetSelectedItem(list->ListItems().Item(name));
}

// Sub-report field "id" differs from main field "ID" only in case, which the case-insensitive link
// checks need.
class LinkReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fill(dialog.lvwFieldList(0), {{"ID", "Long"}, {"Name", "Text"}, {"City", "Text"}});
        fill(dialog.lvwFieldList(1), {{"OrderID", "Long"}, {"CustName", "Text"}, {"id", "Long"}});
    }
    // gtest builds a new fixture for each test, so every test starts with a fresh, parentless
    // dialog and freshly filled lists.
    frmLinkReports dialog{nullptr};
};

TEST_F(LinkReportsTest, AddRule)
{
    // Name and CustName are now both taken by a link.
    dialog.SetLinks(QStringLiteral("Name"), QStringLiteral("CustName"));
    struct Case {
        const char* main;
        const char* sub;
        bool add;
    };
    // Add is enabled only when both types match and neither field is linked yet. For example, ID
    // and OrderID are both Long and unlinked, so the result is true. ID and CustName are Long and
    // Text, so the result is false.
    const Case cases[] = {
        {"ID", "OrderID", true},    {"ID", "CustName", false}, // type mismatch
        {"name", "OrderID", false},                            // types differ as well
        {"City", "CustName", false},                           // sub field linked (case-insensitive)
        {"NAME", "CustName", false},                           // both linked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.main) + "/" + c.sub);
        select(dialog.lvwFieldList(0), QString::fromLatin1(c.main));
        select(dialog.lvwFieldList(1), QString::fromLatin1(c.sub));
        // With false the buttons follow the field lists' own selections; the calls with true also
        // move those selections to the selected link's partners.
        dialog.UpdateLinkButtons(false);
        EXPECT_EQ(dialog.cmdAdd()->isEnabled(), c.add);
    }
    // Main field linked under another case.
    dialog.SetLinks(QStringLiteral("id"), QStringLiteral("OrderID"));
    // The main field is checked against the existing link "id" without regard to case, so ID
    // counts as linked.
    select(dialog.lvwFieldList(0), QStringLiteral("ID"));
    select(dialog.lvwFieldList(1), QStringLiteral("id"));
    dialog.UpdateLinkButtons(false);
    EXPECT_FALSE(dialog.cmdAdd()->isEnabled());
}

TEST_F(LinkReportsTest, RowsFromBothListsAndResults)
{
    struct Case {
        QString master;
        QString child;
        int rows;
        QString masterOut;
        QString childOut;
    };
    // Names are trimmed, and the shorter side is padded with an empty name, so the row count is
    // the longer list's count. For example, "ID;Name" with "OrderID" gives 2 rows and the child
    // result "OrderID;". Empty input gives no rows.
    const Case cases[] = {
        {" ID ; Name", "OrderID ;CustName ", 2, "ID;Name", "OrderID;CustName"},
        {"ID;Name", "OrderID", 2, "ID;Name", "OrderID;"},
        {"ID", "OrderID;CustName", 2, "ID;", "OrderID;CustName"},
        {"", "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master.toStdString());
        dialog.SetLinks(c.master, c.child);
        EXPECT_EQ(dialog.lvwFieldList(2)->ListItems().Count(), c.rows);
        EXPECT_EQ(dialog.LinkMasterFields(), c.masterOut);
        EXPECT_EQ(dialog.LinkChildFields(), c.childOut);
        // Remove has something to act on only when a link row exists.
        dialog.UpdateLinkButtons(true);
        EXPECT_EQ(dialog.cmdRemove()->isEnabled(), c.rows > 0);
    }
}

TEST_F(LinkReportsTest, PartnersKeysAndButtons)
{
    // The child is given in lower case, yet the sub list selects its "CustName" row, so partners
    // are found without regard to case. The stored result keeps "custname" as given.
    dialog.SetLinks(QStringLiteral("Name"), QStringLiteral("custname"));
    dialog.UpdateLinkButtons(true);
    EXPECT_EQ(dialog.lvwFieldList(0)->SelectedItem()->Text(), QStringLiteral("Name"));
    EXPECT_EQ(dialog.lvwFieldList(1)->SelectedItem()->Text(), QStringLiteral("CustName"));
    // Both partners are already linked, so Add stays off.
    EXPECT_FALSE(dialog.cmdAdd()->isEnabled());
    EXPECT_TRUE(dialog.cmdRemove()->isEnabled());
    // Insert adds from a field list only; Delete removes in the link list only.
    select(dialog.lvwFieldList(0), QStringLiteral("ID"));
    select(dialog.lvwFieldList(1), QStringLiteral("OrderID"));
    dialog.UpdateLinkButtons(false);
    // Insert on the link list adds nothing. The count stays at the one row from SetLinks.
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(dialog.lvwFieldList(2), &insert);
    EXPECT_EQ(dialog.lvwFieldList(2)->ListItems().Count(), 1);
    QKeyEvent ctrlInsert(QEvent::KeyPress, Qt::Key_Insert, Qt::ControlModifier);
    // Ctrl+Insert on a field list is also ignored; only plain Insert adds.
    QApplication::sendEvent(dialog.lvwFieldList(0), &ctrlInsert);
    EXPECT_EQ(dialog.lvwFieldList(2)->ListItems().Count(), 1);
    // Plain Insert on a field list appends ID<->OrderID after the existing link.
    QApplication::sendEvent(dialog.lvwFieldList(0), &insert);
    EXPECT_EQ(dialog.LinkMasterFields(), QStringLiteral("Name;ID"));
    EXPECT_EQ(dialog.LinkChildFields(), QStringLiteral("custname;OrderID"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delete on a field list is ignored.
    QApplication::sendEvent(dialog.lvwFieldList(0), &del);
    EXPECT_EQ(dialog.lvwFieldList(2)->ListItems().Count(), 2);
    // Delete on the link list removes the selected row, here the one just added, leaving only
    // Name.
    QApplication::sendEvent(dialog.lvwFieldList(2), &del);
    EXPECT_EQ(dialog.LinkMasterFields(), QStringLiteral("Name"));
}

// The operation with a main report and a sub-report file beside it.
class FieldsHost : public SubreportLinksHost, public SelectionModel {
public:
    // Host for the operation. It records which report each fill was for and what Description the
    // sub-report carried.
    ReportWindowInterface* ActiveReportWindow() override { return window; }
    void FillFieldList(QObject* list, engine::Report* report) override
    {
        auto* view = static_cast<ListView*>(list);
        // Main and sub-report are told apart by comparing the report pointer with the main
        // window's report.
        filled << (report == window->doc.Report() ? QStringLiteral("main") : QStringLiteral("sub"));
        if (report != window->doc.Report())
            passed = report->GetProperty(QStringLiteral("Description")).toString();
        fill(view, report == window->doc.Report() ? QList<std::pair<QString, QString>>{{"ID", "Long"}}
                                                    : QList<std::pair<QString, QString>>{{"OrderID", "Long"}});
    }
    QWidget* OwnerWindow() override { return nullptr; }
    // The property model.
    void RefreshProperties(bool, int) override { ++refreshes; }
    void FillGroupList(int) override {}
    void SetExpressionProperty(const QString&) override {}

    // Must be set before EditSubreportLinks runs.
    proptest::FakeReportWindow* window = nullptr;
    QStringList filled;
    QString passed;
    int refreshes = 0;
};

TEST(EditSubreportLinks, WritesOnOkOnlyAndClosesTheSubReport)
{
    QTemporaryDir dir;
    engine::ReportEngine* engines = engine::ReportEngine::instance();
    engine::Report* sub = engines->OpenReport();
    // The sub-report is saved into the same folder as the main report, then closed, so the
    // engine's report count before each run excludes it.
    ASSERT_TRUE(sub->Save(dir.filePath(QStringLiteral("sub.tlp"))));
    engines->CloseReport(sub);
    proptest::FakeReportWindow window;
    engine::Report* main = &window.Report();
    ASSERT_TRUE(main->Save(dir.filePath(QStringLiteral("main.tlp"))));
    // PassToSubProps names Description, so "from main" should be copied into the sub-report when
    // it opens.
    main->SetProperty(QStringLiteral("PassToSubProps"), QStringLiteral("Description"));
    main->SetProperty(QStringLiteral("Description"), QStringLiteral("from main"));
    // Both controls share one source and start without links, so a single OK writes both of them.
    for (const char* tag : {"Sub1", "Sub2"}) {
        proptest::FakeControl& control = window.AddControl(112, QString::fromLatin1(tag), true);
        control.Set(QStringLiteral("SOURCEOBJECT"), QStringLiteral("sub.tlp")); // beside the main report
        control.Set(QStringLiteral("LINKMASTERFIELDS"), QString());
        control.Set(QStringLiteral("LINKCHILDFIELDS"), QString());
    }
    FieldsHost host;
    host.window = &window;
    // Only OK writes. Cancel and closing the window must leave both controls empty.
    for (const char* how : {"cancel", "close", "ok"}) {
        SCOPED_TRACE(how);
        const int open = engines->Reports().Count();
        // The timer fires inside the dialog's modal loop, so it finds the dialog as the active
        // modal widget, adds ID<->OrderID, and ends it the chosen way.
        QTimer::singleShot(0, [how] {
            auto* dialog = qobject_cast<frmLinkReports*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            select(dialog->lvwFieldList(0), QStringLiteral("ID"));
            select(dialog->lvwFieldList(1), QStringLiteral("OrderID"));
            dialog->UpdateLinkButtons(false);
            dialog->cmdAdd()->click();
            if (QLatin1String(how) == QLatin1String("ok"))
                dialog->cmdOK()->click();
            else if (QLatin1String(how) == QLatin1String("cancel"))
                dialog->cmdCancel()->click();
            else
                dialog->close();
        });
        EditSubreportLinks(host);
        // An unchanged count shows the sub-report opened from file is closed on every exit path.
        EXPECT_EQ(engines->Reports().Count(), open); // the sub-report is closed
        EXPECT_EQ(host.passed, QStringLiteral("from main"));
        const bool ok = QLatin1String(how) == QLatin1String("ok");
        // The two added controls sit at indices 1 and 2.
        for (size_t i = 1; i <= 2; ++i) {
            EXPECT_EQ(window.controls[i].Get(QStringLiteral("LINKMASTERFIELDS")).toString(), ok ? "ID" : "");
            EXPECT_EQ(window.controls[i].Get(QStringLiteral("LINKCHILDFIELDS")).toString(), ok ? "OrderID" : "");
        }
    }
    // The grid follows the document's notice of the links: nobody asks the
    // model to refresh.
    EXPECT_EQ(host.refreshes, 0);
    // Each of the three runs fills the main list once, then the sub list once.
    EXPECT_EQ(host.filled, (QStringList{"main", "sub", "main", "sub", "main", "sub"}));
    // The links were written as one step: its undo takes both back.
    EXPECT_EQ(window.UndoGroups(), (std::vector<QStringList>{{"Sub1.LinkMasterFields=ID", "Sub2.LinkMasterFields=ID",
                                                              "Sub1.LinkChildFields=OrderID", "Sub2.LinkChildFields=OrderID"}}));
    // Undo takes back all four writes at once; Redo restores them before the next step.
    window.doc.RunUndoAction(UndoActionUndo);
    for (size_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(window.controls[i].Get(QStringLiteral("LINKMASTERFIELDS")).toString(), QString());
        EXPECT_EQ(window.controls[i].Get(QStringLiteral("LINKCHILDFIELDS")).toString(), QString());
    }
    window.doc.RunUndoAction(UndoActionRedo);
    // A file that does not exist opens nothing.
    window.controls[1].Set(QStringLiteral("SOURCEOBJECT"), QStringLiteral("missing.tlp"));
    window.controls[2].Set(QStringLiteral("SOURCEOBJECT"), QStringLiteral("missing.tlp"));
    // No timer is armed here, so this call has to return without showing the dialog.
    EditSubreportLinks(host);
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(LinkReportsTest, Picture)
{
    // The headers speak the dialog's language.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dialog.lvwFieldList(i)->headerItem()->text(1), QStringLiteral("Typ")) << i;
    // Two link rows, so the middle column has content to size to.
    dialog.SetLinks(QStringLiteral("ID;Name"), QStringLiteral("OrderID;CustName"));
    dialog.show();
    // The columns are sized after show; the middle one must then be wider than "<->" in the
    // dialog's font.
    dialog.SizeLinkColumns();
    QApplication::processEvents();
    // Setting this environment variable saves a picture of the dialog into that folder.
    if (!qEnvironmentVariableIsEmpty("TABULON_PICTURES"))
        dialog.grab().save(qEnvironmentVariable("TABULON_PICTURES") + QStringLiteral("/links.png"));
    EXPECT_GT(dialog.lvwFieldList(2)->ColumnWidthPixels(1), QFontMetrics(dialog.font()).horizontalAdvance(QStringLiteral("<->")));
}

// The middle column shows "<->" whole on every link row: the rows the
// dialog opens with and a row added with the mouse after it opened without
// links, whose column was sized before it had a row. The view's own measure
// of the column's text is what the column must hold.
TEST_F(LinkReportsTest, TheLinkMarkShowsWhole)
{
    // Clicks at the row's centre, so selection goes through the view's mouse handling as a user's
    // would.
    const auto clickRow = [](ListView* list, const QString& name) {
        QTreeWidgetItem* row = list->ListItems().Item(name);
        ASSERT_TRUE(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    };
    for (const bool opensWithLinks : {true, false}) {
        SCOPED_TRACE(opensWithLinks ? "opened with links" : "a link added");
        frmLinkReports links(nullptr);
        fill(links.lvwFieldList(0), {{"ID", "Long"}, {"Name", "Text"}});
        fill(links.lvwFieldList(1), {{"OrderID", "Long"}, {"CustName", "Text"}});
        // As the program opens it: links set and columns sized before it shows.
        links.SetLinks(opensWithLinks ? QStringLiteral("Name") : QString(), opensWithLinks ? QStringLiteral("CustName") : QString());
        // In the run without links, this sizes the middle column while it has no row, so the later
        // Add must widen it.
        links.SizeLinkColumns();
        links.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&links));
        if (!opensWithLinks) {
            clickRow(links.lvwFieldList(0), QStringLiteral("ID"));
            clickRow(links.lvwFieldList(1), QStringLiteral("OrderID"));
            ASSERT_TRUE(links.cmdAdd()->isEnabled());
            // Add is clicked with the mouse, after the two field clicks have enabled it.
            QTest::mouseClick(links.cmdAdd(), Qt::LeftButton);
        }
        ListView* list = links.lvwFieldList(2);
        ASSERT_EQ(list->ListItems().Count(), 1);
        EXPECT_EQ(list->ListItems().Item(1)->SubItems(1), QStringLiteral("<->"));
        // The cast reaches QAbstractItemView's public declaration of sizeHintForColumn. Virtual
        // dispatch still runs the tree view's own measure of the column's text.
        EXPECT_GE(list->columnWidth(1), static_cast<QAbstractItemView*>(list)->sizeHintForColumn(1));
        if (!qEnvironmentVariableIsEmpty("TABULON_PICTURES"))
            links.grab().save(qEnvironmentVariable("TABULON_PICTURES") + QStringLiteral("/links-%1.png").arg(opensWithLinks));
    }
}

} // namespace
