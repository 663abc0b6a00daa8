// Export to PDF and PNG, printing and the page setup, with the dialogs
// replaced so that nothing waits on a user.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

QString pdfText(const QString& path)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return QString();
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(20000);
    // Ligatures ("ff") come back as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

class Output : public SampleReportTest {
protected:
    void TearDown() override
    {
        SampleReportTest::TearDown();
        // Back to the real dialogs.
        Report::setPrintDialogProvider(nullptr);
        Report::setPageSetupDialogProvider(nullptr);
        Report::setExportDialogProvider(nullptr);
    }
};

} // namespace

TEST_F(Output, PdfHoldsTheReportText)
{
    const QString pdf = dir.filePath("sample.pdf");
    ASSERT_TRUE(report->Export("PDF", pdf, "", false, 1, false));
    const QByteArray bytes = testsupport::readFile(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GT(bytes.size(), 5000);
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
    const QString text = pdfText(pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    for (const char* expected : {"Bestellungen je Kunde", "Kaffeerösterei Braun", "Summe Kunde:", "1.918,40", "Seite 1", "Seite 2",
                                 "Danke für Ihre Bestellungen."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(Output, ExportChoosesTheFileThroughTheDialogHookAndKnowsItsFormats)
{
    QString askedFormat;
    Report::setExportDialogProvider([&](Report&, const QString& format, QWidget*) {
        askedFormat = format;
        return dir.filePath("chosen.png");
    });
    ASSERT_TRUE(report->Export("PNG", "", "", true, 1, false));
    EXPECT_EQ(askedFormat, "PNG");
    const QImage page1(dir.filePath("chosen-1.png"));
    ASSERT_FALSE(page1.isNull());
    EXPECT_NEAR(page1.width(), 11906 * 150 / 1440, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("chosen-2.png")));

    Report::setExportDialogProvider([](Report&, const QString&, QWidget*) { return QString(); });
    EXPECT_FALSE(report->Export("", "", "", true, 1, false)) << "a cancelled dialog writes nothing";
    errors.clear();
    EXPECT_FALSE(report->Export("DOCX", dir.filePath("x.docx"), "", false, 1, false));
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors().front().first, errSaveFailed);
}

TEST_F(Output, AFailedExportKeepsTheOldFile)
{
    const QString target = dir.filePath("missing-folder/out.pdf");
    errors.clear();
    EXPECT_FALSE(report->Export("PDF", target, "", false, 1, false));
    EXPECT_FALSE(errors.errors().empty());

    const QString existing = dir.filePath("keep.pdf");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old content");
    file.close();
    // A report whose data cannot be read has no pages: nothing replaces the file.
    report->SetProperty("RecordSource", "no_such_table");
    report->SetProperty("Connection", dir.filePath("gone.sqlite"));
    errors.clear();
    report->Export("PDF", existing, "", false, 1, false);
    EXPECT_EQ(testsupport::readFile(existing), "old content");
}

TEST_F(Output, PrintOutPaintsEveryPageOnThePrinterTheDialogChose)
{
    const QString pdf = dir.filePath("printed.pdf");
    int asked = 0;
    Report::setPrintDialogProvider([&](QPrinter& printer, QWidget*) {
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

    Report::setPrintDialogProvider([](QPrinter&, QWidget*) { return false; });
    EXPECT_FALSE(report->PrintOut(0, true, 0, 1, true, 1)) << "a cancelled print dialog prints nothing";
}

TEST_F(Output, PageSetupWritesTheReportsPageSettings)
{
    Report::setPageSetupDialogProvider([](QPrinter& printer, QWidget*) {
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

    Report::setPageSetupDialogProvider([](QPrinter&, QWidget*) { return false; });
    report->PageSetup(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(report->GetProperty("PageOrientation").toInt(), 2);
}

TEST(Barcodes, DrawBarcodeGivesThePictureOfTheValue)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    ReportControl* c = addControl(*report.report, SectionDetail, ControlTypeBarcode, "Code", {0, 0, 3000, 600},
                                  {{"BarcodeType", 13}, {"ValueSource", "=\"4006381333931\""}});
    QImage picture;
    ASSERT_TRUE(c->DrawBarcode(nullptr, "4006381333931", picture));
    EXPECT_GT(picture.width(), 100);
    EXPECT_FALSE(c->Image().isNull()) << "the design view shows the bars of the value";
    // EAN takes digits only.
    ErrorRecorder errors;
    errors.watch(report.report);
    EXPECT_FALSE(c->DrawBarcode(nullptr, "not digits", picture));
    EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(errors.errors().size(), 1u);
    // Type 0 is Code 128, which takes any text.
    c->SetProperty("BarcodeType", 0);
    EXPECT_TRUE(c->DrawBarcode(nullptr, "ABC-123", picture));
}
