// Opening a report and working with its design view changes nothing in it:
// after the window was shown, scrolled and zoomed, the report is unchanged
// and its save gives back the file it came from.

#include "DesignerTestSupport.h"

#include "common/controls/zcResize.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ui/ReportPreviewWidget.h"
#include "common/engine/ReportSection.h"
#include "common/engine/tests/EngineTestSupport.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Units.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

using enginetest::ScopedReport;

// Every band 0 to 25 (ten group levels), with band heights and page margins
// that are no whole number of pixels and one control in each band. Band 25
// holds the printable page height, as the editor keeps it.
QString writeEveryBandReport(const QString& path)
{
    ScopedReport report(engine::ReportEngine::instance()->OpenReport());
    report->SetProperty("TopMargin", 1001);
    report->SetProperty("BottomMargin", 1133);
    for (int level = 0; level < engine::MaxGroupLevels; ++level)
        report->AddGroup(engine::SectionFirstGroupHeader + level, QStringLiteral("[f%1]").arg(level));
    EXPECT_EQ(report->Sections()->Count(), engine::SectionCount);
    for (engine::ReportSection* section : *report->Sections()) {
        const int index = section->index();
        section->SetProperty("Height", false, 301 + 7 * index);
        engine::ReportControl* control = report->AddControl(index, engine::ControlTypeLabel, QString());
        control->SetProperty("Top", 13 + index);
        control->SetProperty("Height", 200);
    }
    report->Sections()->Item(engine::SectionPageLayout)
        ->SetProperty("Height", false, report->PageHeight() - 1001 - 1133);
    return report->Save(path) ? path : QString();
}

// What a user does to look at a report: show the window and resize it,
// scroll both views every way, show the preview at each zoom it offers.
void showScrollAndZoom(frmReportEditor& e)
{
    e.show();
    QCoreApplication::processEvents();
    e.resize(640, 480);
    e.resize(1000, 700);
    QCoreApplication::processEvents();
    for (int view = 0; view < 2; ++view) {
        e.ToggleLayoutView();
        zcResize* frame = e.IsLayoutView() ? e.PageResizer() : e.Resizer();
        frame->VerticalBar()->setValue(frame->VerticalBar()->maximum());
        frame->HorizontalBar()->setValue(frame->HorizontalBar()->maximum());
        QCoreApplication::processEvents();
        e.MouseWheel(120);
        e.MouseWheel(-120);
        qint32 top = 0;
        e.ScrollToTop(top);
        qint32 left = 0;
        e.ScrollToLeft(left);
        QCoreApplication::processEvents();
    }
    e.SetPreviewVisible(true);
    auto* preview = e.findChild<engine::ReportPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    auto* zoom = preview->findChild<QComboBox*>();
    ASSERT_NE(zoom, nullptr);
    ASSERT_GT(zoom->count(), 1);
    for (int i = 0; i < zoom->count(); ++i) {
        zoom->setCurrentIndex(i);
        emit zoom->activated(i);
        QCoreApplication::processEvents();
    }
    e.MouseWheel(-120);
    e.SetPreviewVisible(false);
    QCoreApplication::processEvents();
}

TEST(OpenShowSave, TheReportStaysAsItsFile)
{
    const struct {
        const char* name;
        std::function<QString(EditorFixture&)> write;
    } cases[] = {
        {"sample", [](EditorFixture& f) { return f.copyExample(QStringLiteral("sample.tlp")); }},
        {"converted",
         [](EditorFixture& f) {
             const QString path = f.dir.filePath(QStringLiteral("Rechnung.tlp"));
             return testsupport::writeFile(path, enginetest::convertedInvoiceReport()) ? path : QString();
         }},
        {"every band", [](EditorFixture& f) { return writeEveryBandReport(f.dir.filePath(QStringLiteral("bands.tlp"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        const QString original = c.write(f);
        ASSERT_FALSE(original.isEmpty());
        // The file as the engine alone saves it, which stamps its version.
        const QString engineSaved = f.dir.filePath(QStringLiteral("engine.tlp"));
        {
            ScopedReport report(engine::ReportEngine::instance()->OpenReport(original));
            ASSERT_TRUE(report);
            ASSERT_TRUE(report->Save(engineSaved));
        }
        ASSERT_NE(f.open(original), nullptr);
        frmReportEditor& e = *f.editor;
        EXPECT_FALSE(e.Document().CanUndo()) << "opening records nothing";

        showScrollAndZoom(e);
        EXPECT_FALSE(e.Document().Report()->Changed());
        EXPECT_FALSE(e.Document().CanUndo());

        const QString saved = f.dir.filePath(QStringLiteral("saved.tlp"));
        ASSERT_TRUE(e.SaveReport(saved));
        ScopedReport expected(engine::ReportEngine::instance()->OpenReport(engineSaved));
        ScopedReport reopened(engine::ReportEngine::instance()->OpenReport(saved));
        ASSERT_TRUE(expected);
        ASSERT_TRUE(reopened);
        enginetest::expectSameReport(*expected.report, *reopened.report);
        EXPECT_TRUE(testsupport::readFile(saved) == testsupport::readFile(engineSaved)) << "the same document";
    }
}

// A band too low for its controls shows them all without growing in the
// report; the user's next change in the band grows it there.
TEST(OpenShowSave, ABandTooLowForItsControlsIsShownAsTallAsTheyReach)
{
    EditorFixture f;
    const QString path = f.dir.filePath(QStringLiteral("Rechnung.tlp"));
    ASSERT_TRUE(testsupport::writeFile(path, enginetest::convertedInvoiceReport()));
    ASSERT_NE(f.open(path), nullptr);
    frmReportEditor& e = *f.editor;
    engine::ReportSection* detail = e.Document().Report()->Sections()->Item(engine::SectionDetail);
    const qint32 stored = detail->GetProperty("Height").toInt();
    const qint32 need = detail->MinHeight();
    ASSERT_LT(stored, need);

    const SectionControl* band = e.TablSectionCtrl(engine::SectionDetail);
    EXPECT_GE(band->SectionHeight() + vb::TwipsPerPixel / 2, need);
    for (int i = engine::SectionDetail + 1; i < frmReportEditor::LayoutBand; ++i) {
        const SectionControl* below = e.TablSectionCtrl(i);
        if (below->IsVisible()) {
            EXPECT_GE(below->Top(), band->ExternalTopOfSection() + need - vb::TwipsPerPixel) << i;
        }
    }
    EXPECT_EQ(detail->GetProperty("Height").toInt(), stored);

    e.InitNewUndoGroup();
    e.CheckSize(engine::SectionDetail, false);
    EXPECT_EQ(detail->GetProperty("Height").toInt(), need);
    EXPECT_TRUE(e.Document().Report()->Changed());
    EXPECT_TRUE(e.Document().CanUndo());
}

} // namespace
