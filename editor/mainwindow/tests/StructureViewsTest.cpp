// The structure views in the running main window: the docked tree on the
// structure page and the selector's drop-down select in the report window
// of the sample report; the side panel's split survives a restart.

#include "editor/mainwindow/tests/MainWindowFixture.h"
#include "editor/session/EditorSession.h"

#include "common/controls/TreeView.h"
#include "common/controls/zcToolbar.h"
#include "common/controls/zcResize.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/Units.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/document/ReportDocument.h"
#include "editor/document/ScrollMath.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Start.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every test here starts with the sample report open, batch opening off and the side panel given
// pages 32 and then 2, with pending events processed so the structure control is laid out and
// visible before the first check.
class StructureViewsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates m_main, which openSample and
        // SetPanelPages need; a failed ASSERT here keeps the test body from running.
        MainWindowFixture::SetUp();
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
        TheEditorSession().SetBatchOpening(false);
        bool add = true, force = false, replace = false;
        m_main->SetPanelPages(32, add, force, replace);
        m_main->SetPanelPages(2, add, force, replace);
        QApplication::processEvents();
    }
    // Looked up again on each call, because the structure control can hold more than one tree and
    // CurrentTreeIndex picks the one shown at that moment.
    TreeView* tree() const
    {
        StructureControl* control = m_main->sidePanel()->stcControls();
        return control->tvwStruct(control->CurrentTreeIndex());
    }
    // The ASSERT only leaves this helper, not the test, so a missing key is reported and the
    // caller's later checks still run. EnsureVisible comes before the click so that the node's
    // visual rectangle lies inside the viewport.
    void clickNode(TreeView* view, const QString& key)
    {
        Node* node = view->Nodes().Find(key);
        ASSERT_TRUE(node) << key.toStdString();
        node->EnsureVisible();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(node).center());
    }
    // Controls are numbered from 1, so an index of 0 or below means nothing is selected and gives
    // an empty tag.
    QString firstSelectedTag() const
    {
        const int index = m_editor->FirstSelectedControl();
        return index > 0 ? m_editor->TablCtl(index)->Tag() : QString();
    }
    // Saves a picture only when TABULON_STRUCTURE_SHEET names a folder; otherwise it does nothing,
    // so no result depends on it.
    void picture(QWidget* widget, const char* name)
    {
        const QString folder = qEnvironmentVariable("TABULON_STRUCTURE_SHEET");
        if (!folder.isEmpty())
            widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    frmReportEditor* m_editor = nullptr;
};

TEST_F(StructureViewsTest, TheDockedTreeSelectsInTheReportWindow)
{
    ASSERT_TRUE(m_main->sidePanel()->stcControls()->isVisible());
    ASSERT_GT(tree()->Nodes().Count(), 4);
    // Before anything is picked, the selector shows the same text as the tree's REPORT node.
    EXPECT_EQ(m_main->ctlStruct()->Text(), tree()->Nodes().Find(QStringLiteral("REPORT"))->Text());
    picture(m_main.get(), "structure-page");

    // A control: the design selection, the selector and the tree follow.
    const QString name = m_editor->TablCtl(firstControlOfType(*m_editor, 109))->Tag();
    // Picking a control's node gives exactly one selected control, and the selector and the docked
    // control both point to that control's tag.
    clickNode(tree(), name);
    EXPECT_EQ(m_editor->SelCount(), 1);
    EXPECT_EQ(firstSelectedTag(), name);
    EXPECT_EQ(m_main->ctlStruct()->Text(), name);
    EXPECT_EQ(m_main->sidePanel()->stcControls()->CurrentKey(), name);

    // The detail band.
    clickNode(tree(), QStringLiteral("S12"));
    // A band's node clears the control selection and selects band 12 instead.
    EXPECT_EQ(m_editor->SelCount(), 0);
    EXPECT_EQ(m_editor->SelectedSection(), 12);
    EXPECT_EQ(m_main->ctlStruct()->CurrentKey(), QStringLiteral("S12"));

    // A keyboard move takes the design selection along.
    clickNode(tree(), name);
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Down);
    const QString next = tree()->SelectedItem() ? tree()->SelectedItem()->Key() : QString();
    // The Down key may land on a band, so the selection is compared only when the new node's image
    // marks it as a control.
    if (StructureModel::KindOfImage(tree()->SelectedItem()->Image().toString()) == StructureModel::NodeKind::Control)
        EXPECT_EQ(firstSelectedTag(), next);

    // The report.
    clickNode(tree(), QStringLiteral("REPORT"));
    EXPECT_EQ(m_editor->SelCount(), 0);
    EXPECT_EQ(m_editor->SelectedSection(), -1);
}

// A control picked in the tree is brought into view, also sideways, with the
// rulers showing the new position: the horizontal one the scrolled
// millimetres, each band's ruler beside its band.
TEST_F(StructureViewsTest, APickedControlScrollsIntoViewWithTheRulers)
{
    frmReportEditor& e = *m_editor;
    // Control type 100 is the one the test moves; each case sets its Left anew, so the cases do
    // not depend on each other.
    const int index = firstControlOfType(e, 100);
    ASSERT_GT(index, 0);
    TablControl* control = e.TablCtl(index);
    const QString name = control->Tag();
    // 15000 twips = 264.6 mm; with 5 mm room, snapped to 5 mm: 260 mm.
    ASSERT_GE(e.Resizer()->MaxHorz(), 280);
    // Places the control 600 twips short of the surface's right edge. The matching expected scroll
    // is MaxHorz rounded down to 5 mm; for example, 283 gives 280.
    const qint32 lastLeft = qint32(e.picReport()->Width()) - 600;
    const qint32 lastHorz = e.Resizer()->MaxHorz() / 5 * 5;
    const struct {
        const char* what;
        qint32 left;   // the control's Left
        qint32 horz;   // the user's scroll before the pick, millimetres
        bool down;     // the user scrolled to the bottom before the pick
        qint32 expectHorz;
        bool comesBack; // the view scrolls back up
    } cases[] = {
        {"far right", 15000, 0, false, 260, false},
        {"far right, partly shown", 15000, 270, false, 270, false},
        {"shown", 15000, 200, false, 200, false},
        {"at the surface's right edge", lastLeft, 0, false, lastHorz, false},
        {"above the view", 0, 0, true, 0, true},
        {"far right and above", 15000, 0, true, 260, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting each case from the REPORT node deselects the control, so the later pick is a
        // real change of selection.
        clickNode(tree(), QStringLiteral("REPORT"));
        e.Document().SetControlProps(QStringLiteral("Left"), false, name, c.left);
        ASSERT_EQ(control->ControlLeft(), c.left);
        qint32 h = c.horz;
        e.OnHorizontalScroll(h);
        qint32 v = c.down ? e.Resizer()->MaxVert() : 0;
        e.OnVerticalScroll(v);
        // These preconditions show the case is set up as meant: scrolled to the bottom puts the
        // control wholly above the view, and a 270 mm scroll hides its left edge.
        if (c.down)
            ASSERT_LT(control->ControlTop() + control->ControlHeight(), -e.picReport()->Top());
        if (c.horz == 270)
            ASSERT_LT(control->ControlLeft(), -e.picReport()->Left());
        // Kept so the vertical result can be compared: a view that comes back up has a larger,
        // less negative Top.
        const double topBefore = e.picReport()->Top();

        clickNode(tree(), name);
        ASSERT_EQ(firstSelectedTag(), name);
        // One scroll position is checked three ways: the resizer's value in millimetres, the
        // surface's Left as negative twips, and the ruler's MovePos as negative millimetres.
        EXPECT_EQ(e.Resizer()->ValueHorz(), c.expectHorz);
        EXPECT_EQ(e.picReport()->Left(), -document::ScrollMmToTwips(c.expectHorz));
        EXPECT_EQ(e.rlrReport()->MovePos(), -float(c.expectHorz));
        // The control shows inside the grey area; where the view moved
        // sideways, with its left edge.
        const double x = control->ControlLeft() + e.picReport()->Left();
        const double y = control->ControlTop() + e.picReport()->Top();
        EXPECT_GT(x + control->ControlWidth(), 0);
        // Only a sideways move must bring the left edge into view; where the scroll stays, as at
        // 270 mm, the control may stay cut on the left as long as part of it shows.
        if (c.expectHorz != c.horz)
            EXPECT_GE(x, 0);
        EXPECT_LT(x, e.picForm()->Width());
        EXPECT_GE(y, 0);
        EXPECT_LT(y, e.picForm()->Height());
        if (c.comesBack)
            EXPECT_GT(e.picReport()->Top(), topBefore);
        else
            EXPECT_EQ(e.picReport()->Top(), topBefore);
        // Bands 0 to 24 are tried, skipping any without a band or without a visible ruler; each
        // ruler's top must sit at its band's inner section top in screen pixels.
        for (int b = 0; b <= 24; ++b) {
            SectionControl* band = e.TablSectionCtrl(b);
            Ruler* ruler = e.rlrSection(b);
            if (!band || !ruler || !ruler->isVisible())
                continue;
            const int bandTop =
                band->mapToGlobal(QPoint(0, vb::twipsToPixels(band->InternalTopOfSection()))).y();
            EXPECT_EQ(ruler->mapToGlobal(QPoint(0, 0)).y(), bandTop) << "band " << b;
        }
    }
}

TEST_F(StructureViewsTest, TheSelectorFindsByNameAndDropsDown)
{
    StructureSelection* selector = m_main->ctlStruct();
    ASSERT_TRUE(selector->Enabled());
    const QString name = m_editor->TablCtl(firstControlOfType(*m_editor, 100))->Tag();
    // Typing a name and pressing Return selects that control in the report window.
    selector->SetText(name);
    QTest::keyClick(selector->txtInput(), Qt::Key_Return);
    EXPECT_EQ(firstSelectedTag(), name);

    QTest::mouseClick(selector->cmdOpen(), Qt::LeftButton);
    StructureControl* dropDown = selector->ctlStruct();
    ASSERT_TRUE(dropDown->isVisible());
    // The drop-down belongs to the main window, opens on the current key, and has a usable size
    // inside the window.
    EXPECT_EQ(dropDown->parentWidget(), m_main.get());
    EXPECT_EQ(dropDown->CurrentKey(), name);
    EXPECT_GT(dropDown->width(), 100);
    EXPECT_GT(dropDown->height(), 100);
    EXPECT_TRUE(m_main->rect().contains(dropDown->geometry().topLeft())) << dropDown->x() << "," << dropDown->y();
    // The widget found at the drop-down's centre must be the drop-down or one of its children, so
    // no sibling covers it.
    QWidget* top = m_main->childAt(dropDown->geometry().center());
    EXPECT_TRUE(top == dropDown || dropDown->isAncestorOf(top)) << (top ? top->objectName().toStdString() : "none");
    const QString folder = qEnvironmentVariable("TABULON_STRUCTURE_SHEET");
    if (!folder.isEmpty()) {
        // The open drop-down drawn where it lies over the window.
        QPixmap sheet = m_main->grab();
        // The drop-down's own picture is painted at its position onto the window's picture, giving
        // one sheet.
        QPainter painter(&sheet);
        painter.drawPixmap(dropDown->pos(), dropDown->grab());
        painter.end();
        sheet.save(folder + QStringLiteral("/structure-dropdown.png"));
    }
    // Picking the band node S0 closes the drop-down and selects band 0 in both the report and the
    // selector.
    clickNode(dropDown->tvwStruct(dropDown->CurrentTreeIndex()), QStringLiteral("S0"));
    EXPECT_FALSE(dropDown->isVisible());
    EXPECT_EQ(m_editor->SelectedSection(), 0);
    EXPECT_EQ(selector->CurrentKey(), QStringLiteral("S0"));
}

TEST_F(StructureViewsTest, DraggedSplitSurvivesPaneSwitchesAndARestart)
{
    SidePanel* panel = m_main->sidePanel();
    QWidget* handle = panel->fraImages();
    ASSERT_TRUE(handle->isVisible());
    const int before = panel->picTop()->height();
    // Press at (2,2), then move and release at (2,32): a 30-pixel drag of the split handle.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
    // Built by hand so the move event carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 32), handle->mapToGlobal(QPointF(2, 32)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 32));
    const int split = m_main->sidePanel()->PanelSplit();
    // The split is stored as 15 units per pixel of top height; for example, a top pane of 200
    // pixels grows to 230, giving 3450.
    EXPECT_EQ(split, (before + 30) * 15);
    bool checked = false, cancel = false;
    QString tag;
    // Checking TBTOP hides the bottom pane, and TBBOTH restores the dragged top height, so the
    // split outlives the pane switches.
    m_main->ExecuteCommand(QStringLiteral("TBTOP"), checked, cancel, tag);
    EXPECT_EQ(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("TBTOP")).Value(), 1);
    EXPECT_FALSE(panel->picBottom()->isVisible());
    m_main->ExecuteCommand(QStringLiteral("TBBOTH"), checked, cancel, tag);
    EXPECT_EQ(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("TBBOTH")).Value(), 1);
    EXPECT_EQ(panel->picTop()->height(), before + 30);
    m_main->ExecuteCommand(QStringLiteral("TBALIGNRIGHT"), checked, cancel, tag);
    EXPECT_EQ(panel->PanelAlign(), 4);
    EXPECT_EQ(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("TBALIGNRIGHT")).Value(), 1);

    // Selecting bands marks them in the report: nothing to save here.
    m_editor->Document().Report()->SetChanged(false);
    // The window must agree to unload before it is destroyed, and the new window must read back
    // the same split and alignment.
    ASSERT_TRUE(m_main->QueryUnload());
    m_main.reset();
    m_main = std::make_unique<frmMainFrame>();
    // The unique_ptr owns the window, so closing it must not also delete it.
    m_main->setAttribute(Qt::WA_DeleteOnClose, false);
    m_main->InitMainWindow();
    EXPECT_EQ(m_main->sidePanel()->PanelSplit(), split);
    EXPECT_EQ(m_main->PanelAlign(), 4);
}

} // namespace

namespace {

TEST_F(StructureViewsTest, LayoutValuesAndDockButtons)
{
    bool checked = false, cancel = false;
    QString tag;
    // TBNONE hides the info area; its button reads 1 while the other three layout buttons read 2.
    m_main->ExecuteCommand(QStringLiteral("TBNONE"), checked, cancel, tag);
    EXPECT_FALSE(m_main->picInfo()->isVisible());
    EXPECT_EQ(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("TBNONE")).Value(), 1);
    for (const char* key : {"TBTOP", "TBBOTTOM", "TBBOTH"})
        EXPECT_EQ(m_main->tlbMain(0)->Buttons().Item(QLatin1String(key)).Value(), 2) << key;
    // With only the bottom pane shown, the top pane and the split handle are hidden and the bottom
    // pane starts at y 3.
    m_main->ExecuteCommand(QStringLiteral("TBBOTTOM"), checked, cancel, tag);
    SidePanel* panel = m_main->sidePanel();
    EXPECT_FALSE(panel->picTop()->isVisible());
    EXPECT_EQ(panel->picBottom()->y(), 3);
    EXPECT_FALSE(panel->fraImages()->isVisible());

    // A stored layout beyond 0 to 3: its bits 1 and 2 choose the panes.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true) + QStringLiteral("\\Positions"),
                                      QStringLiteral("Layout"), qint16(6));
    m_main->InitMainWindow();
    EXPECT_EQ(m_main->PanelLayout(), 6);
    EXPECT_TRUE(m_main->picInfo()->isVisible());
    EXPECT_FALSE(panel->picTop()->isVisible());
    EXPECT_TRUE(panel->picBottom()->isVisible());
}

} // namespace

namespace {

// A report opened while the structure page shows: the tree lists every band
// the report shows and its controls at once, before anything is selected in
// it, whether it is the first report or one opened beside another.
class StructureOnOpenTest : public MainWindowFixture {};

// Unlike the other fixture, this one opens no report in set-up, so the structure page is ready
// before any report arrives.
TEST_F(StructureOnOpenTest, AReportJustOpenedShowsItsBandsAndControls)
{
    TheEditorSession().SetBatchOpening(false);
    bool add = true, force = false, replace = false;
    m_main->SetPanelPages(32, add, force, replace);
    m_main->SetPanelPages(2, add, force, replace);
    QApplication::processEvents();
    const auto treeNow = [this] {
        StructureControl* control = m_main->sidePanel()->stcControls();
        return control->tvwStruct(control->CurrentTreeIndex());
    };
    const auto check = [&](frmReportEditor* editor) {
        ASSERT_TRUE(editor);
        TreeView* tree = treeNow();
        ReportDocument& document = editor->Document();
        int bands = 0;
        // A band node S<type> must exist exactly when the document shows that band; more than one
        // band must show.
        for (int type = 0; type <= 24; ++type) {
            SCOPED_TRACE(type);
            EXPECT_EQ(tree->Nodes().Exists(QStringLiteral("S%1").arg(type)), document.BandShown(type));
            bands += document.BandShown(type) ? 1 : 0;
        }
        EXPECT_GT(bands, 1);
        int controls = 0;
        // Control slots can be empty, so null entries are skipped, and every filled slot needs a
        // node under its tag.
        for (int i = 1; i <= editor->TablCtlUBound(); ++i)
            if (const TablControl* c = editor->TablCtl(i)) {
                EXPECT_TRUE(tree->Nodes().Exists(c->Tag())) << c->Tag().toStdString();
                ++controls;
            }
        EXPECT_GT(controls, 0);
    };
    {
        SCOPED_TRACE("the first report");
        check(openSample());
    }
    {
        SCOPED_TRACE("a second report beside it");
        QString fileName = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
        // The second report opens beside the first, and its window is found among all report
        // windows by its file name; if several match, the last one wins.
        ASSERT_TRUE(m_app->OpenReport(fileName, false, false));
        settle();
        frmReportEditor* second = nullptr;
        for (frmReportEditor* editor : m_main->ReportHost()->ReportWindows())
            if (editor->ReportFileName().endsWith(QStringLiteral("sample_customers.tlp")))
                second = editor;
        ASSERT_TRUE(second);
        // The report just opened must be the active one, so the tree shown belongs to it.
        EXPECT_EQ(m_main->ActiveReportEditor(), second);
        check(second);
    }
}

} // namespace
