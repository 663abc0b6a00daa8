#pragma once
// A page picture written as PNG a few rows at a time, so that a picture of
// hundreds of megabytes is compressed with a cancel heard between the rows
// (Qt's writer compresses the whole picture in one call).

#include <QImage>
#include <QIODevice>
#include <QString>

#include <functional>

namespace engine {

// Rows compressed between two questions to `stop`: some megabytes of pixels.
constexpr qint64 PngBytesBetweenStops = 4LL * 1024 * 1024;

enum class PngWritten { Written, Failed, Stopped };
// Writes `image` (RGB32, its dots per metre as its resolution) to `out` as
// an 8-bit RGB PNG; `stop` is asked before every PngBytesBetweenStops of
// pixels, and a true answer ends the writing (Stopped, the output partial).
PngWritten writePagePng(const QImage& image, QIODevice& out, const std::function<bool()>& stop);

} // namespace engine
