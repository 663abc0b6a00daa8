// The front end's progress window: shown over the report's preview (else
// the active window) while a long layout or output runs, with a Cancel
// button that stops the work; and the busy pointer of a long read.

#include "common/engine/ui/ReportUi.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>

#include <algorithm>

namespace engine {

void ReportUi::showProgress(Report& report, RenderProgress& progress)
{
    // Only a program with windows shows one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QPointer<QProgressDialog>& window = m_progress[&report];
    if (!window) {
        ReportPreviewView* preview = report.previewView();
        auto* previewWidget = preview ? qobject_cast<QWidget*>(preview->viewObject()) : nullptr;
        auto* dialog = new QProgressDialog(previewWidget ? previewWidget->window() : QApplication::activeWindow());
        dialog->setObjectName(QStringLiteral("ReportProgress"));
        dialog->setWindowTitle(report.GetProperty(QStringLiteral("Name")).toString());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        dialog->setMinimumDuration(0);
        dialog->setCancelButtonText(QObject::tr("Cancel"));
        window = dialog;
        dialog->show();
    }
    QProgressDialog* dialog = window.data();
    if (progress.stage == RenderProgress::Stage::Layout && progress.records >= 0) {
        dialog->setLabelText(QObject::tr("Reading the records: %1 so far").arg(progress.records));
        dialog->setRange(0, 0);
    } else if (progress.stage == RenderProgress::Stage::Open) {
        dialog->setLabelText(QObject::tr("Opening the report: %1 pictures read so far").arg(progress.pages));
        dialog->setRange(0, 0);
    } else if (progress.stage == RenderProgress::Stage::Layout) {
        dialog->setLabelText(QObject::tr("Laying out the report: %1 pages so far").arg(progress.pages));
        dialog->setRange(0, 0);
    } else {
        dialog->setLabelText(QObject::tr("Writing page %1 of %2").arg(progress.pages + 1).arg(progress.total));
        dialog->setRange(0, std::max(1, progress.total));
        dialog->setValue(std::min(progress.pages, progress.total));
    }
    // The window's own events, and the Cancel button's.
    QCoreApplication::processEvents();
    // The hash may have changed while events ran: ask it again.
    const QPointer<QProgressDialog> shown = m_progress.value(&report);
    if (!shown || shown->wasCanceled())
        progress.cancel = true;
}

void ReportUi::endProgress(Report& report)
{
    if (const QPointer<QProgressDialog> window = m_progress.take(&report))
        delete window.data();
}

void ReportUi::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace engine
