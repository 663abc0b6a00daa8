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

// Whether a caption reads as a number.
bool captionIsNumber(const QString& caption);
// The label's alignment for a control's Alignment value and caption;
// otherwise for a value outside the known ones.
int labelAlignment(qint32 alignment, const QString& caption, int otherwise);

// Colours are OLE colours of 32 bits: an RGB value or a system colour index.
using Colour = qint32;
constexpr Colour DarkGrey = 0x00808080;
constexpr Colour White = 0x00FFFFFF;
constexpr Colour Black = 0x00000000;

// Members are ordered widest first so that a control, which holds several
// of each, carries no padding between them.
struct Shape {
    QRect rect;          // twips inside the extender
    int shape = ShapeRectangle;
    int lineStyle = LineSolid;
    int borderWidth = 1; // pixels
    Colour borderColor = Black;
    Colour backColor = White;
    int backStyle = 0;   // 0 transparent, 1 opaque
    bool visible = false;

    bool operator==(const Shape&) const = default;
};

struct Label {
    QString caption;
    QFont font;
    QRect rect;
    int alignment = AlignLeft;
    Colour foreColor = Black;
    bool visible = false;
    bool enabled = true; // false draws the text greyed
    bool checkGlyph = false; // the caption is a check glyph in the symbol font

    bool operator==(const Label&) const = default;
};

struct Line {
    QPoint from;
    QPoint to;
    int lineStyle = LineSolid;
    int borderWidth = 1;
    Colour borderColor = Black;
    bool visible = false;

    bool operator==(const Line&) const = default;
};

struct Picture {
    QImage image; // what the item shows: the scaled, mirrored copy of the control's picture
    QRect rect;
    bool visible = false;
    bool stretch = false;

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
    Colour fill = DarkGrey;
    Colour border = Black;
    bool visible = false;

    bool operator==(const Mark&) const = default;
};

// The page-break marks: a row of squares of fixed size and place, shown on
// a page break alone. Only what changes is held (whether they show, their
// colours); each mark is made when it is read.
class PageBreakMarks {
public:
    static constexpr size_t Count = size_t(TablControlTypes::PageBreakMarkCount);

    Mark operator[](size_t index) const
    {
        Mark mark;
        mark.rect = QRect(int(index) * TablControlTypes::PageBreakMarkStep, 0, TablControlTypes::PageBreakMarkSize,
                          TablControlTypes::PageBreakMarkSize);
        mark.fill = m_fill;
        mark.border = m_border;
        mark.visible = m_visible;
        return mark;
    }
    std::array<Mark, Count> marks() const
    {
        std::array<Mark, Count> all;
        for (size_t i = 0; i < Count; ++i)
            all[i] = (*this)[i];
        return all;
    }
    size_t size() const { return Count; }

    class const_iterator {
    public:
        const_iterator(const PageBreakMarks* marks, size_t index) : m_marks(marks), m_index(index) {}
        Mark operator*() const { return (*m_marks)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const PageBreakMarks* m_marks;
        size_t m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count}; }

    void setVisible(bool visible) { m_visible = visible; }
    void setColours(Colour border, Colour fill)
    {
        m_border = border;
        m_fill = fill;
    }

    bool operator==(const PageBreakMarks&) const = default;

private:
    Colour m_fill = Black;
    Colour m_border = Black;
    bool m_visible = false;
};

// What the redraw lays the items out by, and what the hit test and painting
// read beside them: derived from the control's values with the items, never
// from its place.
struct Look {
    QString checkedChar;   // a check box's glyph code; empty for other types
    qint32 type = 0;
    qint32 specialEffect = 0;
    qint32 backStyle = 0;  // as given; the frame's may differ
    qint32 sizeMode = 0;
    qint32 pictureAlignment = 0;
    qint16 borderWidth = 0; // as given; the frame's is at least 1
    bool slantUp = false;
    bool flipHorizontal = false;
    bool flipVertical = false;

    bool operator==(const Look&) const = default;
};

struct Items {
    Shape border;
    Shape shadow;
    Label text;
    Line line;
    Picture picture;
    std::array<Mark, 8> handles;     // 1 top left .. 8 bottom right, index 0..7
    PageBreakMarks pageBreak;
    int inset = 0;                   // content inset (pixels) of the last redraw

    // Inline: a step over a thousand controls compares their items before
    // and after each one's redraw.
    [[gnu::always_inline]] bool operator==(const Items&) const = default;

    // The design-time state of a freshly created control.
    static const Items& designDefaults();
};

} // namespace TablControlItems
