#pragma once
// The constituent items of a report control: frame, shadow, text label,
// line, picture, grab handles and page-break marks. The redraw moves, sizes,
// shows and hides them; painting reads them. They are plain data so that a
// caller can read the computed layout in twips.

#include "TablControlTypes.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

namespace TablControlItems {

// Line styles of shapes and lines.
enum LineStyle : int { LineTransparent = 0, LineSolid = 1, LineDash = 2, LineDot = 3, LineDashDot = 4, LineDashDotDot = 5 };
// Shapes of the frame.
enum ShapeKind : int {
    ShapeRectangle = 0, ShapeSquare = 1, ShapeOval = 2, ShapeCircle = 3, ShapeRoundedRectangle = 4, ShapeRoundedSquare = 5
};
// Horizontal alignment of the label.
enum LabelAlignment : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

constexpr qint64 DarkGrey = 0x00808080;
constexpr qint64 White = 0x00FFFFFF;
constexpr qint64 Black = 0x00000000;

struct Shape {
    QRect rect;          // twips inside the extender
    bool visible = false;
    int shape = ShapeRectangle;
    int lineStyle = LineSolid;
    int borderWidth = 1; // pixels
    qint64 borderColor = Black;
    int backStyle = 0;   // 0 transparent, 1 opaque
    qint64 backColor = White;

    bool operator==(const Shape&) const = default;
};

struct Label {
    QRect rect;
    bool visible = false;
    bool enabled = true; // false draws the text greyed
    QString caption;
    QFont font;
    int alignment = AlignLeft;
    qint64 foreColor = Black;
    bool checkGlyph = false; // the caption is a check glyph in the symbol font

    bool operator==(const Label&) const = default;
};

struct Line {
    QPoint from;
    QPoint to;
    bool visible = false;
    int lineStyle = LineSolid;
    int borderWidth = 1;
    qint64 borderColor = Black;

    bool operator==(const Line&) const = default;
};

struct Picture {
    QRect rect;
    bool visible = false;
    bool stretch = false;
    QImage image; // what the item shows: the scaled, mirrored copy of the control's picture

    // The same copy of a picture, not the same pixels: a copy made again
    // counts as changed rather than having its pixels compared.
    bool operator==(const Picture& other) const
    {
        return rect == other.rect && visible == other.visible && stretch == other.stretch &&
               image.cacheKey() == other.image.cacheKey();
    }
};

struct Mark {
    QRect rect;
    bool visible = false;
    qint64 fill = DarkGrey;
    qint64 border = Black;

    bool operator==(const Mark&) const = default;
};

struct Items {
    Shape border;
    Shape shadow;
    Label text;
    Line line;
    Picture picture;
    std::array<Mark, 8> handles;     // 1 top left .. 8 bottom right, index 0..7
    std::array<Mark, 5> pageBreak;   // page-break marks
    int inset = 0;                   // content inset (pixels) of the last redraw

    bool operator==(const Items&) const = default;

    // The design-time state of a freshly created control.
    static Items designDefaults();
};

} // namespace TablControlItems
