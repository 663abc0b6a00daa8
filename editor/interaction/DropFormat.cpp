/*
 * Decides what data dragged in from another program becomes when it is dropped on a band, and what
 * a drag shows while it moves. ChooseDrop tries the offers in a fixed order: first a list made
 * only of local files (one file gives a sub-report or an object frame), then text (rich text when
 * a rich-text format is offered, else a label), then a bitmap picture, which is checked for a
 * refusal before it is decoded. A file-scope memo keeps the reading of the current drag's file
 * list. DraggedFilesOf fills the memo on entry or for new data, and ForgetDraggedFiles clears it
 * on a leave or a drop; the main window's report-file feedback uses the same memo.
 */
#include "editor/interaction/DropFormat.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportPicture.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace interaction {

namespace {

// Bit of the shift code that selects a move instead of a copy.
constexpr int ShiftBit = 1;

// Returns the first offered format name that looks like rich text; an empty result makes
// ChooseDrop take the plain text instead.
QString richTextFormat(const QMimeData* data)
{
    for (const QString& format : data->formats()) {
        if (format == QLatin1String("text/rtf") || format == QLatin1String("application/rtf") ||
            format.contains(QLatin1String("Rich Text Format")))
            return format;
    }
    return QString();
}

// A picture as bitmap data: Qt's own image, or the bytes of a bitmap file
// format that other programs offer.
// A picture bomb, or a picture larger than the editor decodes, among the
// offers is never decoded, neither by the platform's conversion nor here.
engine::PictureDecoder::Refused refusalOf(const QMimeData* data)
{
    // Only the first real refusal counts: None and NotAPicture both let the loop go on to the next
    // "image/" offer.
    for (const QString& format : data->formats())
        if (format.startsWith(QLatin1String("image/")))
            // An offer no decoder reads leaves the others to be tried.
            if (const auto refused = engine::PictureDecoder::refusalOf(data->data(format));
                refused.why != engine::PictureDecoder::Refusal::None && refused.why != engine::PictureDecoder::Refusal::NotAPicture)
                return refused;
    return {};
}

// Order: a drawing found in any "image/" offer goes to the engine's decoder first, then Qt's own
// image, then the bitmap formats below in list order; a null image when none decodes.
QImage bitmapOf(const QMimeData* data)
{
    // A drawing is drawn within its bound of work, never by the platform's
    // conversion, which would draw it whole.
    for (const QString& format : data->formats())
        if (format.startsWith(QLatin1String("image/")))
            if (const QByteArray bytes = data->data(format); engine::PictureDecoder::isDrawing(bytes))
                return engine::PictureDecoder::readWhole(bytes);
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return image;
    }
    for (const char* format : {"image/png", "image/bmp", "image/x-bmp", "image/jpeg", "image/gif"}) {
        const QString name = QLatin1String(format);
        if (data->hasFormat(name)) {
            const QImage image = QImage::fromData(data->data(name));
            if (!image.isNull())
                return image;
        }
    }
    return QImage();
}

// Text offered as text (Qt also reports a file list as text).
bool offersText(const QMimeData* data) { return data->hasFormat(QStringLiteral("text/plain")); }

// Presence only, nothing is decoded: the same list as bitmapOf, so drag-over feedback stays cheap.
bool offersBitmap(const QMimeData* data)
{
    if (data->hasImage())
        return true;
    for (const char* format : {"image/png", "image/bmp", "image/x-bmp", "image/jpeg", "image/gif"})
        if (data->hasFormat(QLatin1String(format)))
            return true;
    return false;
}

// The one local file of a file list; "" for none, several or a remote one.
QString singleFile(const QMimeData* data)
{
    if (!data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

bool isReportFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    // A path holding NUL names no file, so it never counts as a report.
    if (path.contains(QChar(0)))
        return false;
    // The suffix is compared in upper case, so "sales.Tlz" gives "TLZ" and counts.
    const QString extension = QFileInfo(path).suffix().toUpper();
    return extension == QLatin1String("TLP") || extension == QLatin1String("TLZ") || extension == QLatin1String("TLT");
}

// The list read once: whether every entry is local, and whether one is a
// report file.
DraggedFiles readDraggedFiles(const QMimeData* data)
{
    DraggedFiles files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    // An empty list is never local-only; any remote entry clears the flag for good.
    files.localOnly = !urls.isEmpty();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            files.localOnly = false;
        else if (!files.reports && isReportFile(url))
            files.reports = true;
    }
    // Several files leave single false even when every one of them is local.
    files.single = urls.size() == 1 && urls.first().isLocalFile();
    return files;
}

// One drag at a time moves over the program's windows.
struct DragMemo {
    // QPointer becomes null when the offered data object is destroyed, which forces a fresh
    // reading at the check in DraggedFilesOf.
    QPointer<const QMimeData> data;
    bool known = false;
    DraggedFiles files;
};

DragMemo& dragMemo()
{
    static DragMemo memo;
    return memo;
}

} // namespace

DropChoice ChooseDrop(const QMimeData* data)
{
    DropChoice choice;
    // A drop ends the drag.
    ForgetDraggedFiles();
    if (!data)
        return choice;
    // A local-only list decides before text, and two or more local files end here refused:
    // singleFile gives "" and the drop never falls back to a label.
    if (readDraggedFiles(data).localOnly) {
        const QString path = singleFile(data);
        const QFileInfo info(path);
        if (path.isEmpty() || info.fileName().isEmpty())
            return choice;
        const QString extension = info.suffix().toUpper();
        // Example: "sales.tlz" gives a sub-report; "photo.png" and also "plan.tlt" give an object
        // frame.
        choice.controlType = (extension == QLatin1String("TLZ") || extension == QLatin1String("TLP"))
                                 ? engine::ControlTypeSubReport
                                 : engine::ControlTypeObjectFrame;
        choice.path = path;
        return choice;
    }
    if (offersText(data)) {
        const QString rtf = richTextFormat(data);
        // The rich text is read from its format's bytes as UTF-8.
        if (!rtf.isEmpty()) {
            choice.controlType = engine::ControlTypeRichText;
            choice.text = QString::fromUtf8(data->data(rtf));
        } else {
            choice.controlType = engine::ControlTypeLabel;
            choice.text = data->text();
        }
        return choice;
    }
    if (offersBitmap(data)) {
        choice.controlType = engine::ControlTypeImage;
        choice.refusal = refusalOf(data);
        // The picture is decoded only without a refusal; a refused one keeps the image type so the
        // caller can name the reason.
        if (choice.refusal.why == engine::PictureDecoder::Refusal::None)
            choice.picture = bitmapOf(data);
    }
    return choice;
}

const DraggedFiles& DraggedFilesOf(const QMimeData* data, bool entering)
{
    DragMemo& memo = dragMemo();
    // The list is read again on entry, after a forget, once the data is gone, or for a different
    // data object; known stays false for null data.
    if (entering || !memo.known || !memo.data || memo.data != data) {
        memo.files = readDraggedFiles(data);
        memo.data = data;
        memo.known = data != nullptr;
    }
    return memo.files;
}

void ForgetDraggedFiles()
{
    dragMemo() = DragMemo();
}

void DragOverEffect(const QMimeData* data, int shift, int& effect, int& state)
{
    // Trace: Shift 1, text offered, state 2 gives state 0 and effect 2; two local files in state 2
    // leave the state as it is, so the effect becomes 0.
    effect = (shift & ShiftBit) ? DropEffectMove : DropEffectCopy;
    if (!data)
        ForgetDraggedFiles();
    if (data) {
        const DraggedFiles& files = DraggedFilesOf(data, state == DragEnter);
        if (files.localOnly) {
            if (files.single) {
                state = DragEnter;
                effect = DropEffectCopy;
            }
        } else if (offersText(data) || offersBitmap(data)) {
            state = DragEnter;
        }
    }
    if (state != DragEnter)
        effect = DropEffectNone;
}

int DropEffectOf(const DropChoice& choice, int shift)
{
    switch (choice.controlType) {
    // Type 0 is the refused choice.
    case 0: return DropEffectNone;
    case engine::ControlTypeSubReport:
    // A file drop always copies, whatever Shift says.
    case engine::ControlTypeObjectFrame: return DropEffectCopy;
    default: return (shift & ShiftBit) ? DropEffectMove : DropEffectCopy;
    }
}

QStringList ReportFilesOf(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (isReportFile(url))
            files << url.toLocalFile();
    return files;
}

void ReportFilesDragOver(const QMimeData* data, int& effect, int& state)
{
    // The memo is read anew when the state is entering, so moves reuse the list.
    const bool take = DraggedFilesOf(data, state == DragEnter).reports;
    effect = take ? DropEffectCopy : DropEffectNone;
    state = take ? DragEnter : DragLeave;
}

void ReportFilesDrop(const QMimeData* data, int& effect, const std::function<void(QString&, bool)>& open)
{
    ForgetDraggedFiles();
    // Copy is reported for any file list, even one without report files.
    effect = (data && data->hasUrls()) ? DropEffectCopy : DropEffectNone;
    // Each path is copied, so open may change its string without touching the list.
    for (QString file : ReportFilesOf(data))
        open(file, QFileInfo(file).suffix().toUpper() == QLatin1String("TLT"));
}

} // namespace interaction
