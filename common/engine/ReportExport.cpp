/*
 * Turns a laid-out report into files. exportReport checks the settings, gets the page range from
 * resolveExportPages and the file names from exportTargets, then calls exportPdf or exportPng.
 * Both writers clamp the range again with outputPageRange, because they can also be called
 * directly. They ask the renderer's progress handler before each page and, through a stop
 * callback, while filling, painting and encoding, so a cancel can stop them part way through a
 * page. The PDF goes through a QSaveFile that replaces the target only on commit; PNG pages go to
 * temporary files beside their targets and are renamed into place only after all of them were
 * written.
 */
#include "common/engine/ReportExport.h"

#include "common/engine/SystemErrors.h"

#include "common/engine/PagePng.h"
#include "common/engine/ReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace {

// The names as normalizeExportFormat leaves them: trimmed and upper-cased, so "pdf " from a caller
// compares equal to Pdf.
const QString Pdf = QStringLiteral("PDF");
const QString Png = QStringLiteral("PNG");

// New files get the permissions the user's umask allows, as QSaveFile gives
// them; a replaced file keeps its own.
QFileDevice::Permissions permissionsFor(const QString& target)
{
    // A target that already exists keeps its mode, so the rename in exportPng does not change who
    // may read the replaced picture.
    if (QFileInfo::exists(target))
        return QFile::permissions(target);
    // Computed once per process. If /proc cannot be opened or has no Umask line, 022 is used.
    static const unsigned mask = [] {
        // Read from /proc rather than with umask(), which would change it for a moment.
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                // The value after the six-character prefix is octal, so a line "Umask:\t0027"
                // gives 027.
                if (line.startsWith("Umask:"))
                    return line.mid(6).trimmed().toUInt(nullptr, 8);
            }
        }
        return 022u;
    }();
    // With umask 022, 0666 & ~022 = 0644: the owner may read and write, group and others may only
    // read. The 0666 start means no execute bit is ever set.
    const unsigned mode = 0666u & ~mask;
    QFileDevice::Permissions permissions;
    const std::pair<unsigned, QFileDevice::Permission> bits[] = {
        {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {040, QFileDevice::ReadGroup},
        {020, QFileDevice::WriteGroup}, {04, QFileDevice::ReadOther},    {02, QFileDevice::WriteOther}};
    // Each mode bit that is set adds its Qt flag. Execute bits have no entry in the table, so they
    // never appear in the result.
    for (const auto& [bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}

// Tells the renderer's progress handler how many of the pages are written;
// true when it cancels.
bool outputCancelled(ReportRenderer& renderer, int written, int from, int to)
{
    // Counts are relative to the range. For pages 3..7 the handler hears 0 of 5 before page 3 and
    // 4 of 5 before page 7. A true return from the handler means cancel.
    return renderer.progress(RenderProgress::Stage::Output, written, to - from + 1);
}

// Fills a page picture white some rows at a time, asking `stop` between
// them; false when it said so.
bool fillWhite(QImage& image, const std::function<bool()>& stop)
{
    // Rows per chunk come from the byte budget PngBytesBetweenStops. The result is at least one,
    // so a row wider than the budget still moves the loop forward.
    const qint64 rowsBetweenStops = std::max<qint64>(1, PngBytesBetweenStops / image.bytesPerLine());
    for (int y = 0; y < image.height(); y += int(rowsBetweenStops)) {
        if (stop())
            return false;
        // The last chunk is cut to the rows that are left, so the fill never runs past the bottom
        // of the picture.
        const int rows = int(std::min<qint64>(rowsBetweenStops, image.height() - y));
        // Format_RGB32 has four bytes a pixel, so a row holds bytesPerLine/4 pixels. The rows of a
        // chunk lie one after another, so one fill_n covers the whole chunk.
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), qint64(rows) * image.bytesPerLine() / 4, qRgb(255, 255, 255));
    }
    return true;
}

} // namespace

// A twip is 1/20 point, so a 12240 x 15840 twip page becomes 612 x 792 points. The smaller side is
// always the width and the orientation comes from the renderer's width against its height. A wide
// page is therefore described as portrait paper turned landscape. ExactMatch keeps the size from
// being snapped to a named paper.
QPageLayout pageLayoutOf(const ReportRenderer& renderer)
{
    const QSize twips = renderer.pageSize();
    const QSizeF points(std::min(twips.width(), twips.height()) / 20.0, std::max(twips.width(), twips.height()) / 20.0);
    const QPageLayout::Orientation orientation = twips.width() > twips.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch), orientation, QMarginsF(0, 0, 0, 0));
}

// A from of 0 or less means page 1; a to of 0 or less means the last page; a to past the end is
// cut to the count. From is not clamped. With 10 pages, 0..12 becomes 1..10, and 12..0 becomes
// 12..10, which fails below.
bool outputPageRange(ReportRenderer& renderer, int& from, int& to, QString& error)
{
    const int count = renderer.pageCount();
    from = from <= 0 ? 1 : from;
    to = to <= 0 ? count : std::min(to, count);
    // With no pages, to becomes 0 while from is at least 1. This case is told apart here, before
    // the comparison below would report a missing page.
    if (count == 0) {
        error = QObject::tr("The report has no pages to write.");
        return false;
    }
    if (from > to) {
        error = QObject::tr("The report has %1 pages; there is no page %2.").arg(count).arg(from);
        return false;
    }
    return true;
}

// Qt's PDF writer compresses each page through two work buffers of 16 MB
// and a zlib state that it frees again at the end of the page. glibc hands
// the heap's free top back to the system once it exceeds twice the largest
// block it ever unmapped, 32 MB after the first page: so every page grew the
// heap by those 32 MB and gave them back, at a fault per touched page. A
// block of 24 MB taken and freed once raises that mark to 48 MB (glibc lifts
// it for every larger block unmapped, up to 32 MB), and the pages then reuse
// the same memory. Nothing else about the allocator changes.
void keepPdfPageBuffers()
{
    // The static initialiser runs once per process, so later exports do not repeat the allocation.
    static const bool kept = [] {
        constexpr std::size_t Size = std::size_t(24) << 20;
        // volatile keeps the compiler from removing the malloc/free pair as having no effect.
        void* volatile block = std::malloc(Size);
        std::free(block);
        return true;
    }();
    (void)kept;
}

QString outputCancelledText()
{
    return QObject::tr("The output of the report was cancelled.");
}

// The painter must already be begun on device. Before every page except the first, newPage() is
// called, because the device starts on an open page. There are three cancel points: before each
// page, after renderer.page() if working out the page's values was cancelled, and inside
// PagePainter::paint through the stop callback. Twips are scaled by dpi/1440; at 1200 dpi that is
// 0.8333 device units a twip.
Painted paintPages(ReportRenderer& renderer, QPagedPaintDevice& device, QPainter& painter, int from, int to, double dpi)
{
    PagePainter pages;
    for (int page = from; page <= to; ++page) {
        if (outputCancelled(renderer, page - from, from, to))
            return Painted::Cancelled;
        if (page > from && !device.newPage())
            return Painted::Failed;
        const ReportPage& drawn = renderer.page(page);
        // Cancelled while its values were worked out: the page is cut short.
        if (renderer.drawCancelled())
            return Painted::Cancelled;
        // A page of very many items takes long to paint as well.
        bool stopped = false;
        // The lambda stores the handler's answer, so the loop can tell a cancelled paint from a
        // finished one after paint returns.
        pages.paint(painter, drawn, dpi / 1440.0, [&] { return stopped = outputCancelled(renderer, page - from, from, to); });
        if (stopped)
            return Painted::Cancelled;
    }
    return Painted::All;
}

// The QSaveFile writes elsewhere, and only commit() puts the result in fileName. Every failure
// after open calls cancelWriting, so an existing file is left as it was. errno is cleared before
// open and before commit, so fileErrorText sees only the error of that call.
bool exportPdf(ReportRenderer& renderer, const QString& fileName, int fromPage, int toPage, const QString& title, QString& error)
{
    if (!outputPageRange(renderer, fromPage, toPage, error))
        return false;
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        error = QObject::tr("\"%1\" cannot be written: %2").arg(fileName, fileErrorText(errno, file));
        return false;
    }
    {
        // The writer and painter live in this block, so the writer is gone before commit() and
        // nothing writes into the file afterwards.
        keepPdfPageBuffers();
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tabulon"));
        // 1200 device units an inch. paintPages is given this value and scales twips by 1200/1440.
        writer.setResolution(1200);
        writer.setPageLayout(pageLayoutOf(renderer));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = QObject::tr("The PDF file \"%1\" cannot be started.").arg(fileName);
            file.cancelWriting();
            return false;
        }
        const Painted painted = paintPages(renderer, writer, painter, fromPage, toPage, writer.resolution());
        painter.end();
        // Failed can only come from newPage() refusing a page; Cancelled comes from the progress
        // handler or the renderer.
        if (painted != Painted::All) {
            error = painted == Painted::Cancelled ? outputCancelledText() : QObject::tr("The PDF file \"%1\" cannot be completed.").arg(fileName);
            file.cancelWriting();
            return false;
        }
    }
    errno = 0;
    if (!file.commit()) {
        error = QObject::tr("\"%1\" cannot be written: %2").arg(fileName, fileErrorText(errno, file));
        return false;
    }
    return true;
}

// A 12240 x 15840 twip page at 150 dpi scales by 150/1440, giving a 1275 x 1650 picture. The
// folder check is repeated here because this function can be called without exportReport.
bool exportPng(ReportRenderer& renderer, const QString& fileName, int fromPage, int toPage, int dpi, QString& error)
{
    if (!outputPageRange(renderer, fromPage, toPage, error))
        return false;
    ExportSettings settings;
    settings.format = Png;
    settings.fileName = fileName;
    const QStringList targets = exportTargets(settings, fromPage, toPage);
    for (const QString& target : targets) {
        if (QFileInfo(target).isDir()) {
            error = QObject::tr("\"%1\" is a folder, not a file.").arg(target);
            return false;
        }
    }
    const QSize twips = renderer.pageSize();
    const double scale = dpi / 1440.0;
    const QSize pixels(int(twips.width() * scale), int(twips.height() * scale));
    // A picture of the largest paper at a high resolution would take
    // gigabytes: the bound is told before anything is made.
    if (const qint64 count = qint64(pixels.width()) * pixels.height(); count > MaxExportPixels) {
        // The pixel count grows with the square of the resolution, hence the square root. A page
        // of 400 million pixels at 1200 dpi gives 1200 * sqrt(268435456/400000000) ≈ 983 dpi. The
        // result is never below MinExportResolution.
        const int fitting = std::max(MinExportResolution, int(dpi * std::sqrt(double(MaxExportPixels) / double(count))));
        error = QObject::tr("A page at %1 dpi would be a picture of %2 x %3 pixels, more than the %4 million pixels a picture "
                            "export makes of a page. Choose %5 dpi or less.")
                    .arg(dpi)
                    .arg(pixels.width())
                    .arg(pixels.height())
                    .arg(MaxExportPixels / 1000000)
                    .arg(fitting);
        return false;
    }
    // Every page goes to a temporary file beside its target first, so a
    // failure on any page leaves neither a part of the pages nor a
    // half-written picture behind (the temporary files remove themselves).
    std::vector<std::unique_ptr<QTemporaryFile>> written;
    PagePainter pages;
    for (int page = fromPage; page <= toPage; ++page) {
        if (outputCancelled(renderer, page - fromPage, fromPage, toPage)) {
            error = outputCancelledText();
            return false;
        }
        const QString& target = targets.at(page - fromPage);
        // A new picture is allocated for each page and freed at the end of the loop. isNull()
        // reports an allocation that failed.
        QImage image(pixels, QImage::Format_RGB32);
        if (image.isNull()) {
            error = QObject::tr("Page %1 is too large for a picture at %2 dpi.").arg(page).arg(dpi);
            return false;
        }
        // PNG stores density per metre; at 150 dpi, 150/0.0254 = 5905.5, truncated to 5905.
        image.setDotsPerMeterX(int(dpi / 0.0254));
        image.setDotsPerMeterY(int(dpi / 0.0254));
        // The same page count is reported on every call, so the handler sees the current page as
        // not yet done while it is polled.
        const auto stop = [&] { return outputCancelled(renderer, page - fromPage, fromPage, toPage); };
        // Filled, painted and written with the progress handler heard all along.
        if (!fillWhite(image, stop)) {
            error = outputCancelledText();
            return false;
        }
        const ReportPage& drawn = renderer.page(page);
        if (renderer.drawCancelled()) {
            error = outputCancelledText();
            return false;
        }
        bool stopped = false;
        {
            QPainter painter(&image);
            pages.paint(painter, drawn, scale, [&] { return stopped = stop(); });
        }
        if (stopped) {
            error = outputCancelledText();
            return false;
        }
        auto file = std::make_unique<QTemporaryFile>(QFileInfo(target).dir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(target).fileName())));
        errno = 0;
        // If open fails, the writer is not called and the failure is reported with the errno that
        // open left.
        const PngWritten png = file->open() ? writePagePng(image, *file, stop) : PngWritten::Failed;
        if (png == PngWritten::Stopped) {
            error = outputCancelledText();
            return false;
        }
        // flush() makes errors in buffered data show up here, under this target's name.
        if (png != PngWritten::Written || !file->flush()) {
            error = QObject::tr("\"%1\" cannot be written: %2").arg(target, fileErrorText(errno, *file));
            return false;
        }
        file->close();
        // Keeping the QTemporaryFile keeps its file on disk. Any early return destroys the vector,
        // and with it every page written so far.
        written.push_back(std::move(file));
    }
    // Renames start only after every page was written; they run in page order.
    for (size_t i = 0; i < written.size(); ++i) {
        QTemporaryFile& file = *written[i];
        const QString& target = targets.at(qsizetype(i));
        // Permissions are set before the rename, so the picture never appears under its final name
        // with the temporary file's mode.
        file.setPermissions(permissionsFor(target));
        // rename() replaces an existing picture in one step.
        if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
            error = QObject::tr("\"%1\" cannot be written: %2").arg(target, systemErrorText(errno));
            return false;
        }
        // After the rename the temporary name no longer exists. Auto-removal is turned off so that
        // destroying the object leaves the placed picture alone.
        file.setAutoRemove(false);
    }
    return true;
}

// Blank input becomes "", which leaves the choice to the file's extension later. On false the
// argument is not changed, so callers can still quote what was given.
bool normalizeExportFormat(QString& format)
{
    const QString kind = format.trimmed().toUpper();
    if (!kind.isEmpty() && kind != Pdf && kind != Png)
        return false;
    format = kind;
    return true;
}

bool parseExportOptions(const QString& options, ExportSettings& settings, QString& error)
{
    // SkipEmptyParts drops ";;" and the check below drops parts made only of blanks, so "Title=x;
    // ;" is one option.
    for (const QString& part : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        // Only the first "=" splits a part, so "Title=a=b" gives the title "a=b".
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString name = part.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : part.mid(equals + 1).trimmed();
        if (equals < 0) {
            error = QObject::tr("The export option \"%1\" has no value (name=value).").arg(part.trimmed());
            return false;
        }
        // Names may repeat; the last value given wins.
        if (name.compare(QLatin1String("Resolution"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int dpi = value.toInt(&ok);
            if (!ok || dpi < MinExportResolution || dpi > MaxExportResolution) {
                error = QObject::tr("The export resolution \"%1\" is not a whole number from %2 to %3.").arg(value).arg(MinExportResolution).arg(MaxExportResolution);
                return false;
            }
            settings.resolution = dpi;
        } else if (name.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0) {
            settings.title = value;
        } else {
            error = QObject::tr("The export option \"%1\" is unknown; Resolution and Title are offered.").arg(name);
            return false;
        }
    }
    return true;
}

// With 10 pages: OnePage with page 0 and preview page 14 gives 10..10. FromPage with page 4 gives
// 4..10. FromPage with page 12 sets from to 12 and fails at the last check. Page numbers above the
// count are caught only by that check.
bool resolveExportPages(const ExportSettings& settings, int& from, int& to, QString& error)
{
    const int count = settings.pageCount;
    if (settings.range < ExportSettings::AllPages || settings.range > ExportSettings::FromPage) {
        error = QObject::tr("The page range %1 is unknown: 1 all pages, 2 one page, 3 from a page to the last.").arg(settings.range);
        return false;
    }
    if (settings.page < 0) {
        error = QObject::tr("The page number %1 is not a page.").arg(settings.page);
        return false;
    }
    if (count <= 0) {
        error = QObject::tr("The report has no pages to write.");
        return false;
    }
    switch (settings.range) {
    case ExportSettings::OnePage:
        // Page 0 means the preview's page, clamped to 1..count.
        from = settings.page > 0 ? settings.page : std::clamp(settings.previewPage, 1, count);
        to = from;
        break;
    case ExportSettings::FromPage:
        from = settings.page > 0 ? settings.page : 1;
        to = count;
        break;
    default:
        from = 1;
        to = count;
        break;
    }
    if (from > count) {
        error = QObject::tr("The report has %1 pages; there is no page %2.").arg(count).arg(from);
        return false;
    }
    return true;
}

// A PDF or a single page goes to fileName itself. Several PNG pages become
// "<completeBaseName>-<page>.png" in the same folder: "out/sales.v2.png" for pages 2..3 gives
// "out/sales.v2-2.png" and "out/sales.v2-3.png". An empty or unknown format counts as not PNG
// here, so callers settle the format first.
QStringList exportTargets(const ExportSettings& settings, int from, int to)
{
    QString format = settings.format;
    normalizeExportFormat(format);
    if (format != Png || from == to)
        return {settings.fileName};
    const QFileInfo info(settings.fileName);
    QStringList targets;
    for (int page = from; page <= to; ++page)
        targets << info.dir().filePath(QStringLiteral("%1-%2.png").arg(info.completeBaseName()).arg(page));
    return targets;
}

// settings is a copy, so the format and pageCount can be filled in without touching the caller's
// values. The checks run in order: format, name, format from the extension, PNG resolution,
// folder, pages, targets. Only then is anything written.
bool exportReport(ReportRenderer& renderer, ExportSettings settings, QString& error)
{
    const QString givenFormat = settings.format;
    if (!normalizeExportFormat(settings.format)) {
        error = QObject::tr("The export format \"%1\" is unknown; PDF and PNG are offered.").arg(givenFormat);
        return false;
    }
    if (settings.fileName.trimmed().isEmpty()) {
        error = QObject::tr("The export has no file name.");
        return false;
    }
    // An empty format becomes PNG for a ".png" extension in any case, and PDF for any other
    // extension or none.
    if (settings.format.isEmpty())
        settings.format = QFileInfo(settings.fileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? Png : Pdf;
    if (settings.format == Png && (settings.resolution < MinExportResolution || settings.resolution > MaxExportResolution)) {
        error = QObject::tr("The export resolution \"%1\" is not a whole number from %2 to %3.").arg(settings.resolution).arg(MinExportResolution).arg(MaxExportResolution);
        return false;
    }
    // The folder is the absolute path of the file's directory, so a relative name is checked
    // against the current directory.
    const QFileInfo folder(QFileInfo(settings.fileName).absolutePath());
    if (!folder.isDir()) {
        error = QObject::tr("The folder \"%1\" does not exist.").arg(folder.filePath());
        return false;
    }
    if (!folder.isWritable()) {
        error = QObject::tr("The folder \"%1\" cannot be written to.").arg(folder.filePath());
        return false;
    }
    settings.pageCount = renderer.pageCount();
    int from = 0;
    int to = 0;
    if (!resolveExportPages(settings, from, to, error))
        return false;
    for (const QString& target : exportTargets(settings, from, to)) {
        const QFileInfo info(target);
        if (info.isDir()) {
            error = QObject::tr("\"%1\" is a folder, not a file.").arg(target);
            return false;
        }
        // With overwrite off, any single existing target stops the whole export before a page is
        // written.
        if (info.exists() && !settings.overwrite) {
            error = QObject::tr("\"%1\" exists already; the export does not replace it.").arg(target);
            return false;
        }
    }
    return settings.format == Pdf ? exportPdf(renderer, settings.fileName, from, to, settings.title, error)
                                  : exportPng(renderer, settings.fileName, from, to, settings.resolution, error);
}

} // namespace engine
