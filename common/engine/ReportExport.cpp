#include "common/engine/ReportExport.h"

#include "common/engine/ReportRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace engine {

namespace {

QPageSize pageSizeOf(const ReportRenderer& renderer)
{
    const QSize twips = renderer.pageSize();
    // Portrait size with the orientation set apart, as printers expect.
    const QSizeF points(std::min(twips.width(), twips.height()) / 20.0, std::max(twips.width(), twips.height()) / 20.0);
    return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

QPageLayout::Orientation orientationOf(const ReportRenderer& renderer)
{
    return renderer.pageSize().width() > renderer.pageSize().height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

bool pageRange(ReportRenderer& renderer, int& from, int& to, QString& error)
{
    const int count = renderer.pageCount();
    from = from <= 0 ? 1 : from;
    to = to <= 0 ? count : std::min(to, count);
    if (count == 0 || from > to) {
        error = QObject::tr("There are no pages to write.");
        return false;
    }
    return true;
}

// Paints the pages onto a paged device whose page starts at the paper corner.
bool paintPages(ReportRenderer& renderer, QPagedPaintDevice& device, QPainter& painter, int from, int to, double dpi)
{
    for (int page = from; page <= to; ++page) {
        if (page > from && !device.newPage())
            return false;
        paintPage(painter, renderer.page(page), dpi / 1440.0);
    }
    return true;
}

} // namespace

bool exportPdf(ReportRenderer& renderer, const QString& fileName, int fromPage, int toPage, const QString& title, QString& error)
{
    if (!pageRange(renderer, fromPage, toPage, error))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QObject::tr("\"%1\" cannot be written: %2").arg(fileName, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tabulon"));
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(pageSizeOf(renderer), orientationOf(renderer), QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = QObject::tr("The PDF file \"%1\" cannot be started.").arg(fileName);
            file.cancelWriting();
            return false;
        }
        const bool ok = paintPages(renderer, writer, painter, fromPage, toPage, writer.resolution());
        painter.end();
        if (!ok) {
            error = QObject::tr("The PDF file \"%1\" cannot be completed.").arg(fileName);
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        error = QObject::tr("\"%1\" cannot be written: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool exportPng(ReportRenderer& renderer, const QString& fileName, int fromPage, int toPage, int dpi, QString& error)
{
    if (!pageRange(renderer, fromPage, toPage, error))
        return false;
    const QFileInfo info(fileName);
    const bool single = renderer.pageCount() == 1;
    const QSize twips = renderer.pageSize();
    const double scale = dpi / 1440.0;
    for (int page = fromPage; page <= toPage; ++page) {
        QImage image(int(twips.width() * scale), int(twips.height() * scale), QImage::Format_RGB32);
        image.setDotsPerMeterX(int(dpi / 0.0254));
        image.setDotsPerMeterY(int(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintPage(painter, renderer.page(page), scale);
        }
        const QString target = single ? fileName : info.dir().filePath(QStringLiteral("%1-%2.png").arg(info.completeBaseName()).arg(page));
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            error = QObject::tr("\"%1\" cannot be written: %2").arg(target, file.errorString());
            return false;
        }
    }
    return true;
}

bool printPages(ReportRenderer& renderer, QPrinter& printer, int fromPage, int toPage, QString& error)
{
    if (!pageRange(renderer, fromPage, toPage, error))
        return false;
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(pageSizeOf(renderer), orientationOf(renderer), QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QObject::tr("The printer \"%1\" cannot be used.").arg(printer.printerName());
        return false;
    }
    const bool ok = paintPages(renderer, printer, painter, fromPage, toPage, printer.resolution());
    painter.end();
    if (!ok)
        error = QObject::tr("The printer stopped before the last page.");
    return ok;
}

} // namespace engine
