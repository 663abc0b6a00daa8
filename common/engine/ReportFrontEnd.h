#pragma once
// What the engine asks of the program's user interface: its dialogs, the
// progress window, the preview, the printer and the message box. The engine
// UI library provides the program's (engine::ReportUi), installed with
// ReportEngine::setFrontEnd. A process without one runs unattended: a dialog
// counts as cancelled, no progress or preview shows, no printer is known and
// messages go to the log.

#include "common/engine/Report.h"

#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace engine {

class ReportRenderer;
struct ExportSettings;

// A view that shows the laid-out pages of one report (Report::ShowPreview).
class ReportPreviewView {
public:
    virtual ~ReportPreviewView() = default;
    // The object whose end is the view's end (its host may delete it).
    virtual QObject* viewObject() = 0;
    // Clamped to the pages there are; writes the report's "PreviewPage".
    virtual void showPage(int page) = 0;
    // The pages were laid out anew.
    virtual void pagesChanged() = 0;
    // Draws the page shown anew.
    virtual void repaintPage() = 0;
    // Takes the whole of its host (embedded views).
    virtual void fitToHost() = 0;
    virtual void reveal() = 0;
    // The report is done with the view: it shows nothing more and goes
    // once control is back in the event loop (a close may come from inside
    // the view's own handlers).
    virtual void discard() = 0;
};

// A print of a report's pages as Report::PrintOut sets it up; the print
// dialog may choose another printer and other pages.
struct PrintJob {
    QString printerName; // "" the default printer
    int duplex = 1;      // the report's "Duplex": 2 long side, 3 short side, else none
    QString documentName;
    int copies = 1;
    bool collate = true;
    int fromPage = 0; // 1-based; 0 the first / the last page
    int toPage = 0;
    int pageCount = 0;
    bool showDialog = true;
    // Called once the output begins, after any dialog: the dialog's time is
    // the user's, not the work's.
    std::function<void()> outputStarts;
};

class ReportFrontEnd {
public:
    virtual ~ReportFrontEnd() = default;

    // The connection dialog, started from the report's "Connection" and
    // "RecordSource"; nullopt when cancelled.
    virtual std::optional<ConnectionChoice> chooseConnection(Report& report) = 0;
    // The export dialog, started from `settings`; false when cancelled.
    virtual bool chooseExport(Report& report, ExportSettings& settings) = 0;
    // The page-setup dialog, started from the report's page; false when cancelled.
    virtual bool choosePageLayout(Report& report, QPageLayout& layout) = 0;

    enum class PrintResult { Printed, Cancelled, Failed };
    // Sets up the printer of `job` (through the print dialog when asked)
    // and prints the pages on it. Failed with the reason in `error`;
    // Cancelled when the dialog was.
    virtual PrintResult print(Report& report, ReportRenderer& pages, PrintJob& job, QString& error) = 0;

    // A long layout or output has come this far; may set progress.cancel.
    // Called once the work has run Report::ProgressDelayMs, now and then.
    virtual void showProgress(Report& report, RenderProgress& progress) = 0;
    // The work that showed progress has ended.
    virtual void endProgress(Report& report) = 0;

    // A read of records has run ReportData::BusyPointerDelayMs: the busy
    // pointer shows (true) until the read ends (false), whether it
    // succeeded, failed or was stopped.
    virtual void setBusy(bool busy) = 0;

    // A new preview of the report inside `host` (embedded) or in a window
    // of its own; nullptr when the host cannot hold one.
    virtual ReportPreviewView* createPreview(Report& report, QObject* host, bool embedded) = 0;

    // The paper bins of a printer ("" the default printer); none for a
    // printer that is not installed.
    virtual QStringList paperBins(const QString& printerName) = 0;

    // An engine error nobody handled, with "ShowErrorMessages" on.
    virtual void showMessage(qint32 number, const QString& description) = 0;
};

} // namespace engine
