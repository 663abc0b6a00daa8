#pragma once
// Pictures a report and its controls embed.
//
// A picture keeps the bytes of its picture file as they were read, and a save
// writes exactly those bytes back; the image shown is decoded from them, no
// larger than the picture can be shown at in its box (PictureFit), and again
// when the box or the way it fills it changes. Decoding has a budget per
// report: identical pictures shown alike are decoded once and share one
// image, and a picture the budget does not allow is not decoded at all. It
// shows a placeholder and keeps its bytes, so nothing is lost.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace engine {

struct LoadFailure;

// How a picture is shown: the box it is drawn into and how it fills it.
struct PictureFit {
    QSize box;          // twips
    int sizeMode = 0;   // 0 clip (one pixel is 15 twips), 1 stretch, 2 or 3 zoom (keeping its shape)
    int alignment = 2;  // 0 top left, 1 top right, 2 centre, 3 bottom left, 4 bottom right
    bool operator==(const PictureFit&) const = default;
};

// The file a "Picture" value names: none for an empty value, for "(none)",
// the text Access shows for a report or image without a picture, and for
// "#NULL#", the converter's text for a Null one (reports converted from
// Access hold both), else the value itself.
QString linkedPictureFile(const QString& value);

// The file name patterns of the pictures the engine draws ("*.png" ...,
// the drawings "*.svg" and "*.svgz" among them), joined by ";" as an open
// dialog's filter lists them: every place a picture file is chosen offers
// these.
QString pictureFilePatterns();

// Where a picture of `pixels` is drawn for a box: the whole picture's place,
// which may reach beyond the box (a clipped picture larger than its box).
QRectF pictureTarget(const QRectF& box, const QSizeF& pixels, int sizeMode, int alignment);

// The finest output draws at this many dots per inch: a picture scaled into
// its box is decoded at no more than its box holds at this resolution.
constexpr int PictureShownDpi = 1200;

// The text key of a decoded image that holds only a part of its picture:
// the whole picture's size in pixels, "<width>x<height>". The part starts at
// the picture's top left corner.
inline constexpr char WholePictureSizeKey[] = "WholePictureSize";
// The whole picture's size an image of it gives: that key, else its own size.
QSize wholePictureSize(const QImage& image);

// The whole picture's size in twips, as a picture placed in a report gets
// it: its size in whole HiMetric units (0.01 mm) at its resolution in whole
// dots per inch, 96 when it has none.
QSizeF pictureTwips(const QImage& image);

class ReportPicture {
public:
    ReportPicture() = default;
    // A picture made in memory (one the designer sets): stored as PNG.
    static ReportPicture fromImage(const QImage& image);

    bool isNull() const { return m_bytes.isEmpty(); }
    // What the design view shows: the decoded picture (for a clipped picture
    // its top left part that the box can show), or the placeholder when the
    // picture was not decoded; a null image for no picture.
    const QImage& image() const;
    // What a page draws: the decoded image, the part of the whole picture it
    // holds (in the picture's own pixels) and the whole picture's size. A
    // clipped picture holds the part its box shows; a scaled one all of it.
    const QImage& drawnImage() const;
    QRect drawnPart() const;
    QSize pixelSize() const;
    // How the picture was decoded to be shown; none for the whole picture.
    const std::optional<PictureFit>& fit() const { return m_fit; }
    bool isPlaceholder() const { return m_placeholder; }
    // The bytes of the picture file: as read, or the PNG of an image made in memory.
    const QByteArray& bytes() const { return m_bytes; }
    // The file name suffix of the bytes' format ("png", "jpeg", "bmp" ...).
    QString suffix() const;

    // The image a picture shows in place of one that is not decoded.
    static const QImage& placeholder();

private:
    friend class PictureDecoder;
    QByteArray m_bytes;
    QByteArray m_format;
    QSize m_pixels;     // the whole picture
    QImage m_image;     // the design view's
    QImage m_drawn;     // the page's
    QRect m_drawnPart;  // of m_pixels that m_drawn shows
    std::optional<PictureFit> m_fit;
    bool m_placeholder = false;
};

// Decodes the pictures of one report within its budget of decoded pixels.
class PictureDecoder {
public:
    enum class Result {
        Decoded,     // the picture shows its image
        Placeholder, // beyond the budget: it keeps its bytes and shows the placeholder
        Unreadable,  // the bytes are no picture
        Cancelled,   // the cancel check ended the decode; the picture holds nothing
    };
    // Why the bytes of a picture file are never decoded (see refusalOf).
    enum class Refusal {
        None,
        Bomb,            // a JPEG of more scans than MaxJpegScans
        TooLarge,        // its header gives more pixels than largestPicture()
        TooManyElements, // a drawing of more than MaxDrawingElements (VectorPicture.h)
        Unsafe,          // a drawing that repeats itself, fetches a picture from elsewhere or is no XML
        NotAPicture,     // no format a decoder reads, or no size (an empty file): decoding gives Unreadable
    };
    struct Refused {
        Refusal why = Refusal::None;
        QSize size; // TooLarge: the pixels its header gives
    };
    // Decoded for `fit`, or whole without one.
    Result decode(const QByteArray& bytes, ReportPicture& picture, const std::optional<PictureFit>& fit = std::nullopt);
    // Decodes a decoded picture again for a new way of showing it. A picture
    // that shows the placeholder, or whose new image the budget does not
    // allow, keeps what it shows; false then.
    bool refit(ReportPicture& picture, const PictureFit& fit);

    // Asked now and then while a picture is decoded (between the bands of
    // a drawing, between the pieces of a raster file read); true ends the
    // decode with Cancelled. None: nothing ends it.
    void setCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }

    // Pixels of the decoded pictures the report still holds.
    qint64 decodedPixels();

    // Pixels of decoded pictures one report may hold at a time, for the
    // whole process; 0 puts back the default.
    static void setPixelBudget(qint64 pixels);
    static qint64 pixelBudget();
    static constexpr qint64 DefaultPixelBudget = 128LL * 1024 * 1024;
    // The largest picture decoded at all: the budget, and no more than Qt's
    // image reader allocates for one image at four bytes a pixel.
    static qint64 largestPicture();

    // A picture file (a control's "Picture"), decoded when it fits
    // largestPicture() and no picture bomb (see PictureBomb.h) nor a
    // drawing beyond its bound (VectorPicture.h), else the placeholder;
    // null when it is no picture. A drawing is drawn within its bound of
    // work and brought to its own size.
    // `failure`, when given, takes why a file was not read (missing, no
    // regular file, too large, unreadable).
    static QImage readFile(const QString& path, LoadFailure* failure = nullptr);
    // The whole picture of a picture file's bytes, within the same bound:
    // what leaves the report (the clipboard) is the picture, not the part
    // or size a control shows of it.
    static QImage readWhole(const QByteArray& bytes);
    // Whether the bytes of a picture file are never to be decoded: a
    // picture bomb, or a picture whose header gives more pixels than
    // largestPicture(). Judged from the bytes alone, before any decoder
    // sees them (a platform's clipboard or drop conversion included).
    static bool refusesUndecoded(const QByteArray& bytes);
    // Why: a drawing is judged by its elements before Qt reads even its size.
    static Refused refusalOf(const QByteArray& bytes);
    // What a page will answer for a picture file's bytes: refusalOf, and
    // past the header the picture decoded whole within the same bounds, so
    // that a file cut short or damaged after its header is no picture here
    // as it is when printed. Once for each file chosen; nothing decoded is
    // kept.
    static Refused refusalOfDecoded(const QByteArray& bytes);
    // Whether the bytes are a drawing (SVG): one is drawn by readWhole,
    // within its bound of work, never by a platform's conversion.
    static bool isDrawing(const QByteArray& bytes);

private:
    // One decoded image: a part of a picture at a size.
    struct Key {
        QByteArray digest;
        QRect part;
        QSize size;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed)
    {
        return qHashMulti(seed, key.digest, key.part.x(), key.part.y(), key.part.width(), key.part.height(), key.size.width(),
                          key.size.height());
    }
    // The images `picture` shows for `fit`, from the cache or decoded from
    // its bytes within the budget.
    Result decodeFor(ReportPicture& picture, const QByteArray& digest, const std::optional<PictureFit>& fit);
    // Steps of decodeFor (ReportPicture.cpp).
    class LazyDrawing;
    static std::optional<Result> readHeader(ReportPicture& picture, LazyDrawing& drawing, QImage& wholeImage);
    Result decodePart(const ReportPicture& picture, LazyDrawing& drawing, const QImage& wholeImage, const QRect& part,
                      const QSize& size, QImage& image) const;
    static Result keepUndecoded(ReportPicture& picture);
    QByteArray digestOf(const QByteArray& bytes);
    void forgetUnused();

    std::function<bool()> m_cancelCheck;
    QHash<Key, QImage> m_decoded;
    // The digest of bytes decoded before, by where they lie: bytes shared
    // with a picture read before are found without a digest of them.
    QHash<const char*, QByteArray> m_digestOfData;
    QHash<QByteArray, QByteArray> m_bytesOfDigest;
};

} // namespace engine
