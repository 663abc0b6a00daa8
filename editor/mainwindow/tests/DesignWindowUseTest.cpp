// The design window as a user works in it, with real mouse and key events
// in the running main window: drawing controls into any band, adding a
// grouping level and filling its bands, clicking again where a deleted and
// restored control lies, typing into a yes/no row, the read-out across
// windows, dragging objects from the library, the in-place editor and the
// side panel at a small window size.

#include "DesignWindowFixture.h"

#include "common/testsupport/TestSupport.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/ColorInput.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityText.h"
#include "common/vb/ResumeNext.h"
#include "common/controls/TabStrip.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/Ruler.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/design/SectionControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/GestureController.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/SidePanelDrag.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/foundation/UiTexts.h"
#include "editor/designer/DesignSurface.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "common/controls/TreeView.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

constexpr int TextBoxTool = 2;

using DesignWindowUseTest = DesignWindowFixture;

// A control drawn with the toolbox is the selection, with its handles and
// in the grid, whichever band it was drawn into.
TEST_F(DesignWindowUseTest, ANewControlIsTheSelectionWhereverItIsDrawn)
{
    const struct {
        const char* what;
        int band;
        QPoint from, to; // pixels of the band's area, clear of its controls
    } cases[] = {
        {"the detail band", 12, {590, 2}, {636, 16}},
        {"the group footer", 22, {20, 4}, {120, 18}},
        {"the page footer", 23, {150, 4}, {300, 18}},
        {"the group header, over its frame", 2, {560, 6}, {620, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickInWindow(middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("Titel"))));
        settle();
        const int before = m_editor->TablCtlUBound();
        chooseTool(TextBoxTool);
        ASSERT_EQ(m_main->InsertControlType(), TextBoxTool);
        drawInWindow(inBand(*m_editor, c.band, c.from), inBand(*m_editor, c.band, c.to));
        ASSERT_EQ(m_editor->TablCtlUBound(), before + 1);
        TablControl* added = m_editor->TablCtl(before + 1);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->SectionType(), c.band);
        // While the caption is typed over it, the new control is already
        // the selection and the grid shows it; only its handles give way.
        settle();
        QTest::qWait(300); // "still seconds later": every timer has run
        ASSERT_TRUE(m_editor->Tools().InPlace().txtInput()->isVisible());
        EXPECT_TRUE(added->Selected());
        EXPECT_FALSE(added->HandlesShown());
        EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
        EXPECT_EQ(gridValue(QStringLiteral("NAME")), added->Tag());
        endInPlaceEdit(*m_editor);
        settle();
        QTest::qWait(300);
        EXPECT_TRUE(added->HandlesShown());
        EXPECT_TRUE(added->Selected());
        EXPECT_EQ(m_editor->SelCount(), 1);
        EXPECT_EQ(m_editor->LastSelectedControl(), before + 1);
        EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
        EXPECT_EQ(gridValue(QStringLiteral("NAME")), added->Tag());
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A click with a tool places the new control where the same click beside
// every control would, whether it lands in a control's margin just above
// its top edge, on the edge or inside it: the point, not what lies there,
// decides the place.
TEST_F(DesignWindowUseTest, AClickWithAToolPlacesAsBesideTheControlsThere)
{
    const struct {
        const char* control;
        int above; // pixels above the control's top edge; below when negative
    } cases[] = {
        {"Strichcode", 1}, {"Strichcode", 2}, {"Strichcode", 0}, {"Strichcode", -3},
        {"Anlage", 2},     {"Kunden", 2},     {"SummeText", 2},  {"Summe", 1},      {"Logo", 2},
    };
    // The Top of a label made by a click of the label tool at a point, the
    // label then taken back.
    const auto topOfClickAt = [this](QPoint at) {
        clickInWindow(middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("Titel"))));
        settle();
        const qsizetype before = m_editor->Document().Report()->Controls()->Count();
        chooseTool(1);
        clickInWindow(at);
        endInPlaceEdit(*m_editor);
        settle();
        const auto& controls = m_editor->Document().Report()->Controls()->items();
        EXPECT_EQ(qsizetype(controls.size()), before + 1);
        const int top = controls.size() > size_t(before) ? vb::CLng(controls.back()->GetProperty(QStringLiteral("Top"))) : -1;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_editor->Document().Report()->Controls()->Count(), before) << "taken back";
        return top;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.above));
        const TablControl* control = m_editor->TablCtl(indexOf(*m_editor, QLatin1String(c.control)));
        ASSERT_TRUE(control);
        QWidget* container = control->parentWidget();
        const int y = vb::twipsToPixels(control->ControlTop()) - c.above;
        const QPoint on(control->x() + control->width() / 2, y);
        ASSERT_TRUE(control->geometry().contains(on)) << "the point lies on the control's widget";
        const QPoint beside(vb::twipsToPixels(9450), y);
        ASSERT_EQ(DesignControlLayer::taker(DesignControlLayer::existing(container)->hitTest(beside, 0)), nullptr) << "no control beside";
        EXPECT_EQ(topOfClickAt(container->mapTo(m_main.get(), on)), topOfClickAt(container->mapTo(m_main.get(), beside)));
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// "+" on the groups page: the new level's bands are high enough to draw
// into and have names, as a new report's bands.
TEST_F(DesignWindowUseTest, ANewGroupLevelTakesControls)
{
    showPages(4);
    zcToolbar* groups = m_main->sidePanel()->tlbGroups();
    ASSERT_TRUE(groups->isVisible());
    const int levels = m_main->sidePanel()->lvwGroups()->topLevelItemCount();
    ASSERT_EQ(levels, 1);
    clickButton(groups, QStringLiteral("ADD"));
    settle();
    ASSERT_EQ(m_main->sidePanel()->lvwGroups()->topLevelItemCount(), 2);
    const int header = 3, footer = 24 - header;
    for (const int band : {header, footer}) {
        SCOPED_TRACE(band);
        const engine::ReportSection* section = m_editor->Document().Report()->Sections()->Item(band);
        ASSERT_TRUE(section);
        EXPECT_GE(vb::CLng(section->GetProperty(QStringLiteral("Height"))), 567);
        EXPECT_FALSE(vb::CStr(section->GetProperty(QStringLiteral("Name"))).isEmpty());
        SectionControl* shown = m_editor->TablSectionCtrl(band);
        ASSERT_TRUE(shown && shown->isVisible());
        EXPECT_GE(shown->SectionArea()->height(), vb::twipsToPixels(567) - 1);
    }
    // A text box clicked into each of them lands there.
    for (const int band : {header, footer}) {
        SCOPED_TRACE(band);
        const int before = m_editor->TablCtlUBound();
        chooseTool(TextBoxTool);
        clickInWindow(inBand(*m_editor, band, QPoint(40, 12)));
        ASSERT_EQ(m_editor->TablCtlUBound(), before + 1);
        EXPECT_EQ(m_editor->TablCtl(before + 1)->SectionType(), band);
        endInPlaceEdit(*m_editor);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Deleted, restored with Ctrl+Z and clicked again at the same point with no
// move in between: the restored frame is selected, no box comes, and the
// next clicks select what they hit.
TEST_F(DesignWindowUseTest, AClickWhereADeletedControlWasRestoredSelectsIt)
{
    const struct {
        const char* control;
        std::function<QPoint(const TablControl&)> at; // pixels of the control
    } cases[] = {
        {"KundeRahmen", [](const TablControl& c) { return QPoint(2, c.height() / 2); }},
        {"KundeRahmen", [](const TablControl& c) { return QPoint(c.width() / 2, 1); }},
        {"Kunde", [](const TablControl& c) { return QPoint(1, c.height() / 2); }},
        {"Kunde", [](const TablControl& c) { return QPoint(c.width() / 2, c.height() / 2); }},
    };
    for (const auto& c : cases) {
        const QString name = QLatin1String(c.control);
        const int index = indexOf(*m_editor, name);
        ASSERT_GT(index, 0);
        const TablControl* shape = m_editor->TablCtl(index);
        const QPoint at = shape->mapTo(m_main.get(), c.at(*shape));
        SCOPED_TRACE(std::string(c.control) + " at " + std::to_string(c.at(*shape).x()) + "," + std::to_string(c.at(*shape).y()));
        clickInWindow(at);
        ASSERT_TRUE(m_editor->TablCtl(index)->Selected());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCoreApplication::processEvents();
        ASSERT_EQ(indexOf(*m_editor, name), -1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const int restored = indexOf(*m_editor, name);
        ASSERT_GT(restored, 0);

        // Clicked again, the pointer not moved since the first click.
        for (int click = 0; click < 2; ++click) {
            SCOPED_TRACE(click);
            QTest::mousePress(m_main->windowHandle(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(m_main->windowHandle(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            EXPECT_EQ(errorBoxes(), QStringList());
            EXPECT_TRUE(m_editor->TablCtl(restored)->Selected());
            EXPECT_FALSE(m_editor->Tools().Gestures().LeftButtonDown()) << "the release ended the gesture";
        }
        const int city = indexOf(*m_editor, QStringLiteral("Ort"));
        clickInWindow(middleOf(*m_editor, city));
        EXPECT_TRUE(m_editor->TablCtl(city)->Selected());
        EXPECT_EQ(m_editor->SelCount(), 1);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
    EXPECT_EQ(m_logged, QStringList());
}

// A press asks the controls under the pointer once, whatever lies there (a
// control, a frame's transparent middle over a control, its edge, nothing),
// and goes to the front-most control that takes it.
TEST_F(DesignWindowUseTest, APressAsksTheControlsUnderThePointerOnce)
{
    const int frame = indexOf(*m_editor, QStringLiteral("KundeRahmen"));
    const int customer = indexOf(*m_editor, QStringLiteral("Kunde"));
    ASSERT_GT(frame, 0);
    ASSERT_GT(customer, 0);
    const TablControl* frameControl = m_editor->TablCtl(frame);
    const TablControl* customerControl = m_editor->TablCtl(customer);
    QWidget* container = frameControl->parentWidget();
    const DesignControlLayer* layer = DesignControlLayer::existing(container);
    ASSERT_TRUE(layer);
    const QPoint customerMiddle = customerControl->geometry().center();
    ASSERT_TRUE(frameControl->geometry().contains(customerMiddle)) << "the frame lies around the customer";
    const QPoint beside(frameControl->geometry().right() + 20, customerMiddle.y());
    ASSERT_EQ(DesignControlLayer::taker(DesignControlLayer::existing(container)->hitTest(beside, 0)), nullptr) << "no control beside";
    const struct {
        const char* name;
        QPoint at; // pixels of the container
        int selected;
    } cases[] = {
        {"beside every control", beside, 0},
        {"the frame's edge", QPoint(frameControl->geometry().center().x(), frameControl->y() + 1), frame},
        {"the customer inside the frame", customerMiddle, customer},
    };
    QWindow* window = m_main->windowHandle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = container->mapTo(m_main.get(), c.at);
        QTest::mouseMove(window, at + QPoint(1, 0));
        quint64 before = layer->hitTests();
        QTest::mouseMove(window, at);
        EXPECT_LE(layer->hitTests() - before, 1u) << "a move";
        before = layer->hitTests();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        EXPECT_EQ(layer->hitTests() - before, 1u) << "a press";
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        settle();
        if (c.selected > 0) {
            EXPECT_TRUE(m_editor->TablCtl(c.selected)->Selected());
            EXPECT_EQ(m_editor->SelCount(), 1);
        } else {
            EXPECT_FALSE(frameControl->Selected());
            EXPECT_FALSE(customerControl->Selected());
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Every runtime-error box leaves its line in the log, under its source.
TEST_F(DesignWindowUseTest, ARuntimeErrorBoxIsLoggedWithItsSource)
{
    shell::ShowRuntimeError(340, QStringLiteral("Control array element does not exist"),
                              QStringLiteral("ReportEditor.TablSectionCtrl_MouseDown"));
    ASSERT_EQ(errorBoxes().size(), 1);
    EXPECT_EQ(m_logged, QStringList{QStringLiteral("ReportEditor.TablSectionCtrl_MouseDown 340 Control array element does not exist")});
}

// Text typed into a yes/no row of the program's options: a word that names
// no entry is refused as a word in a number row is, an entry's name is
// taken.
TEST_F(DesignWindowUseTest, AYesNoRowRefusesTextThatNamesNoEntry)
{
    showPages(1);
    for (const char* row : {"OPENLASTREPORT", "CHECKFORUPDATES"}) {
        SCOPED_TRACE(row);
        const int r = gridRowOf(QLatin1String(row));
        if (r < 0 && QLatin1String(row) == QLatin1String("CHECKFORUPDATES"))
            continue; // a build without the update check has no such row
        ASSERT_GE(r, 0);
        const QString shownBefore = gridValue(QLatin1String(row));
        for (int commit = 0; commit < 2; ++commit) {
            m_dialogs.calls.clear();
            ASSERT_TRUE(clickGridValue(QLatin1String(row)));
            QWidget* typing = QApplication::focusWidget();
            ASSERT_TRUE(typing);
            QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(typing, QStringLiteral("abc"));
            QTest::keyClick(typing, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(errorBoxes(), QStringList());
            const auto told = m_dialogs.callsOf(QStringLiteral("MessageBox"));
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].args.value(0).toString(),
                      UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idNoListEntry")),
                                                QStringList{foundation::TypedTextForMessage(QStringLiteral("abc"))}));
            m_main->PropertyGrid()->SetPropertyEditDirty(false);
            m_main->PropertyGrid()->HidePropertyEditors(true);
            QApplication::processEvents();
            EXPECT_EQ(gridValue(QLatin1String(row)), shownBefore);
        }
    }
    EXPECT_EQ(m_logged, QStringList());
}

// The read-out tells of the window shown: after a switch of tabs, a closed
// tab, a new report and a selection with the ruler.
TEST_F(DesignWindowUseTest, TheReadOutFollowsTheWindowShown)
{
    const int title = indexOf(*m_editor, QStringLiteral("Titel"));
    clickInWindow(middleOf(*m_editor, title));
    settle();
    const QString titlePlace = placeOf(*m_editor, title);
    ASSERT_EQ(m_main->labShowPos()->text(), titlePlace);

    // A new report: nothing selected there.
    clickButton(m_main->tlbMain(0), QStringLiteral("NEW"));
    settle();
    ASSERT_EQ(m_main->ReportHost()->ReportWindows().size(), 2);
    frmReportEditor* fresh = m_main->ActiveReportEditor();
    ASSERT_NE(fresh, m_editor);
    EXPECT_EQ(m_main->labShowPos()->text(), QString()) << "File, New";
    EXPECT_EQ(m_main->labShowSize()->text(), QString());

    // Back to the sample by its tab.
    QTabBar* tabs = m_main->tbsReports();
    ASSERT_EQ(tabs->count(), 2);
    const int sampleTab = tabs->currentIndex() == 0 ? 1 : 0;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(sampleTab).center());
    settle();
    ASSERT_EQ(m_main->ActiveReportEditor(), m_editor);
    EXPECT_EQ(m_main->labShowPos()->text(), titlePlace) << "a switch of tabs";

    // The sample's tab closed: the new report is shown, nothing selected.
    clickButton(m_main->tlbMain(0), QStringLiteral("CLOSE"));
    settle();
    ASSERT_EQ(m_main->ActiveReportEditor(), fresh);
    EXPECT_EQ(m_main->labShowPos()->text(), QString()) << "a closed tab";

    // A strip on the ruler across the new report's control.
    chooseTool(TextBoxTool);
    clickInWindow(inBand(*fresh, 12, QPoint(100, 10)));
    endInPlaceEdit(*fresh);
    const int made = fresh->TablCtlUBound();
    ASSERT_TRUE(fresh->TablCtl(made));
    clickInWindow(inBand(*fresh, 12, QPoint(400, 30)));
    settle();
    ASSERT_EQ(fresh->SelCount(), 0);
    Ruler* ruler = fresh->rlrReport();
    const QPoint across(ruler->mapFromGlobal(fresh->TablCtl(made)->Container()->mapToGlobal(fresh->TablCtl(made)->mapToParent(QPoint(4, 0)))).x(), ruler->height() / 2);
    QTest::mouseMove(ruler, across);
    QTest::mousePress(ruler, Qt::LeftButton, {}, across);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, across);
    QCoreApplication::processEvents();
    ASSERT_TRUE(fresh->TablCtl(made)->Selected());
    EXPECT_EQ(m_main->labShowPos()->text(), placeOf(*fresh, made)) << "a ruler selection";
}

// An object dragged from the library: the entry pressed is the one that
// lands, whatever row the pointer crossed, and its size shows in
// centimetres in the grid, as in the read-out, also when selected again.
TEST_F(DesignWindowUseTest, ALibraryObjectLandsAsPressedWithItsSizeInCentimetres)
{
    showPages(8);
    QTreeWidget* library = m_main->sidePanel()->tvwObjectList();
    ASSERT_TRUE(library->isVisible());
    // A folder of two of the report's controls, stored through the page's
    // commands.
    m_editor->Tools().Selection().SelectControls(false, indexOf(*m_editor, QStringLiteral("Datum")));
    m_editor->TablCtl(indexOf(*m_editor, QStringLiteral("Bezahlt")))->setSelected(true);
    sidepanel::ObjectLibraryPage* page = m_main->sidePanel()->objectLibraryPage();
    page->ButtonClick(QStringLiteral("ADDGRP"));
    QTreeWidgetItem* folder = library->currentItem();
    ASSERT_TRUE(folder);
    library->closePersistentEditor(folder);
    page->NodeClick(folder);
    page->ButtonClick(QStringLiteral("ADD"));
    ASSERT_EQ(folder->childCount(), 2);
    library->expandItem(folder);
    library->scrollToItem(folder->child(1));
    QCoreApplication::processEvents();
    QTreeWidgetItem* firm = folder->child(1);
    QTreeWidgetItem* logo = folder->child(0);
    const engine::ReportControl* source = m_editor->Document().Report()->Controls()->Item(firm->text(0));
    ASSERT_TRUE(source) << firm->text(0).toStdString();
    const double width = vb::CDbl(source->GetProperty(QStringLiteral("Width")));
    const double height = vb::CDbl(source->GetProperty(QStringLiteral("Height")));
    const int type = vb::CLng(source->GetProperty(QStringLiteral("ControlType")));
    ASSERT_NE(type, vb::CLng(m_editor->Document().Report()->Controls()->Item(logo->text(0))
                                 ->GetProperty(QStringLiteral("ControlType"))))
        << "the two entries tell apart by their type";
    QWidget* rows = library->viewport();
    const QPoint pressed = library->visualItemRect(firm).center();
    const QPoint crossed = library->visualItemRect(logo).center();
    ASSERT_NE(library->itemAt(pressed), library->itemAt(crossed));
    // Pressed on "Firma", the first move reaches the "Logo" row.
    QTest::mouseMove(rows, pressed);
    QTest::mousePress(rows, Qt::LeftButton, {}, pressed);
    QTest::mouseMove(rows, crossed);
    QTest::mouseRelease(rows, Qt::LeftButton, {}, crossed);
    QCoreApplication::processEvents();

    // The drop on the detail band, as the drag brings it there.
    const int before = m_editor->TablCtlUBound();
    std::unique_ptr<QMimeData> data(interaction::SidePanelDragData(library));
    QWidget* area = m_editor->TablSectionCtrl(12)->SectionArea();
    const QPoint at(40, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &dropped);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_editor->TablCtlUBound(), before + 1);
    const int made = before + 1;
    EXPECT_EQ(m_editor->TablCtl(made)->ControlType(), type) << "the entry pressed, not the one crossed";
    settle();

    const auto centimetres = [](QString text) {
        text = text.section(QLatin1Char(' '), 0, 0).replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? value : -1.0;
    };
    for (const char* when : {"dropped", "selected again"}) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(m_editor->TablCtl(made)->Selected());
        EXPECT_NEAR(centimetres(gridValue(QStringLiteral("WIDTH"))), vb::twipsToCentimetres(width), 0.005)
            << gridValue(QStringLiteral("WIDTH")).toStdString();
        EXPECT_NEAR(centimetres(gridValue(QStringLiteral("HEIGHT"))), vb::twipsToCentimetres(height), 0.005)
            << gridValue(QStringLiteral("HEIGHT")).toStdString();
        EXPECT_EQ(m_main->labShowSize()->text(), readout(width, height));
        clickInWindow(middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("Titel"))));
        clickInWindow(middleOf(*m_editor, made));
        settle();
    }
    // A width typed into the grid is centimetres.
    ASSERT_TRUE(clickGridValue(QStringLiteral("WIDTH")));
    QLineEdit* box = m_main->PropertyGrid()->txtProperty();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_NEAR(vb::CDbl(m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(made)->Tag())
                             ->GetProperty(QStringLiteral("Width"))),
                7 * 1440 / 2.54, 1.0);
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Whatever is dropped on a band (an object of the library, a field of the
// field list, a text from another program), the band it lands in is the
// one marked, as after a click on the new control, and no other band stays
// marked; the grid shows the new control.
TEST_F(DesignWindowUseTest, ADropMarksTheBandItLandsIn)
{
    showPages(8);
    QTreeWidget* library = m_main->sidePanel()->tvwObjectList();
    // A library entry made of one of the report's controls.
    m_editor->Tools().Selection().SelectControls(false, indexOf(*m_editor, QStringLiteral("Datum")));
    sidepanel::ObjectLibraryPage* page = m_main->sidePanel()->objectLibraryPage();
    page->ButtonClick(QStringLiteral("ADDGRP"));
    QTreeWidgetItem* folder = library->currentItem();
    ASSERT_TRUE(folder);
    library->closePersistentEditor(folder);
    page->NodeClick(folder);
    page->ButtonClick(QStringLiteral("ADD"));
    ASSERT_EQ(folder->childCount(), 1);
    QTreeWidget* fields = m_main->sidePanel()->lvwFieldList();
    if (fields->topLevelItemCount() == 0)
        m_main->sidePanel()->ShowFieldList(m_editor);
    ASSERT_GE(fields->topLevelItemCount(), 1);
    const struct {
        const char* what;
        std::function<QMimeData*()> data;
    } drops[] = {
        {"a library entry", [&] {
             library->setCurrentItem(folder->child(0));
             return interaction::SidePanelDragData(library);
         }},
        {"a field", [&] {
             fields->clearSelection();
             fields->topLevelItem(0)->setSelected(true);
             return interaction::SidePanelDragData(fields);
         }},
        {"a text from another program", [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("Von draußen"));
             return data;
         }},
    };
    for (const auto& drop : drops) {
        for (const int band : {int(engine::SectionDetail), 2, int(engine::SectionReportFooter)}) {
            SCOPED_TRACE(std::string(drop.what) + " on band " + std::to_string(band));
            // A control of the report header selected first: its band is marked.
            clickControl(indexOf(*m_editor, QStringLiteral("Titel")));
            ASSERT_EQ(m_editor->SelectedSection(), 0);
            const int before = m_editor->TablCtlUBound();
            std::unique_ptr<QMimeData> data(drop.data());
            QWidget* area = m_editor->TablSectionCtrl(band)->SectionArea();
            const QPoint at(40, 3);
            QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(area, &enter);
            QDropEvent dropped(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(area, &dropped);
            QCoreApplication::processEvents();
            settle();
            ASSERT_EQ(m_editor->TablCtlUBound(), before + 1);
            const TablControl* made = m_editor->TablCtl(before + 1);
            ASSERT_TRUE(made->Selected());
            EXPECT_EQ(made->SectionType(), band);
            EXPECT_EQ(m_editor->SelectedSection(), band);
            for (int other = 0; other <= engine::SectionReportFooter; ++other)
                if (const SectionControl* shown = m_editor->TablSectionCtrl(other); shown && shown->Visible())
                    EXPECT_EQ(shown->Selected(), other == band) << "band " << other;
            EXPECT_EQ(gridValue(QStringLiteral("NAME")), made->Tag());
            m_editor->Document().RunUndoAction(UndoActionUndo);
            settle();
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A click on the grey area beside the report ends an open in-place edit,
// keeping its text, as the grid turns to the report.
TEST_F(DesignWindowUseTest, AClickBesideTheReportEndsTheInPlaceEdit)
{
    const int title = indexOf(*m_editor, QStringLiteral("Titel"));
    clickInWindow(middleOf(*m_editor, title));
    QTest::mouseDClick(m_main->windowHandle(), Qt::LeftButton, {}, middleOf(*m_editor, title));
    QCoreApplication::processEvents();
    QWidget* caption = m_editor->Tools().InPlace().txtInput();
    ASSERT_TRUE(caption->isVisible());
    QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(caption, QStringLiteral("Neuer Titel"));

    // The surface's grey area: no band there.
    QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
    const QRect last = m_editor->TablSectionCtrl(24)->geometry();
    const QPoint grey(40, last.bottom() + 12);
    ASSERT_LT(grey.y(), surface->height());
    ASSERT_EQ(surface->childAt(grey), nullptr);
    clickInWindow(surface->mapTo(m_main.get(), grey));
    settle();
    EXPECT_FALSE(caption->isVisible());
    EXPECT_EQ(m_editor->Document().Report()->Controls()->Item(QStringLiteral("Titel"))
                  ->GetProperty(QStringLiteral("Caption")).toString(),
              QStringLiteral("Neuer Titel"));
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Report"));
}

// A window made small after the panel was split for a large screen: both
// panes keep their pages, the objects pane too.
TEST_F(DesignWindowUseTest, TheSidePanelKeepsItsPagesInASmallWindow)
{
    showPages(8);
    // The split a 1080-pixel screen gives by default.
    m_main->sidePanel()->SetPanelSplit(7600);
    for (const QSize size : {QSize(1200, 1100), QSize(800, 600), QSize(640, 480)}) {
        SCOPED_TRACE(size.width());
        m_main->resize(size);
        QTest::qWait(50);
        QCoreApplication::processEvents();
        SidePanel* panel = m_main->sidePanel();
        for (QWidget* page : {static_cast<QWidget*>(panel->tbsObjects()), static_cast<QWidget*>(panel->tvwObjectList()),
                              static_cast<QWidget*>(panel->tbsProps())}) {
            SCOPED_TRACE(page->metaObject()->className());
            EXPECT_TRUE(page->isVisible());
            const QRect shown = QRect(page->mapTo(panel, QPoint(0, 0)), page->size());
            EXPECT_GE(shown.height(), 16);
            EXPECT_TRUE(panel->rect().contains(shown.topLeft()));
            EXPECT_LE(shown.bottom(), panel->height());
        }
    }
    EXPECT_EQ(m_main->sidePanel()->PanelSplit(), 7600) << "the user's split returns with a larger window";
}

// A new report's bands have names: the structure views list them.
TEST_F(DesignWindowUseTest, ANewReportsBandsHaveNames)
{
    for (const qint16 language : {1, 2}) {
        SCOPED_TRACE(language);
        m_main->SetLanguage(language);
        clickButton(m_main->tlbMain(0), QStringLiteral("NEW"));
        settle();
        frmReportEditor* fresh = m_main->ActiveReportEditor();
        ASSERT_TRUE(fresh && fresh != m_editor);
        QStringList names;
        for (const engine::ReportSection* section : fresh->Document().Report()->Sections()->items()) {
            const QString name = vb::CStr(section->GetProperty(QStringLiteral("Name")));
            EXPECT_FALSE(name.isEmpty()) << section->index();
            names << name;
        }
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.removeDuplicates(), 0);
        std::vector<ValueListItem> kinds;
        ASSERT_TRUE(foundation::GetXmlList(QStringLiteral("sectiontype"), kinds));
        for (const ValueListItem& kind : kinds) {
            if (kind.value == QString::number(engine::SectionDetail))
                EXPECT_TRUE(names.contains(kind.text)) << "the detail band is named in the user's language";
        }
        EXPECT_FALSE(fresh->Document().Report()->Changed()) << "a new report is unchanged";
    }
}

// Bad values typed into every writable row of the grid, for a text box, a
// label, a band and the report: each is refused with a message and leaves
// the report as it was, or is stored as the grid then shows it; nothing is
// only logged.
TEST_F(DesignWindowUseTest, EveryRowRefusesABadValueAloudOrStoresIt)
{
    QTemporaryDir logs;
    EditorLog::instance().SetFolder(logs.path());
    const QString rightToLeft = QString(QChar(0x200F)) + QStringLiteral("12");
    const QStringList bad = {QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("0,6"), QStringLiteral("0.6"),
                             QStringLiteral("1e999"), QString(), QString(5000, QLatin1Char('x')), rightToLeft};
    const int textBox = indexOf(*m_editor, QStringLiteral("Summe"));
    const int label = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(textBox, 0);
    ASSERT_GT(label, 0);
    const struct {
        const char* what;
        std::function<void()> select;
        const char* kind; // what the grid shows
    } selections[] = {
        {"a text box", [&] { m_editor->Tools().Selection().SelectControls(false, textBox); }, "Control109"},
        {"a label", [&] { m_editor->Tools().Selection().SelectControls(false, label); }, "Control100"},
        {"a band", [&] { clickInWindow(inBand(*m_editor, engine::SectionDetail, {600, 4})); }, "Section12"},
        {"the report",
         [&] {
             QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
             clickInWindow(surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12)));
         },
         "Report"},
    };
    UndoStore& undo = m_editor->Document().Undo();
    int rowsTried = 0;
    for (const auto& selection : selections) {
        selection.select();
        TheProperties().RefreshProperties(false, -1);
        settle();
        ASSERT_EQ(TheProperties().CurrentType(), QLatin1String(selection.kind)) << selection.what;
        QStringList names;
        FlexGrid* grid = m_main->flxProperties();
        for (int row = 0; row < grid->Rows(); ++row)
            if (const TablProperty* p = TheProperties().Item(grid->TextMatrix(row, 5)); p && !p->ReadOnly
                && grid->RowHeight(row) > 0)
                names << grid->TextMatrix(row, 5);
        for (const QString& name : std::as_const(names)) {
            for (const QString& value : bad) {
                SCOPED_TRACE(std::string(selection.what) + ", " + name.toStdString() + ", \"" + value.left(12).toStdString() + "\"");
                selection.select();
                TheProperties().RefreshProperties(false, -1);
                settle();
                const int group = undo.CurrentGroup();
                const int records = undo.RecordCount(group);
                const size_t shownBefore = m_dialogs.calls.size();
                if (!clickGridValue(name))
                    continue;
                QWidget* editor = QApplication::focusWidget();
                const bool takesText = editor && editor->isVisible()
                                       && (editor == m_main->PropertyGrid()->txtProperty() || m_main->PropertyGrid()->cboProperty()->isAncestorOf(editor)
                                           || editor == m_main->PropertyGrid()->cboProperty() || m_main->PropertyGrid()->cliProperty()->isAncestorOf(editor)
                                           || editor == m_main->PropertyGrid()->cliProperty());
                if (!takesText) {
                    m_main->PropertyGrid()->HidePropertyEditors(false);
                    continue;
                }
                ++rowsTried;
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(editor, Qt::Key_Delete);
                // Long and non-ASCII texts arrive pasted, as a user brings them.
                if (value.size() > 100 || value.contains(QChar(0x200F))) {
                    QApplication::clipboard()->setText(value);
                    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                } else {
                    QTest::keyClicks(editor, value);
                }
                QTest::keyClick(editor, Qt::Key_Return);
                QCoreApplication::processEvents();
                const bool told = m_dialogs.calls.size() > shownBefore;
                const bool written = undo.CurrentGroup() != group || undo.RecordCount(group) != records;
                // A refusal (a plain box with the typed text) writes nothing;
                // a warning with a heading may come with a value stored.
                const bool refused = told && m_dialogs.calls[shownBefore].kind == QLatin1String("MessageBox");
                if (refused)
                    EXPECT_FALSE(written) << "refused, yet written";
                for (size_t i = shownBefore; i < m_dialogs.calls.size(); ++i)
                    for (const QVariant& arg : m_dialogs.calls[i].args)
                        EXPECT_FALSE(arg.toString().contains(QString(5000, QLatin1Char('x'))));
                if (written) {
                    // Stored as shown: the grid built anew shows the same text.
                    const QString shown = gridValue(name);
                    TheProperties().RefreshProperties(false, -1);
                    EXPECT_EQ(gridValue(name), shown);
                }
                if (QApplication::focusWidget() == editor && editor->isVisible())
                    QTest::keyClick(editor, Qt::Key_Escape);
                m_main->PropertyGrid()->HidePropertyEditors(false);
                QCoreApplication::processEvents();
                while (undo.CurrentGroup() > group || (undo.CurrentGroup() == group && undo.RecordCount(group) != records)) {
                    const int before = undo.CurrentGroup();
                    m_editor->Document().RunUndoAction(UndoActionUndo);
                    if (undo.CurrentGroup() == before)
                        break;
                }
            }
        }
    }
    EXPECT_GT(rowsTried, 100);
    QFile log(QDir(logs.path()).filePath(EditorLog::FileName()));
    QString logged;
    if (log.open(QIODevice::ReadOnly))
        logged = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(logged.contains(QLatin1String(" ERR '"))) << logged.left(3000).toStdString();
    EXPECT_EQ(errorBoxes(), QStringList());
    EditorLog::instance().SetFolder(QString());
}

// The refusal of a typed value quotes it as a run of its own: a text that
// runs right to left cannot turn the message around.
TEST_F(DesignWindowUseTest, ARefusedFontSizeIsToldInEveryPlaceItIsTyped)
{
    const int textBox = indexOf(*m_editor, QStringLiteral("Summe"));
    ASSERT_GT(textBox, 0);
    engine::ReportControl* box = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Summe"));
    const QVariant before = box->GetProperty(QStringLiteral("FontSize"));
    for (const QString& typed : {QStringLiteral("0,6"), QStringLiteral("0.6"), QStringLiteral("10.5"), QStringLiteral("0")}) {
        SCOPED_TRACE(typed.toStdString());
        clickInWindow(middleOf(*m_editor, textBox));
        settle();
        // The grid's row.
        m_dialogs.calls.clear();
        ASSERT_TRUE(clickGridValue(QStringLiteral("FONTSIZE")));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(m_dialogs.calls.size(), 1u);
        EXPECT_TRUE(m_dialogs.calls[0].args.value(0).toString().contains(QChar(0x2068) + typed + QChar(0x2069)))
            << m_dialogs.calls[0].args.value(0).toString().toStdString();
        EXPECT_EQ(box->GetProperty(QStringLiteral("FontSize")), before);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        m_main->PropertyGrid()->HidePropertyEditors(false);
        // The toolbar's box says the same.
        m_dialogs.calls.clear();
        QLineEdit* size = m_main->cboFontSize()->lineEdit();
        QTest::mouseClick(size, Qt::LeftButton);
        ASSERT_TRUE(size->hasFocus());
        QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(size, typed);
        QTest::keyClick(size, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(m_dialogs.calls.size(), 1u);
        EXPECT_TRUE(m_dialogs.calls[0].args.value(0).toString().contains(QChar(0x2068) + typed + QChar(0x2069)));
        EXPECT_EQ(box->GetProperty(QStringLiteral("FontSize")), before);
    }
}

// A typed value refused with Enter stays in its editor to be put right; the
// next menu command or click on the design window is no answer to the box:
// the refusal is told again, the command or click does nothing, the text
// stays in its editor and the report keeps its value.
TEST_F(DesignWindowUseTest, ARefusalIsToldAgainAtTheNextTry)
{
    m_main->SetLanguage(1);
    const int textBox = indexOf(*m_editor, QStringLiteral("Summe"));
    ASSERT_GT(textBox, 0);
    engine::ReportControl* box = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Summe"));
    // The page-setup dialog is cancelled as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    closer.start(10);
    const struct {
        const char* what;
        std::function<void()> next;
    } nexts[] = {
        {"File, Page setup", [&] { m_main->mnuMain()->Item(QStringLiteral("FILE|SETUP")).Action()->trigger(); }},
        {"a click on another control", [&] { clickInWindow(middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("Titel")))); }},
        {"a click on the grey area", [&] {
             QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
             clickInWindow(surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12)));
         }},
    };
    const struct {
        const char* row;
        const char* property;
        const char* typed;
    } rows[] = {{"FONTSIZE", "FontSize", "0.6"}, {"LEFT", "Left", "abc"}, {"FORECOLOR", "ForeColor", "xyz"}};
    for (const auto& row : rows) {
        for (const auto& next : nexts) {
            SCOPED_TRACE(std::string(row.row) + ", then " + next.what);
            // The main window is active again after a dialog.
            m_main->activateWindow();
            (void)QTest::qWaitForWindowActive(m_main.get());
            clickInWindow(middleOf(*m_editor, textBox));
            settle();
            const QVariant before = box->GetProperty(QLatin1String(row.property));
            ASSERT_TRUE(clickGridValue(QLatin1String(row.row)));
            QWidget* editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && m_main->fraProps()->isAncestorOf(editor));
            m_dialogs.calls.clear();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QLatin1String(row.typed));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            ASSERT_EQ(m_dialogs.calls.size(), 1u) << "refused";
            const QVariantList told = m_dialogs.calls.back().args;
            next.next();
            settle();
            ASSERT_EQ(m_dialogs.calls.size(), 2u) << "told again";
            EXPECT_EQ(m_dialogs.calls.back().args, told);
            EXPECT_EQ(box->GetProperty(QLatin1String(row.property)), before);
            EXPECT_TRUE(m_main->InPlaceEditorShown()) << "the text stays to be put right";
            m_main->PropertyGrid()->HidePropertyEditors(false);
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A choice in a list row of the grid (for a control, a band and the report)
// is one undo step: the list's entry, held as text or as its place, is the
// value the report holds, so the commit that follows on leaving the row
// writes nothing more; one Ctrl+Z gives the old value back.
TEST_F(DesignWindowUseTest, AChoiceInAListRowIsOneUndoStep)
{
    m_main->SetLanguage(1);
    const int label = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(label, 0);
    const struct {
        const char* row;
        std::function<void()> select;
    } cases[] = {
        {"BACKSTYLE", [&] { clickInWindow(middleOf(*m_editor, label)); }},
        {"ALIGNMENT", [&] { clickInWindow(middleOf(*m_editor, label)); }},
        {"FONTWEIGHT", [&] { clickInWindow(middleOf(*m_editor, label)); }},
        {"FONTBOLD", [&] { clickInWindow(middleOf(*m_editor, label)); }},
        {"VISIBLE", [&] { clickInWindow(middleOf(*m_editor, label)); }},
        {"CANGROW", [&] { clickInWindow(inBand(*m_editor, engine::SectionDetail, {600, 4})); }},
        {"IGNOREEMPTYPAGES", [&] {
             // The grey area beside the report selects the report.
             QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
             clickInWindow(surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12)));
         }},
    };
    UndoStore& undo = m_editor->Document().Undo();
    // A step in the history already, so that each choice opens one of its own.
    m_editor->Document().InitNewUndoGroup();
    m_editor->Document().SetControlProperty(m_editor->Document().Report()->Controls()->Item(QStringLiteral("Titel")),
                                            QStringLiteral("Tag"), QStringLiteral("first step"));
    ASSERT_EQ(undo.RecordCount(undo.CurrentGroup()), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        c.select();
        TheProperties().RefreshProperties(false, -1);
        settle();
        const QString before = gridValue(QLatin1String(c.row));
        ASSERT_FALSE(before.isEmpty());
        const TablProperty* record = TheProperties().Item(QLatin1String(c.row));
        ASSERT_TRUE(record);
        std::vector<ValueListItem> items;
        ASSERT_TRUE(foundation::GetXmlList(record->ListName, items));
        QString other;
        for (const ValueListItem& item : items)
            if (const QString text = item.text.section(QLatin1Char(';'), 0, 0).trimmed();
                text != before && other.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 128; }))
                other = text; // typed key by key
        ASSERT_FALSE(other.isEmpty());
        const int group = undo.CurrentGroup();
        ASSERT_TRUE(clickGridValue(QLatin1String(c.row)));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, other);
        QTest::keyClick(editor, Qt::Key_Return);
        m_main->PropertyGrid()->HidePropertyEditors(false);
        settle();
        EXPECT_EQ(gridValue(QLatin1String(c.row)), other);
        EXPECT_EQ(undo.CurrentGroup(), group + 1) << "one step";
        m_editor->Document().RunUndoAction(UndoActionUndo);
        TheProperties().RefreshProperties(false, -1);
        settle();
        EXPECT_EQ(gridValue(QLatin1String(c.row)), before) << "one undo gives the old value back";
        EXPECT_EQ(undo.CurrentGroup(), group);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A whole size is taken as typed wherever it is typed, also one that stands
// in the grid's list of sizes (the grid wrote the size's place in the list).
TEST_F(DesignWindowUseTest, AWholeFontSizeIsTakenInEveryPlaceItIsTyped)
{
    const struct {
        const char* typed;
        double size;
    } cases[] = {{"8", 8}, {"12", 12}, {"18", 18}, {"72", 72}, {" 24 ", 24}, {"12,0", 12}, {"13", 13}};
    for (const char* name : {"Summe", "Titel"}) {
        const int textBox = indexOf(*m_editor, QLatin1String(name));
        ASSERT_GT(textBox, 0);
        engine::ReportControl* box = m_editor->Document().Report()->Controls()->Item(QLatin1String(name));
        for (const auto& c : cases) {
            for (const bool grid : {true, false}) {
                SCOPED_TRACE(std::string(name) + ", " + c.typed + (grid ? " in the grid" : " in the toolbar"));
                box->SetProperty(QStringLiteral("FontSize"), 10.0);
                clickInWindow(middleOf(*m_editor, textBox));
                settle();
                m_dialogs.calls.clear();
                QWidget* editor = nullptr;
                if (grid) {
                    ASSERT_TRUE(clickGridValue(QStringLiteral("FONTSIZE")));
                    editor = QApplication::focusWidget();
                } else {
                    editor = m_main->cboFontSize()->lineEdit();
                    QTest::mouseClick(editor, Qt::LeftButton);
                }
                ASSERT_TRUE(editor && editor->hasFocus());
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(editor, QLatin1String(c.typed));
                QTest::keyClick(editor, Qt::Key_Return);
                QCoreApplication::processEvents();
                m_main->PropertyGrid()->HidePropertyEditors(false);
                EXPECT_TRUE(m_dialogs.calls.empty())
                    << (m_dialogs.calls.empty() ? std::string() : m_dialogs.calls[0].args.value(0).toString().toStdString());
                EXPECT_DOUBLE_EQ(vb::CDbl(box->GetProperty(QStringLiteral("FontSize"))), c.size);
            }
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Bold is one fact: a label bold by FontBold alone shows the B pressed, the
// B takes it off in one step, undo gives back both properties exactly, and
// the grid's "Fett" row is one step too.
TEST_F(DesignWindowUseTest, BoldIsOneFactForTheButtonTheGridThePageAndUndo)
{
    m_main->SetLanguage(1); // the row's entries are typed in German
    const int label = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(label, 0);
    engine::ReportControl* title = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Titel"));
    m_editor->Document().SetControlProperty(title, QStringLiteral("FontBold"), true);
    m_editor->Document().SetControlProperty(title, QStringLiteral("FontWeight"), QVariant::fromValue<qint16>(400));
    m_editor->Document().SetControlProperty(title, QStringLiteral("FontBold"), true);
    ASSERT_TRUE(vb::CBool(title->GetProperty(QStringLiteral("FontBold"))));
    // The sample's way: bold by the flag, a normal weight.
    title->SetProperty(QStringLiteral("FontWeight"), QVariant::fromValue<qint16>(400));
    clickInWindow(middleOf(*m_editor, label));
    settle();
    ToolbarButton& bold = m_main->tlbMain(1)->Buttons().Item(QStringLiteral("FONTBOLD"));
    EXPECT_EQ(bold.Value(), 1) << "pressed: the page prints it bold";
    const auto printsBold = [&] {
        return vb::CBool(title->GetProperty(QStringLiteral("FontBold")))
               || vb::CLng(title->GetProperty(QStringLiteral("FontWeight"))) >= engine::BoldWeight;
    };
    const int group = m_editor->Document().Undo().CurrentGroup();
    clickButton(m_main->tlbMain(1), QStringLiteral("FONTBOLD"));
    settle();
    EXPECT_FALSE(printsBold());
    EXPECT_FALSE(m_editor->TablCtl(label)->Font().bold());
    EXPECT_EQ(bold.Value(), 2) << "up";
    EXPECT_EQ(m_editor->Document().Undo().CurrentGroup(), group + 1) << "one step";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(vb::CBool(title->GetProperty(QStringLiteral("FontBold"))));
    EXPECT_EQ(vb::CLng(title->GetProperty(QStringLiteral("FontWeight"))), 400) << "undo gives back both as they were";
    EXPECT_EQ(m_editor->Document().Undo().CurrentGroup(), group);

    // The grid's "Fett" row, one step each way.
    for (const QString& typed : {QStringLiteral("Nein"), QStringLiteral("Ja")}) {
        SCOPED_TRACE(typed.toStdString());
        clickInWindow(middleOf(*m_editor, label));
        settle();
        const int before = m_editor->Document().Undo().CurrentGroup();
        const bool wasBold = printsBold();
        ASSERT_TRUE(clickGridValue(QStringLiteral("FONTBOLD")));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        m_main->PropertyGrid()->HidePropertyEditors(false);
        settle();
        EXPECT_EQ(printsBold(), typed == QLatin1String("Ja"));
        EXPECT_EQ(m_editor->TablCtl(label)->Font().bold(), printsBold());
        EXPECT_EQ(bold.Value(), printsBold() ? 1 : 2) << "pressed or up";
        EXPECT_EQ(m_editor->Document().Undo().CurrentGroup(), before + 1) << "one step";
        m_editor->Document().RunUndoAction(UndoActionUndo);
        settle();
        EXPECT_EQ(printsBold(), wasBold) << "the first undo changes what shows";
        m_editor->Document().RunUndoAction(UndoActionRedo);
        settle();
    }

    // Back to the file's way: bold by the flag, a normal weight stored. The
    // grid shows the weight it prints with; "Normal" chosen there takes bold
    // off, and Ctrl+Z brings it back on the design surface too.
    m_editor->Document().SetControlProperty(title, QStringLiteral("FontBold"), true);
    title->SetProperty(QStringLiteral("FontWeight"), QVariant::fromValue<qint16>(400));
    clickInWindow(middleOf(*m_editor, label));
    settle();
    EXPECT_EQ(gridValue(QStringLiteral("FONTWEIGHT")), QStringLiteral("Fett"));
    ASSERT_TRUE(clickGridValue(QStringLiteral("FONTWEIGHT")));
    QWidget* weight = QApplication::focusWidget();
    ASSERT_TRUE(weight);
    QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(weight, QStringLiteral("Normal"));
    QTest::keyClick(weight, Qt::Key_Return);
    m_main->PropertyGrid()->HidePropertyEditors(false);
    settle();
    EXPECT_FALSE(printsBold());
    EXPECT_FALSE(m_editor->TablCtl(label)->Font().bold());
    clickInWindow(middleOf(*m_editor, label));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(printsBold());
    EXPECT_TRUE(m_editor->TablCtl(label)->Font().bold()) << "the design surface shows what the page prints";
    EXPECT_EQ(bold.Value(), 1);
    EXPECT_EQ(errorBoxes(), QStringList());
}

// An in-place edit of a new label ended by a click on the grey area beside
// the report: undo and redo follow at once, Ctrl+Z takes the label away and
// Ctrl+Y brings it back.
TEST_F(DesignWindowUseTest, UndoFollowsAnInPlaceEditEndedBesideTheReport)
{
    const int before = m_editor->TablCtlUBound();
    chooseTool(1);
    drawInWindow(inBand(*m_editor, 0, {700, 4}), inBand(*m_editor, 0, {780, 20}));
    ASSERT_EQ(m_editor->TablCtlUBound(), before + 1);
    QWidget* caption = m_editor->Tools().InPlace().txtInput();
    ASSERT_TRUE(caption->isVisible());
    QTest::keyClicks(caption, QStringLiteral("Kopf2"));
    QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
    const QRect last = m_editor->TablSectionCtrl(24)->geometry();
    clickInWindow(surface->mapTo(m_main.get(), QPoint(40, last.bottom() + 12)));
    settle();
    ASSERT_FALSE(caption->isVisible());
    const QString name = m_editor->TablCtl(before + 1)->Tag();
    EXPECT_FALSE(caption->hasFocus()) << "the hidden box keeps no keys";
    ASSERT_TRUE(m_editor->Document().Report()->Controls()->Item(name));
    MenuItem* undo = m_main->mnuMain()->Find(QStringLiteral("EDIT|UNDO"));
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->Enabled());
    EXPECT_TRUE(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("UNDO")).Enabled());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(m_editor->Document().Report()->Controls()->Item(name)) << "Ctrl+Z took the new label away";
    MenuItem* redo = m_main->mnuMain()->Find(QStringLiteral("EDIT|REDO"));
    ASSERT_TRUE(redo);
    EXPECT_TRUE(redo->Enabled());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get(), Qt::Key_Y, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(m_editor->Document().Report()->Controls()->Item(name));
    EXPECT_EQ(m_editor->Document().Report()->Controls()->Item(name)->GetProperty(QStringLiteral("Caption")).toString(),
              QStringLiteral("Kopf2"));
    EXPECT_EQ(errorBoxes(), QStringList());
}

// After a dialog opened with Ctrl+Shift+S took the release of Shift, the
// window does not go on believing Shift is held (Tab in the grid moved up):
// the key state comes from the events, not from a press whose release went
// elsewhere.
TEST_F(DesignWindowUseTest, ShiftIsUpAfterADialogTookItsRelease)
{
    const int city = indexOf(*m_editor, QStringLiteral("Ort"));
    ASSERT_GT(city, 0);
    clickInWindow(middleOf(*m_editor, city));
    settle();
    // Ctrl+Shift+S: the Save As dialog (answered with Cancel) takes the
    // releases; the main window never sees them.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get();
    const testsupport::WhenShown cancel([] { return QApplication::activeModalWidget(); },
                                        [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QTest::keyPress(focus, Qt::Key_Control);
    QTest::keyPress(focus, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(cancel.seen()) << "Save As asked for a name";
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    // The grid reads Shift when its row editor loses the focus to Tab: a
    // click into the grid and each key typed there tell it is up.
    ASSERT_TRUE(clickGridValue(QStringLiteral("WIDTH")));
    EXPECT_FALSE(UtilityGlobal::IsKeyDown(UtilityGlobal::vkShift)) << "after a click without Shift";
    QLineEdit* box = m_main->PropertyGrid()->txtProperty();
    ASSERT_TRUE(box->hasFocus());
    QTest::keyPress(box, Qt::Key_Shift);
    EXPECT_TRUE(UtilityGlobal::IsKeyDown(UtilityGlobal::vkShift));
    // The release of Shift goes to a window the application never hears of.
    QTest::keyClick(box, Qt::Key_5);
    EXPECT_FALSE(UtilityGlobal::IsKeyDown(UtilityGlobal::vkShift)) << "after a key typed without Shift";
    m_main->PropertyGrid()->HidePropertyEditors(false);
}

// A click on the design window or on the structure tree while a grid
// editor is open: the edit goes to what it was editing, the editor closes
// and the keyboard goes where the click went, whichever editor was open and
// wherever the click landed; a refused value is told once and stops the
// click, its text waiting in the editor.
TEST_F(DesignWindowUseTest, AClickOnTheDesignWindowEndsTheGridEditAndTakesTheKeyboard)
{
    showPages(32);
    const int title = indexOf(*m_editor, QStringLiteral("Titel"));
    const int item = indexOf(*m_editor, QStringLiteral("Artikel"));
    ASSERT_GT(title, 0);
    ASSERT_GT(item, 0);
    StructureControl* structure = m_main->sidePanel()->stcControls();
    const auto inReport = [this](QWidget* focus) { return focus && (focus == m_editor || m_editor->isAncestorOf(focus)); };
    const struct {
        const char* what;
        std::function<QPoint()> at; // in the main window
        std::function<bool(QWidget*)> keyboardThere;
    } ways[] = {
        {"another control", [&] { return middleOf(*m_editor, item); }, inReport},
        {"the control edited", [&] { return middleOf(*m_editor, title); }, inReport},
        {"an empty spot of a band", [&] { return inBand(*m_editor, 12, {590, 2}); }, inReport},
        {"a band's bar", [&] { return m_editor->TablSectionCtrl(12)->mapTo(m_main.get(), QPoint(200, 3)); }, inReport},
        {"the grey area", [&] {
             QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
             return surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12));
         }, inReport},
        {"the ruler over the report", [&] { return centreOf(m_editor->rlrReport()); }, inReport},
        {"a band's ruler", [&] { return centreOf(m_editor->rlrSection(12)); }, inReport},
        {"a control in the structure tree", [&] {
             TreeView* tree = structure->tvwStruct(structure->CurrentTreeIndex());
             Node* node = tree->Nodes().Find(QStringLiteral("Artikel"));
             node->EnsureVisible();
             return tree->viewport()->mapTo(m_main.get(), tree->visualItemRect(node).center());
         }, [structure](QWidget* focus) { return focus && structure->isAncestorOf(focus); }},
    };
    const struct {
        const char* editor;
        const char* row;
        const char* property;
        const char* typed;
        bool refused;
    } edits[] = {
        {"text box", "TAG", "Tag", "Neu", false},
        {"combo", "FONTSIZE", "FontSize", "13", false},
        {"colour input", "FORECOLOR", "ForeColor", "255", false},
        {"combo, a refused size", "FONTSIZE", "FontSize", "abc", true},
    };
    const auto values = [this](const char* property) {
        QStringList all;
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (const TablControl* c = m_editor->TablCtl(i))
                all << c->Tag() + QLatin1Char('=')
                           + m_editor->Document().Report()->Controls()->Item(c->Tag())
                                 ->GetProperty(QLatin1String(property)).toString();
        return all;
    };
    for (const auto& edit : edits) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(edit.editor) + ", then a click on " + way.what);
            clickInWindow(middleOf(*m_editor, title));
            settle();
            ASSERT_TRUE(clickGridValue(QLatin1String(edit.row)));
            QWidget* editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && m_main->fraProps()->isAncestorOf(editor)) << (editor ? editor->objectName().toStdString() : "no focus");
            QStringList expected = values(edit.property);
            qsizetype edited = -1;
            for (qsizetype i = 0; i < expected.size() && edited < 0; ++i)
                if (expected[i].startsWith(QStringLiteral("Titel=")))
                    edited = i;
            ASSERT_GE(edited, 0);
            if (!edit.refused)
                expected[edited] = QStringLiteral("Titel=") + QLatin1String(edit.typed);
            const size_t shown = m_dialogs.calls.size();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QLatin1String(edit.typed));

            clickInWindow(way.at());
            settle();
            QWidget* focus = QApplication::focusWidget();
            if (edit.refused) {
                // The refusal stops the click: the text waits in its
                // editor, which keeps the keyboard, to be put right.
                QWidget* combo = m_main->PropertyGrid()->cboProperty();
                EXPECT_TRUE(combo->isVisible());
                EXPECT_EQ(m_main->PropertyGrid()->cboProperty()->Text(), QLatin1String(edit.typed));
                EXPECT_TRUE(focus && (focus == combo || combo->isAncestorOf(focus)))
                    << (focus ? focus->objectName().toStdString() : "no focus");
            } else {
                EXPECT_TRUE(way.keyboardThere(focus)) << (focus ? focus->objectName().toStdString() : "no focus");
                EXPECT_FALSE(m_main->PropertyGrid()->txtProperty()->isVisible());
                EXPECT_FALSE(m_main->PropertyGrid()->cboProperty()->isVisible());
                EXPECT_FALSE(m_main->PropertyGrid()->cliProperty()->isVisible());
            }
            EXPECT_EQ(values(edit.property).join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString())
                << "the edit went to what it was editing, and there alone";
            EXPECT_EQ(m_dialogs.calls.size() - shown, edit.refused ? 1u : 0u) << "a refusal is told once";
            if (edit.refused && focus)
                QTest::keyClick(focus, Qt::Key_Escape);
            if (!edit.refused)
                m_editor->Document().RunUndoAction(UndoActionUndo);
            settle();
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Esc in a row whose text the design controls show while it is typed: each
// control edited shows again what the report holds for it, whether one
// control was selected or several that disagree, and nothing is written.
TEST_F(DesignWindowUseTest, EscShowsEachControlItsStoredTextAgain)
{
    m_main->SetLanguage(1);
    const struct {
        const char* row;
        const char* property;
        std::vector<const char*> controls;
    } cases[] = {
        {"CAPTION", "Caption", {"KopfMenge", "KopfBetrag"}},
        {"CAPTION", "Caption", {"KopfMenge"}},
        {"VALUESOURCE", "ValueSource", {"Menge", "Betrag"}},
        {"VALUESOURCE", "ValueSource", {"Artikel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " of " + std::to_string(c.controls.size()) + " control(s)");
        std::vector<int> indices;
        for (const char* name : c.controls) {
            indices.push_back(indexOf(*m_editor, QLatin1String(name)));
            ASSERT_GT(indices.back(), 0) << name;
        }
        for (size_t i = 0; i < indices.size(); ++i)
            clickControl(indices[i], i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        ASSERT_EQ(m_editor->SelCount(), qint16(indices.size()));
        ASSERT_TRUE(clickGridValue(QLatin1String(c.row)));
        QLineEdit* box = m_main->PropertyGrid()->txtProperty();
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("Anz"));
        for (const int index : indices)
            EXPECT_EQ(m_editor->TablCtl(index)->Text(), QStringLiteral("Anz")) << "shown while it is typed";

        QTest::keyClick(box, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(box->isVisible());
        for (const int index : indices) {
            const TablControl* design = m_editor->TablCtl(index);
            const QString stored =
                m_editor->Document().Report()->Controls()->Item(design->Tag())->GetProperty(QLatin1String(c.property)).toString();
            EXPECT_NE(stored, QStringLiteral("Anz"));
            EXPECT_EQ(design->Text(), stored) << design->Tag().toStdString();
        }
        if (indices.size() > 1)
            EXPECT_EQ(gridValue(QLatin1String(c.row)), QString()) << "the grid shows the values differ";
        EXPECT_FALSE(m_editor->Document().CanUndo()) << "nothing was written";
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Values the selected controls disagree on show blank: the colour row
// without a colour square, and the toolbar's font size after Select all
// followed one control's size.
TEST_F(DesignWindowUseTest, ValuesTheSelectionDisagreesOnShowBlank)
{
    m_main->SetLanguage(1);
    const char* const names[] = {"KopfMenge", "KopfBetrag", "Menge", "Betrag", "Artikel"};
    std::vector<int> indices;
    qint32 color = 0x102030;
    ReportDocument& document = m_editor->Document();
    for (const char* name : names) {
        indices.push_back(indexOf(*m_editor, QLatin1String(name)));
        ASSERT_GT(indices.back(), 0) << name;
        document.SetControlProperty(document.Report()->Controls()->Item(QLatin1String(name)), QStringLiteral("BackColor"),
                                    color);
        color += 0x010101;
    }
    for (size_t i = 0; i < indices.size(); ++i)
        clickControl(indices[i], i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
    ASSERT_EQ(m_editor->SelCount(), qint16(indices.size()));
    const int row = gridRowOf(QStringLiteral("BACKCOLOR"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(gridValue(QStringLiteral("BACKCOLOR")).trimmed(), QString());
    EXPECT_EQ(m_main->cctProps()->Color(row + 1), -1) << "no colour square";

    // One control's size, then every control: the sizes differ.
    const int title = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(title, 0);
    clickControl(title);
    QComboBox* size = m_main->cboFontSize();
    ASSERT_EQ(size->currentText(), QStringLiteral("16"));
    m_editor->picReport()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    settle();
    ASSERT_GT(m_editor->SelCount(), 5);
    EXPECT_EQ(size->currentText(), QString());
    EXPECT_EQ(errorBoxes(), QStringList());
}

// The toolbar's font boxes over a selection that disagrees (Ctrl+A takes in
// controls without a font) read blank; a box clicked into and left blank
// writes and refuses nothing, also after a size chosen for one control was
// undone while the box kept the keyboard.
TEST_F(DesignWindowUseTest, AFontBoxLeftBlankOverAMixedSelectionWritesAndRefusesNothing)
{
    m_main->SetLanguage(1);
    ReportDocument& document = m_editor->Document();
    const int title = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(title, 0);
    const auto leaveBox = [&] {
        QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
        const QRect last = m_editor->TablSectionCtrl(24)->geometry();
        clickInWindow(surface->mapTo(m_main.get(), QPoint(40, last.bottom() + 12)));
        settle();
    };
    for (QComboBox* box : {static_cast<QComboBox*>(m_main->cboFontSize()), static_cast<QComboBox*>(m_main->cboFontName())}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // A single control first, so that the size box showed a value before
        // (the title takes its font name from the report: that box is blank).
        clickControl(title);
        if (box == m_main->cboFontSize())
            ASSERT_FALSE(box->currentText().isEmpty());
        m_editor->picReport()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        settle();
        ASSERT_GT(m_editor->SelCount(), 5);
        ASSERT_EQ(box->currentText(), QString());
        m_dialogs.calls.clear();
        const bool couldUndo = document.CanUndo();
        const int group = document.Undo().CurrentGroup();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(box->lineEdit()->hasFocus());
        leaveBox();
        EXPECT_FALSE(box->lineEdit()->hasFocus());
        EXPECT_EQ(m_dialogs.calls.size(), 0u) << "leaving the blank box refused something";
        EXPECT_EQ(document.CanUndo(), couldUndo);
        EXPECT_EQ(document.Undo().CurrentGroup(), group);
    }
    // A size chosen for one control and undone while the box keeps the
    // keyboard: the box shows the size the control has again, and leaving it
    // writes nothing.
    clickControl(title);
    QComboBox* size = m_main->cboFontSize();
    const QString before = size->currentText();
    QTest::mouseClick(size->lineEdit(), Qt::LeftButton);
    size->setCurrentText(QStringLiteral("22"));
    emit static_cast<zcCombo*>(m_main->cboFontSize())->Click();
    settle();
    ASSERT_EQ(document.Report()->Controls()->Item(QStringLiteral("Titel"))->GetProperty(QStringLiteral("FontSize")).toInt(), 22);
    m_dialogs.calls.clear();
    m_main->Undo();
    settle();
    EXPECT_EQ(size->currentText(), before);
    const int group = document.Undo().CurrentGroup();
    leaveBox();
    EXPECT_EQ(m_dialogs.calls.size(), 0u);
    EXPECT_EQ(document.Report()->Controls()->Item(QStringLiteral("Titel"))->GetProperty(QStringLiteral("FontSize")).toString(), before);
    EXPECT_EQ(document.Undo().CurrentGroup(), group);
}

// Typing in the grid and then turning to another report by its tab: the
// typed text goes to the controls it was typed for, in one undo step of
// their report, and no editor is left open over the other report's grid.
TEST_F(DesignWindowUseTest, ATypedValueGoesToItsReportWhenAnotherTabIsChosen)
{
    m_main->SetLanguage(1);
    frmReportEditor* first = m_editor;
    QString other = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
    ASSERT_TRUE(m_app->OpenReport(other, false, false));
    settle();
    ASSERT_EQ(m_main->ReportHost()->ReportWindows().size(), 2);
    frmReportEditor* second = m_main->ReportHost()->ReportWindows().value(1);
    ASSERT_NE(second, first);
    TabStrip* tabs = m_main->tbsReports();
    const auto clickTab = [&](int number) {
        const TabStripTab tab = tabs->Tabs().Item(number);
        const QPoint at(vb::twipsToPixels(tab.Left() + tab.Width() / 2), vb::twipsToPixels(tab.Top() + tab.Height() / 2));
        clickInWindow(tabs->mapTo(m_main.get(), at));
        settle();
    };
    clickTab(1);
    ASSERT_EQ(m_main->ActiveReportEditor(), first);
    m_editor = first;
    const int a = indexOf(*first, QStringLiteral("KopfMenge")), b = indexOf(*first, QStringLiteral("KopfBetrag"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const struct {
        const char* what;
        std::vector<int> controls;
        QString typed;
    } selections[] = {{"one label", {a}, QStringLiteral("Eins")}, {"two labels", {a, b}, QStringLiteral("TabSw")}};
    for (const auto& sel : selections) {
        SCOPED_TRACE(sel.what);
        for (size_t i = 0; i < sel.controls.size(); ++i)
            clickControl(sel.controls[i], i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        ASSERT_EQ(first->SelCount(), qint16(sel.controls.size()));
        m_dialogs.calls.clear();
        const auto captions = [&] {
            QStringList shown;
            for (const int index : sel.controls)
                shown << first->Document().Report()->Controls()->Item(first->TablCtl(index)->Tag())->GetProperty(
                    QStringLiteral("Caption")).toString();
            return shown;
        };
        const QStringList before = captions();
        ASSERT_TRUE(clickGridValue(QStringLiteral("CAPTION")));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, sel.typed);
        clickTab(2);
        EXPECT_EQ(m_main->ActiveReportEditor(), second);
        for (const int index : sel.controls)
            EXPECT_EQ(first->Document().Report()->Controls()->Item(first->TablCtl(index)->Tag())->GetProperty(
                          QStringLiteral("Caption")).toString(),
                      sel.typed);
        EXPECT_EQ(m_dialogs.calls.size(), 0u);
        EXPECT_TRUE(errorBoxes().isEmpty()) << errorBoxes().join(QLatin1Char('\n')).toStdString();
        // The other report's grid has no editor left open.
        EXPECT_FALSE(QApplication::focusWidget() && m_main->isAncestorOf(QApplication::focusWidget())
                     && QApplication::focusWidget()->inherits("QLineEdit")
                     && QApplication::focusWidget()->isVisible()
                     && qobject_cast<QLineEdit*>(QApplication::focusWidget())->text() == sel.typed);
        clickTab(1);
        ASSERT_EQ(m_main->ActiveReportEditor(), first);
        // One undo step gives each control its own caption back.
        first->Document().RunUndoAction(UndoActionUndo);
        EXPECT_EQ(captions(), before);
    }
}

} // namespace

