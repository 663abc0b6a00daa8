// Report members of printing, export and page setup. The dialogs and the
// printer are the front end's, behind hooks that tests replace so that no
// test waits on a modal dialog.

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportFrontEnd.h"
#include "common/engine/ReportRenderer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QScopeGuard>
#include <QUrl>

#include <cmath>
#include <optional>

namespace engine {

namespace {

ExportSettingsDialogProvider& exportProvider()
{
    static ExportSettingsDialogProvider provider;
    return provider;
}

// The export dialog of the hook, else of the front end; without either the
// dialog counts as cancelled.
bool chooseExport(Report& report, ExportSettings& settings)
{
    if (exportProvider())
        return exportProvider()(report, settings);
    if (ReportFrontEnd* frontEnd = ReportEngine::frontEnd())
        return frontEnd->chooseExport(report, settings);
    return false;
}

// The name the export dialog proposes: beside the report file with its
// name, else the report's "Name" in the home folder.
QString proposedExportName(const Report& report, const QString& format)
{
    const QString suffix = format == QLatin1String("PNG") ? QStringLiteral(".png") : QStringLiteral(".pdf");
    if (!report.FileName().isEmpty()) {
        const QFileInfo file(report.FileName());
        return file.dir().filePath(file.completeBaseName() + suffix);
    }
    QString name = report.GetProperty(QStringLiteral("Name")).toString().trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("report");
    return QDir::home().filePath(name + suffix);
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

// A paper's size in twips from the unit it is defined in: A5 is 148 x 210 mm
// (8391 x 11906 twips), where its size in whole points would give 8400 x 11900.
QSizeF paperTwips(const QPageSize& paper)
{
    const QSizeF size = paper.definitionSize();
    switch (paper.definitionUnits()) {
    case QPageSize::Millimeter: return size * (1440 / 25.4);
    case QPageSize::Inch: return size * 1440;
    case QPageSize::Point: return size * 20;
    default: return paper.size(QPageSize::Point) * 20;
    }
}

// Twips in one unit a page layout gives its margins in.
double marginTwipsPerUnit(QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter: return 1440 / 25.4;
    case QPageLayout::Inch: return 1440;
    case QPageLayout::Pica: return 240;
    case QPageLayout::Didot: return 0.375 * 1440 / 25.4; // as Qt defines it
    case QPageLayout::Cicero: return 4.5 * 1440 / 25.4;
    case QPageLayout::Point:
    default: return 20;
    }
}

} // namespace

// The older hook chooses only the file name; the rest of the settings stay
// as the caller gave them.
void Report::setExportDialogProvider(ExportDialogProvider provider)
{
    if (!provider) {
        exportProvider() = nullptr;
        return;
    }
    exportProvider() = [provider = std::move(provider)](Report& report, ExportSettings& settings) {
        QString format = settings.format;
        if (!normalizeExportFormat(format) || format.isEmpty())
            format = QStringLiteral("PDF");
        const QString fileName = provider(report, format);
        if (fileName.isEmpty())
            return false;
        settings.fileName = fileName;
        return true;
    };
}

void Report::setExportSettingsDialogProvider(ExportSettingsDialogProvider provider)
{
    exportProvider() = std::move(provider);
}

bool Report::PrintOut(int fromPage, bool showDialog, int toPage, int copies, bool collate, int mode)
{
    if (!mayHandOn())
        return false;
    if (mode != 1 && mode != 2) {
        raiseError(errOutputFailed, tr("The print mode %1 is unknown: 1 a range of pages, 2 the page of the preview.").arg(mode));
        return false;
    }
    if (fromPage < 0 || toPage < 0) {
        raiseError(errOutputFailed, tr("The page numbers %1 to %2 are no pages.").arg(fromPage).arg(toPage));
        return false;
    }
    if (isRendering()) {
        raiseError(errOutputFailed, tr("The report is being laid out or written; print it when that is done."));
        return false;
    }
    RenderRun run(*this);
    // What the pages lack is told once the user confirmed the print.
    std::optional<HeldRenderErrors> held(std::in_place, *this);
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
    ReportFrontEnd* frontEnd = ReportEngine::frontEnd();
    if (!frontEnd) {
        raiseError(errOutputFailed, tr("There is no printer to print on."));
        return false;
    }
    PrintJob job;
    job.printerName = m_props->read(ObjectKind::Report, QStringLiteral("PrinterName")).toString();
    job.duplex = m_props->read(ObjectKind::Report, QStringLiteral("Duplex")).toInt();
    job.documentName = GetProperty(QStringLiteral("Name")).toString();
    job.copies = std::max(1, copies);
    job.collate = collate;
    job.fromPage = fromPage;
    job.toPage = toPage;
    job.pageCount = count;
    job.showDialog = showDialog;
    job.outputStarts = [this] { m_runClock.start(); };
    QString error;
    pages.beginDrawRun(RenderProgress::Stage::Output);
    const ReportFrontEnd::PrintResult result = frontEnd->print(*this, pages, job, error);
    pages.endDrawRun();
    held.reset();
    if (result == ReportFrontEnd::PrintResult::Cancelled)
        return false;
    reportRenderErrors();
    if (result == ReportFrontEnd::PrintResult::Failed) {
        raiseError(m_cancelRequested ? errCancelled : errOutputFailed, error);
        return false;
    }
    return true;
}

bool Report::Export(const QString& format, const QString& fileName, const QString& options, bool showDialog, int range,
                    bool openAfter, int page, bool overwrite, bool refresh)
{
    if (!mayHandOn())
        return false;
    ExportSettings settings;
    settings.format = format;
    settings.fileName = fileName;
    settings.range = range;
    settings.page = page;
    settings.openAfter = openAfter;
    settings.overwrite = overwrite;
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
        if (range < ExportSettings::AllPages || range > ExportSettings::FromPage || page < 0) {
            error = tr("The page range %1 with page %2 is unknown: 1 all pages, 2 one page, 3 from a page to the last.").arg(range).arg(page);
            return false;
        }
        if (!showDialog && fileName.trimmed().isEmpty()) {
            error = tr("The export has no file name.");
            return false;
        }
        return true;
    };
    QString error;
    if (!checkArguments(error)) {
        raiseError(errOutputFailed, error);
        return false;
    }
    if (isRendering()) {
        raiseError(errOutputFailed, tr("The report is being laid out or written; export it when that is done."));
        return false;
    }
    RenderRun run(*this);
    // What the pages lack is told once the user chose where they go.
    std::optional<HeldRenderErrors> held(std::in_place, *this);
    // The pages a preview shows of the report as it is now are written as
    // they are: no second layout of what the user sees.
    const bool relayout = (refresh && !previewPagesCurrent()) || !m_renderer || !m_renderer->readsCurrentSource();
    ReportRenderer& pages = renderer(relayout);
    if (pages.cancelled())
        return false; // told by the layout
    // Kept pages are drawn anew, as a repaint draws them: a picture file
    // changed since is read again, and what the pages meet is told for
    // this export.
    if (!relayout) {
        pages.refreshItems();
        forgetToldRenderErrors();
        if (ReportPreviewView* preview = previewView())
            preview->repaintPage();
    }
    // These pages stay in force through the dialog and the output.
    m_writing = true;
    const auto writing = qScopeGuard([this] { m_writing = false; });
    settings.pageCount = pages.pageCount();
    settings.previewPage = m_props->read(ObjectKind::Report, QStringLiteral("PreviewPage")).toInt();
    if (showDialog) {
        if (settings.fileName.trimmed().isEmpty())
            settings.fileName = proposedExportName(*this, settings.format.isEmpty() ? QStringLiteral("PDF") : settings.format);
        if (!chooseExport(*this, settings))
            return false;
    }
    held.reset();
    m_runClock.start(); // the dialog's time is the user's
    // Values are worked out while the pages are drawn: there, too, the
    // export hears the progress window's cancel.
    pages.beginDrawRun(RenderProgress::Stage::Output);
    const bool ok = exportReport(pages, settings, error);
    pages.endDrawRun();
    reportRenderErrors();
    if (!ok) {
        raiseError(m_cancelRequested ? errCancelled : errOutputFailed, error);
        return false;
    }
    if (showDialog && settings.openAfter) {
        int from = 0;
        int to = 0;
        QString ignored;
        resolveExportPages(settings, from, to, ignored);
        if (settings.format.isEmpty())
            settings.format = QFileInfo(settings.fileName).suffix().toUpper() == QLatin1String("PNG") ? QStringLiteral("PNG") : QStringLiteral("PDF");
        QDesktopServices::openUrl(QUrl::fromLocalFile(exportTargets(settings, from, to).value(0)));
    }
    return true;
}

void Report::PageSetup(bool& ok)
{
    ok = false;
    if (!mayHandOn())
        return;
    ReportFrontEnd* frontEnd = ReportEngine::frontEnd();
    if (!frontEnd)
        return;
    const auto [width, height] = pageSize();
    const bool landscape = m_props->read(ObjectKind::Report, QStringLiteral("PageOrientation")).toInt() == 2;
    const QSizeF portrait(std::min(width, height) / 20.0, std::max(width, height) / 20.0);
    const auto margin = [this](const char* name) { return m_props->read(ObjectKind::Report, QString::fromLatin1(name)).toInt() / 20.0; };
    QPageLayout layout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(margin("LeftMargin"), margin("TopMargin"), margin("RightMargin"), margin("BottomMargin")),
                       QPageLayout::Point);
    const QPageLayout offered = layout;
    ok = frontEnd->choosePageLayout(*this, layout);
    if (!ok)
        return;
    // Only what the user changed is written. The dialog shows whole points,
    // so a value within half a point of the one offered is the same value
    // and keeps its exact twips.
    const auto same = [](double chosen, double before) { return std::abs(chosen - before) < 0.5; };
    const auto twips = [](double points) { return QVariant::fromValue<qint32>(qint32(std::lround(points * 20))); };
    bool changed = false;
    if (layout.orientation() != offered.orientation()) {
        SetProperty(QStringLiteral("PageOrientation"), QVariant::fromValue<qint16>(layout.orientation() == QPageLayout::Landscape ? 2 : 1));
        changed = true;
    }
    const QSizeF paper = layout.pageSize().size(QPageSize::Point);
    const QSizeF paperBefore = offered.pageSize().size(QPageSize::Point);
    if (layout.pageSize().id() != offered.pageSize().id() || !same(paper.width(), paperBefore.width())
        || !same(paper.height(), paperBefore.height())) {
        SetProperty(QStringLiteral("PageSize"), QVariant::fromValue<qint16>(qint16(paperCode(layout.pageSize().id()))));
        const QSizeF twips = paperTwips(layout.pageSize());
        SetProperty(QStringLiteral("PaperWidth"), double(std::lround(twips.width())));
        SetProperty(QStringLiteral("PaperHeight"), double(std::lround(twips.height())));
        changed = true;
    }
    // The margins are read in the unit they were typed in: asked in points,
    // the layout rounds 15 mm to 43 points (860 twips instead of 850).
    // A margin is unchanged when it is what the dialog showed for the one
    // offered: whole points, or two decimals of the other units. Anything
    // within half of that step keeps its exact twips, and 15.1 mm over 15 mm
    // is a change although it is less than half a point.
    const double twipsPerUnit = marginTwipsPerUnit(layout.units());
    const QMarginsF margins = layout.margins();
    const QMarginsF marginsBefore = offered.margins(layout.units());
    const double shownStep = layout.units() == QPageLayout::Point ? 1 : 0.01;
    const auto sameMargin = [shownStep](double chosen, double before) { return std::abs(chosen - before) < shownStep * 0.51; };
    const struct {
        const char* name;
        double chosen;
        double before;
    } sides[] = {{"LeftMargin", margins.left(), marginsBefore.left()},
                 {"TopMargin", margins.top(), marginsBefore.top()},
                 {"RightMargin", margins.right(), marginsBefore.right()},
                 {"BottomMargin", margins.bottom(), marginsBefore.bottom()}};
    for (const auto& side : sides) {
        if (!sameMargin(side.chosen, side.before)) {
            SetProperty(QString::fromLatin1(side.name), twips(side.chosen * twipsPerUnit / 20));
            changed = true;
        }
    }
    // The pages laid out before show the old page: what is shown is built anew.
    if (changed)
        SetProperty(QStringLiteral("NeedRefresh"), true);
}

} // namespace engine
