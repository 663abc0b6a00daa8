#pragma once
// Writing a rendered report: PDF through QPdfWriter, PNG pictures of the
// pages, and the parts any paged device (a printer) is written with.

#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

namespace engine {

class ReportRenderer;

// What one export writes. Report::Export fills it from its arguments, the
// export dialog lets the user change it, exportReport() carries it out.
struct ExportSettings {
    // Which pages: all, one page, or one page and all after it.
    enum Range { AllPages = 1, OnePage = 2, FromPage = 3 };

    QString format;   // "PDF" or "PNG"; "" takes the file's extension (else PDF)
    QString fileName; // PNG: the file of a single page, else "<name>-<page>.png" beside it
    int range = AllPages;
    int page = 0;     // OnePage: that page, 0 the preview's; FromPage: the first, 0 page 1
    int resolution = 150; // PNG dots per inch
    QString title;    // PDF document title
    bool openAfter = false; // open the written file in the desktop's viewer
    bool overwrite = true;  // False: an existing target stops the export
    // Facts for the dialog; not chosen in it.
    int pageCount = 0;
    int previewPage = 1;
};

// Lowest and highest PNG resolution an export accepts.
inline constexpr int MinExportResolution = 36;
inline constexpr int MaxExportResolution = 1200;
// The most pixels a picture export makes of a page (a gigabyte of picture):
// the largest paper at 150 dpi would take several.
inline constexpr qint64 MaxExportPixels = 256LL * 1024 * 1024;

// "PDF"/"PNG" (any case, blanks ignored); "" stays "". False for any other.
bool normalizeExportFormat(QString& format);
// The options text of Report::Export: "name=value" pairs separated by ";",
// names in any case: "Resolution" (PNG dots per inch, 36..1200) and "Title"
// (PDF title). An unknown name or a bad value is an error, not ignored.
bool parseExportOptions(const QString& options, ExportSettings& settings, QString& error);
// First and last page the settings ask for, checked against pageCount.
bool resolveExportPages(const ExportSettings& settings, int& from, int& to, QString& error);
// The files an export of pages from..to writes.
QStringList exportTargets(const ExportSettings& settings, int from, int to);
// Checks the settings (format, name, folder, pages, existing files) and
// writes the pages; nothing is written when a check fails, and a failed or
// cancelled write leaves no part of the export behind. The writers below
// tell the renderer's progress handler (ReportRenderer::progress) before
// each page, which may cancel them.
bool exportReport(ReportRenderer& renderer, ExportSettings settings, QString& error);

// Pages fromPage..toPage (1-based; 0 means the first / the last).
// The PDF is written to a temporary file that replaces `fileName` only when
// complete. False and an error text on failure.
bool exportPdf(ReportRenderer& renderer, const QString& fileName, int fromPage, int toPage, const QString& title, QString& error);
// One PNG per page at `dpi`: `fileName` itself for a single page, else
// "<name>-<page>.png" beside it. A page of more than MaxExportPixels is an
// error naming the bound; the handler is heard while each picture is
// filled, painted and written. All pages are written to temporary files
// first and renamed into place only when every page was written.
bool exportPng(ReportRenderer& renderer, const QString& fileName, int fromPage, int toPage, int dpi, QString& error);

// For paged devices: the report's paper without margins (portrait size,
// the orientation set apart, as printers expect).
QPageLayout pageLayoutOf(const ReportRenderer& renderer);
// fromPage..toPage (1-based; 0 the first / the last) checked against the
// pages there are; false and an error text when there is nothing to write.
bool outputPageRange(ReportRenderer& renderer, int& fromPage, int& toPage, QString& error);
enum class Painted { All, Failed, Cancelled };
// Paints the pages onto a paged device whose page starts at the paper
// corner, at `dpi` device pixels an inch, telling the renderer's progress
// handler before each page.
Painted paintPages(ReportRenderer& renderer, QPagedPaintDevice& device, QPainter& painter, int from, int to, double dpi);
// The error text of an output that was cancelled.
QString outputCancelledText();

} // namespace engine
