// The front end's progress window: shown over the report's preview (else
// the active window) while a long layout or output runs, with a Cancel
// button that stops the work; and the busy pointer of a long read.

#include "common/engine/ui/ReportUi.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace engine {
namespace {

// A count wider than any the window tells in practice.
constexpr int WideCount = 9999999;

// The width the window's texts are given: the widest of them with wide
// counts, in the language shown, within three quarters of the screen.
int labelWidth(const QProgressDialog& dialog)
{
    const QFontMetrics metrics(dialog.font());
    int width = 0;
    for (const QString& text :
         {QObject::tr("Reading the records: %1 so far").arg(WideCount),
          QObject::tr("Opening the report: %1 pictures read so far").arg(WideCount),
          QObject::tr("Laying out the report: %1 pages so far").arg(WideCount),
          QObject::tr("Writing page %1 of %2").arg(WideCount).arg(WideCount)})
        width = std::max(width, metrics.horizontalAdvance(text));
    if (const QScreen* screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    return width;
}

// The text shown within the width the window was given: a longer one is
// elided rather than widening the window under the user's pointer.
void setLabel(QProgressDialog& dialog, const QString& text)
{
    const int room = dialog.width() - 2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog);
    dialog.setLabelText(QFontMetrics(dialog.font()).elidedText(text, Qt::ElideRight, std::max(room, 1)));
}

} // namespace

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
        // The window keeps one width while its texts change, so its Cancel
        // button stays where it was.
        const int room = labelWidth(*dialog);
        const int margin = dialog->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, dialog);
        dialog->setFixedWidth(std::max(dialog->sizeHint().width(), room + 2 * margin));
        window = dialog;
        dialog->show();
    }
    QProgressDialog* dialog = window.data();
    if (progress.stage == RenderProgress::Stage::Layout && progress.records >= 0) {
        setLabel(*dialog, QObject::tr("Reading the records: %1 so far").arg(progress.records));
        dialog->setRange(0, 0);
    } else if (progress.stage == RenderProgress::Stage::Open) {
        setLabel(*dialog, QObject::tr("Opening the report: %1 pictures read so far").arg(progress.pages));
        dialog->setRange(0, 0);
    } else if (progress.stage == RenderProgress::Stage::Layout) {
        setLabel(*dialog, QObject::tr("Laying out the report: %1 pages so far").arg(progress.pages));
        dialog->setRange(0, 0);
    } else {
        setLabel(*dialog, QObject::tr("Writing page %1 of %2").arg(progress.pages + 1).arg(progress.total));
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
