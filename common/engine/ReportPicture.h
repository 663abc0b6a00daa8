#pragma once
// Pictures a report and its controls embed.
//
// A picture keeps the bytes of its picture file as they were read, and a save
// writes exactly those bytes back; the image shown is decoded from them.
// Decoding has a budget per report: identical pictures are decoded once and
// share one image, and a picture the budget does not allow is not decoded at
// all. It shows a placeholder and keeps its bytes, so nothing is lost.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

namespace engine {

class ReportPicture {
public:
    ReportPicture() = default;
    // A picture made in memory (one the designer sets): stored as PNG.
    static ReportPicture fromImage(const QImage& image);

    bool isNull() const { return m_bytes.isEmpty(); }
    // What to show: the decoded picture, or the placeholder when the picture
    // was not decoded; a null image for no picture.
    const QImage& image() const;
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
    QImage m_image;
    QByteArray m_format;
    bool m_placeholder = false;
};

// Decodes the pictures of one report within its budget of decoded pixels.
class PictureDecoder {
public:
    enum class Result {
        Decoded,     // the picture shows its image
        Placeholder, // beyond the budget: it keeps its bytes and shows the placeholder
        Unreadable,  // the bytes are no picture
    };
    Result decode(const QByteArray& bytes, ReportPicture& picture);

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
    // largestPicture(), else the placeholder; null when it is no picture.
    static QImage readFile(const QString& path);

private:
    struct Entry {
        QByteArray bytes;
        QImage image;
        QByteArray format;
        qint64 pixels = 0;
    };
    void forgetUnused();

    QHash<QByteArray, Entry> m_decoded; // by the digest of the bytes
    // The digest of the bytes an entry holds, by where they lie: bytes shared
    // with an entry are found without a digest of them.
    QHash<const char*, QByteArray> m_digestOfData;
};

} // namespace engine
