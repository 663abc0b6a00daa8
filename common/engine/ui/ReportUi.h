#pragma once
// The engine's front end in a program with windows: the connection, export,
// print and page-setup dialogs, the progress window with its Cancel button,
// the preview widget, the paper bins of the installed printers and the
// message box. The program installs it once at its start (ReportUi::install).

#include "common/engine/ReportFrontEnd.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class QPrinter;
class QProgressDialog;
class QWidget;

namespace engine {

// The print and page-setup dialogs (tests replace them): they set up the
// printer and answer whether the user confirmed.
using PrintDialogProvider = std::function<bool(QPrinter& printer, QWidget* parent)>;
using PageSetupDialogProvider = std::function<bool(QPrinter& printer, QWidget* parent)>;

class ReportUi final : public ReportFrontEnd {
public:
    // Makes this the engine's front end; again is harmless.
    static void install();

    std::optional<ConnectionChoice> chooseConnection(Report& report) override;
    bool chooseExport(Report& report, ExportSettings& settings) override;
    bool choosePageLayout(Report& report, QPageLayout& layout) override;
    PrintResult print(Report& report, ReportRenderer& pages, PrintJob& job, QString& error) override;
    void showProgress(Report& report, RenderProgress& progress) override;
    void endProgress(Report& report) override;
    void setBusy(bool busy) override;
    ReportPreviewView* createPreview(Report& report, QObject* host, bool embedded) override;
    QStringList paperBins(const QString& printerName) override;
    void showMessage(qint32 number, const QString& description) override;

    // An empty hook puts the real dialog back.
    static void setPrintDialogProvider(PrintDialogProvider provider);
    static void setPageSetupDialogProvider(PageSetupDialogProvider provider);

private:
    ReportUi() = default;
    // The progress window of each report whose work shows progress.
    QHash<const Report*, QPointer<QProgressDialog>> m_progress;
    // Whether to open the file after an export, as the user last chose it in
    // the export dialog; until then the caller's wish.
    std::optional<bool> m_openAfterChoice;
};

} // namespace engine
