// Report members of the preview, of the progress of long work and of
// expressions: the preview the front end shows for the report, its rebuilds
// and repaints, the progress of layouts and outputs, and Evaluate.

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportFrontEnd.h"
#include "common/engine/ReportExpressionParser.h"
#include "common/engine/ReportRenderer.h"

#include <QMetaObject>

#include <utility>

namespace engine {

namespace {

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
    if (m_report.m_progressShown.isValid()) {
        m_report.m_progressShown.invalidate();
        if (ReportFrontEnd* frontEnd = ReportEngine::frontEnd())
            frontEnd->endProgress(m_report);
    }
    // The preview asked for its page while the run drew another: it shows it now.
    if (m_report.m_renderer && m_report.m_renderer->takeRefusedPage()) {
        if (ReportPreviewView* preview = m_report.previewView())
            preview->repaintPage();
    }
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
    if (progressHandler()) {
        progressHandler()(*this, progress);
    } else if (ReportFrontEnd* frontEnd = ReportEngine::frontEnd()) {
        // Only work that lasts shows progress, and the window is told at
        // most every 100 ms.
        const bool due = m_runClock.elapsed() >= ProgressDelayMs && !(m_progressShown.isValid() && m_progressShown.elapsed() < 100);
        if (due) {
            frontEnd->showProgress(*this, progress);
            m_progressShown.start();
        }
    }
    m_cancelRequested = m_cancelRequested || progress.cancel || m_closePending;
    progress.cancel = m_cancelRequested;
}

ReportRenderer& Report::renderer(bool rebuild)
{
    if (m_renderer && !rebuild)
        return *m_renderer;
    // Asked while a layout or output of this report runs: the pages in
    // force (none yet, when this is the first layout) serve until it ends.
    if (isRendering()) {
        if (!m_renderer)
            m_renderer = makeRenderer();
        return *m_renderer;
    }
    RenderRun run(*this);
    auto laidOut = makeRenderer();
    laidOut->setProgressHandler([this](RenderProgress& progress) { reportProgress(progress); });
    QString error;
    m_layingOut = true;
    const bool ok = laidOut->layout(error);
    m_layingOut = false;
    m_renderer = std::move(laidOut);
    // These pages follow every change made so far.
    m_props->write(ObjectKind::Report, QStringLiteral("NeedRefresh"), false);
    m_editsAtLayout = m_edits;
    forgetToldRenderErrors();
    if (!ok)
        raiseError(m_renderer->failureNumber(), error);
    // The page shown first; its expression errors are told now. Its values
    // may take long: the run goes on while it is drawn (the report counts as
    // laid out until then), shows its progress and may be cancelled.
    if (ok) {
        m_layingOut = true;
        m_renderer->beginDrawRun(RenderProgress::Stage::Layout);
        m_renderer->page(1);
        const bool cancelled = m_renderer->drawCancelled();
        m_renderer->endDrawRun();
        m_layingOut = false;
        if (cancelled) {
            m_renderer->dropCancelledPages();
            raiseError(errCancelled, layoutCancelledText());
        }
    }
    reportRenderErrors();
    // A preview on show follows the new pages (a print or export rebuilds too).
    if (ReportPreviewView* preview = previewView())
        preview->pagesChanged();
    return *m_renderer;
}

void Report::reportRenderErrors()
{
    m_renderErrorsPending = false;
    if (m_renderErrorsHeld > 0)
        return;
    // Each error once per layout or drawing run, not once per page that
    // meets it again.
    if (!m_renderer)
        return;
    const QStringList& errors = m_renderer->errors();
    // The pictures a run could not show are read in one warning, not in a
    // box for each.
    QStringList pictures;
    for (qsizetype i = 0; i < errors.size(); ++i) {
        const qint32 number = m_renderer->errorNumber(i);
        const QString key = QString::number(number) + QLatin1Char(' ') + errors.at(i);
        if (m_toldRenderErrors.contains(key))
            continue;
        m_toldRenderErrors.insert(key);
        if (number == errPicturesNotShown)
            pictures << errors.at(i);
        else
            raiseError(number, number == errStatus ? tr("Expression error in %1").arg(errors.at(i)) : errors.at(i));
    }
    if (!pictures.isEmpty())
        raiseError(errPicturesNotShown, pictures.join(QLatin1Char('\n')));
}

std::unique_ptr<ReportRenderer> Report::makeRenderer()
{
    auto made = std::make_unique<ReportRenderer>(*this);
    // A page the preview paints meets its errors inside a paint: they are
    // told after it, once control is back in the event loop.
    made->setErrorHandler([this] {
        if (std::exchange(m_renderErrorsPending, true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            if (m_renderErrorsPending)
                reportRenderErrors();
        }, Qt::QueuedConnection);
    });
    return made;
}

bool Report::previewPagesCurrent() const
{
    return previewView() && m_renderer && m_renderer->failureNumber() == 0 && !m_renderer->cancelled() && m_renderer->pageCount() > 0
        && m_renderer->readsCurrentSource() && m_edits == m_editsAtLayout
        && !m_props->read(ObjectKind::Report, QStringLiteral("NeedRefresh")).toBool();
}

ReportControls* Report::previewSelection(std::vector<ReportControl*> controls)
{
    if (!m_previewSelection)
        m_previewSelection = new ReportControls(this);
    m_previewSelection->assign(std::move(controls));
    return m_previewSelection;
}

ReportPreviewView* Report::previewView() const
{
    return m_previewObject ? m_previewView : nullptr;
}

void Report::ShowPreview(QObject* host, bool embedded)
{
    ReportFrontEnd* frontEnd = ReportEngine::frontEnd();
    if (previewView() || !mayHandOn() || !frontEnd)
        return;
    // A layout that was cancelled or failed kept no pages: asking for the
    // preview again is asking for the layout again. Judged before the view
    // is made, whose first look lays out a report that has no pages yet.
    const bool noPagesKept = m_renderer && m_renderer->failureNumber() != 0;
    ReportPreviewView* preview = frontEnd->createPreview(*this, host, embedded);
    if (!preview)
        return;
    m_previewView = preview;
    m_previewObject = preview->viewObject();
    const int page = m_props->read(ObjectKind::Report, QStringLiteral("PreviewPage")).toInt();
    // Pages laid out before a change that asked for it (a new page setup)
    // are built anew; kept pages are drawn again, as a repaint draws them,
    // so that changes made while no preview was shown appear.
    // Pages read from rows changed since are laid out again as well.
    const bool keptPages = m_renderer && !noPagesKept && m_renderer->dataUnchanged()
        && !m_props->read(ObjectKind::Report, QStringLiteral("NeedRefresh")).toBool();
    ReportRenderer& pages = renderer(!keptPages);
    const bool redrawn = keptPages && !isRendering();
    if (redrawn)
        pages.refreshItems();
    preview->showPage(page);
    // Kept pages were told of when they were laid out (by a print or an
    // export, perhaps long ago): the preview that shows them tells again
    // what they lack, as a new layout would.
    if (redrawn) {
        forgetToldRenderErrors();
        reportRenderErrors();
    }
    ResizePreview();
    preview->reveal();
}

void Report::ClosePreview(bool cancel)
{
    Q_UNUSED(cancel);
    ReportPreviewView* preview = previewView();
    m_previewObject = nullptr;
    m_previewView = nullptr;
    if (preview)
        preview->discard();
}

void Report::RebuildPreview()
{
    renderer(true);
    ReportPreviewView* preview = previewView();
    if (!preview)
        return;
    preview->showPage(m_props->read(ObjectKind::Report, QStringLiteral("PageAfterRefresh")).toInt());
    preview->pagesChanged();
}

void Report::RepaintPreview()
{
    ReportPreviewView* preview = previewView();
    if (!preview)
        return;
    renderer().refreshItems();
    preview->showPage(m_props->read(ObjectKind::Report, QStringLiteral("PageAfterRefresh")).toInt());
    preview->repaintPage();
}

void Report::ResizePreview()
{
    if (ReportPreviewView* preview = previewView())
        preview->fitToHost();
}

bool Report::PreviewVisible() const
{
    return previewView() != nullptr;
}

QVariant Report::Evaluate(const QString& expression, QString& errorText, int section, const QString& control) const
{
    const ReportControl* as = control.isEmpty() ? nullptr : m_controls->Item(control);
    if (as)
        section = as->sectionType();
    // The records of the last layout when there is one (no new read of the
    // data for each check), else a renderer of its own.
    if (section < 0 && m_renderer && m_renderer->readsCurrentSource())
        return m_renderer->evaluate(expression, errorText);
    ReportRenderer renderer(const_cast<Report&>(*this));
    // The page count is known once the pages are, and where a band prints
    // (its record and page) as well: as the print shows them, after the
    // changes made since the last layout.
    QString parseError;
    const auto parsed = expr::Expression::parse(expression, parseError);
    if (section >= 0 || (parsed && parsed->usesPageCount())) {
        QString layoutError;
        renderer.layout(layoutError);
    }
    return renderer.evaluate(expression, errorText, section, as);
}

} // namespace engine
