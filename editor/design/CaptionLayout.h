#pragma once
// A caption drawn word-wrapped from the top of its box and clipped to it,
// as QPainter::drawText(rect, AlignTop | TextWordWrap | alignment, text)
// draws it, with the text laid out once and kept until the caption, its
// font or its box's width changes. A surface of a thousand controls repaints them
// all after a drag, and shaping every caption again was most of that paint.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class QRect;

class CaptionLayout {
public:
    // Both draw with the painter's pen and leave its state (its clip, its
    // font) as they found it.
    // alignment: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    void draw(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QString& caption, const QFont& font);
    // A control's caption: as much of it as the box can show, each CR LF
    // and each CR a line break. What that is, is worked out again only when
    // the caption, the font or the box's size changes.
    void drawShown(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QString& caption,
                   const QFont& font);

    // The characters of a caption that a box can show at most: its lines,
    // and one partly shown, each no wider than the box in pixels with no
    // glyph narrower than half a pixel. The rest is never seen, so it is
    // never laid out: a caption of megabytes costs what its box shows.
    static qsizetype ShownLength(const QRect& box, const QFont& font);

    // Whether the layout of the last draw was kept rather than made again.
    bool reused() const { return m_reused; }
    // Whether the last draw set a clip of its own to keep its glyphs in the box.
    bool clipped() const { return m_clipped; }
    // How many lines of the last draw the box cut and that put back the
    // pixels they changed outside it instead of setting a clip.
    int keptAside() const { return m_keptAside; }
    // How many lines the last draw drew aside to learn the pixels they
    // touch.
    int drawnAside() const { return m_drawnAside; }
    // How many times the widths a kept layout fits were measured: once for
    // each layout a width other than its own asks about.
    int fitsMeasured() const { return m_fitsMeasured; }

private:
    bool layOut(const QString& caption, const QFont& font, int width);
    void prepare(int width, const QString& caption, const QFont& font);
    // Whether the kept layout is the one the width would make: its lines
    // break where they broke.
    bool fitsUnbroken(int width);
    // The widths at which the kept layout's lines break where they broke.
    void measureFit();
    // The glyphs' extent of a line, worked out once for the layout.
    const QRectF& lineInk(int line) { return m_inkKnown ? m_lineInk[size_t(line)] : measureInk(line); }
    const QRectF& measureInk(int line);
    // Draws the caption and leaves the painter's state as it found it.
    void paint(QPainter& painter, const QRect& box, Qt::Alignment alignment);
    void paintInBox(QPainter& painter, const QRect& box, Qt::Alignment alignment);
    // Saves the painter's state once in a draw, before the caption changes
    // it.
    void keepPainterState(QPainter& painter);
    void clipToBox(QPainter& painter, const QRect& box);
    qreal lineOffset(int line, const QRect& box, Qt::Alignment alignment) const;
    // Whether a glyph or a decoration could reach outside the box, where the
    // box's clip would cut it.
    bool reachesOutside(const QRect& box, Qt::Alignment alignment);
    // The pixels a line's glyphs touch when its top left lies at `at` in
    // the pixels of an image of the given format: the line drawn once
    // aside, at the same fraction of a pixel. Nothing when that cannot be
    // told (the line reaches too far).
    std::optional<QRect> drawnInk(int line, const QPointF& at, QImage::Format format, QPainter::RenderHints hints);
    void paintLines(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QImage& target);

    // What drawShown was given last, and what it drew of it.
    QString m_source;
    QSize m_sourceBox;
    QFont m_sourceFont;
    bool m_hasSource = false;

    QString m_caption;
    QFont m_font;
    int m_width = -1;
    bool m_laidOut = false; // false: the caption is drawn by drawText
    bool m_reused = false;
    std::unique_ptr<QTextLayout> m_layout;
    // The glyphs' extent of each line, once asked for.
    std::vector<QRectF> m_lineInk;
    // Whether a line has glyphs of a font that draws them as coloured
    // pictures, whose extents may not bound them.
    std::vector<bool> m_lineColoured;
    bool m_inkKnown = false;
    // The widths fitsUnbroken keeps the layout at, from and to, once
    // worked out for the layout.
    int m_fitFrom = 0;
    int m_fitTo = 0;
    bool m_fitKnown = false;
    int m_fitsMeasured = 0;
    // The pixels lines of the caption touched when drawn aside, for their
    // characters, the fraction of a pixel and the format they were drawn
    // at; kept while the caption and its font stay, so that a box resized
    // back and forth across a line break finds both.
    struct DrawnInk {
        int start = 0;
        int length = 0;
        QPointF fraction;
        QImage::Format format = QImage::Format_Invalid;
        QPainter::RenderHints hints;
        std::optional<QRect> pixels;
    };
    std::vector<DrawnInk> m_drawnInk;
    bool m_clipped = false;
    bool m_savedPainter = false;
    int m_keptAside = 0;
    int m_drawnAside = 0;
};

// The caption layouts of the controls painted last, kept for all controls
// together: a window shows a screenful of captions at a time, and a report
// of thousands of controls keeps no layout for each. A control holds only
// its slot; one that was not painted for long finds its layout given to
// another and lays its caption out again. The layout itself decides, from
// what it is asked to draw, whether it can be reused, so a slot taken over
// by another control draws correctly too.
//
// A repaint of more captions than the bound must not give away, in paint
// order, each layout just before its control asks for it again: a layout
// painted in the current pass is never given away, the pool grows instead;
// and a control whose layout was given away and that is painted again
// shows the pool too small, so it grows for that one too. Layouts no recent
// repaint painted go again, one at a time, down to the bound.
class CaptionLayouts {
public:
    // How many layouts are kept at least before one is given away: more
    // than a window shows captions.
    static constexpr size_t Capacity = 2048;

    // The holder's layout, a control's pointer to it, for a paint: the one
    // it holds, or one taken for it, kept until the holder gives it back or
    // it goes to another holder, whose holder is then emptied.
    static CaptionLayout& use(CaptionLayout*& holder);
    // A repaint begins: layouts painted in it are kept while it lasts.
    static void beginPass() { ++s_pass; }
    // Gives the holder's layout back (a control that goes).
    static void release(CaptionLayout*& holder);
    // Layouts kept now, for inspection.
    static size_t kept() { return s_slots.size() - s_free.size(); }
    // Layouts taken for holders so far, each laid out anew: for inspection.
    static quint64 taken() { return s_taken; }

private:
    // A kept layout knows its slot, so that its holder gives it back at once.
    struct Kept : CaptionLayout {
        size_t slot = 0;
    };
    static constexpr size_t None = size_t(-1);
    struct Slot {
        CaptionLayout** holder = nullptr;
        std::unique_ptr<Kept> layout;
        // When it was painted last, in paints of captions and in passes.
        quint64 used = 0;
        quint64 pass = 0;
        // Neighbours in the order of their last paint, oldest first.
        size_t older = None;
        size_t newer = None;
    };
    static void unlink(size_t at);
    static void linkNewest(size_t at);
    static void drop(size_t at);
    // A holder whose layout was given away: it is painted again.
    static CaptionLayout* gone() { return reinterpret_cast<CaptionLayout*>(&s_goneMark); }

    static inline std::vector<Slot> s_slots;
    static inline std::vector<size_t> s_free;
    static inline size_t s_oldest = None;
    static inline size_t s_newest = None;
    static inline quint64 s_paints = 0;
    static inline quint64 s_taken = 0;
    static inline quint64 s_pass = 0;
    static inline char s_goneMark = 0;
};
