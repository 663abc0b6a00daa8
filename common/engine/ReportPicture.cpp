#include "common/engine/ReportPicture.h"

#include "common/engine/ReportXml.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

std::atomic<qint64> budget{PictureDecoder::DefaultPixelBudget};

// The size a reader's header gives; an invalid size when it gives none.
qint64 pixelsOf(const QSize& size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : -1;
}

} // namespace

ReportPicture ReportPicture::fromImage(const QImage& image)
{
    ReportPicture picture;
    if (image.isNull())
        return picture;
    picture.m_image = image.convertToFormat(QImage::Format_ARGB32);
    picture.m_bytes = imageToPng(picture.m_image);
    picture.m_format = "png";
    if (picture.m_bytes.isEmpty())
        picture.m_image = QImage();
    return picture;
}

const QImage& ReportPicture::image() const
{
    return m_placeholder ? placeholder() : m_image;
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
    for (auto it = m_decoded.begin(); it != m_decoded.end();) {
        if (it->image.isDetached()) {
            m_digestOfData.remove(it->bytes.constData());
            it = m_decoded.erase(it);
        } else {
            ++it;
        }
    }
}

qint64 PictureDecoder::decodedPixels()
{
    forgetUnused();
    qint64 pixels = 0;
    for (const Entry& entry : std::as_const(m_decoded))
        pixels += entry.pixels;
    return pixels;
}

PictureDecoder::Result PictureDecoder::decode(const QByteArray& bytes, ReportPicture& picture)
{
    picture = ReportPicture();
    if (bytes.isEmpty())
        return Result::Unreadable;
    // The same bytes again (an archive entry many controls name): no digest
    // of them is needed to find them.
    if (const auto shared = m_decoded.constFind(m_digestOfData.value(bytes.constData()));
        shared != m_decoded.constEnd() && shared->bytes.isSharedWith(bytes)) {
        picture.m_bytes = shared->bytes;
        picture.m_image = shared->image;
        picture.m_format = shared->format;
        return Result::Decoded;
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (const auto it = m_decoded.constFind(digest); it != m_decoded.constEnd() && it->bytes == bytes) {
        picture.m_bytes = it->bytes;
        picture.m_image = it->image;
        picture.m_format = it->format;
        return Result::Decoded;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return Result::Unreadable;
    picture.m_bytes = bytes;
    picture.m_format = reader.format();
    const qint64 pixels = pixelsOf(reader.size());
    const auto keepUndecoded = [&picture] {
        picture.m_placeholder = true;
        return Result::Placeholder;
    };
    // A size the header does not give is checked after decoding, within the
    // reader's own allocation limit.
    if (pixels > largestPicture() || (pixels > 0 && decodedPixels() + pixels > pixelBudget()))
        return keepUndecoded();
    QImage image;
    if (!reader.read(&image)) {
        picture = ReportPicture();
        return Result::Unreadable;
    }
    const qint64 decoded = pixelsOf(image.size());
    if (pixels < 0 && decodedPixels() + decoded > pixelBudget())
        return keepUndecoded();
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) // no memory for it
        return keepUndecoded();
    picture.m_image = image;
    m_decoded.insert(digest, Entry{bytes, image, picture.m_format, decoded});
    m_digestOfData.insert(bytes.constData(), digest);
    return Result::Decoded;
}

QImage PictureDecoder::readFile(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return QImage();
    if (pixelsOf(reader.size()) > largestPicture())
        return ReportPicture::placeholder();
    QImage image;
    return reader.read(&image) ? image : QImage();
}

} // namespace engine
