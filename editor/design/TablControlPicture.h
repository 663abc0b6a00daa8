#pragma once
// The picture of image, object-frame, barcode and rich-text controls: its
// size by SizeMode, its place by PictureAlignment, its mirrored copy.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSizeF>

namespace TablControlPicture {

// 3 zooms as 2 does: reports made elsewhere carry it for zoom, and their
// pages zoom it.
enum SizeModeValue : int { SizeModeClip = 0, SizeModeStretch = 1, SizeModeZoom = 2, SizeModeZoomToo = 3 };
enum AlignmentValue : int { AlignTopLeft = 0, AlignTopRight = 1, AlignCenter = 2, AlignBottomLeft = 3, AlignBottomRight = 4 };

struct Input {
    QRect frame;        // twips, after a shadow effect has shrunk it
    int inset = 1;      // content inset in pixels
    QSizeF picture;     // the picture's own size in twips (engine::pictureTwips)
    int sizeMode = SizeModeClip;
    bool flipHorizontal = false;
    bool flipVertical = false;
    int alignment = AlignTopLeft;
};

struct Layout {
    QSize painted;      // twips the whole picture is painted at (before clipping)
    // Destination of the paint in twips: start corner and signed extents; a
    // mirrored axis starts at its far side with a negative extent.
    int destLeft = 0, destTop = 0, destRight = 0, destBottom = 0;
    QRect image;        // twips: where the image sits inside the extender and its size
};

Layout compute(const Input& input);

// Paints the picture at `painted` pixels, mirrored as asked, over the window
// background, and returns the part of `visible` pixels from the top left.
QImage renderCopy(const QImage& picture, const QSize& painted, const QSize& visible, bool flipHorizontal,
                  bool flipVertical, const QColor& background);

// A neutral barcode for the sample value, shown until the engine draws them.
QImage placeholderBarcode(const QString& sample);

} // namespace TablControlPicture
