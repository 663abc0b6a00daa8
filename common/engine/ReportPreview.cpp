// Report members of the preview and of expressions: the embedded preview
// that follows its host widget, its rebuilds and repaints, and Evaluate.

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportPaperBins.h"
#include "common/engine/ReportPreviewWidget.h"
#include "common/engine/ReportRenderer.h"

#include <QApplication>
#include <QComboBox>
#include <QPrinterInfo>
#include <QProgressDialog>

#include <algorithm>

namespace engine {

namespace {

// Qt offers no paper-bin list on this platform; an installed printer has its
// automatic feed, a missing printer no bin at all.
QStringList paperBins(const QString& printerName)
{
    if (std::optional<QStringList> provided = providedPaperBins(printerName))
        return *provided;
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return {};
    return {QObject::tr("Automatic")};
}

RenderProgressHandler& progressHandler()
{
    static RenderProgressHandler handler;
    return handler;
}

} // namespace

Report::RenderRun::RenderRun(Report& report)
    : m_report(report)
{
    if (m_report.m_renderRuns++ == 0) {
        m_report.m_runClock.start();
        m_report.m_cancelRequested = false;
    }
}

Report::RenderRun::~RenderRun()
{
    if (--m_report.m_renderRuns > 0)
        return;
    if (m_report.m_progressDialog)
        delete m_report.m_progressDialog.data();
    if (m_report.m_closePending)
        m_report.deleteLater();
}

bool Report::closeWhenIdle()
{
    if (m_renderRuns == 0)
        return false;
    m_closePending = true;
    return true;
}

void Report::setRenderProgressHandler(RenderProgressHandler handler)
{
    progressHandler() = std::move(handler);
}

void Report::reportProgress(RenderProgress& progress)
{
    if (progressHandler())
        progressHandler()(*this, progress);
    else
        showProgress(progress);
    m_cancelRequested = m_cancelRequested || progress.cancel || m_closePending;
    progress.cancel = m_cancelRequested;
}

void Report::showProgress(RenderProgress& progress)
{
    // Only a program with windows shows one, and only for work that lasts.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || m_runClock.elapsed() < ProgressDelayMs)
        return;
    if (m_progressDialog && m_progressShown.isValid() && m_progressShown.elapsed() < 100)
        return;
    if (!m_progressDialog) {
        QWidget* parent = m_preview ? m_preview->window() : QApplication::activeWindow();
        auto* dialog = new QProgressDialog(parent);
        dialog->setObjectName(QStringLiteral("ReportProgress"));
        dialog->setWindowTitle(GetProperty(QStringLiteral("Name")).toString());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        dialog->setMinimumDuration(0);
        dialog->setCancelButtonText(tr("Cancel"));
        m_progressDialog = dialog;
        dialog->show();
    }
    QProgressDialog* dialog = m_progressDialog.data();
    if (progress.stage == RenderProgress::Stage::Layout && progress.records >= 0) {
        dialog->setLabelText(tr("Reading the records: %1 so far").arg(progress.records));
        dialog->setRange(0, 0);
    } else if (progress.stage == RenderProgress::Stage::Layout) {
        dialog->setLabelText(tr("Laying out the report: %1 pages so far").arg(progress.pages));
        dialog->setRange(0, 0);
    } else {
        dialog->setLabelText(tr("Writing page %1 of %2").arg(progress.pages + 1).arg(progress.total));
        dialog->setRange(0, std::max(1, progress.total));
        dialog->setValue(std::min(progress.pages, progress.total));
    }
    // The window's own events, and the Cancel button's.
    QCoreApplication::processEvents();
    m_progressShown.start();
    if (!m_progressDialog || m_progressDialog->wasCanceled())
        progress.cancel = true;
}

ReportRenderer& Report::renderer(bool rebuild)
{
    if (m_renderer && !rebuild)
        return *m_renderer;
    // Asked while a layout or output of this report runs: the pages in
    // force (none yet, when this is the first layout) serve until it ends.
    if (isRendering()) {
        if (!m_renderer)
            m_renderer = std::make_unique<ReportRenderer>(*this);
        return *m_renderer;
    }
    RenderRun run(*this);
    auto laidOut = std::make_unique<ReportRenderer>(*this);
    laidOut->setProgressHandler([this](RenderProgress& progress) { reportProgress(progress); });
    QString error;
    m_layingOut = true;
    const bool ok = laidOut->layout(error);
    m_layingOut = false;
    m_renderer = std::move(laidOut);
    m_reportedRenderErrors = 0;
    if (!ok)
        raiseError(m_renderer->cancelled() ? errCancelled : errRecordSourceFailed, error);
    m_renderer->page(1); // the page shown first; its expression errors are told now
    reportRenderErrors();
    // A preview on show follows the new pages (a print or export rebuilds too).
    if (m_preview)
        m_preview->pagesChanged();
    return *m_renderer;
}

void Report::reportRenderErrors()
{
    // A status text per new error, not one per page that repeats it.
    if (!m_renderer)
        return;
    const QStringList& errors = m_renderer->errors();
    for (qsizetype i = m_reportedRenderErrors; i < errors.size(); ++i) {
        const qint32 number = m_renderer->errorNumber(i);
        raiseError(number, number == errStatus ? tr("Expression error in %1").arg(errors.at(i)) : errors.at(i));
    }
    m_reportedRenderErrors = errors.size();
}

ReportControls* Report::previewSelection(std::vector<ReportControl*> controls)
{
    if (!m_previewSelection)
        m_previewSelection = new ReportControls(this);
    m_previewSelection->assign(std::move(controls));
    return m_previewSelection;
}

void Report::ShowPreview(QWidget* host, bool embedded)
{
    if (m_preview)
        return;
    auto* preview = new ReportPreviewWidget(this, embedded ? host : nullptr);
    if (!embedded) {
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
        preview->resize(900, 1000);
    }
    m_preview = preview;
    const int page = m_props->read(ObjectKind::Report, QStringLiteral("PreviewPage")).toInt();
    renderer();
    preview->showPage(page);
    ResizePreview();
    preview->show();
}

void Report::ClosePreview(bool cancel)
{
    Q_UNUSED(cancel);
    if (!m_preview)
        return;
    ReportPreviewWidget* preview = m_preview.data();
    m_preview = nullptr;
    // The close may come from inside the preview's own click handler.
    preview->detach();
    preview->setParent(nullptr);
    preview->deleteLater();
}

void Report::RebuildPreview()
{
    renderer(true);
    if (!m_preview)
        return;
    m_preview->showPage(m_props->read(ObjectKind::Report, QStringLiteral("PageAfterRefresh")).toInt());
    m_preview->pagesChanged();
}

void Report::RepaintPreview()
{
    if (!m_preview)
        return;
    renderer().refreshItems();
    m_preview->showPage(m_props->read(ObjectKind::Report, QStringLiteral("PageAfterRefresh")).toInt());
    m_preview->update();
}

void Report::ResizePreview()
{
    if (m_preview && m_preview->parentWidget())
        m_preview->setGeometry(m_preview->parentWidget()->rect());
}

bool Report::PreviewVisible() const
{
    return m_preview != nullptr;
}

QVariant Report::Evaluate(const QString& expression, QString& errorText) const
{
    // The records of the last layout when there is one (no new read of the
    // data for each check), else a renderer of its own.
    if (m_renderer && m_renderer->readsCurrentSource())
        return m_renderer->evaluate(expression, errorText);
    ReportRenderer renderer(const_cast<Report&>(*this));
    return renderer.evaluate(expression, errorText);
}

QString Report::PaperBinName(int index) const
{
    const QStringList bins = paperBins(m_props->read(ObjectKind::Report, QStringLiteral("PrinterName")).toString());
    return index >= 0 && index < bins.size() ? bins.at(index) : QString();
}

void Report::FillPaperBins(QComboBox* combo, const QString& printerName, int selected, bool clear) const
{
    if (!combo)
        return;
    if (clear)
        combo->clear();
    const QString printer = printerName.isEmpty() ? m_props->read(ObjectKind::Report, QStringLiteral("PrinterName")).toString() : printerName;
    combo->addItems(paperBins(printer));
    if (selected >= 0 && selected < combo->count())
        combo->setCurrentIndex(selected);
}

} // namespace engine
