// Report members of printing, export and page setup, with their dialogs
// behind replaceable hooks so that no test waits on a modal dialog.

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportRenderer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace engine {

namespace {

bool realPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool realPageSetupDialog(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString realExportDialog(Report& report, const QString& format, QWidget* parent)
{
    const QString base = report.FileName().isEmpty() ? QStringLiteral("report") : QFileInfo(report.FileName()).completeBaseName();
    const QString suggested = base + (format == QLatin1String("PNG") ? QStringLiteral(".png") : QStringLiteral(".pdf"));
    return QFileDialog::getSaveFileName(parent, QObject::tr("Export report"), suggested,
                                        QObject::tr("PDF document (*.pdf);;PNG pictures (*.png)"));
}

PrintDialogProvider& printProvider()
{
    static PrintDialogProvider provider = realPrintDialog;
    return provider;
}

PageSetupDialogProvider& pageSetupProvider()
{
    static PageSetupDialogProvider provider = realPageSetupDialog;
    return provider;
}

ExportDialogProvider& exportProvider()
{
    static ExportDialogProvider provider = realExportDialog;
    return provider;
}

// Paper size codes of the report for the sizes a page-setup dialog offers.
int paperCode(QPageSize::PageSizeId id)
{
    switch (id) {
    case QPageSize::Letter: return 1;
    case QPageSize::Legal: return 5;
    case QPageSize::A3: return 8;
    case QPageSize::A5: return 11;
    case QPageSize::B5: return 13;
    default: return 9;
    }
}

} // namespace

// An empty hook puts the real dialog back.
void Report::setPrintDialogProvider(PrintDialogProvider provider)
{
    printProvider() = provider ? std::move(provider) : PrintDialogProvider(realPrintDialog);
}

void Report::setPageSetupDialogProvider(PageSetupDialogProvider provider)
{
    pageSetupProvider() = provider ? std::move(provider) : PageSetupDialogProvider(realPageSetupDialog);
}

void Report::setExportDialogProvider(ExportDialogProvider provider)
{
    exportProvider() = provider ? std::move(provider) : ExportDialogProvider(realExportDialog);
}

bool Report::PrintOut(int fromPage, bool showDialog, int toPage, int copies, bool collate, int mode)
{
    Q_UNUSED(mode);
    ReportRenderer& pages = renderer(true);
    QPrinter printer(QPrinter::HighResolution);
    const QString printerName = m_props->read(ObjectKind::Report, QStringLiteral("PrinterName")).toString();
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    printer.setDocName(GetProperty(QStringLiteral("Name")).toString());
    printer.setCopyCount(std::max(1, copies));
    printer.setCollateCopies(collate);
    if (pages.pageCount() > 0)
        printer.setFromTo(std::max(1, fromPage), toPage > 0 ? toPage : pages.pageCount());
    if (showDialog) {
        if (!printProvider()(printer, QApplication::activeWindow()))
            return false;
        if (printer.printRange() == QPrinter::PageRange) {
            fromPage = printer.fromPage();
            toPage = printer.toPage();
        }
    } else if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid()) {
        raiseError(errSaveFailed, tr("There is no printer to print on."));
        return false;
    }
    QString error;
    const bool ok = printPages(pages, printer, fromPage, toPage, error);
    reportRenderErrors();
    if (!ok)
        raiseError(errSaveFailed, error);
    return ok;
}

bool Report::Export(const QString& format, const QString& fileName, const QString& options, bool showDialog, int mode,
                    bool openAfter, int fromPage, bool a, bool b)
{
    Q_UNUSED(options);
    Q_UNUSED(mode);
    Q_UNUSED(a);
    Q_UNUSED(b);
    QString kind = format.trimmed().toUpper();
    QString target = fileName;
    if (showDialog) {
        target = exportProvider()(*this, kind.isEmpty() ? QStringLiteral("PDF") : kind, QApplication::activeWindow());
        if (target.isEmpty())
            return false;
    }
    if (target.isEmpty()) {
        raiseError(errSaveFailed, tr("The export has no file name."));
        return false;
    }
    if (kind.isEmpty())
        kind = QFileInfo(target).suffix().toUpper() == QLatin1String("PNG") ? QStringLiteral("PNG") : QStringLiteral("PDF");
    if (kind != QLatin1String("PDF") && kind != QLatin1String("PNG")) {
        raiseError(errSaveFailed, tr("The export format \"%1\" is unknown; PDF and PNG are offered.").arg(format));
        return false;
    }
    ReportRenderer& pages = renderer(true);
    QString error;
    const bool ok = kind == QLatin1String("PDF")
        ? exportPdf(pages, target, fromPage, 0, GetProperty(QStringLiteral("Description")).toString(), error)
        : exportPng(pages, target, fromPage, 0, 150, error);
    reportRenderErrors();
    if (!ok) {
        raiseError(errSaveFailed, error);
        return false;
    }
    if (openAfter && showDialog)
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    return true;
}

void Report::PageSetup(bool& ok)
{
    QPrinter printer(QPrinter::HighResolution);
    const auto [width, height] = pageSize();
    const bool landscape = m_props->read(ObjectKind::Report, QStringLiteral("PageOrientation")).toInt() == 2;
    const QSizeF portrait(std::min(width, height) / 20.0, std::max(width, height) / 20.0);
    const auto margin = [this](const char* name) { return m_props->read(ObjectKind::Report, QString::fromLatin1(name)).toInt() / 20.0; };
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(margin("LeftMargin"), margin("TopMargin"), margin("RightMargin"), margin("BottomMargin")),
                                      QPageLayout::Point));
    ok = pageSetupProvider()(printer, QApplication::activeWindow());
    if (!ok)
        return;
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    const auto twips = [](double points) { return QVariant::fromValue<qint32>(qint32(std::lround(points * 20))); };
    SetProperty(QStringLiteral("PageOrientation"), QVariant::fromValue<qint16>(layout.orientation() == QPageLayout::Landscape ? 2 : 1));
    SetProperty(QStringLiteral("PageSize"), QVariant::fromValue<qint16>(qint16(paperCode(layout.pageSize().id()))));
    SetProperty(QStringLiteral("PaperWidth"), double(std::lround(paper.width() * 20)));
    SetProperty(QStringLiteral("PaperHeight"), double(std::lround(paper.height() * 20)));
    SetProperty(QStringLiteral("LeftMargin"), twips(margins.left()));
    SetProperty(QStringLiteral("TopMargin"), twips(margins.top()));
    SetProperty(QStringLiteral("RightMargin"), twips(margins.right()));
    SetProperty(QStringLiteral("BottomMargin"), twips(margins.bottom()));
}

} // namespace engine
