#pragma once
// Barcode pictures through the Zint library. The type is Zint's symbology
// number (13 EAN, 20 Code 128, 58 QR Code ...); 0 or an unknown number draws
// Code 128. The picture carries the human-readable text where the symbology
// has one.

#include <QColor>
#include <QImage>
#include <QString>

namespace engine {

// The most bytes (UTF-8) of data any barcode holds.
inline constexpr int MaxBarcodeBytes = 17400;

// A null picture and Zint's error text when the data does not fit the type.
// `aspect` (height / width, 0 for the symbology's own) shapes linear codes
// to fill the control they are drawn in.
QImage renderBarcode(int type, const QString& data, const QColor& color, QString& error, double aspect = 0);

} // namespace engine
