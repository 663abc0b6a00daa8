#pragma once
// Writing a rendered report: PDF through QPdfWriter, PNG pictures of the
// pages, and any QPrinter (a real printer or a PDF file).

#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace engine {

class ReportRenderer;

// Pages fromPage..toPage (1-based; 0 means the first / the last).
// The PDF is written to a temporary file that replaces `fileName` only when
// complete. False and an error text on failure.
bool exportPdf(ReportRenderer& renderer, const QString& fileName, int fromPage, int toPage, const QString& title, QString& error);
// One PNG per page at `dpi`: `fileName` itself for a one-page report, else
// "<name>-<page>.png" beside it.
bool exportPng(ReportRenderer& renderer, const QString& fileName, int fromPage, int toPage, int dpi, QString& error);
bool printPages(ReportRenderer& renderer, QPrinter& printer, int fromPage, int toPage, QString& error);

} // namespace engine
