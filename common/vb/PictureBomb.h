#pragma once
// Pictures no decoder is given. A progressive JPEG is decoded scan by scan,
// each scan a pass over the whole picture: a file of a few kilobytes can
// hold thousands of tiny scans and keep the decoder busy for hours. Real
// pictures have about ten; the scans are counted from the markers before
// anything is decoded.

#include <QByteArrayView>

namespace vb {

// The most scans a JPEG picture may have.
constexpr int MaxJpegScans = 100;

// The start-of-scan markers of the JPEG in `bytes`, counted no further than
// `stopAfter` + 1; 0 for bytes that are no JPEG. One pass over the bytes.
int jpegScanCount(QByteArrayView bytes, int stopAfter = MaxJpegScans);

// Whether `bytes` are such a picture: a JPEG of more than MaxJpegScans scans.
bool isPictureBomb(QByteArrayView bytes);

} // namespace vb
