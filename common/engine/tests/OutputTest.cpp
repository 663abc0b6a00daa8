// Export to PDF and PNG and barcodes, with the export dialog replaced so
// that nothing waits on a user. Printing and the page setup are the engine
// UI's (ui/tests/PrintTest.cpp).

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportRenderer.h"
#include "common/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <iostream>

using namespace engine;
using namespace enginetest;

namespace {

class Output : public SampleReportTest {
protected:
    void TearDown() override
    {
        SampleReportTest::TearDown();
        // Back to the front end's dialog.
        Report::setExportDialogProvider(nullptr);
    }
    // The files of the test folder besides the sample's own.
    QStringList written() const
    {
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const char* own : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"})
            files.removeAll(QString::fromLatin1(own));
        return files;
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

// Qt's PDF writer frees its page buffers at the end of each page. A heap
// that gave them back to the system and grew again for the next page
// faulted in fresh memory for every page written (and spent a third of the
// export in the kernel); pages beyond the first now reuse the same memory.
TEST_F(Output, PdfPagesReuseTheirMemory)
{
    ScopedReport sales(salesReport(makeSalesDatabase(dir.filePath("sales.sqlite"), 2500)));
    ReportRenderer& renderer = sales->renderer(true);
    constexpr int Pages = 40;
    ASSERT_GE(renderer.pageCount(), Pages);
    const QString pdf = dir.filePath("sales.pdf");
    auto faultsWriting = [&](int pages) {
        rusage before{};
        rusage after{};
        QString error;
        getrusage(RUSAGE_THREAD, &before);
        EXPECT_TRUE(exportPdf(renderer, pdf, 1, pages, QStringLiteral("sales"), error)) << error.toStdString();
        getrusage(RUSAGE_THREAD, &after);
        return after.ru_minflt - before.ru_minflt;
    };
    faultsWriting(Pages); // fonts, glyphs and the contents of the pages
    const long one = faultsWriting(1);
    const long all = faultsWriting(Pages);
    EXPECT_EQ(pdfPages(pdf), Pages);
    EXPECT_LT(all - one, 6 * Pages) << "1 page: " << one << " faults, " << Pages << " pages: " << all;
}

TEST_F(Output, ExportChoosesTheFileThroughTheDialogHookAndKnowsItsFormats)
{
    QString askedFormat;
    Report::setExportDialogProvider([&](Report&, const QString& format) {
        askedFormat = format;
        return dir.filePath("chosen.png");
    });
    ASSERT_TRUE(report->Export("PNG", "", "", true, 1, false));
    EXPECT_EQ(askedFormat, "PNG");
    const QImage page1(dir.filePath("chosen-1.png"));
    ASSERT_FALSE(page1.isNull());
    EXPECT_NEAR(page1.width(), 11906 * 150 / 1440, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("chosen-2.png")));

    Report::setExportDialogProvider([](Report&, const QString&) { return QString(); });
    EXPECT_FALSE(report->Export("", "", "", true, 1, false)) << "a cancelled dialog writes nothing";
    errors.clear();
    EXPECT_FALSE(report->Export("DOCX", dir.filePath("x.docx"), "", false, 1, false));
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors().front().first, errOutputFailed);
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

namespace {

// A picture box as the design view offers one: it counts the redraws it is
// asked for.
class PictureBox : public QObject {
    Q_OBJECT
public:
    int updates = 0;
public Q_SLOTS:
    void update() { ++updates; }
};

} // namespace

TEST(Barcodes, ThePictureBoxIsAskedToRedraw)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    ReportControl* c = addControl(*report.report, SectionDetail, ControlTypeBarcode, "Code", {0, 0, 3000, 600}, {{"BarcodeType", 13}});
    PictureBox box;
    QImage picture;
    ASSERT_TRUE(c->DrawBarcode(&box, "4006381333931", picture));
    EXPECT_EQ(box.updates, 1);
    EXPECT_FALSE(c->DrawBarcode(&box, "not digits", picture));
    EXPECT_EQ(box.updates, 1) << "nothing drawn, nothing to redraw";
    QObject plain;
    EXPECT_TRUE(c->DrawBarcode(&plain, "4006381333931", picture)) << "a box without update() is not asked";
}

// Export without a dialog: the arguments alone choose format, pages and
// resolution (the sample has two pages).
TEST_F(Output, ExportWithoutDialogWritesThePagesItIsGiven)
{
    struct Case {
        const char* name;
        const char* format;
        const char* file;
        const char* options;
        int range;
        int page;
        QStringList files; // what the export leaves in the folder
        int pdfPageCount;  // PDF: its pages
        int pngWidth;      // PNG: the width of the pictures
    };
    const Case cases[] = {
        {"PDF of all pages", "PDF", "all.pdf", "", 1, 0, {"all.pdf"}, 2, 0},
        {"format from the extension", "", "all.png", "Resolution=72", 1, 0, {"all-1.png", "all-2.png"}, 0, 11906 * 72 / 1440},
        {"one page is the file itself", "png", "second.png", "resolution = 96", 2, 2, {"second.png"}, 0, 11906 * 96 / 1440},
        {"from a page to the last", "PDF", "from.pdf", "Title=Bestellungen", 3, 2, {"from.pdf"}, 1, 0},
        {"from page 0 is from the first", "PDF", "zero.pdf", "", 3, 0, {"zero.pdf"}, 2, 0},
        {"page 0 is the preview's page", "PDF", "shown.pdf", "", 2, 0, {"shown.pdf"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        errors.clear();
        report->SetProperty("PreviewPage", 2);
        ASSERT_TRUE(report->Export(c.format, out.filePath(c.file), c.options, false, c.range, false, c.page, true, true));
        EXPECT_TRUE(errors.errors().empty());
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files);
        if (c.pdfPageCount > 0) {
            EXPECT_TRUE(testsupport::readFile(out.filePath(c.file)).startsWith("%PDF-"));
            EXPECT_EQ(pdfPages(out.filePath(c.file)), c.pdfPageCount);
        } else {
            for (const QString& file : c.files)
                EXPECT_EQ(QImage(out.filePath(file)).width(), c.pngWidth) << file.toStdString();
        }
    }
    // The single page is page 2 of the report, not page 1.
    QTemporaryDir out;
    ASSERT_TRUE(report->Export("PNG", out.filePath("all.png"), "Resolution=40", false, 1, false, 0, true, true));
    ASSERT_TRUE(report->Export("PNG", out.filePath("p2.png"), "Resolution=40", false, 2, false, 2, true, true));
    EXPECT_EQ(QImage(out.filePath("p2.png")), QImage(out.filePath("all-2.png")));
    EXPECT_NE(QImage(out.filePath("p2.png")), QImage(out.filePath("all-1.png")));
}

// Whatever is wrong, the export says so through Error, answers False and
// leaves the folder as it was: no file, no part of one, no temporary file.
TEST_F(Output, AFailingExportTellsWhyAndWritesNothing)
{
    const QString existing = dir.filePath("keep.pdf");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old content");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken-2.png"));
    struct Case {
        const char* name;
        const char* format;
        QString file;
        const char* options;
        int range;
        int page;
        bool overwrite;
        const char* message; // a part of the error text
    } cases[] = {
        {"missing folder, PDF", "PDF", dir.filePath("missing/out.pdf"), "", 1, 0, true, "does not exist"},
        {"missing folder, PNG", "PNG", dir.filePath("missing/out.png"), "", 1, 0, true, "does not exist"},
        {"no file name", "PDF", "", "", 1, 0, true, "no file name"},
        {"unknown format", "DOCX", dir.filePath("out.docx"), "", 1, 0, true, "\"DOCX\" is unknown"},
        {"resolution too low", "PNG", dir.filePath("out.png"), "Resolution=5", 1, 0, true, "from 36 to 1200"},
        {"resolution not a number", "PNG", dir.filePath("out.png"), "Resolution=high", 1, 0, true, "from 36 to 1200"},
        {"unknown option", "PDF", dir.filePath("out.pdf"), "Colour=red", 1, 0, true, "\"Colour\" is unknown"},
        {"option without value", "PDF", dir.filePath("out.pdf"), "Title", 1, 0, true, "has no value"},
        {"unknown range", "PDF", dir.filePath("out.pdf"), "", 7, 0, true, "page range 7"},
        {"negative page", "PDF", dir.filePath("out.pdf"), "", 2, -1, true, "page range 2 with page -1"},
        {"page beyond the last", "PDF", dir.filePath("out.pdf"), "", 2, 9, true, "there is no page 9"},
        {"existing file kept", "PDF", existing, "", 1, 0, false, "exists already"},
        {"a page's file is a folder", "PNG", dir.filePath("taken.png"), "", 1, 0, true, "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        EXPECT_FALSE(report->Export(c.format, c.file, c.options, false, c.range, false, c.page, c.overwrite, true));
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errOutputFailed);
        EXPECT_TRUE(errors.errors().front().second.contains(QString::fromLatin1(c.message))) << errors.errors().front().second.toStdString();
        EXPECT_EQ(written(), QStringList({"keep.pdf", "taken-2.png"}));
        EXPECT_EQ(testsupport::readFile(existing), "old content");
    }
}

// The writer itself, without the checks in front of it: page 2's file is
// a folder, so page 1 must not be left behind either.
TEST_F(Output, PngPagesAreWrittenAllOrNone)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("set-2.png"));
    QString error;
    EXPECT_FALSE(exportPng(report->renderer(), dir.filePath("set.png"), 0, 0, 50, error));
    EXPECT_TRUE(error.contains("set-2.png"));
    EXPECT_EQ(written(), QStringList({"set-2.png"}));
    // Replaced pictures are replaced whole.
    ASSERT_TRUE(QDir(dir.path()).rmdir("set-2.png"));
    ASSERT_TRUE(exportPng(report->renderer(), dir.filePath("set.png"), 0, 0, 50, error)) << error.toStdString();
    ASSERT_TRUE(exportPng(report->renderer(), dir.filePath("set.png"), 0, 0, 60, error)) << error.toStdString();
    EXPECT_EQ(written(), QStringList({"set-1.png", "set-2.png"}));
    EXPECT_EQ(QImage(dir.filePath("set-2.png")).width(), 11906 * 60 / 1440);
}

// The editor's call: everything is chosen in the dialog, which starts from
// the arguments and a name beside the report's file.
TEST_F(Output, TheDialogStartsFromTheArgumentsAndItsChoiceIsWritten)
{
    ExportSettings seen;
    int asked = 0;
    Report::setExportSettingsDialogProvider([&](Report&, ExportSettings& settings) {
        ++asked;
        seen = settings;
        settings.fileName = dir.filePath(QString("chosen%1.png").arg(asked));
        settings.format = "PNG";
        settings.range = ExportSettings::OnePage;
        settings.page = 2;
        settings.resolution = 48;
        settings.openAfter = false; // no viewer in a test
        return true;
    });
    report->SetProperty("PreviewPage", 1);
    ASSERT_TRUE(report->Export("", "", "", true, 1, true, 0, true, true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen.fileName, dir.filePath("sample.pdf"));
    EXPECT_EQ(seen.format, "");
    EXPECT_EQ(seen.range, ExportSettings::AllPages);
    EXPECT_EQ(seen.page, 0);
    EXPECT_TRUE(seen.openAfter);
    EXPECT_TRUE(seen.overwrite);
    EXPECT_EQ(seen.pageCount, 2);
    EXPECT_EQ(seen.previewPage, 1);
    EXPECT_EQ(seen.resolution, 150);
    EXPECT_EQ(written(), QStringList({"chosen1.png"}));
    EXPECT_EQ(QImage(dir.filePath("chosen1.png")).width(), 11906 * 48 / 1440);

    // A name and format given show in the dialog.
    ASSERT_TRUE(report->Export("png", dir.filePath("given.png"), "Resolution=300", true, 3, false, 2, false, false))
        << (errors.errors().empty() ? std::string() : errors.errors().back().second.toStdString());
    EXPECT_EQ(seen.fileName, dir.filePath("given.png"));
    EXPECT_EQ(seen.format, "PNG");
    EXPECT_EQ(seen.range, ExportSettings::FromPage);
    EXPECT_EQ(seen.page, 2);
    EXPECT_EQ(seen.resolution, 300);
    EXPECT_FALSE(seen.openAfter);
    EXPECT_FALSE(seen.overwrite);

    // A cancelled dialog writes nothing and is no error; a choice that
    // cannot be written is one.
    Report::setExportSettingsDialogProvider([](Report&, ExportSettings&) { return false; });
    errors.clear();
    EXPECT_FALSE(report->Export("", "", "", true, 1, true, 0, true, true));
    EXPECT_TRUE(errors.errors().empty());
    Report::setExportSettingsDialogProvider([&](Report&, ExportSettings& settings) {
        settings.fileName = dir.filePath("gone/x.pdf");
        settings.openAfter = false;
        return true;
    });
    EXPECT_FALSE(report->Export("", "", "", true, 1, true, 0, true, true));
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_TRUE(errors.errors().front().second.contains("does not exist"));
    EXPECT_EQ(written(), QStringList({"chosen1.png", "chosen2.png"}));
}

#include "OutputTest.moc"

// Paper and margins that leave no room across a page or for one line, and
// paper too large for a PDF page, are an error naming the cause: no output
// writes a blank page and answers success. Margins as large as a twip count
// holds, and paper beyond 32 bits, wrap around to no room.
TEST_F(Output, PaperAndMarginsWithoutRoomAreAnErrorNotABlankPage)
{
    constexpr qint32 Huge = 1073741824;
    const struct {
        const char* name;
        double paperWidth, paperHeight; // 0 0: A4
        qint32 left, top, right, bottom;
        const char* cause; // empty: the report prints
    } cases[] = {
        {"A4 with the usual margins", 0, 0, 1134, 1134, 1134, 1134, ""},
        {"all four margins of 40,000 twips", 0, 0, 40000, 40000, 40000, 40000, "left and right margins"},
        {"left margin past the paper", 0, 0, 12000, 1134, 0, 1134, "left and right margins"},
        {"right margin past the paper", 0, 0, 0, 1134, 12000, 1134, "left and right margins"},
        {"top margin of 2^30 twips", 0, 0, 1134, Huge, 1134, 1134, "top and bottom margins"},
        {"bottom margin of 2^30 twips", 0, 0, 1134, 1134, 1134, Huge, "top and bottom margins"},
        {"margins that wrap around 32 bits", 0, 0, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, "left and right margins"},
        {"a negative margin, kept as none", 0, 0, -1134, -1, 1134, 1134, ""},
        {"paper smaller than its margins", 2000, 2000, 1134, 1134, 1134, 1134, "left and right margins"},
        {"paper of one twip", 1, 1, 0, 0, 0, 0, "left and right margins"},
        {"paper too low for a line", 11906, 399, 0, 100, 0, 100, "top and bottom margins"},
        {"paper too narrow for a line", 399, 16838, 100, 1134, 100, 1134, "left and right margins"},
        // The sample's page header and footer take 800 twips.
        {"paper high enough for its page bands and a line", 11906, 1200, 0, 100, 0, 100, ""},
        {"paper wider than a PDF page", 300000, 16838, 1134, 1134, 1134, 1134, "too large"},
        {"paper higher than a PDF page", 11906, 288001, 1134, 1134, 1134, 1134, "too large"},
        {"paper of 10^12 twips", 1e12, 1e12, 1134, 1134, 1134, 1134, "too large"},
        {"paper as large as a PDF page", 288000, 288000, 1134, 1134, 1134, 1134, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report->SetProperty("PaperWidth", c.paperWidth);
        report->SetProperty("PaperHeight", c.paperHeight);
        report->SetProperty("LeftMargin", c.left);
        report->SetProperty("TopMargin", c.top);
        report->SetProperty("RightMargin", c.right);
        report->SetProperty("BottomMargin", c.bottom);
        const bool prints = *c.cause == 0;
        for (const char* format : {"PDF", "PNG"}) {
            SCOPED_TRACE(format);
            // A picture of a page 200 inches wide is a matter of its own.
            if (prints && c.paperWidth > 20000 && QLatin1String(format) == QLatin1String("PNG"))
                continue;
            errors.clear();
            const QStringList before = written();
            const QString target = dir.filePath(QStringLiteral("out.") + QString::fromLatin1(format).toLower());
            EXPECT_EQ(report->Export(format, target, "Resolution=36", false, 1, false), prints);
            const QStringList after = written();
            for (const QString& file : after)
                QFile::remove(dir.filePath(file));
            if (prints) {
                EXPECT_GT(after.size(), before.size());
                continue;
            }
            EXPECT_EQ(after, before) << "nothing is written";
            ASSERT_FALSE(errors.errors().empty());
            EXPECT_EQ(errors.errors().front().first, errNoRoomOnPage);
            EXPECT_TRUE(errors.errors().front().second.contains(QLatin1String(c.cause))) << errors.errors().front().second.toStdString();
        }
        // The preview of the report shows no blank page either.
        ReportRenderer renderer(*report.report);
        QString error;
        EXPECT_EQ(renderer.layout(error), prints) << error.toStdString();
        EXPECT_EQ(renderer.pageCount() > 0, prints);
    }
}

// A picture export makes no page of more than MaxExportPixels: the largest
// paper at 150 dpi is refused at once, naming the bound and the resolution
// that fits, and nothing is written. Below the bound the picture is filled,
// painted and written with the handler heard all along (counted: at least
// once for every 8 MB of the page's pixels), up to the end of its writing.
TEST_F(Output, APictureExportHasAPixelBoundAndHearsTheHandlerUpToTheSave)
{
    report->SetProperty("PaperWidth", 288000);
    report->SetProperty("PaperHeight", 288000);
    const qint64 before = testsupport::threadCpuMilliseconds();
    EXPECT_FALSE(report->Export("PNG", dir.filePath("huge.png"), "Resolution=150", false, 2, false, 1));
    std::cout << "[ info ] the largest paper at 150 dpi refused in " << testsupport::threadCpuMilliseconds() - before << " ms CPU\n";
    ASSERT_FALSE(errors.errors().empty());
    const QString told = errors.errors().back().second;
    EXPECT_TRUE(told.contains("30000 x 30000 pixels")) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("%1 million pixels").arg(MaxExportPixels / 1000000))) << told.toStdString();
    EXPECT_TRUE(told.contains("Choose 81 dpi or less")) << told.toStdString();
    EXPECT_EQ(written(), QStringList());

    // A4 at 500 dpi: some 24 million pixels.
    report->SetProperty("PaperWidth", 11906);
    report->SetProperty("PaperHeight", 16838);
    const qint64 pixels = qint64(11906 * 500 / 1440) * (16838 * 500 / 1440);
    bool exported = false;
    const int heard = exportCountingCalls(*report.report, "PNG", dir.filePath("a4.png"), "Resolution=500", 0, exported);
    ASSERT_TRUE(exported);
    std::cout << "[ info ] A4 at 500 dpi: " << heard << " calls of the output\n";
    EXPECT_GE(heard, pixels * 4 / (8 << 20)) << "the picture was filled or written without a word to the handler";
    // The picture written is the page painted.
    const QStringList pages = written();
    ASSERT_FALSE(pages.isEmpty());
    const QImage png(dir.filePath(pages.front()));
    ASSERT_EQ(png.size(), QSize(11906 * 500 / 1440, 16838 * 500 / 1440));
    EXPECT_EQ(png.dotsPerMeterX(), int(500 / 0.0254));
    QImage painted(png.size(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        paintPage(painter, report->renderer().page(1), 500 / 1440.0);
    }
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), painted);
    // Cancelled at the last call, while the last picture is written: no file.
    for (const QString& file : pages)
        QFile::remove(dir.filePath(file));
    errors.clear();
    EXPECT_EQ(exportCountingCalls(*report.report, "PNG", dir.filePath("a4.png"), "Resolution=500", heard, exported), heard);
    EXPECT_FALSE(exported);
    ASSERT_FALSE(errors.errors().empty());
    EXPECT_EQ(errors.errors().back().first, errCancelled);
    EXPECT_EQ(written(), QStringList());
}

// The size of the first page of a PDF in points, from its media box.
QSizeF firstPdfPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSizeF();
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Every paper code prints on its own paper, upright and turned; a code the
// engine does not know prints on A4 and is named.
TEST_F(Output, EachPaperCodePrintsOnItsOwnPaper)
{
    const struct {
        int code;
        double width, height; // millimetres
    } cases[] = {
        {1, 215.9, 279.4},  {2, 215.9, 279.4},   {3, 279.4, 431.8},  {4, 431.8, 279.4},  {5, 215.9, 355.6},
        {6, 139.7, 215.9},  {7, 184.15, 266.7},  {8, 297, 420},      {9, 210, 297},      {10, 210, 297},
        {11, 148, 210},     {12, 257, 364},      {13, 182, 257},     {14, 215.9, 330.2}, {15, 215, 275},
        {16, 254, 355.6},   {17, 279.4, 431.8},  {18, 215.9, 279.4}, {19, 98.425, 225.425}, {20, 104.775, 241.3},
        {21, 114.3, 263.525}, {22, 120.65, 279.4}, {23, 127, 292.1}, {24, 431.8, 558.8}, {25, 558.8, 863.6},
        {26, 863.6, 1117.6}, {27, 110, 220},     {28, 162, 229},     {29, 324, 458},     {30, 229, 324},
        {31, 114, 162},     {32, 114, 229},      {33, 250, 353},     {34, 176, 250},     {35, 176, 125},
        {36, 110, 230},     {37, 98.425, 190.5}, {38, 92.075, 165.1}, {39, 377.825, 279.4}, {40, 215.9, 304.8},
        {41, 215.9, 330.2}, {42, 250, 353},      {43, 100, 148},     {66, 420, 594},     {70, 105, 148},
        {88, 128, 182},
    };
    const auto expectPage = [&](double width, double height, const std::string& label) {
        const QString pdf = dir.filePath(QStringLiteral("paper.pdf"));
        ASSERT_TRUE(report->Export("PDF", pdf, "", false, 1, false)) << label;
        const QSizeF page = firstPdfPage(pdf);
        QFile::remove(pdf);
        EXPECT_NEAR(page.width(), width * 72 / 25.4, 0.5) << label;
        EXPECT_NEAR(page.height(), height * 72 / 25.4, 0.5) << label;
    };
    const auto toldOfPaper = [&] {
        QStringList told;
        for (const auto& [number, text] : errors.errors())
            if (number == errUnknownPaper)
                told << text;
        return told;
    };
    report->SetProperty("PaperWidth", 0.0);
    report->SetProperty("PaperHeight", 0.0);
    for (const auto& c : cases) {
        for (const int orientation : {1, 2}) {
            const std::string label = "code " + std::to_string(c.code) + (orientation == 2 ? " landscape" : "");
            report->SetProperty("PageSize", QVariant::fromValue<qint16>(qint16(c.code)));
            report->SetProperty("PageOrientation", QVariant::fromValue<qint16>(qint16(orientation)));
            errors.clear();
            if (orientation == 1)
                expectPage(c.width, c.height, label);
            else
                expectPage(c.height, c.width, label);
            EXPECT_TRUE(toldOfPaper().isEmpty()) << label;
        }
    }
    report->SetProperty("PageOrientation", QVariant::fromValue<qint16>(1));
    for (const int unknown : {0, -3, 48, 99, 255, 257, 32767}) {
        const std::string label = "unknown code " + std::to_string(unknown);
        report->SetProperty("PageSize", QVariant::fromValue<qint16>(qint16(unknown)));
        errors.clear();
        expectPage(210, 297, label);
        const QStringList told = toldOfPaper();
        ASSERT_EQ(told.size(), 1) << label;
        EXPECT_TRUE(told.front().contains(QString::number(unknown))) << told.front().toStdString();
    }
    // A size of its own needs no code.
    report->SetProperty("PageSize", QVariant::fromValue<qint16>(0));
    report->SetProperty("PaperWidth", 5669.0);
    report->SetProperty("PaperHeight", 8504.0);
    errors.clear();
    expectPage(100, 150, "a size of its own");
    EXPECT_TRUE(toldOfPaper().isEmpty());
}

// A control that starts beyond the paper's right edge (its left bound to 22
// inches) is on no page: it is left out and named in an Error, while the
// rest of the report prints.
TEST_F(Output, AControlBeyondThePaperIsLeftOutAndNamed)
{
    ReportControl* lost = report->AddControl(SectionDetail, ControlTypeLabel, "Verloren");
    ASSERT_TRUE(lost->SetProperty("Caption", "far"));
    ASSERT_TRUE(lost->SetProperty("Left", 2147483000.0));
    ReportControl* edge = report->AddControl(SectionDetail, ControlTypeLabel, "Rand");
    ASSERT_TRUE(edge->SetProperty("Caption", "edge"));
    ASSERT_TRUE(edge->SetProperty("Left", 11906 - 1134 - 100));
    errors.clear();
    ASSERT_TRUE(report->Export("PDF", dir.filePath("out.pdf"), "", false, 1, false, 0, true, true));
    QStringList told;
    for (const auto& [number, text] : errors.errors())
        told << text;
    ASSERT_EQ(told.filter("Verloren").size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told.filter("Verloren").front().contains("left out")) << told.join('\n').toStdString();
    EXPECT_TRUE(told.filter("Rand").isEmpty()) << "a control reaching over the edge prints its part";
    const QString shown = dumpPage(report->renderer().page(1));
    EXPECT_FALSE(shown.contains(" far\n"));
    EXPECT_TRUE(shown.contains(" edge\n"));
}

// What a print leaves out is known before it prints (the converter names
// it when it writes a report): the controls the layout leaves out and the
// page setup it refuses agree with what the layout does, paper, margins
// and orientation as they come.
TEST_F(Output, WhatAPrintLeavesOutIsKnownBeforeItPrints)
{
    const struct {
        const char* name;
        int section;
        int type;
        double left;
    } controls[] = {
        {"Innen", SectionDetail, ControlTypeLabel, 0},
        {"Mitte", SectionDetail, ControlTypeLabel, 9000},
        {"HochkantRand", SectionDetail, ControlTypeLabel, 10771},
        {"HochkantAus", SectionDetail, ControlTypeLabel, 10772},
        {"Quer", SectionDetail, ControlTypeLabel, 14000},
        {"QuerAus", SectionDetail, ControlTypeLabel, 16000},
        {"KopfAus", SectionPageHeader, ControlTypeLabel, 16000},
        {"Weit", SectionDetail, ControlTypeLabel, 2147483000.0}, // bound to 22 inches
        {"UmbruchWeit", SectionDetail, ControlTypePageBreak, 20000},
    };
    for (const auto& c : controls) {
        ReportControl* control = report->AddControl(c.section, c.type, QLatin1String(c.name));
        ASSERT_TRUE(control) << c.name;
        ASSERT_TRUE(control->SetProperty("Left", c.left)) << c.name;
    }
    const struct {
        const char* name;
        int orientation;
        double paperWidth, paperHeight; // 0 0: A4
        qint32 left, right;
        int leftOut; // controls; -1: no page at all
    } cases[] = {
        {"A4 portrait", 1, 0, 0, 1134, 1134, 5},
        {"A4 landscape", 2, 0, 0, 1134, 1134, 3},
        {"A4 landscape without margins", 2, 0, 0, 0, 0, 1},
        {"A4 landscape, a wide left margin", 2, 0, 0, 4000, 0, 4},
        // A left is at most 22 inches: all of them fit.
        {"paper of its own, wide", 1, 40000, 16838, 1134, 1134, 0},
        {"margins that leave no room", 1, 0, 0, 6000, 6000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report->SetProperty("PageOrientation", c.orientation);
        report->SetProperty("PaperWidth", c.paperWidth);
        report->SetProperty("PaperHeight", c.paperHeight);
        report->SetProperty("LeftMargin", c.left);
        report->SetProperty("RightMargin", c.right);
        const ReportRenderer::PrintFit fit = ReportRenderer::printFit(*report.report);
        ReportRenderer renderer(*report.report);
        QString error;
        const bool laidOut = renderer.layout(error);
        EXPECT_EQ(laidOut, fit.pageError.isEmpty()) << error.toStdString();
        if (!laidOut) {
            EXPECT_EQ(error, fit.pageError);
            EXPECT_EQ(c.leftOut, -1);
            continue;
        }
        QStringList leftOut;
        for (qsizetype i = 0; i < renderer.errors().size(); ++i)
            if (renderer.errorNumber(i) == errNoRoomOnPage)
                leftOut << renderer.errors().at(i).section(QLatin1Char(':'), 0, 0);
        leftOut.sort();
        QStringList known = fit.controlsLeftOut;
        known.sort();
        EXPECT_EQ(known, leftOut);
        EXPECT_EQ(known.size(), c.leftOut) << known.join(QLatin1Char(' ')).toStdString();
    }
}
