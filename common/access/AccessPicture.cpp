#include "common/access/AccessPicture.h"

#include "common/access/CompoundFile.h"
#include "common/vb/PictureBomb.h"
#include "common/vb/RegularFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <QtEndian>

namespace msaccess {
namespace {

constexpr qint64 kMaxPictureBytes = 64LL * 1024 * 1024;

// Only the raster formats of the list; the reader is told the format so
// that no other plugin guesses at the bytes.
QImage fromFile(const QByteArray& data)
{
    const char* format = nullptr;
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        format = "png";
    else if (data.startsWith("\xFF\xD8\xFF"))
        format = "jpeg";
    else if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        format = "gif";
    else if (data.startsWith("BM"))
        format = "bmp";
    // A JPEG of thousands of scans would keep the decoder busy for hours.
    if (!format || vb::isPictureBomb(data))
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(256);
    return reader.read();
}

QImage fromDibOrFile(const QByteArray& data)
{
    QImage image = fromFile(data);
    if (image.isNull()) {
        const QByteArray bmp = bmpFromDib(data);
        if (!bmp.isEmpty())
            image = fromFile(bmp);
    }
    return image;
}

// The picture of an OLE presentation stream ("\2OlePres000"): clipboard
// format, target device, aspect, index, advise flags, size, then the data.
QImage fromPresentation(const QByteArray& s)
{
    qsizetype at = 0;
    auto next = [&](quint32& v) {
        if (at + 4 > s.size())
            return false;
        v = qFromLittleEndian<quint32>(s.constData() + at);
        at += 4;
        return true;
    };
    quint32 marker = 0, format = 0;
    if (!next(marker))
        return QImage();
    if (marker == 0xFFFFFFFFu || marker == 0xFFFFFFFEu) {
        if (!next(format))
            return QImage();
    } else if (marker > 0 && marker < 256) {
        at += marker; // a registered format's name
    }
    quint32 targetSize = 0;
    if (!next(targetSize))
        return QImage();
    if (targetSize >= 4)
        at += targetSize - 4;
    quint32 skip = 0, width = 0, height = 0, size = 0;
    for (int i = 0; i < 4; ++i)
        if (!next(skip))
            return QImage();
    if (!next(width) || !next(height) || !next(size))
        return QImage();
    const QByteArray data = s.mid(at, size);
    constexpr quint32 cfDib = 8;
    if (format == cfDib)
        return fromDibOrFile(data);
    return fromFile(data);
}

} // namespace

QByteArray bmpFromDib(const QByteArray& dib)
{
    if (dib.size() < 12)
        return QByteArray();
    const quint32 headerSize = qFromLittleEndian<quint32>(dib.constData());
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108
        && headerSize != 124)
        return QByteArray();
    if (dib.size() < qsizetype(headerSize))
        return QByteArray();
    quint32 palette = 0;
    if (headerSize == 12) {
        const quint16 bits = qFromLittleEndian<quint16>(dib.constData() + 10);
        palette = bits <= 8 ? (1u << bits) * 3 : 0;
    } else {
        const quint16 bits = qFromLittleEndian<quint16>(dib.constData() + 14);
        const quint32 compression = qFromLittleEndian<quint32>(dib.constData() + 16);
        const quint32 used = qFromLittleEndian<quint32>(dib.constData() + 32);
        palette = (used ? used : (bits <= 8 ? (1u << bits) : 0)) * 4;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            palette += compression == 3 ? 12 : 16; // the colour masks follow the header
    }
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + dib.size()), file.data() + 2);
    qToLittleEndian<quint32>(14 + headerSize + palette, file.data() + 10);
    return file + dib;
}

QImage renderPicture(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxPictureBytes)
        return QImage();
    return fromDibOrFile(data);
}

QImage renderOleObject(const QByteArray& oleData)
{
    if (oleData.isEmpty() || oleData.size() > kMaxPictureBytes)
        return QImage();
    const auto file = CompoundFile::parse(oleData);
    if (!file)
        return renderPicture(oleData);
    // Presentations first: they are what the object looks like.
    for (const CompoundFile::Stream& s : file->streams()) {
        if (s.name.startsWith(QChar(2)) && s.name.mid(1).startsWith(QLatin1String("OlePres"))) {
            const QImage image = fromPresentation(s.data);
            if (!image.isNull())
                return image;
        }
    }
    for (const CompoundFile::Stream& s : file->streams()) {
        const QString name = s.name.toUpper();
        if (name == QLatin1String("CONTENTS") || name == QLatin1String("\x01OLE10NATIVE")
            || name == QLatin1String("PACKAGE")) {
            QImage image = renderPicture(s.data);
            if (image.isNull() && s.data.size() > 4) // Ole10Native: a length, then the file
                image = renderPicture(s.data.mid(4));
            if (!image.isNull())
                return image;
        }
    }
    return QImage();
}

QImage renderLinkedFile(const QString& path, QString* problem)
{
    // A pipe or a device is never opened for its picture (a pipe waits for
    // a writer, a device may never end); the reason names its kind.
    QFile file;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(path, file, kMaxPictureBytes);
    if (!opening.opened()) {
        if (problem && opening.result != vb::FileOpening::Result::Missing)
            *problem = vb::FileOpeningText(path, opening);
        return QImage();
    }
    // What the file holds, which the bound was checked against: asked for
    // the whole bound, the read would first reserve 64 MB for any file.
    return renderPicture(file.read(std::clamp<qint64>(file.size(), 0, kMaxPictureBytes)));
}

} // namespace msaccess
