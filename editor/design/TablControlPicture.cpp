#include "TablControlPicture.h"

#include "TablControl.h"

#include "common/engine/ReportPicture.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignUnits.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TablControlPicture {

using DesignUnits::ToLong;

Layout compute(const Input& in)
{
    const QRect& frame = in.frame;
    const int innerWidth = frame.width() - 2 * in.inset * vb::TwipsPerPixel;
    const int innerHeight = frame.height() - 2 * in.inset * vb::TwipsPerPixel;

    double width = 0;
    double height = 0;
    switch (in.sizeMode) {
    case SizeModeStretch:
        width = innerWidth;
        height = innerHeight;
        break;
    case SizeModeZoom:
    case SizeModeZoomToo: {
        const double ratio = in.picture.width() / (in.picture.height() == 0 ? 1.0 : in.picture.height());
        const double frameRatio = double(frame.width()) / (frame.height() == 0 ? 1 : frame.height());
        // The frame's ratio decides which side fills the inner box.
        if (frameRatio > ratio) {
            height = innerHeight;
            width = height * ratio;
        } else {
            width = innerWidth;
            height = width / ratio;
        }
        break;
    }
    default:
        width = in.picture.width() - 2 * in.inset * vb::TwipsPerPixel;
        height = in.picture.height() - 2 * in.inset * vb::TwipsPerPixel;
        break;
    }

    Layout out;
    const int right = ToLong(width);
    const int bottom = ToLong(height);
    out.painted = QSize(right, bottom);
    out.destRight = right;
    out.destBottom = bottom;
    if (in.flipHorizontal) {
        out.destLeft = right;
        out.destRight = -right;
    }
    if (in.flipVertical) {
        out.destTop = bottom;
        out.destBottom = -bottom;
    }

    // A picture smaller than the inset leaves no image rather than a negative one.
    const int imageWidth = std::max(0, std::min(right, innerWidth));
    const int imageHeight = std::max(0, std::min(bottom, innerHeight));
    int left = 0;
    int top = 0;
    const int insetX = in.inset * vb::TwipsPerPixel;
    const int insetY = in.inset * vb::TwipsPerPixel;
    switch (in.alignment) {
    case AlignTopLeft:
        left = frame.left() + insetX;
        top = frame.top() + insetY;
        break;
    case AlignTopRight:
        left = frame.left() + frame.width() - imageWidth - insetX;
        top = frame.top() + insetY;
        break;
    case AlignBottomLeft:
        left = frame.left() + insetX;
        top = frame.top() + frame.height() - imageHeight - insetY;
        break;
    case AlignBottomRight:
        left = frame.left() + frame.width() - imageWidth - insetX;
        top = frame.top() + frame.height() - imageHeight - insetY;
        break;
    default: // centre, and any value not listed; ignores the inset
        left = frame.left() + int(std::floor((frame.width() - imageWidth) / 2.0));
        top = frame.top() + int(std::floor((frame.height() - imageHeight) / 2.0));
        break;
    }
    out.image = QRect(left, top, imageWidth, imageHeight);
    return out;
}

QImage renderCopy(const QImage& picture, const QSize& painted, const QSize& visible, bool flipHorizontal,
                  bool flipVertical, const QColor& background)
{
    if (picture.isNull() || visible.width() <= 0 || visible.height() <= 0 || painted.width() <= 0 ||
        painted.height() <= 0)
        return QImage();
    // Only the visible part is allocated; the transform is the one of the
    // whole painted picture, so a mirrored picture shows its far side.
    QImage copy(visible, QImage::Format_ARGB32_Premultiplied);
    copy.fill(background);
    QPainter painter(&copy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(flipHorizontal ? painted.width() : 0, flipVertical ? painted.height() : 0);
    painter.scale(flipHorizontal ? -1 : 1, flipVertical ? -1 : 1);
    // A top left part of a picture covers its share of the painted whole.
    const QSize whole = engine::wholePictureSize(picture);
    painter.drawImage(QRectF(0, 0, painted.width() * double(picture.width()) / whole.width(),
                             painted.height() * double(picture.height()) / whole.height()),
                      picture);
    painter.end();
    // The pixels alone: the painted copy keeps its painter's engine, on the
    // heap as long as the copy, which a control holds while it shows it.
    return copy.copy();
}

QImage placeholderBarcode(const QString& sample)
{
    // Interleaved 2 of 5 widths per digit: 1 wide, 0 narrow.
    static const char* const patterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                             "10100", "01100", "00011", "10010", "01010"};
    QString digits;
    for (const QChar c : sample)
        if (c.isDigit())
            digits.append(c);
    if (digits.size() % 2)
        digits.prepend(QLatin1Char('0'));

    const int narrow = 1;
    const int wide = 3;
    const int quiet = 8;
    std::vector<int> bars{narrow, narrow, narrow, narrow}; // start: bar space bar space
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const char* a = patterns[digits.at(i).digitValue()];
        const char* b = patterns[digits.at(i + 1).digitValue()];
        for (int k = 0; k < 5; ++k) {
            bars.push_back(a[k] == '1' ? wide : narrow);
            bars.push_back(b[k] == '1' ? wide : narrow);
        }
    }
    bars.insert(bars.end(), {wide, narrow, narrow}); // stop: bar space bar
    int total = 0;
    for (int w : bars)
        total += w;

    const int scale = 2;
    const int textHeight = 14;
    QImage image((total + 2 * quiet) * scale, 40 + textHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int x = quiet * scale;
    bool bar = true;
    for (int w : bars) {
        if (bar)
            painter.fillRect(x, 4, w * scale, 36, Qt::black);
        x += w * scale;
        bar = !bar;
    }
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 40, image.width(), textHeight), Qt::AlignCenter, sample);
    return image;
}

} // namespace TablControlPicture

namespace {

// The copies made last, shared by the controls that show one picture the
// same way (the engine hands one image to every barcode sample of a look):
// a report of many alike pictures then draws and holds each copy once. A
// cache key names one image's content for as long as any copy of it lives.
template <typename Key, typename Make>
QImage sharedPictureCopy(const Key& key, Make&& make)
{
    struct Entry {
        Key key;
        QImage copy;
    };
    constexpr size_t Kept = 8;
    thread_local std::vector<Entry> recent;
    thread_local size_t next = 0;
    for (const Entry& entry : recent)
        if (entry.key == key)
            return entry.copy;
    QImage copy = make();
    if (recent.size() < Kept)
        recent.push_back(Entry{key, copy});
    else
        recent[next] = Entry{key, copy};
    next = (next + 1) % Kept;
    return copy;
}

} // namespace

void TablControl::LayoutPicture(int inset)
{
    using namespace TablControlPicture;
    auto& frame = m_Items.border;
    frame.backStyle = m_look.backStyle == 1 ? 1 : 0;
    if (m_Image.isNull())
        return;

    Input input;
    input.frame = frame.rect;
    input.inset = inset;
    input.picture = engine::pictureTwips(m_Image);
    input.sizeMode = m_look.sizeMode;
    input.flipHorizontal = m_look.flipHorizontal;
    input.flipVertical = m_look.flipVertical;
    input.alignment = m_look.pictureAlignment;
    const Layout layout = compute(input);

    auto& picture = m_Items.picture;
    const QSize painted = vb::twipsToPixels(layout.painted);
    // A clipped picture shows its top left part; a stretched one is squeezed
    // into the image, so it needs the whole painted copy.
    const QSize visible = picture.stretch ? painted : vb::twipsToPixels(layout.image.size()).boundedTo(painted);
    const QColor background = vb::oleToColor(vb::vbWindowBackground);
    const PictureCopyKey key{m_Image.cacheKey(), painted, visible, m_look.flipHorizontal, m_look.flipVertical, background.rgba()};
    // A rich text's picture is drawn by the engine for this control alone,
    // at its own size: it is shown as it is, on the window's background,
    // as the key tells, rather than copied onto it, and a report of
    // thousands of rich texts holds each picture once.
    const bool onBackground = m_look.type == TablControlTypes::ControlTypeRichText && !picture.stretch &&
                              !m_look.flipHorizontal && !m_look.flipVertical &&
                              engine::wholePictureSize(m_Image) == m_Image.size();
    if (onBackground) {
        picture.image = m_Image;
    } else if (m_PictureCopiedFrom != key || picture.image.cacheKey() == m_Image.cacheKey()) {
        picture.image = sharedPictureCopy(
            key, [&] { return renderCopy(m_Image, painted, visible, m_look.flipHorizontal, m_look.flipVertical, background); });
    }
    m_PictureCopiedFrom = key;
    picture.rect = layout.image;
}
