// Printing and the page setup through the engine UI's printer, with its
// dialogs replaced so that nothing waits on a user.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ui/ReportUi.h"
#include "common/testsupport/TestSupport.h"

#include <QPrinter>
#include <QWidget>

#include <iterator>
#include <vector>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

class Printing : public SampleReportTest {
protected:
    void TearDown() override
    {
        SampleReportTest::TearDown();
        // Back to the real dialogs.
        ReportUi::setPrintDialogProvider(nullptr);
        ReportUi::setPageSetupDialogProvider(nullptr);
    }
};

} // namespace

TEST_F(Printing, PrintOutPaintsEveryPageOnThePrinterTheDialogChose)
{
    const QString pdf = dir.filePath("printed.pdf");
    int asked = 0;
    ReportUi::setPrintDialogProvider([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ASSERT_TRUE(report->PrintOut(0, true, 0, 1, true, 1));
    EXPECT_EQ(asked, 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(testsupport::readFile(pdf).startsWith("%PDF-"));
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains("Summe Kunde:"));
    }

    ReportUi::setPrintDialogProvider([](QPrinter&, QWidget*) { return false; });
    EXPECT_FALSE(report->PrintOut(0, true, 0, 1, true, 1)) << "a cancelled print dialog prints nothing";
}

TEST_F(Printing, PageSetupWritesTheReportsPageSettings)
{
    ReportUi::setPageSetupDialogProvider([](QPrinter& printer, QWidget*) {
        // The dialog opens with the report's own settings.
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        EXPECT_NEAR(printer.pageLayout().margins(QPageLayout::Point).left(), 1134 / 20.0, 0.1);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(36, 36, 36, 36), QPageLayout::Point));
        return true;
    });
    bool ok = false;
    report->PageSetup(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(report->GetProperty("PageOrientation").toInt(), 2);
    EXPECT_EQ(report->GetProperty("PageSize").toInt(), 1);
    EXPECT_EQ(report->GetProperty("LeftMargin").toInt(), 720);
    EXPECT_EQ(report->PageWidth(), 15840);
    EXPECT_EQ(report->PageHeight(), 12240);
    EXPECT_TRUE(report->Changed());
    EXPECT_EQ(report->renderer(true).pageSize(), QSize(15840, 12240));

    ReportUi::setPageSetupDialogProvider([](QPrinter&, QWidget*) { return false; });
    report->PageSetup(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(report->GetProperty("PageOrientation").toInt(), 2);
}

// OK without a change: nothing is written, the margins keep their exact
// twips and the report stays unchanged, though the dialog shows (and gives
// back) whole points.
TEST_F(Printing, AnUnchangedPageSetupWritesNothing)
{
    report->SetChanged(false);
    const char* names[] = {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin", "PageOrientation", "PageSize", "PaperWidth",
                           "PaperHeight"};
    std::vector<QVariant> before;
    for (const char* name : names)
        before.push_back(report->GetProperty(name));
    ASSERT_EQ(report->GetProperty("LeftMargin").toInt(), 1134);
    ReportUi::setPageSetupDialogProvider([](QPrinter& printer, QWidget*) {
        QPageLayout layout = printer.pageLayout();
        const QMarginsF shown = layout.margins(QPageLayout::Point);
        layout.setMargins(QMarginsF(qRound(shown.left()), qRound(shown.top()), qRound(shown.right()), qRound(shown.bottom())));
        printer.setPageLayout(layout);
        return true;
    });
    bool ok = false;
    report->PageSetup(ok);
    ASSERT_TRUE(ok);
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(report->GetProperty(names[i]), before[i]) << names[i];
    EXPECT_FALSE(report->Changed());
}

// A new page setup reaches a preview opened afterwards, though pages of the
// old page were laid out before.
TEST_F(Printing, APreviewOpenedAfterThePageSetupShowsTheNewPage)
{
    ASSERT_EQ(report->renderer().pageSize(), QSize(report->PageWidth(), report->PageHeight()));
    const QSize portrait = report->renderer().pageSize();
    ASSERT_LT(portrait.width(), portrait.height());
    ReportUi::setPageSetupDialogProvider([](QPrinter& printer, QWidget*) {
        QPageLayout layout = printer.pageLayout();
        layout.setOrientation(QPageLayout::Landscape);
        printer.setPageLayout(layout);
        return true;
    });
    bool ok = false;
    report->PageSetup(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(report->GetProperty("LeftMargin").toInt(), 1134) << "a margin left alone keeps its twips";
    QWidget host;
    report->ShowPreview(&host, true);
    EXPECT_EQ(report->renderer().pageSize(), QSize(portrait.height(), portrait.width()));
    report->ClosePreview(false);
}

TEST_F(Printing, PrintOutModesChooseThePages)
{
    struct Case {
        const char* name;
        int from;
        int to;
        int mode;
        int previewPage;
        int pages; // printed
    } cases[] = {
        {"all pages", 0, 0, 1, 1, 2},
        {"from page 2", 2, 0, 1, 1, 1},
        {"up to page 1", 0, 1, 1, 1, 1},
        {"the preview's page", 0, 0, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QString("printed-%1.pdf").arg(c.name).replace(' ', '-'));
        report->SetProperty("PreviewPage", c.previewPage);
        std::pair<int, int> shown;
        ReportUi::setPrintDialogProvider([&](QPrinter& printer, QWidget*) {
            shown = {printer.fromPage(), printer.toPage()};
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        ASSERT_TRUE(report->PrintOut(c.from, true, c.to, 1, true, c.mode));
        EXPECT_EQ(pdfPages(pdf), c.pages);
        if (c.from > 0 || c.to > 0 || c.mode == 2) {
            EXPECT_EQ(shown.second - shown.first + 1, c.pages) << "the dialog starts with the range";
        }
    }
    errors.clear();
    EXPECT_FALSE(report->PrintOut(0, true, 0, 1, true, 5));
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_TRUE(errors.errors().front().second.contains("print mode 5"));
}
