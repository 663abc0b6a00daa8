// The front end's dialogs of the connection and of export, its preview and
// its message box; printing and the progress window have files of their own.

#include "common/engine/ui/ReportUi.h"

#include "common/engine/ReportEngine.h"
#include "common/engine/ui/ConnectDialog.h"
#include "common/engine/ui/PaperBins.h"
#include "common/engine/ui/ReportExportDialog.h"
#include "common/engine/ui/ReportPreviewWidget.h"

#include <QApplication>
#include <QMessageBox>

namespace engine {

void ReportUi::install()
{
    // Kept for the life of the process, as the engine is.
    static ReportUi* frontEnd = new ReportUi();
    ReportEngine::setFrontEnd(frontEnd);
}

std::optional<ConnectionChoice> ReportUi::chooseConnection(Report& report)
{
    ConnectDialog dialog(QApplication::activeWindow());
    dialog.setChoice({report.ResolvePath(report.GetProperty(QStringLiteral("Connection")).toString()),
                      report.GetProperty(QStringLiteral("RecordSource")).toString()});
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

bool ReportUi::chooseExport(Report&, ExportSettings& settings)
{
    ExportSettings shown = settings;
    if (m_openAfterChoice)
        shown.openAfter = *m_openAfterChoice;
    ReportExportDialog dialog(shown, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    m_openAfterChoice = settings.openAfter;
    return true;
}

ReportPreviewView* ReportUi::createPreview(Report& report, QObject* host, bool embedded)
{
    QWidget* parent = embedded ? qobject_cast<QWidget*>(host) : nullptr;
    if (embedded && host && !parent)
        return nullptr; // only a widget holds the preview
    auto* preview = new ReportPreviewWidget(&report, parent);
    if (!embedded) {
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
        preview->resize(900, 1000);
    }
    return preview;
}

QStringList ReportUi::paperBins(const QString& printerName)
{
    return installedPaperBins(printerName);
}

void ReportUi::showMessage(qint32 number, const QString& description)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::warning(QApplication::activeWindow(), QObject::tr("Report engine"), QStringLiteral("%1 (%2)").arg(description).arg(number));
}

} // namespace engine
