// The front end's printing: the printer of a print job, set up through the
// print dialog, the pages painted on it, and the page-setup dialog. Both
// dialogs sit behind hooks that tests replace.

#include "common/engine/ui/ReportUi.h"

#include "common/engine/ReportExport.h"
#include "common/engine/ReportRenderer.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace engine {

namespace {

// The print dialog used until a test replaces it; true only on OK, with the dialog's choices
// written into the printer.
bool realPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The dialog lists only the printer's standard papers; without the page the
// report already has, it shows its first paper instead, and OK untouched
// would replace the report's paper. So that page is offered and chosen.
void offerPageOf(QPageSetupDialog& dialog, const QPageSize& page)
{
    auto* papers = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (!papers || !page.isValid())
        return;
    for (int i = 0; i < papers->count(); ++i) {
        // Items whose data holds no QPageSize give an invalid size and are passed over.
        const QPageSize listed = papers->itemData(i).value<QPageSize>();
        if (listed.isValid() && listed.isEquivalentTo(page)) {
            papers->setCurrentIndex(i);
            return;
        }
    }
    // No equivalent paper is listed, so a custom item shows the size in millimetres to one decimal
    // in the user's locale, as "Custom (215,9 x 279,4 mm)" with German settings.
    const QSizeF size = page.size(QPageSize::Millimeter);
    const QLocale locale;
    papers->addItem(QObject::tr("Custom (%1 x %2 mm)").arg(locale.toString(size.width(), 'f', 1), locale.toString(size.height(), 'f', 1)),
                    QVariant::fromValue(page));
    papers->setCurrentIndex(papers->count() - 1);
}

bool realPageSetupDialog(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    offerPageOf(dialog, printer.pageLayout().pageSize());
    return dialog.exec() == QDialog::Accepted;
}

PrintDialogProvider& printProvider()
{
    // Function-local static: the hook starts as the real dialog at first use, and the setters
    // replace it in place.
    static PrintDialogProvider provider = realPrintDialog;
    return provider;
}

PageSetupDialogProvider& pageSetupProvider()
{
    static PageSetupDialogProvider provider = realPageSetupDialog;
    return provider;
}

bool printPages(ReportRenderer& renderer, QPrinter& printer, int fromPage, int toPage, QString& error)
{
    // The range is checked against the rendered pages first; on failure the printer is not
    // started.
    if (!outputPageRange(renderer, fromPage, toPage, error))
        return false;
    // Full page puts painting at the paper's corner rather than at the printable area, with the
    // paper the renderer's pages have.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(renderer));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QObject::tr("The printer \"%1\" cannot be used.").arg(printer.printerName());
        return false;
    }
    const Painted painted = paintPages(renderer, printer, painter, fromPage, toPage, printer.resolution());
    if (painted == Painted::Cancelled)
        printer.abort();
    painter.end();
    if (painted == Painted::Cancelled)
        error = outputCancelledText();
    else if (painted == Painted::Failed)
        error = QObject::tr("The printer stopped before the last page.");
    return painted == Painted::All;
}

} // namespace

void ReportUi::setPrintDialogProvider(PrintDialogProvider provider)
{
    // An empty function puts the real dialog back.
    printProvider() = provider ? std::move(provider) : PrintDialogProvider(realPrintDialog);
}

void ReportUi::setPageSetupDialogProvider(PageSetupDialogProvider provider)
{
    pageSetupProvider() = provider ? std::move(provider) : PageSetupDialogProvider(realPageSetupDialog);
}

ReportFrontEnd::PrintResult ReportUi::print(Report&, ReportRenderer& pages, PrintJob& job, QString& error)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!job.printerName.isEmpty())
        printer.setPrinterName(job.printerName);
    // Duplex codes: 2 long edge, 3 short edge, any other value one-sided.
    switch (job.duplex) {
    case 2: printer.setDuplex(QPrinter::DuplexLongSide); break;
    case 3: printer.setDuplex(QPrinter::DuplexShortSide); break;
    default: printer.setDuplex(QPrinter::DuplexNone); break;
    }
    printer.setDocName(job.documentName);
    printer.setCopyCount(std::max(1, job.copies));
    printer.setCollateCopies(job.collate);
    const int first = std::max(1, job.fromPage);
    // A toPage of 0 or less means the last page: from 3 to 0 of 10 pages gives 3 to 10, from 0 to
    // 20 gives 1 to 10.
    const int last = job.toPage > 0 ? std::min(job.toPage, job.pageCount) : job.pageCount;
    // A range is preset only when it holds pages.
    if (job.pageCount > 0 && first <= last) {
        printer.setFromTo(first, last);
        // A range given by the caller shows as the dialog's chosen range.
        if (job.fromPage > 0 || job.toPage > 0)
            printer.setPrintRange(QPrinter::PageRange);
    }
    if (job.showDialog) {
        if (!printProvider()(printer, QApplication::activeWindow()))
            return PrintResult::Cancelled;
        // The user's choice goes back into the job: a page range as its bounds, all pages as 0 to
        // 0; any other choice leaves the job's range.
        if (printer.printRange() == QPrinter::PageRange) {
            job.fromPage = printer.fromPage();
            job.toPage = printer.toPage();
        } else if (printer.printRange() == QPrinter::AllPages) {
            job.fromPage = 0;
            job.toPage = 0;
        }
    } else if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid()) {
        error = QObject::tr("There is no printer to print on.");
        return PrintResult::Failed;
    }
    // The callback runs only once printing is settled, just before the pages are painted.
    if (job.outputStarts)
        job.outputStarts();
    return printPages(pages, printer, job.fromPage, job.toPage, error) ? PrintResult::Printed : PrintResult::Failed;
}

bool ReportUi::choosePageLayout(Report&, QPageLayout& layout)
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog edits a temporary printer holding the layout; `layout` changes only on OK.
    printer.setPageLayout(layout);
    if (!pageSetupProvider()(printer, QApplication::activeWindow()))
        return false;
    layout = printer.pageLayout();
    return true;
}

} // namespace engine
