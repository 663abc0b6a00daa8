#pragma once
// Drawings (SVG, plain or gzip-compressed) among a report's pictures. A
// drawing is not decoded but drawn, and drawing costs its elements times the
// pixels drawn: a file of a few kilobytes can hold tens of thousands of
// half-transparent rectangles over a large picture and keep Qt's reader busy
// for a minute without a pause. So a drawing is judged before anything draws
// it: its elements are counted by a streaming read (what <use> repeats as
// often as it is repeated, long path data and texts as several), and one of
// more than MaxDrawingElements is never drawn. The rest is drawn at no more
// pixels than MaxDrawingWork allows for its elements, a band of rows at a
// time, with a cancel heard between the bands.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QSvgRenderer;

namespace engine {

// The most elements a drawing may have.
constexpr qint64 MaxDrawingElements = 10000;
// Elements times pixels one drawing is drawn with at most: a drawing of
// many elements is drawn smaller (and scaled to its size after).
constexpr qint64 MaxDrawingWork = 1LL << 30;
// Elements times pixels of one band drawn between two cancel checks.
constexpr qint64 DrawingWorkPerBand = 1LL << 24;
// The largest drawing text, unpacked from a compressed drawing.
constexpr qint64 MaxDrawingBytes = 32LL * 1024 * 1024;
// Characters of path data or text that count as one element more.
constexpr int DrawingCharsPerElement = 64;

// Asked between the pieces of a long decode; true ends it.
using PictureCancelCheck = std::function<bool()>;

// Whether Qt's reader takes a picture of this format ("svg", "svgz") for a drawing.
bool isDrawingFormat(const QByteArray& format);

class Drawing {
public:
    // Judges the bytes of a drawing (plain or gzip-compressed SVG).
    explicit Drawing(const QByteArray& bytes);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Never drawn: more elements than the bound, a <use> that repeats
    // itself, a picture inside that is fetched from elsewhere or is itself
    // never decoded, a text larger than MaxDrawingBytes, no well-formed XML.
    bool refused() const { return m_refused; }
    // Refused for its elements alone.
    bool tooManyElements() const { return m_elements > MaxDrawingElements; }
    // The elements counted, no further than one beyond the bound.
    qint64 elements() const { return m_elements; }
    // The drawing's own size in pixels; invalid when it is refused or Qt
    // cannot read it.
    QSize size();
    // The pixels a drawing of these elements is drawn with at most.
    static qint64 pixelsAllowed(qint64 elements);

    struct Drawn {
        QImage image;      // null when refused, unreadable or cancelled
        bool cancelled = false;
        int bands = 0;     // drawn, each after a cancel check
    };
    // `part` of the drawing (in its own pixels, within size()) drawn at
    // `size`, or smaller when its elements allow fewer pixels.
    Drawn draw(const QRect& part, const QSize& size, const PictureCancelCheck& cancelled = {});

private:
    bool load();

    QByteArray m_document;
    bool m_refused = true;
    qint64 m_elements = 0;
    bool m_loaded = false;
    std::unique_ptr<QSvgRenderer> m_renderer;
};

} // namespace engine
