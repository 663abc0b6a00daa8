#include "common/engine/ReportPicture.h"

#include "common/engine/ReportFile.h"
#include "common/engine/ReportXml.h"
#include "common/engine/VectorPicture.h"
#include "common/vb/PictureBomb.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace engine {

namespace {

std::atomic<qint64> budget{PictureDecoder::DefaultPixelBudget};

// The size a reader's header gives; an invalid size when it gives none.
qint64 pixelsOf(const QSize& size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : -1;
}

int dotsPerInch(int dotsPerMetre)
{
    const int dpi = int(std::lround(dotsPerMetre * 0.0254));
    return dpi > 0 ? dpi : 96;
}

// One image decoded from a picture: a part of it at a size.
struct Rendition {
    QRect part;
    QSize size;
    bool operator==(const Rendition&) const = default;
};

// The bytes of a raster picture as its decoder pulls them: the cancel check
// is asked each PollBytes, and a cancel fails the read. No QBuffer, whose
// bytes a decoder may take whole at once (JPEG does).
class PolledBytes : public QIODevice {
public:
    static constexpr qint64 PollBytes = 64 * 1024;
    PolledBytes(const QByteArray& bytes, const std::function<bool()>& check) : m_bytes(bytes), m_check(check)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool cancelled() const { return m_cancelled; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_check && m_delivered >= m_nextPoll) {
            m_nextPoll = m_delivered + PollBytes;
            m_cancelled = m_cancelled || m_check();
        }
        if (m_cancelled)
            return -1;
        const qint64 at = pos();
        const qint64 length = std::clamp<qint64>(m_bytes.size() - at, 0, maxSize);
        std::copy_n(m_bytes.constData() + at, length, data);
        m_delivered += length;
        return length;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& m_bytes;
    const std::function<bool()>& m_check;
    qint64 m_delivered = 0;
    qint64 m_nextPoll = 0;
    bool m_cancelled = false;
};

// A reader of a picture file's bytes, which tells their format by the bytes
// themselves.
class BytesReader {
public:
    explicit BytesReader(const QByteArray& bytes)
    {
        m_buffer.setData(bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setDecideFormatFromContent(true);
    }
    QImageReader& reader() { return m_reader; }

private:
    QBuffer m_buffer;
    QImageReader m_reader;
};

QByteArray formatOf(const QByteArray& bytes)
{
    BytesReader read(bytes);
    return read.reader().canRead() ? read.reader().format() : QByteArray();
}

Rendition whole(const QSize& pixels)
{
    return {QRect(QPoint(0, 0), pixels), pixels};
}

// Pixels of `twips` at `dpi`, rounded up; at least one.
int pixelsAt(int twips, double dpi)
{
    return std::max(1, int(std::ceil(std::max(0, twips) * dpi / vb::TwipsPerInch)));
}

// What a page draws of a picture of `pixels` shown as `fit` says: a scaled
// picture whole, at no more than its box holds at the finest output; a
// clipped one the part its box shows (a pixel more each way for the edge
// pixels smoothing reads), one to one.
Rendition drawnRendition(const QSize& pixels, const PictureFit& fit)
{
    // A box of no size shows nothing at any size: the picture stays whole,
    // as it always was (and within the budget).
    if (fit.box.width() <= 0 || fit.box.height() <= 0)
        return whole(pixels);
    const QSize bound(pixelsAt(fit.box.width(), PictureShownDpi), pixelsAt(fit.box.height(), PictureShownDpi));
    switch (fit.sizeMode) {
    case 1:
        return {QRect(QPoint(0, 0), pixels), pixels.boundedTo(bound)};
    case 2:
    case 3: {
        const QSize scaled = pixels.scaled(bound, Qt::KeepAspectRatio);
        if (scaled.width() >= pixels.width() || scaled.height() >= pixels.height())
            return whole(pixels);
        return {QRect(QPoint(0, 0), pixels), scaled.expandedTo(QSize(1, 1))};
    }
    default: {
        const QRectF box(QPointF(0, 0), QSizeF(fit.box));
        const QRectF target = pictureTarget(box, QSizeF(pixels), fit.sizeMode, fit.alignment);
        const QRectF shown = target.intersected(box);
        if (shown.isEmpty())
            return whole(pixels);
        const int left = int(std::floor(vb::twipsToFractionalPixels(shown.left() - target.left()))) - 1;
        const int top = int(std::floor(vb::twipsToFractionalPixels(shown.top() - target.top()))) - 1;
        const int right = int(std::ceil(vb::twipsToFractionalPixels(shown.right() - target.left()))) + 1;
        const int bottom = int(std::ceil(vb::twipsToFractionalPixels(shown.bottom() - target.top()))) + 1;
        const QRect part = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(0, 0), pixels));
        return {part, part.size()};
    }
    }
}

// What the design view shows: a clipped picture shows its top left part
// there, at the picture's own resolution; any other the page's image.
Rendition designRendition(const QSize& pixels, const PictureFit& fit, const Rendition& drawn, const QImage& read)
{
    if (fit.sizeMode == 1 || fit.sizeMode == 2 || fit.sizeMode == 3 || drawn.size == pixels)
        return drawn;
    const QSize part = QSize(pixelsAt(fit.box.width(), dotsPerInch(read.dotsPerMeterX())) + 1,
                             pixelsAt(fit.box.height(), dotsPerInch(read.dotsPerMeterY())) + 1)
                           .boundedTo(pixels);
    return {QRect(QPoint(0, 0), part), part};
}

} // namespace

QSize wholePictureSize(const QImage& image)
{
    const QStringList size = image.text(QLatin1String(WholePictureSizeKey)).split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    const QSize whole = size.size() == 2 ? QSize(size[0].toInt(&wide), size[1].toInt(&high)) : QSize();
    return wide && high && !whole.isEmpty() ? whole : image.size();
}

QSizeF pictureTwips(const QImage& image)
{
    const QSize whole = wholePictureSize(image);
    const double himetricWidth = vb::roundHalfEven(whole.width() * 2540.0 / dotsPerInch(image.dotsPerMeterX()));
    const double himetricHeight = vb::roundHalfEven(whole.height() * 2540.0 / dotsPerInch(image.dotsPerMeterY()));
    return QSizeF(vb::himetricToTwips(himetricWidth), vb::himetricToTwips(himetricHeight));
}

QString linkedPictureFile(const QString& value)
{
    const QString name = value.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("(none)"), Qt::CaseInsensitive) == 0
        || name == QLatin1String("#NULL#"))
        return QString();
    return value;
}

QString pictureFilePatterns()
{
    return QStringLiteral("*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg;*.svgz");
}

QRectF pictureTarget(const QRectF& box, const QSizeF& pixels, int sizeMode, int alignment)
{
    if (sizeMode == 1 || pixels.isEmpty())
        return box;
    QSizeF size = pixels * vb::TwipsPerPixel;
    // Zoom is 2, the number the design view and converted reports use; 3,
    // Access's number for it, reads the same.
    if (sizeMode == 2 || sizeMode == 3)
        size = pixels.scaled(box.size(), Qt::KeepAspectRatio);
    double x = box.left() + (box.width() - size.width()) / 2;
    double y = box.top() + (box.height() - size.height()) / 2;
    switch (alignment) {
    case 0: x = box.left(); y = box.top(); break;
    case 1: x = box.right() - size.width(); y = box.top(); break;
    case 3: x = box.left(); y = box.bottom() - size.height(); break;
    case 4: x = box.right() - size.width(); y = box.bottom() - size.height(); break;
    default: break;
    }
    return QRectF(QPointF(x, y), size);
}

ReportPicture ReportPicture::fromImage(const QImage& image)
{
    ReportPicture picture;
    if (image.isNull())
        return picture;
    picture.m_image = image.convertToFormat(QImage::Format_ARGB32);
    picture.m_bytes = imageToPng(picture.m_image);
    picture.m_format = "png";
    if (picture.m_bytes.isEmpty()) {
        picture.m_image = QImage();
        return picture;
    }
    picture.m_drawn = picture.m_image;
    picture.m_pixels = picture.m_image.size();
    picture.m_drawnPart = picture.m_image.rect();
    return picture;
}

const QImage& ReportPicture::image() const
{
    return m_placeholder ? placeholder() : m_image;
}

const QImage& ReportPicture::drawnImage() const
{
    return m_placeholder ? placeholder() : m_drawn;
}

QRect ReportPicture::drawnPart() const
{
    return m_placeholder ? placeholder().rect() : m_drawnPart;
}

QSize ReportPicture::pixelSize() const
{
    return m_placeholder ? placeholder().size() : m_pixels;
}

QString ReportPicture::suffix() const
{
    return m_format.isEmpty() ? QStringLiteral("png") : QString::fromLatin1(m_format);
}

const QImage& ReportPicture::placeholder()
{
    // A grey tile with a cross: a picture is here, but not shown.
    static const QImage tile = [] {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(QColor(224, 224, 224));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(128, 128, 128), 2));
        painter.drawRect(QRect(1, 1, 46, 46));
        painter.drawLine(QPoint(1, 1), QPoint(46, 46));
        painter.drawLine(QPoint(1, 46), QPoint(46, 1));
        return image;
    }();
    return tile;
}

void PictureDecoder::setPixelBudget(qint64 pixels)
{
    budget = pixels > 0 ? pixels : DefaultPixelBudget;
}

qint64 PictureDecoder::pixelBudget()
{
    return budget;
}

qint64 PictureDecoder::largestPicture()
{
    const int megabytes = QImageReader::allocationLimit();
    const qint64 readerLimit = megabytes > 0 ? qint64(megabytes) * 1024 * 1024 / 4 : pixelBudget();
    return std::min(pixelBudget(), readerLimit);
}

void PictureDecoder::forgetUnused()
{
    // An image only this cache still holds belongs to no picture of the report.
    QSet<QByteArray> used;
    for (auto it = m_decoded.begin(); it != m_decoded.end();) {
        if (it->isDetached()) {
            it = m_decoded.erase(it);
        } else {
            used.insert(it.key().digest);
            ++it;
        }
    }
    for (auto it = m_bytesOfDigest.begin(); it != m_bytesOfDigest.end();) {
        if (!used.contains(it.key())) {
            m_digestOfData.remove(it->constData());
            it = m_bytesOfDigest.erase(it);
        } else {
            ++it;
        }
    }
}

qint64 PictureDecoder::decodedPixels()
{
    forgetUnused();
    qint64 pixels = 0;
    for (const QImage& image : std::as_const(m_decoded))
        pixels += pixelsOf(image.size());
    return pixels;
}

QByteArray PictureDecoder::digestOf(const QByteArray& bytes)
{
    // The same bytes again (an archive entry many controls name): no digest
    // of them is needed to find them.
    if (const auto known = m_digestOfData.constFind(bytes.constData()); known != m_digestOfData.constEnd()
        && m_bytesOfDigest.value(*known).isSharedWith(bytes))
        return *known;
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

PictureDecoder::Result PictureDecoder::decode(const QByteArray& bytes, ReportPicture& picture, const std::optional<PictureFit>& fit)
{
    picture = ReportPicture();
    if (bytes.isEmpty())
        return Result::Unreadable;
    const QByteArray digest = digestOf(bytes);
    // Bytes read before are kept once, whichever picture names them.
    const auto known = m_bytesOfDigest.constFind(digest);
    picture.m_bytes = known != m_bytesOfDigest.constEnd() && (known->isSharedWith(bytes) || *known == bytes) ? *known : bytes;
    const Result result = decodeFor(picture, digest, fit);
    if (result == Result::Unreadable || result == Result::Cancelled)
        picture = ReportPicture();
    return result;
}

bool PictureDecoder::refit(ReportPicture& picture, const PictureFit& fit)
{
    if (picture.isNull() || picture.m_placeholder || picture.m_fit == fit)
        return picture.m_fit == fit;
    ReportPicture refitted = picture;
    if (decodeFor(refitted, digestOf(picture.m_bytes), fit) != Result::Decoded) {
        // Shown as before, where its part of the picture belongs; not tried
        // again until it is shown otherwise.
        picture.m_fit = fit;
        return false;
    }
    picture = refitted;
    return true;
}

// A drawing is judged before Qt reads even its size (VectorPicture.h), once
// for a decode: made when first asked for.
class PictureDecoder::LazyDrawing {
public:
    explicit LazyDrawing(const QByteArray& bytes) : m_bytes(bytes) {}
    Drawing& get()
    {
        if (!m_drawing)
            m_drawing = std::make_unique<Drawing>(m_bytes);
        return *m_drawing;
    }
    bool refused() const { return m_drawing && m_drawing->refused(); }

private:
    const QByteArray& m_bytes;
    std::unique_ptr<Drawing> m_drawing;
};

PictureDecoder::Result PictureDecoder::keepUndecoded(ReportPicture& picture)
{
    picture.m_placeholder = true;
    picture.m_image = picture.m_drawn = QImage();
    return Result::Placeholder;
}

// The format and size of a picture read for the first time; nothing when it
// may be decoded. `wholeImage` takes the picture where only reading it
// whole tells its size.
std::optional<PictureDecoder::Result> PictureDecoder::readHeader(ReportPicture& picture, LazyDrawing& drawing, QImage& wholeImage)
{
    const QByteArray& bytes = picture.m_bytes;
    BytesReader read(bytes);
    QImageReader& reader = read.reader();
    if (!reader.canRead())
        return Result::Unreadable;
    picture.m_format = reader.format();
    if (isDrawingFormat(picture.m_format)) {
        picture.m_pixels = drawing.get().refused() ? QSize(1, 1) : drawing.get().size();
        if (!picture.m_pixels.isValid())
            return Result::Unreadable;
    } else {
        picture.m_pixels = reader.size();
    }
    // Kept as it is, never given to the decoder (see PictureBomb.h).
    if (vb::isPictureBomb(bytes) || drawing.refused()) {
        if (!picture.m_pixels.isValid())
            return Result::Unreadable;
        return keepUndecoded(picture);
    }
    // A size the header does not give is known once the picture is
    // read, within the reader's own allocation limit.
    if (!picture.m_pixels.isValid()) {
        if (!reader.read(&wholeImage))
            return Result::Unreadable;
        picture.m_pixels = wholeImage.size();
    }
    return std::nullopt;
}

// One part of the picture at a size, decoded from its bytes (or cut from
// `wholeImage` where it was read whole), at the size the decoder gives.
PictureDecoder::Result PictureDecoder::decodePart(const ReportPicture& picture, LazyDrawing& drawing, const QImage& wholeImage,
                                                  const QRect& part, const QSize& size, QImage& image) const
{
    if (!wholeImage.isNull()) {
        image = part == wholeImage.rect() ? wholeImage : wholeImage.copy(part);
        return Result::Decoded;
    }
    if (isDrawingFormat(picture.m_format)) {
        // Drawn at no more pixels than its elements allow, and scaled
        // to the size below.
        if (drawing.get().refused())
            return Result::Placeholder;
        Drawing::Drawn drawn = drawing.get().draw(part, size, m_cancelCheck);
        if (drawn.cancelled)
            return Result::Cancelled;
        if (drawn.image.isNull())
            return Result::Unreadable;
        image = std::move(drawn.image);
        return Result::Decoded;
    }
    PolledBytes device(picture.m_bytes, m_cancelCheck);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    if (part.size() != picture.m_pixels)
        reader.setClipRect(part);
    // JPEG decodes at a fraction of its size itself; others are read
    // whole and scaled below (a palette picture scaled as read comes
    // back dithered).
    if (size != part.size() && reader.format() == "jpeg")
        reader.setScaledSize(size);
    // A decoder may make a picture of what it read before the cancel.
    const bool read = reader.read(&image);
    if (device.cancelled())
        return Result::Cancelled;
    return read ? Result::Decoded : Result::Unreadable;
}

namespace {

// A decoded part brought to the size and format the views draw.
void finishPart(QImage& image, const QRect& part, const QSize& size, const QSize& pixels)
{
    // Scaled in the format the smooth scaler works in (a palette image
    // would come back dithered to its palette), then converted small.
    if (!image.isNull() && image.size() != size)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                    .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32);
    // The design view places a top left part by the whole picture's size.
    if (!image.isNull() && part.topLeft() == QPoint(0, 0) && part.size() != pixels && size == part.size())
        image.setText(QLatin1String(WholePictureSizeKey), QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()));
}

} // namespace

PictureDecoder::Result PictureDecoder::decodeFor(ReportPicture& picture, const QByteArray& digest, const std::optional<PictureFit>& fit)
{
    const QByteArray& bytes = picture.m_bytes;
    QImage wholeImage; // read only for a picture whose header gives no size
    LazyDrawing drawing(bytes);
    if (picture.m_pixels.isEmpty() || picture.m_format.isEmpty()) {
        if (const std::optional<Result> r = readHeader(picture, drawing, wholeImage))
            return *r;
    }
    const QSize pixels = picture.m_pixels;
    if (pixelsOf(pixels) > largestPicture())
        return keepUndecoded(picture);

    // Each image from the cache, else decoded from the bytes within the budget.
    const auto imageOf = [&](const Rendition& r, QImage& out) {
        const Key key{digest, r.part, r.size};
        if (const auto cached = m_decoded.constFind(key); cached != m_decoded.constEnd()) {
            out = *cached;
            return Result::Decoded;
        }
        if (decodedPixels() + pixelsOf(r.size) > pixelBudget())
            return Result::Placeholder;
        QImage image;
        if (const Result decoded = decodePart(picture, drawing, wholeImage, r.part, r.size, image); decoded != Result::Decoded)
            return decoded;
        finishPart(image, r.part, r.size, pixels);
        if (image.isNull()) // no memory for it
            return Result::Placeholder;
        m_decoded.insert(key, image);
        m_bytesOfDigest.insert(digest, bytes);
        m_digestOfData.insert(bytes.constData(), digest);
        out = image;
        return Result::Decoded;
    };

    const Rendition drawn = fit ? drawnRendition(pixels, *fit) : whole(pixels);
    QImage drawnImage;
    if (const Result r = imageOf(drawn, drawnImage); r != Result::Decoded)
        return r == Result::Unreadable || r == Result::Cancelled ? r : keepUndecoded(picture);
    QImage designImage = drawnImage;
    if (fit) {
        if (const Rendition design = designRendition(pixels, *fit, drawn, drawnImage);
            design != drawn) {
            if (const Result r = imageOf(design, designImage); r != Result::Decoded)
                return r == Result::Unreadable || r == Result::Cancelled ? r : keepUndecoded(picture);
        }
    }
    picture.m_drawn = drawnImage;
    picture.m_drawnPart = drawn.part;
    picture.m_image = designImage;
    picture.m_fit = fit;
    picture.m_placeholder = false;
    return Result::Decoded;
}

QImage PictureDecoder::readFile(const QString& path, LoadFailure* failure)
{
    QByteArray bytes;
    LoadFailure failed;
    if (!readNamedFile(path, MaxReportFileBytes, bytes, failed)) {
        if (failure)
            *failure = failed;
        return QImage();
    }
    return readWhole(bytes);
}

PictureDecoder::Refused PictureDecoder::refusalOf(const QByteArray& bytes)
{
    if (vb::isPictureBomb(bytes))
        return {Refusal::Bomb, {}};
    QSize size;
    if (isDrawingFormat(formatOf(bytes))) {
        Drawing drawing(bytes);
        if (drawing.refused())
            return {drawing.tooManyElements() ? Refusal::TooManyElements : Refusal::Unsafe, {}};
        size = drawing.size();
    } else {
        BytesReader read(bytes);
        QImageReader& reader = read.reader();
        // A file no decoder reads is refused as such, not counted as a
        // picture of no pixels.
        if (!reader.canRead())
            return {Refusal::NotAPicture, {}};
        size = reader.size();
    }
    if (!size.isValid())
        return {Refusal::NotAPicture, {}};
    if (pixelsOf(size) > largestPicture())
        return {Refusal::TooLarge, size};
    return {};
}

PictureDecoder::Refused PictureDecoder::refusalOfDecoded(const QByteArray& bytes)
{
    if (const Refused refused = refusalOf(bytes); refused.why != Refusal::None)
        return refused;
    PictureDecoder decoder;
    ReportPicture picture;
    switch (decoder.decode(bytes, picture)) {
    case Result::Unreadable:
        return {Refusal::NotAPicture, {}};
    case Result::Placeholder:
        return {Refusal::TooLarge, picture.pixelSize()};
    case Result::Decoded:
    case Result::Cancelled:
        break;
    }
    return {};
}

bool PictureDecoder::isDrawing(const QByteArray& bytes)
{
    return isDrawingFormat(formatOf(bytes));
}

bool PictureDecoder::refusesUndecoded(const QByteArray& bytes)
{
    return refusalOf(bytes).why != Refusal::None;
}

QImage PictureDecoder::readWhole(const QByteArray& bytes)
{
    if (vb::isPictureBomb(bytes))
        return ReportPicture::placeholder();
    BytesReader read(bytes);
    QImageReader& reader = read.reader();
    if (!reader.canRead())
        return QImage();
    if (isDrawingFormat(reader.format())) {
        // Drawn within its bound of work, then brought to its own size.
        Drawing drawing(bytes);
        if (drawing.refused())
            return ReportPicture::placeholder();
        const QSize size = drawing.size();
        if (!size.isValid())
            return QImage();
        if (pixelsOf(size) > largestPicture())
            return ReportPicture::placeholder();
        QImage image = drawing.draw(QRect(QPoint(0, 0), size), size).image;
        if (!image.isNull() && image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    if (pixelsOf(reader.size()) > largestPicture())
        return ReportPicture::placeholder();
    QImage image;
    return reader.read(&image) ? image : QImage();
}

} // namespace engine
