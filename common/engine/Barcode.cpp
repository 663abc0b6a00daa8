/*
 * Renders barcode data to a QImage through Zint. The data is checked first, then a Zint symbol is
 * created; the unique_ptr frees it with ZBarcode_Delete on every return. The symbol is encoded,
 * optionally stretched, and rasterised into Zint's RGB bitmap, which is then copied pixel by
 * pixel. Each failure returns a null image, with the reason in `error`.
 */
#include "common/engine/Barcode.h"

#include <zint.h>

#include <QObject>

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

QImage renderBarcode(int type, const QString& data, const QColor& color, QString& error, double aspect)
{
    error.clear();
    if (data.isEmpty()) {
        error = QObject::tr("The barcode has no data.");
        return QImage();
    }
    // No symbology holds more; longer data is refused before it is encoded.
    const QByteArray bytes = data.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 9000 "ä" make 18000 bytes and are refused.
    if (bytes.size() > MaxBarcodeBytes) {
        error = QObject::tr("The barcode data has %1 characters; a barcode holds at most %2.").arg(data.size()).arg(MaxBarcodeBytes);
        return QImage();
    }
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        error = QObject::tr("The barcode library cannot be used.");
        return QImage();
    }
    // Zero, negative numbers and any ID that Zint does not know fall back to Code 128.
    symbol->symbology = type > 0 && ZBarcode_ValidID(type) ? type : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = 1.0f;
    // "#1a2b3c" becomes "1a2b3c", the hex form Zint takes for its foreground; the copy stops one
    // byte short of the field's size.
    const QByteArray fg = color.name().mid(1).toLatin1();
    std::strncpy(symbol->fgcolour, fg.constData(), sizeof symbol->fgcolour - 1);
    int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // Results below ZINT_ERROR are success or warnings, and both still draw. For one-row codes, a
    // width of 100 with aspect 0.5 gives a height of 40, while aspect 0.01 gives -9, which is
    // clamped up to 5.
    if (result < ZINT_ERROR) {
        // One-row codes take the height the control's shape asks for.
        if (aspect > 0 && symbol->rows == 1)
            symbol->height = float(std::clamp(symbol->width * aspect - 10, 5.0, 500.0));
        result = ZBarcode_Buffer(symbol.get(), 0);
    }
    if (result >= ZINT_ERROR) {
        error = QString::fromLatin1(symbol->errtxt);
        return QImage();
    }
    const int w = symbol->bitmap_width;
    const int h = symbol->bitmap_height;
    if (!symbol->bitmap || w <= 0 || h <= 0) {
        error = QObject::tr("The barcode library made no picture.");
        return QImage();
    }
    QImage image(w, h, QImage::Format_RGB32);
    // The loop reads Zint's bitmap as three bytes (R, G, B) per pixel, row after row, with no row
    // padding.
    const unsigned char* p = symbol->bitmap;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x, p += 3)
            line[x] = qRgb(p[0], p[1], p[2]);
    }
    return image;
}

} // namespace engine
