/*
 * Writes a QImage as an 8-bit RGB PNG straight to a device: the signature, IHDR and pHYs chunks,
 * IDAT chunks as zlib's deflate produces output, then IEND. writeChunk frames every chunk. Rows
 * become Up-filtered RGB bytes one at a time and are streamed into one deflate stream, so besides
 * the image only a row, the row above and a 256 KiB output buffer are held. The stop callback is
 * polled between rows, and any failed write or deflate call ends with Failed.
 */
#include "common/engine/PagePng.h"

#include <QByteArray>

#include <zlib.h>

#include <vector>

namespace engine {

namespace {

void putWord(QByteArray& out, quint32 value)
{
    // Big-endian, as PNG stores every length and number: 0x01020304 appends the bytes 01 02 03 04.
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

bool writeChunk(QIODevice& out, const char type[4], const QByteArray& data)
{
    QByteArray chunk;
    chunk.reserve(data.size() + 12);
    putWord(chunk, quint32(data.size()));
    chunk.append(type, 4).append(data);
    // The CRC covers the type and the data but not the length, hence the offset of 4 and the
    // length size + 4.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(data.size() + 4));
    putWord(chunk, quint32(crc));
    return out.write(chunk) == chunk.size();
}

} // namespace

PngWritten writePagePng(const QImage& source, QIODevice& out, const std::function<bool()>& stop)
{
    // RGB32 makes each scan line an array of QRgb; the alpha byte is dropped below.
    const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    if (image.isNull())
        return PngWritten::Failed;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (out.write(signature, 8) != 8)
        return PngWritten::Failed;
    QByteArray header;
    putWord(header, quint32(width));
    putWord(header, quint32(height));
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB, not interlaced
    QByteArray physical;
    putWord(physical, quint32(std::max(0, image.dotsPerMeterX())));
    putWord(physical, quint32(std::max(0, image.dotsPerMeterY())));
    physical.append(char(1)); // per metre
    if (!writeChunk(out, "IHDR", header) || !writeChunk(out, "pHYs", physical))
        return PngWritten::Failed;

    z_stream zip{};
    if (deflateInit(&zip, Z_DEFAULT_COMPRESSION) != Z_OK)
        return PngWritten::Failed;
    // Ends the deflate stream on every return after deflateInit succeeded, Stopped and Failed
    // included.
    struct End {
        z_stream& zip;
        ~End() { deflateEnd(&zip); }
    } end{zip};
    constexpr int OutSize = 256 * 1024;
    QByteArray compressed(OutSize, Qt::Uninitialized);
    // Each row is filtered against the row above ("Up"): a page is mostly
    // runs of the same colour down the page.
    std::vector<Bytef> row(size_t(width) * 3 + 1);
    std::vector<Bytef> above(size_t(width) * 3, 0);
    const qint64 rowBytes = qint64(row.size());
    // Starting at the limit makes stop be asked before row 0. With width 1000 a row is 3001 bytes,
    // so stop is asked again before rows 1398, 2796 and so on.
    qint64 sinceStop = PngBytesBetweenStops;
    const auto deflateSome = [&](Bytef* data, uInt size, int flush) {
        zip.next_in = data;
        zip.avail_in = size;
        // A filled output buffer may leave output pending, so deflate is called again until it
        // leaves room; whatever each call produced becomes its own IDAT chunk.
        do {
            zip.next_out = reinterpret_cast<Bytef*>(compressed.data());
            zip.avail_out = OutSize;
            if (deflate(&zip, flush) == Z_STREAM_ERROR)
                return false;
            const int made = OutSize - int(zip.avail_out);
            if (made > 0 && !writeChunk(out, "IDAT", compressed.left(made)))
                return false;
        } while (zip.avail_out == 0);
        return true;
    };
    for (int y = 0; y < height; ++y) {
        if (sinceStop >= PngBytesBetweenStops) {
            sinceStop = 0;
            if (stop && stop())
                return PngWritten::Stopped;
        }
        sinceStop += rowBytes;
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        row[0] = 2; // Up
        Bytef* to = row.data() + 1;
        Bytef* prior = above.data();
        // Bytes wrap modulo 256: red 5 under red 250 is written as 11. The row above starts as
        // zeros, so row 0 goes out unchanged.
        for (int x = 0; x < width; ++x) {
            const Bytef rgb[3] = {Bytef(qRed(pixels[x])), Bytef(qGreen(pixels[x])), Bytef(qBlue(pixels[x]))};
            for (const Bytef b : rgb) {
                *to++ = Bytef(b - *prior);
                *prior++ = b;
            }
        }
        if (!deflateSome(row.data(), uInt(row.size()), Z_NO_FLUSH))
            return PngWritten::Failed;
    }
    if (!deflateSome(nullptr, 0, Z_FINISH) || !writeChunk(out, "IEND", QByteArray()))
        return PngWritten::Failed;
    return PngWritten::Written;
}

} // namespace engine
