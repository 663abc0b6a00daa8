// Printing and the page setup through the engine UI's printer, with its
// dialogs replaced so that nothing waits on a user.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ui/ReportUi.h"
#include "common/testsupport/TestSupport.h"

#include "common/engine/ui/UiLanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <iterator>
#include <vector>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

// Each test installs a print or page-setup dialog provider through static ReportUi setters, so a
// provider left in place would reach the next test; TearDown clears both after the base class has
// torn down.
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

// Runs the report's page setup with the real dialog: `act` sees it open, then
// its OK button is clicked. Anything else that opens modally is turned down,
// so that nothing waits on a user.
bool pageSetupInTheRealDialog(Report& report, const std::function<void(QPageSetupDialog&)>& act)
{
    // With no provider, PageSetup opens the real QPageSetupDialog, which this helper has to drive
    // from inside its own modal event loop.
    ReportUi::setPageSetupDialogProvider(nullptr);
    bool seen = false;
    // PageSetup blocks until the dialog closes, so the dialog can only be reached from this timer,
    // which fires every 10 ms within the dialog's event loop and stops when the helper returns.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QPageSetupDialog*>(modal);
        // Any other modal dialog, such as a message box, is rejected so the run cannot hang on it;
        // the poll keeps waiting for the page-setup dialog.
        if (!dialog) {
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            return;
        }
        // After OK is clicked, the dialog may still be the active modal widget on the next tick,
        // and `seen` keeps `act` and the click from running twice.
        if (seen)
            return;
        seen = true;
        act(*dialog);
        // Clicking the dialog's own OK button takes the same accept path a user would; accept() is
        // used only when no button box is found.
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            dialog->accept();
    });
    poll.start(10);
    bool confirmed = false;
    // `confirmed` is the out-parameter PageSetup fills; it is handed back so callers can assert
    // that OK was taken.
    report.PageSetup(confirmed);
    EXPECT_TRUE(seen) << "the page-setup dialog opened";
    return confirmed;
}

QComboBox* papersOf(QPageSetupDialog& dialog)
{
    // The combo is found by its object name; if no widget has that name, a test failure is
    // recorded and null is returned, so callers check for null.
    auto* papers = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    EXPECT_NE(papers, nullptr);
    return papers;
}

} // namespace

TEST_F(Printing, PrintOutPaintsEveryPageOnThePrinterTheDialogChose)
{
    const QString pdf = dir.filePath("printed.pdf");
    int asked = 0;
    // `asked` counts the provider's calls, which shows the dialog was consulted exactly once for
    // one PrintOut.
    ReportUi::setPrintDialogProvider([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // From 0 and to 0 with mode 1 print every page, as the mode cases below confirm.
    ASSERT_TRUE(report->PrintOut(0, true, 0, 1, true, 1));
    EXPECT_EQ(asked, 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(testsupport::readFile(pdf).startsWith("%PDF-"));
    // The text check runs only when pdfText yields any text; the PDF header check above holds
    // either way.
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains("Summe Kunde:"));
    }

    // A provider that returns false acts as the dialog's Cancel.
    ReportUi::setPrintDialogProvider([](QPrinter&, QWidget*) { return false; });
    EXPECT_FALSE(report->PrintOut(0, true, 0, 1, true, 1)) << "a cancelled print dialog prints nothing";
}

TEST_F(Printing, PageSetupWritesTheReportsPageSettings)
{
    ReportUi::setPageSetupDialogProvider([](QPrinter& printer, QWidget*) {
        // The dialog opens with the report's own settings.
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        // Margins are kept in twips, 20 to the point: the report's 1134-twip left margin shows as
        // 56.7 points.
        EXPECT_NEAR(printer.pageLayout().margins(QPageLayout::Point).left(), 1134 / 20.0, 0.1);
        // Letter is 8.5 x 11 in, or 12240 x 15840 twips at 1440 to the inch, and landscape swaps
        // it to 15840 x 12240; the 36-point margins become 36 x 20 = 720 twips. PageSize 1 is
        // Letter and PageOrientation 2 is landscape.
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

    // A cancelled setup reports false and leaves the landscape setting written above in place.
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
    // The flag is cleared first so that Changed() at the end reflects only this page setup.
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
        // Rounding 56.7 gives 57 points, which would be 1140 twips if written back; the report
        // must keep 1134 because the margin did not change.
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
    // The portrait page is laid out here, before the setup, so the check after ShowPreview shows
    // that the preview lays the report out again.
    ASSERT_EQ(report->renderer().pageSize(), QSize(report->PageWidth(), report->PageHeight()));
    const QSize portrait = report->renderer().pageSize();
    ASSERT_LT(portrait.width(), portrait.height());
    ReportUi::setPageSetupDialogProvider([](QPrinter& printer, QWidget*) {
        QPageLayout layout = printer.pageLayout();
        // Only the orientation changes, so the margins are not written and keep their exact twips.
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
    // Landscape swaps the portrait width and height.
    EXPECT_EQ(report->renderer().pageSize(), QSize(portrait.height(), portrait.width()));
    report->ClosePreview(false);
}

TEST_F(Printing, PrintOutModesChooseThePages)
{
    // from, to and mode are passed to PrintOut, previewPage is set as the PreviewPage property,
    // and pages is the count expected in the PDF. The sample has two pages, so "from page 2"
    // prints one.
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
        // Each case writes its own file, named after the case with spaces made dashes, so no count
        // reads an earlier case's PDF.
        const QString pdf = dir.filePath(QString("printed-%1.pdf").arg(c.name).replace(' ', '-'));
        report->SetProperty("PreviewPage", c.previewPage);
        std::pair<int, int> shown;
        ReportUi::setPrintDialogProvider([&](QPrinter& printer, QWidget*) {
            // The range the printer carries when the dialog opens; for example, from 2 on two
            // pages gives 2..2, which is one page.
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
    // The errors are cleared so the single error counted comes from mode 5, which is refused and
    // prints nothing.
    errors.clear();
    EXPECT_FALSE(report->PrintOut(0, true, 0, 1, true, 5));
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_TRUE(errors.errors().front().second.contains("print mode 5"));
}

// The real dialog lists only standard papers. It opens on the report's own
// page, standard or not, and OK untouched leaves the report as it was.
TEST_F(Printing, TheRealPageSetupKeepsThePageItWasGiven)
{
    const char* names[] = {"PageSize", "PaperWidth", "PaperHeight", "PageOrientation", "LeftMargin", "TopMargin", "RightMargin", "BottomMargin"};
    const struct Case {
        const char* name;
        int code;
        // At 1440 twips to the inch, 20000 x 30000 twips is 352.78 x 529.17 mm and 2000 x 3000
        // twips is 35.28 x 52.92 mm, shown rounded to one decimal.
        double width; // twips, 0 for the code's paper
        double height;
        int orientation;
        const char* shown; // in the dialog's paper list
    } cases[] = {
        {"A4 by its code", 9, 0, 0, 1, "A4"},
        {"Letter by its code, landscape", 1, 0, 0, 2, "Letter"},
        {"A4 by its size", 9, 11906, 16838, 1, "A4"},
        {"a large page of its own", 9, 20000, 30000, 1, "352.8 x 529.2 mm"},
        {"a large page of its own, landscape", 9, 20000, 30000, 2, "352.8 x 529.2 mm"},
        {"a small page of its own", 9, 2000, 3000, 1, "35.3 x 52.9 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report->SetProperty("PageSize", QVariant::fromValue<qint16>(qint16(c.code)));
        report->SetProperty("PaperWidth", c.width);
        report->SetProperty("PaperHeight", c.height);
        report->SetProperty("PageOrientation", QVariant::fromValue<qint16>(qint16(c.orientation)));
        // The flag is cleared after the properties are set, so Changed() staying false proves that
        // OK wrote nothing.
        report->SetChanged(false);
        const std::pair<qint32, qint32> page{report->PageWidth(), report->PageHeight()};
        std::vector<QVariant> before;
        for (const char* name : names)
            before.push_back(report->GetProperty(name));
        QString shown;
        ASSERT_TRUE(pageSetupInTheRealDialog(*report.report, [&](QPageSetupDialog& dialog) {
            if (QComboBox* papers = papersOf(dialog))
                shown = papers->currentText();
        }));
        // Sizes are written as the machine writes numbers.
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.shown).replace(QLatin1Char('.'), QLocale().decimalPoint()))) << qPrintable(shown);
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(report->GetProperty(names[i]), before[i])
                << names[i] << " became " << report->GetProperty(names[i]).toString().toStdString() << ", was " << before[i].toString().toStdString();
        EXPECT_EQ((std::pair<qint32, qint32>{report->PageWidth(), report->PageHeight()}), page);
        EXPECT_FALSE(report->Changed());
    }

    // Another paper chosen in the list is written, and the page of its own
    // is offered in the language chosen.
    const QString language = UiLanguage();
    SetUiLanguage(QStringLiteral("de"));
    QString custom;
    // The last case left the report on its small page of 2000 x 3000 twips, so the dialog opens on
    // 35.3 x 52.9 mm, which is read here before A5 is picked.
    ASSERT_TRUE(pageSetupInTheRealDialog(*report.report, [&](QPageSetupDialog& dialog) {
        QComboBox* papers = papersOf(dialog);
        if (!papers)
            return;
        custom = papers->currentText();
        const int a5 = papers->findText(QStringLiteral("A5"));
        ASSERT_GE(a5, 0);
        papers->setCurrentIndex(a5);
    }));
    SetUiLanguage(language);
    EXPECT_EQ(custom, QStringLiteral("Benutzerdefiniert (%1 x %2 mm)").arg(QLocale().toString(35.3, 'f', 1), QLocale().toString(52.9, 'f', 1)));
    // A5 is code 11; its 148 x 210 mm page is 8390.6 x 11905.5 twips, rounded to 8391 x 11906.
    EXPECT_EQ(report->GetProperty("PageSize").toInt(), 11);
    EXPECT_EQ(report->PageWidth(), 8391);
    EXPECT_EQ(report->PageHeight(), 11906);
    EXPECT_TRUE(report->Changed());
}
