// Report members of printing, export and page setup, with their dialogs
// behind replaceable hooks so that no test waits on a modal dialog.

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportExportDialog.h"
#include "common/engine/ReportRenderer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QUrl>

namespace engine {

// The whole settings are kept, so values without a widget (overwrite, title, pageCount,
// previewPage) pass through settings() unchanged. An unknown or empty format falls back to the
// file's extension. The range is clamped to 1..3, so button(range) always finds a button. QSpinBox
// clamps values outside 1..pageCount, so a preview page past the end shows as the last page.
ReportExportDialog::ReportExportDialog(const ExportSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setWindowTitle(tr("Export report"));
    auto* form = new QFormLayout(this);

    m_file = new QLineEdit(settings.fileName, this);
    m_file->setObjectName(QStringLiteral("ExportFile"));
    auto* browseButton = new QPushButton(tr("Browse..."), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browseButton);
    form->addRow(tr("File:"), fileRow);

    m_format = new QComboBox(this);
    m_format->addItem(tr("PDF document"), QStringLiteral("PDF"));
    m_format->addItem(tr("PNG pictures, one per page"), QStringLiteral("PNG"));
    QString format = settings.format;
    if (!normalizeExportFormat(format) || format.isEmpty())
        format = QFileInfo(settings.fileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? QStringLiteral("PNG") : QStringLiteral("PDF");
    // max() turns a -1 from findData into the first entry, PDF.
    m_format->setCurrentIndex(std::max(0, m_format->findData(format)));
    form->addRow(tr("Format:"), m_format);

    m_range = new QButtonGroup(this);
    auto* all = new QRadioButton(tr("All %1 pages").arg(settings.pageCount), this);
    auto* one = new QRadioButton(tr("Page"), this);
    auto* from = new QRadioButton(tr("From page to the last"), this);
    m_range->addButton(all, ExportSettings::AllPages);
    m_range->addButton(one, ExportSettings::OnePage);
    m_range->addButton(from, ExportSettings::FromPage);
    const int range = std::clamp(settings.range, int(ExportSettings::AllPages), int(ExportSettings::FromPage));
    m_range->button(range)->setChecked(true);
    m_page = new QSpinBox(this);
    m_page->setRange(1, std::max(1, settings.pageCount));
    // A page of 0 shows page 1 for FromPage and the preview's page otherwise.
    const int firstChoice = range == ExportSettings::FromPage ? 1 : settings.previewPage;
    m_page->setValue(settings.page > 0 ? settings.page : firstChoice);
    auto* pages = new QVBoxLayout;
    pages->addWidget(all);
    pages->addWidget(one);
    pages->addWidget(from);
    pages->addWidget(m_page);
    form->addRow(tr("Pages:"), pages);

    m_resolution = new QSpinBox(this);
    m_resolution->setRange(MinExportResolution, MaxExportResolution);
    m_resolution->setSuffix(tr(" dpi"));
    m_resolution->setValue(std::clamp(settings.resolution, MinExportResolution, MaxExportResolution));
    form->addRow(tr("Resolution:"), m_resolution);

    m_openAfter = new QCheckBox(tr("Open the file after the export"), this);
    m_openAfter->setChecked(settings.openAfter);
    form->addRow(m_openAfter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ReportExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportExportDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &ReportExportDialog::browse);
    connect(m_format, &QComboBox::currentIndexChanged, this, &ReportExportDialog::formatChanged);
    connect(m_range, &QButtonGroup::idClicked, this, &ReportExportDialog::updateStates);
    // Called once here, so the enabled widgets match the starting choice before the user clicks.
    updateStates();
}

ExportSettings ReportExportDialog::settings() const
{
    ExportSettings chosen = m_settings;
    chosen.fileName = m_file->text().trimmed();
    chosen.format = m_format->currentData().toString();
    chosen.range = m_range->checkedId();
    // All pages stores page 0, so resolveExportPages never reads a leftover spin-box value.
    chosen.page = chosen.range == ExportSettings::AllPages ? 0 : m_page->value();
    chosen.resolution = m_resolution->value();
    chosen.openAfter = m_openAfter->isChecked();
    return chosen;
}

// Runs the checks that exportReport would run, while the dialog is still open: an empty name, the
// page range, and existing targets. Returning without QDialog::accept leaves the dialog open for a
// correction. At most five existing names are listed, followed by "..." when there are more. With
// overwrite off the export cannot go ahead; with it on the user must answer Yes.
void ReportExportDialog::accept()
{
    const ExportSettings chosen = settings();
    if (chosen.fileName.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), tr("Please enter the name of the file to write."));
        return;
    }
    int from = 0;
    int to = 0;
    QString error;
    if (!resolveExportPages(chosen, from, to, error)) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    QStringList existing;
    for (const QString& target : exportTargets(chosen, from, to)) {
        if (QFileInfo::exists(target))
            existing << QDir::toNativeSeparators(target);
    }
    if (!existing.isEmpty()) {
        const QString list = existing.mid(0, 5).join(QLatin1Char('\n')) + (existing.size() > 5 ? QStringLiteral("\n...") : QString());
        if (!chosen.overwrite) {
            QMessageBox::warning(this, windowTitle(), tr("These files exist already and are not replaced:\n%1").arg(list));
            return;
        }
        if (QMessageBox::question(this, windowTitle(), tr("Replace these files?\n%1").arg(list)) != QMessageBox::Yes)
            return;
    }
    QDialog::accept();
}

void ReportExportDialog::browse()
{
    const bool png = m_format->currentData().toString() == QLatin1String("PNG");
    const QString pdfFilter = tr("PDF document (*.pdf)");
    const QString pngFilter = tr("PNG pictures (*.png)");
    // The selected filter starts at the current format and is read back after the dialog closes.
    QString filter = png ? pngFilter : pdfFilter;
    // Replacing is confirmed once, when the dialog is confirmed.
    const QString name = QFileDialog::getSaveFileName(this, windowTitle(), m_file->text(), pdfFilter + QStringLiteral(";;") + pngFilter,
                                                      &filter, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return;
    m_file->setText(name);
    // PNG if the user picked the PNG filter or typed a name ending in ".png" in any case; PDF
    // otherwise.
    const bool pngChosen = filter == pngFilter || QFileInfo(name).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    m_format->setCurrentIndex(m_format->findData(pngChosen ? QStringLiteral("PNG") : QStringLiteral("PDF")));
}

// Switching to PNG turns "a.pdf" or "a.PDF" into "a.png". "a.txt" becomes "a.txt.png", and "a"
// becomes "a.png". Only a pdf or png extension is replaced.
void ReportExportDialog::formatChanged()
{
    // The file's extension follows the format.
    const QString suffix = m_format->currentData().toString().toLower();
    const QString name = m_file->text().trimmed();
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        const QString old = info.suffix().toLower();
        if (old == QLatin1String("pdf") || old == QLatin1String("png"))
            m_file->setText(name.left(name.size() - old.size()) + suffix);
        else if (old != suffix)
            m_file->setText(name + QLatin1Char('.') + suffix);
    }
    updateStates();
}

void ReportExportDialog::updateStates()
{
    // The page box is used only by the one-page and from-page choices.
    m_page->setEnabled(m_range->checkedId() != ExportSettings::AllPages);
    m_resolution->setEnabled(m_format->currentData().toString() == QLatin1String("PNG"));
}

namespace {

bool realPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // exec() blocks in a modal loop; true only when the user accepted.
    return dialog.exec() == QDialog::Accepted;
}

bool realPageSetupDialog(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool realExportDialog(Report&, ExportSettings& settings, QWidget* parent)
{
    ReportExportDialog dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

// The three hooks are function-local statics, shared by every Report in the process, so replacing
// one changes it for all reports.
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

ExportSettingsDialogProvider& exportProvider()
{
    static ExportSettingsDialogProvider provider = realExportDialog;
    return provider;
}

// The name the export dialog proposes: beside the report file with its
// name, else the report's "Name" in the home folder.
QString proposedExportName(const Report& report, const QString& format)
{
    // Any format other than PNG, including an empty one, gives ".pdf".
    const QString suffix = format == QLatin1String("PNG") ? QStringLiteral(".png") : QStringLiteral(".pdf");
    if (!report.FileName().isEmpty()) {
        const QFileInfo file(report.FileName());
        // "sales.v2.rpt" gives "sales.v2.pdf" in the same folder.
        return file.dir().filePath(file.completeBaseName() + suffix);
    }
    QString name = report.GetProperty(QStringLiteral("Name")).toString().trimmed();
    // Slashes are replaced, so the name cannot point into another folder. An empty name, or one
    // that starts with a dot, becomes "report": "../x" turns into ".._x" and so into "report.pdf".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("report");
    return QDir::home().filePath(name + suffix);
}

// Paper size codes of the report for the sizes a page-setup dialog offers.
int paperCode(QPageSize::PageSizeId id)
{
    // The page-setup paper mapped to the report's PageSize code; any size without its own case
    // gets 9.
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

// The older hook chooses only the file name; the rest of the settings stay
// as the caller gave them.
void Report::setExportDialogProvider(ExportDialogProvider provider)
{
    if (!provider) {
        exportProvider() = realExportDialog;
        return;
    }
    // The older hook is given a normalized format, PDF when none was set. An empty file name from
    // it counts as the user cancelling.
    exportProvider() = [provider = std::move(provider)](Report& report, ExportSettings& settings, QWidget* parent) {
        QString format = settings.format;
        if (!normalizeExportFormat(format) || format.isEmpty())
            format = QStringLiteral("PDF");
        const QString fileName = provider(report, format, parent);
        if (fileName.isEmpty())
            return false;
        settings.fileName = fileName;
        return true;
    };
}

void Report::setExportSettingsDialogProvider(ExportSettingsDialogProvider provider)
{
    exportProvider() = provider ? std::move(provider) : ExportSettingsDialogProvider(realExportDialog);
}

// Mode 1 prints fromPage..toPage, where 0 means the first or the last page. Mode 2 prints only
// PreviewPage, clamped to 1..count. Argument errors are raised before any layout. m_writing stays
// set until every return through the scope guard.
bool Report::PrintOut(int fromPage, bool showDialog, int toPage, int copies, bool collate, int mode)
{
    if (mode != 1 && mode != 2) {
        raiseError(errSaveFailed, tr("The print mode %1 is unknown: 1 a range of pages, 2 the page of the preview.").arg(mode));
        return false;
    }
    if (fromPage < 0 || toPage < 0) {
        raiseError(errSaveFailed, tr("The page numbers %1 to %2 are no pages.").arg(fromPage).arg(toPage));
        return false;
    }
    if (isRendering()) {
        raiseError(errSaveFailed, tr("The report is being laid out or written; print it when that is done."));
        return false;
    }
    RenderRun run(*this);
    ReportRenderer& pages = renderer(true);
    if (pages.cancelled())
        return false; // told by the layout
    // These pages stay in force through the dialog and the output.
    m_writing = true;
    const auto writing = qScopeGuard([this] { m_writing = false; });
    const int count = pages.pageCount();
    if (mode == 2) {
        fromPage = std::clamp(m_props->read(ObjectKind::Report, QStringLiteral("PreviewPage")).toInt(), 1, std::max(1, count));
        toPage = fromPage;
    }
    QPrinter printer(QPrinter::HighResolution);
    const QString printerName = m_props->read(ObjectKind::Report, QStringLiteral("PrinterName")).toString();
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    // Duplex value 2 is long side, 3 is short side, and any other value means none.
    switch (m_props->read(ObjectKind::Report, QStringLiteral("Duplex")).toInt()) {
    case 2: printer.setDuplex(QPrinter::DuplexLongSide); break;
    case 3: printer.setDuplex(QPrinter::DuplexShortSide); break;
    default: printer.setDuplex(QPrinter::DuplexNone); break;
    }
    printer.setDocName(GetProperty(QStringLiteral("Name")).toString());
    printer.setCopyCount(std::max(1, copies));
    printer.setCollateCopies(collate);
    // With 10 pages: 0..0 shows 1..10 but keeps the printer's default range. 3..20 shows 3..10 as
    // a chosen page range. If first > last, for example from 12, no range is set on the printer.
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(toPage, count) : count;
    if (count > 0 && first <= last) {
        printer.setFromTo(first, last);
        // A range given by the caller shows as the dialog's chosen range.
        if (fromPage > 0 || toPage > 0)
            printer.setPrintRange(QPrinter::PageRange);
    }
    if (showDialog) {
        if (!printProvider()(printer, QApplication::activeWindow()))
            return false;
        // A range chosen in the dialog replaces the caller's. All pages resets both to 0. Any
        // other choice keeps the caller's values.
        if (printer.printRange() == QPrinter::PageRange) {
            fromPage = printer.fromPage();
            toPage = printer.toPage();
        } else if (printer.printRange() == QPrinter::AllPages) {
            fromPage = 0;
            toPage = 0;
        }
    } else if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid()) {
        raiseError(errSaveFailed, tr("There is no printer to print on."));
        return false;
    }
    QString error;
    m_runClock.start(); // the dialog's time is the user's
    const bool ok = printPages(pages, printer, fromPage, toPage, error);
    reportRenderErrors();
    if (!ok)
        raiseError(m_cancelRequested ? errCancelled : errSaveFailed, error);
    return ok;
}

bool Report::Export(const QString& format, const QString& fileName, const QString& options, bool showDialog, int range,
                    bool openAfter, int page, bool overwrite, bool refresh)
{
    ExportSettings settings;
    settings.format = format;
    settings.fileName = fileName;
    settings.range = range;
    settings.page = page;
    settings.openAfter = openAfter;
    settings.overwrite = overwrite;
    // The PDF title is the Description, or the Name when Description is empty; a Title option
    // parsed below replaces it.
    settings.title = GetProperty(QStringLiteral("Description")).toString();
    if (settings.title.isEmpty())
        settings.title = GetProperty(QStringLiteral("Name")).toString();
    // What the caller got wrong is told before any dialog or layout.
    const auto checkArguments = [&](QString& error) {
        if (!normalizeExportFormat(settings.format)) {
            error = tr("The export format \"%1\" is unknown; PDF and PNG are offered.").arg(format);
            return false;
        }
        if (!parseExportOptions(options, settings, error))
            return false;
        // The range is checked here as well, so a bad argument fails before the dialog opens or
        // any layout starts.
        if (range < ExportSettings::AllPages || range > ExportSettings::FromPage || page < 0) {
            error = tr("The page range %1 with page %2 is unknown: 1 all pages, 2 one page, 3 from a page to the last.").arg(range).arg(page);
            return false;
        }
        // An empty name is allowed only with the dialog, which proposes one.
        if (!showDialog && fileName.trimmed().isEmpty()) {
            error = tr("The export has no file name.");
            return false;
        }
        return true;
    };
    QString error;
    if (!checkArguments(error)) {
        raiseError(errSaveFailed, error);
        return false;
    }
    if (isRendering()) {
        raiseError(errSaveFailed, tr("The report is being laid out or written; export it when that is done."));
        return false;
    }
    RenderRun run(*this);
    // The report is laid out again when the caller asks for it, when there is no renderer yet, or
    // when the renderer does not read the current source.
    ReportRenderer& pages = renderer(refresh || !m_renderer || !m_renderer->readsCurrentSource());
    if (pages.cancelled())
        return false; // told by the layout
    // These pages stay in force through the dialog and the output.
    m_writing = true;
    const auto writing = qScopeGuard([this] { m_writing = false; });
    settings.pageCount = pages.pageCount();
    // Passed on unclamped; resolveExportPages and the dialog clamp it into 1..pageCount.
    settings.previewPage = m_props->read(ObjectKind::Report, QStringLiteral("PreviewPage")).toInt();
    if (showDialog) {
        if (settings.fileName.trimmed().isEmpty())
            settings.fileName = proposedExportName(*this, settings.format.isEmpty() ? QStringLiteral("PDF") : settings.format);
        if (!exportProvider()(*this, settings, QApplication::activeWindow()))
            return false;
    }
    m_runClock.start(); // the dialog's time is the user's
    const bool ok = exportReport(pages, settings, error);
    reportRenderErrors();
    if (!ok) {
        raiseError(m_cancelRequested ? errCancelled : errSaveFailed, error);
        return false;
    }
    // Opening the file is honoured only after a dialog. The pages are resolved again to rebuild
    // the target names, and the first target is opened; for several PNG pages that is the first
    // page's picture.
    if (showDialog && settings.openAfter) {
        int from = 0;
        int to = 0;
        QString ignored;
        resolveExportPages(settings, from, to, ignored);
        // exportReport worked on its own copy, so this copy's format may still be empty and is
        // settled from the extension in the same way.
        if (settings.format.isEmpty())
            settings.format = QFileInfo(settings.fileName).suffix().toUpper() == QLatin1String("PNG") ? QStringLiteral("PNG") : QStringLiteral("PDF");
        QDesktopServices::openUrl(QUrl::fromLocalFile(exportTargets(settings, from, to).value(0)));
    }
    return true;
}

// Loads the printer with the report's paper in points (twips/20, smaller side as the width),
// orientation 2 as landscape, and the margins. FuzzyMatch lets a size close to a named paper be
// shown under that name. If the dialog is not accepted, no property changes. Otherwise everything
// is written back as twips, points * 20 rounded: a 36-point margin becomes 720.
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
    // Sizes that paperCode does not list are stored as 9, while PaperWidth and PaperHeight keep
    // the exact size.
    SetProperty(QStringLiteral("PageSize"), QVariant::fromValue<qint16>(qint16(paperCode(layout.pageSize().id()))));
    SetProperty(QStringLiteral("PaperWidth"), double(std::lround(paper.width() * 20)));
    SetProperty(QStringLiteral("PaperHeight"), double(std::lround(paper.height() * 20)));
    SetProperty(QStringLiteral("LeftMargin"), twips(margins.left()));
    SetProperty(QStringLiteral("TopMargin"), twips(margins.top()));
    SetProperty(QStringLiteral("RightMargin"), twips(margins.right()));
    SetProperty(QStringLiteral("BottomMargin"), twips(margins.bottom()));
}

} // namespace engine
