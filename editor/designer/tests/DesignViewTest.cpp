/*
 * Drives a full report window on a copy of the sample report and checks how the design surface
 * mirrors the engine's report: band placement and sizes, column widths, default group names, the
 * link from each engine control to its numbered design control, section growth, and the undo and
 * redo of added and removed controls. Each test builds its own EditorFixture, so the window and
 * its temporary folder are made fresh and are closed when the test ends. Band indices 0 to 25 are
 * passed straight to TablSectionCtrl and to the section collection, and every expectation is
 * written in those indices.
 */
#include "DesignerTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Units.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(DesignView, BandsStackWithOnePixelOverlapAndNoGapForHiddenGroups)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    const SectionControl* previous = nullptr;
    int shown = 0;
    // Walks bands 0 to 24 in order and remembers the last shown band, so each shown band is placed
    // against the one before it and hidden bands are skipped over.
    for (int i = 0; i <= 24; ++i) {
        const SectionControl* band = e.TablSectionCtrl(i);
        ASSERT_NE(band, nullptr);
        const bool exists = e.Document().Report()->Sections()->Item(i) != nullptr;
        // A band is shown only when its section exists and its index is 0, 1, 12, 23 or 24, or its
        // section has IsGroup set; any other index stays hidden even when its section exists.
        EXPECT_EQ(band->IsVisible(),
                  exists && (i < 2 || i == 12 || i > 22 ||
                             e.Document().Report()->Sections()->Item(i)->GetProperty("IsGroup").toBool()))
            << i;
        if (!band->IsVisible())
            continue;
        ++shown;
        // Taking TwipsPerPixel as 15, a band at Top 0 with Height 1000 puts the next shown band at
        // 985, so their edge rows overlap by one pixel. The first shown band must start at 0.
        if (previous)
            EXPECT_EQ(band->Top(), previous->Top() + previous->Height() - vb::TwipsPerPixel)
                << i << " prev " << previous->Index() << " h " << previous->Height() << " sh " << previous->SectionHeight();
        else
            EXPECT_EQ(band->Top(), 0);
        // The drawn section height may differ from the stored Height by up to 7.5 twips, which
        // leaves room for rounding.
        EXPECT_NEAR(band->SectionHeight(), e.Document().Report()->Sections()->Item(i)->GetProperty("Height").toInt(),
                    7.5)
            << i;
        previous = band;
    }
    EXPECT_GE(shown, 3);
    const SectionControl* layout = e.TablSectionCtrl(25);
    // Band 25 is drawn as tall as the printable page, which is the page height less the top and
    // bottom margins, within 15 twips. Its stored Height of 0 is checked next and must not change.
    const qint32 expected = e.Document().Report()->PageHeight() -
                            e.Document().Report()->GetProperty("TopMargin").toInt() -
                            e.Document().Report()->GetProperty("BottomMargin").toInt();
    EXPECT_NEAR(layout->SectionHeight(), expected, 15);
    EXPECT_EQ(e.Document().Report()->Sections()->Item(25)->GetProperty("Height").toInt(), 0)
        << "the file's value stays";
    // picReport must be at least twice the height of picForm.
    EXPECT_GE(e.picReport()->Height(), 2 * e.picForm()->Height());
}

TEST(DesignView, ColumnWidthsFollowTheColumnCount)
{
    // The file stores the columns as "PageColumns"; a width never set keeps
    // every band at the report width.
    const struct {
        int columns, columnWidth, expectedColumnBand;
    } cases[] = {{2, 3000, 3000}, {1, 3000, -1}, {3, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns of " << c.columnWidth);
        EditorFixture f;
        ASSERT_NE(f.openSample(), nullptr);
        frmReportEditor& e = *f.editor;
        e.Document().Report()->SetProperty("PageColumns", c.columns);
        e.Document().Report()->SetProperty("ColumnWidth", c.columnWidth);
        // The bands are laid out again so that the two property writes take effect before the
        // widths are read.
        e.ReorgSections(-1);
        for (int i : {0, 1, 12, 24}) {
            const SectionControl* band = e.TablSectionCtrl(i);
            if (!band->IsVisible())
                continue;
            // Only column bands take the column width, and only when the case gives one. With 2
            // columns of 3000, a column band expects 3000. The cases holding -1 make the condition
            // false, so every band expects ReportWidth, within 15 twips.
            const int expected = engine::isColumnBand(i) && c.expectedColumnBand > 0
                                     ? c.expectedColumnBand
                                     : e.Document().Report()->ReportWidth();
            EXPECT_NEAR(band->SectionWidth(), expected, 15) << i;
        }
    }
}

TEST(DesignView, DefaultGroupNamesFollowTheirLevelAndOwnNamesStay)
{
    EditorFixture f;
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    report->AddGroup(2, "[a]");
    report->AddGroup(3, "[b]");
    report->Sections()->Item(2)->SetProperty("Name", false, "Group header 1");
    report->Sections()->Item(3)->SetProperty("Name", false, "Customers");
    // The groups are made and named on an engine report opened outside any window, then saved. The
    // window therefore opens a file that already holds a default-named header at 2 and an
    // own-named one at 3.
    const QString path = f.dir.filePath("groups.tlp");
    ASSERT_TRUE(report->Save(path));
    engine::ReportEngine::instance()->CloseReport(report);
    ASSERT_NE(f.open(path), nullptr);
    engine::Report* r = f.editor->Document().Report();
    ASSERT_TRUE(r->MoveGroup(2, false)); // level 1 becomes level 2
    f.editor->ReorgSections(-1);
    // After the move, the default-named header at index 3 is renamed to match its new level. Index
    // 2 now holds the header named Customers, which keeps its own name.
    EXPECT_EQ(r->Sections()->Item(3)->GetProperty("Name", false).toString(), "Group header 2");
    EXPECT_EQ(r->Sections()->Item(2)->GetProperty("Name", false).toString(), "Customers");
}

// The window links each engine control to its design control beside the
// report: opening, pasting, deleting and undoing write nothing of the view
// into the controls' properties, and what the report saves stays the
// same byte for byte.
TEST(DesignView, TheLinkToTheDesignControlStaysOutOfTheReport)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    engine::Report* r = e.Document().Report();
    // Returns the name of the first control whose properties hold an editcontrolindex entry, or an
    // empty string when none does. An empty result means the view has written no link into the
    // report.
    const auto linkWritten = [&]() -> QString {
        for (const engine::ReportControl* control : *r->Controls())
            if (control->properties().find("editcontrolindex"))
                return control->name();
        return QString();
    };
    // Saves the report into the fixture's folder and returns the file's bytes, so two saves can be
    // compared exactly.
    const auto saved = [&](const QString& name) {
        const QString path = f.dir.filePath(name);
        EXPECT_TRUE(r->Save(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray before = saved(QStringLiteral("before.tlp"));
    EXPECT_EQ(linkWritten(), QString()) << "after the open";
    int linked = 0;
    // Every engine control must resolve through DesignLink to an existing design control, so the
    // count of hits equals the control count.
    for (const engine::ReportControl* control : *r->Controls())
        linked += e.TablCtl(e.Document().DesignLink(*control)) ? 1 : 0;
    EXPECT_EQ(linked, r->Controls()->Count());
    e.Tools().Selection().SelectControls(false, -1);
    QStringList names;
    for (const engine::ReportControl* control : *r->Controls())
        names << control->name();
    e.Document().InitNewUndoGroup();
    // A delete of the first three controls and its undo run as one fresh undo group. The restored
    // controls must again carry no link property, and the second save must match the first byte
    // for byte.
    e.Document().DeleteControls(names.mid(0, 3));
    e.Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(linkWritten(), QString()) << "after a delete and its undo";
    EXPECT_EQ(saved(QStringLiteral("after.tlp")), before);
}

TEST(DesignView, DesignControlIndicesAreNeverReused)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    const int highest = e.TablCtlUBound();
    ASSERT_GT(highest, 1);
    // Design control 0 stays hidden, and its Tag holds the highest index in use.
    EXPECT_EQ(e.TablCtl(0)->Tag().toInt(), highest);
    EXPECT_FALSE(e.TablCtl(0)->isVisible());
    engine::ReportControl* added = e.Document().Report()->AddControl(12, 100, "Extra");
    TablControl* design = e.CreateDesignControl(added);
    // A new design control takes the index one above that highest, and DesignLink returns the same
    // index for its engine control.
    EXPECT_EQ(design->Index(), highest + 1);
    EXPECT_EQ(e.Document().DesignLink(*added), highest + 1);
    EXPECT_EQ(e.CreateDesignControl(added), design); // an existing link is kept
    e.Tools().Selection().SelectControls(false, -1);
    design->setSelected(true);
    e.InitNewUndoGroup();
    e.AddUndoCommand(UndoControlAdded, "Extra", 12, "", "", "");
    // Undo removes the design control at highest + 1. Redo makes a new one at highest + 2 rather
    // than taking the freed index back, and its Tag carries the control name.
    e.Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(e.TablCtl(highest + 1), nullptr);
    e.Document().RunUndoAction(UndoActionRedo);
    EXPECT_EQ(e.TablCtl(highest + 2)->Tag(), "Extra");
}

TEST(DesignView, CheckSizeGrowsOneBandAndMovesOnlyTheLaterBands)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    engine::ReportSection* detail = e.Document().Report()->Sections()->Item(12);
    engine::ReportControl* tall = e.Document().Report()->AddControl(12, 101, "Tall");
    tall->SetProperty("Top", 0);
    // The control starts at the top of band 12 and is 3000 twips taller than that band, so band 12
    // has to grow to hold it.
    tall->SetProperty("Height", detail->GetProperty("Height").toInt() + 3000);
    TablControl* tallDesign = e.CreateDesignControl(tall);
    const double tallTop = tallDesign->ControlTop();
    const SectionControl* footer = e.TablSectionCtrl(24);
    const float footerTop = footer->Top();
    e.InitNewUndoGroup();
    // CheckSize must raise band 12's stored Height to at least the control's height and push band
    // 24 down without moving the control inside its band. Afterwards FittingSections is off, and
    // the height change is the only record in the current undo group.
    e.CheckSize(12, false);
    EXPECT_GE(detail->GetProperty("Height").toInt(), tall->GetProperty("Height").toInt());
    EXPECT_GT(footer->Top(), footerTop);
    EXPECT_EQ(tallDesign->ControlTop(), tallTop);
    EXPECT_FALSE(e.Document().FittingSections());
    EXPECT_EQ(e.Document().Undo().RecordCount(e.Document().Undo().CurrentGroup()),
              1); // the height, with its undo record
}

TEST(DesignView, ReplayOfAddedAndDeletedControlsKeepsNameBandAndProperties)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    engine::ReportControl* victim = nullptr;
    for (engine::ReportControl* c : *e.Document().Report()->Controls())
        if (c->sectionType() == 12) {
            victim = c;
            break;
        }
    ASSERT_NE(victim, nullptr);
    const QString name = victim->name();
    const QString stream = victim->GetProperty("XMLStream").toString();
    // The design-control total is noted so that the undo and the redo can each be checked against
    // it.
    const int count = e.ControlCount();
    // Undo of "added" removes the control, redo builds it again from its stream.
    e.InitNewUndoGroup();
    // The control-added record is written for a control that already exists, which is why undoing
    // it removes that control.
    e.AddUndoCommand(UndoControlAdded, name, 12, "", "", "");
    e.Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(e.Document().Report()->Controls()->Item(name), nullptr);
    EXPECT_EQ(e.ControlCount(), count - 1);
    // After the undo, the first record of group 0 must hold in OldValue the XMLStream that was
    // read before the undo.
    EXPECT_EQ(e.Document().Undo().Records(0).front().OldValue.toString(), stream);
    e.Document().RunUndoAction(UndoActionRedo);
    engine::ReportControl* back = e.Document().Report()->Controls()->Item(name);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sectionType(), 12);
    EXPECT_EQ(e.ControlCount(), count);
    QString again = back->GetProperty("XMLStream").toString();
    EXPECT_EQ(again, stream);
    // The rebuilt control's design control comes back selected.
    EXPECT_TRUE(e.TablCtl(e.Document().DesignLink(*back))->Selected());
}

// The document tells a removal by the control's name: the view finds the
// design control bearing it, also after a rename and for a control added
// since it last looked.
TEST(DesignView, ARemovedControlTakesItsOwnDesignControlWithIt)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    std::vector<engine::ReportControl*> detail;
    for (engine::ReportControl* c : *e.Document().Report()->Controls())
        if (c->sectionType() == 12)
            detail.push_back(c);
    ASSERT_GE(detail.size(), 2u);
    // The link indices of two controls in the same band are noted before any change, because the
    // design controls are looked up by these indices after the delete.
    const int renamedIndex = e.Document().DesignLink(*detail[0]);
    const int keptIndex = e.Document().DesignLink(*detail[1]);
    const QString keptName = detail[1]->name();
    e.InitNewUndoGroup();
    // The rename goes through the document, and the new control gets its design control only after
    // the view was built. These are the two cases that the lookup by name must cover.
    e.Document().SetControlProperty(detail[0], QStringLiteral("Name"), QStringLiteral("Renamed"));
    engine::ReportControl* added = e.Document().Report()->AddControl(12, 100, "Latest");
    const int addedIndex = e.CreateDesignControl(added)->Index();
    const int count = e.ControlCount();

    e.InitNewUndoGroup();
    // The names are passed in a different letter case from the stored ones, so the removal is
    // expected to match names regardless of case. The kept control's design control must stay,
    // with its Tag unchanged.
    e.Document().DeleteControls({QStringLiteral("RENAMED"), QStringLiteral("latest")});
    EXPECT_EQ(e.TablCtl(renamedIndex), nullptr);
    EXPECT_EQ(e.TablCtl(addedIndex), nullptr);
    ASSERT_NE(e.TablCtl(keptIndex), nullptr);
    EXPECT_EQ(e.TablCtl(keptIndex)->Tag(), keptName);
    EXPECT_EQ(e.ControlCount(), count - 2);

    // Back by undo, and gone again by redo: each time by its name.
    e.Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(e.ControlCount(), count);
    engine::ReportControl* back = e.Document().Report()->Controls()->Item(QStringLiteral("Renamed"));
    ASSERT_NE(back, nullptr);
    // Undo brings the renamed control back under a new link. Redo must then remove that design
    // control again while the kept one stays.
    const int backIndex = e.Document().DesignLink(*back);
    ASSERT_NE(e.TablCtl(backIndex), nullptr);
    e.Document().RunUndoAction(UndoActionRedo);
    EXPECT_EQ(e.TablCtl(backIndex), nullptr);
    EXPECT_NE(e.TablCtl(keptIndex), nullptr);
    EXPECT_EQ(e.ControlCount(), count - 2);
}

} // namespace
