// A caption drawn from its kept layout looks as drawText draws it, and is
// laid out again when what it shows changes.

#include "editor/design/CaptionLayout.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace {

QImage drawn(const QRect& box, const std::function<void(QPainter&)>& draw)
{
    QImage image(box.right() + 4, box.bottom() + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(box);
    painter.setPen(QColor(20, 20, 120));
    draw(painter);
    return image;
}

} // namespace

TEST(CaptionLayout, DrawsEveryCaptionAsDrawTextDoes)
{
    const QStringList captions = {
        QStringLiteral("Text1"),
        QStringLiteral("A long caption that wraps over several lines"),
        QStringLiteral("two\nlines"),
        QStringLiteral("\n\nafter empty lines"),
        QStringLiteral("  leading and trailing blanks   "),
        QStringLiteral("Averyveryverylongwordwithoutanyblanks"),
        QStringLiteral("tab\tstop"),
        QStringLiteral("=Sum([Betrag]) & \"€\" äöüß"),
        QStringLiteral("office ﬁ 😀"),
        QStringLiteral("שלום עולם"),       // right to left: drawn by drawText
        QStringLiteral("first\u009Csecond"), // length variants: drawn by drawText
    };
    int compared = 0;
    for (const char* family : {"DejaVu Sans", "DejaVu Serif"})
        for (const int size : {7, 10, 14})
            for (const bool bold : {false, true})
                for (const QString& caption : captions)
                    for (const int width : {24, 75, 140})
                        for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
                            QFont font{QString::fromLatin1(family)};
                            font.setPointSize(size);
                            font.setBold(bold);
                            const QRect box(3, 2, width, 60);
                            const QImage expected = drawn(box, [&](QPainter& painter) {
                                painter.setFont(font);
                                painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap | alignment), caption);
                            });
                            CaptionLayout layout;
                            const auto draw = [&](QPainter& painter) {
                                layout.draw(painter, box, alignment, caption, font);
                            };
                            drawn(box, draw);
                            const QImage actual = drawn(box, draw); // from the kept layout
                            ASSERT_TRUE(layout.reused());
                            ASSERT_EQ(actual, expected) << family << " " << size << " bold " << bold << " \""
                                                        << caption.toStdString() << "\" width " << width
                                                        << " alignment " << int(alignment);
                            ++compared;
                        }
    EXPECT_EQ(compared, 2 * 3 * 2 * captions.size() * 3 * 3);
}

// A caption drawn into a box made wider or narrower looks as drawText
// draws it in the new box, whether its kept layout served or it was laid
// out again; a caption whose lines the new width does not break keeps it.
TEST(CaptionLayout, ABoxOfAnotherWidthDrawsItsCaptionAsDrawTextDoes)
{
    const QStringList captions = {
        QStringLiteral("Text1"),
        QStringLiteral("Text 12"),
        QStringLiteral("A long caption that wraps over several lines"),
        QStringLiteral("two\nlines"),
        QStringLiteral("\n\nafter empty lines"),
        QStringLiteral("  leading and trailing blanks   "),
        QStringLiteral("Averyveryverylongwordwithoutanyblanks"),
        QStringLiteral("office ﬁ 😀"),
        QStringLiteral("fly jump Wy"),
    };
    const struct {
        int from, to;
    } widths[] = {{24, 75}, {75, 140}, {140, 75}, {75, 24}, {140, 139}, {41, 40}, {40, 41}, {75, 60}};
    int kept = 0, compared = 0;
    for (const char* family : {"DejaVu Sans", "DejaVu Serif"})
        for (const int size : {7, 10})
            for (const bool italic : {false, true})
                for (const QString& caption : captions)
                    for (const auto& w : widths)
                        for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
                            QFont font{QString::fromLatin1(family)};
                            font.setPointSize(size);
                            font.setItalic(italic);
                            CaptionLayout layout;
                            const QRect first(3, 2, w.from, 60);
                            drawn(first, [&](QPainter& painter) { layout.draw(painter, first, alignment, caption, font); });
                            const QRect box(3, 2, w.to, 60);
                            const QImage actual = drawn(box, [&](QPainter& painter) {
                                layout.draw(painter, box, alignment, caption, font);
                            });
                            kept += layout.reused();
                            const QImage expected = drawn(box, [&](QPainter& painter) {
                                painter.setFont(font);
                                painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap | alignment), caption);
                            });
                            ASSERT_EQ(actual, expected)
                                << family << " " << size << " italic " << italic << " \"" << caption.toStdString()
                                << "\" width " << w.from << " then " << w.to << " alignment " << int(alignment)
                                << (layout.reused() ? " (kept layout)" : " (laid out again)");
                            ++compared;
                        }
    EXPECT_EQ(compared, 2 * 2 * 2 * captions.size() * int(std::size(widths)) * 3);

    // A box widened or narrowed a pixel at a time across the widths where
    // the lines break anew.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    for (const QString& caption : {QStringLiteral("Text 99"), QStringLiteral("Kunde Nr. 1 von 12"),
                                   QStringLiteral("a-b c/d ab\ncd ef")})
        for (const int step : {1, -1}) {
            CaptionLayout layout;
            for (int width = step > 0 ? 10 : 130; width >= 10 && width <= 130; width += step) {
                const QRect box(3, 2, width, 60);
                const QImage actual = drawn(box, [&](QPainter& painter) {
                    layout.draw(painter, box, Qt::AlignLeft, caption, font);
                });
                kept += layout.reused();
                const QImage expected = drawn(box, [&](QPainter& painter) {
                    painter.setFont(font);
                    painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap), caption);
                });
                ASSERT_EQ(actual, expected) << "\"" << caption.toStdString() << "\" width " << width << " after "
                                            << width - step << (layout.reused() ? " (kept layout)" : "");
                ++compared;
            }
        }
    EXPECT_GT(kept, compared / 4) << "short captions keep their layout";
    EXPECT_LT(kept, compared) << "captions the new width breaks are laid out again";
}

TEST(CaptionLayout, ACaptionIsLaidOutAgainWhenWhatItShowsChanges)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QFont bold = font;
    bold.setBold(true);
    const QRect box(0, 0, 60, 40);
    struct Step {
        const char* what;
        QString caption;
        QFont font;
        int width;
        bool reused;
    };
    const Step steps[] = {
        {"first paint", QStringLiteral("Kunde Nummer"), font, 60, false},
        {"same again", QStringLiteral("Kunde Nummer"), font, 60, true},
        {"new caption", QStringLiteral("Kunde Name"), font, 60, false},
        {"bold", QStringLiteral("Kunde Name"), bold, 60, false},
        {"narrower", QStringLiteral("Kunde Name"), bold, 30, false},
        {"unchanged", QStringLiteral("Kunde Name"), bold, 30, true},
        {"short", QStringLiteral("Nr"), bold, 30, false},
        {"wider, on one line still", QStringLiteral("Nr"), bold, 60, true},
        {"narrower, on one line still", QStringLiteral("Nr"), bold, 25, true},
        {"too narrow for one line", QStringLiteral("Nr 1"), bold, 25, false},
        {"wide enough for one line", QStringLiteral("Nr 1"), bold, 60, false},
    };
    CaptionLayout layout;
    for (const Step& step : steps) {
        const QRect at(box.topLeft(), QSize(step.width, box.height()));
        const QImage actual = drawn(at, [&](QPainter& painter) {
            layout.draw(painter, at, Qt::AlignLeft, step.caption, step.font);
        });
        EXPECT_EQ(layout.reused(), step.reused) << step.what;
        const QImage expected = drawn(at, [&](QPainter& painter) {
            painter.setFont(step.font);
            painter.drawText(at, int(Qt::AlignTop | Qt::TextWordWrap | Qt::AlignLeft), step.caption);
        });
        EXPECT_EQ(actual, expected) << step.what;
    }
}

// A caption that its box cuts (a line below the box, a glyph whose edge
// reaches past the box's) and that is drawn where nothing else clips looks
// as drawText clipped to the box draws it: nothing beyond the box shows,
// however the caption is kept from setting a clip of its own.
TEST(CaptionLayout, ACaptionCutByItsBoxShowsNothingBeyondIt)
{
    const QStringList captions = {
        QStringLiteral("Text 99"), QStringLiteral("Title of the report"), QStringLiteral("fly jump"),
        QStringLiteral("Wy\nTj"),  QStringLiteral("VAT"),
    };
    int compared = 0;
    for (const char* family : {"DejaVu Sans", "DejaVu Serif"})
        for (const int size : {9, 14})
            for (const QString& caption : captions)
                for (const QSize& size_ : {QSize(38, 15), QSize(24, 9), QSize(90, 60), QSize(15, 40)})
                    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
                        QFont font{QString::fromLatin1(family)};
                        font.setPointSize(size);
                        const QRect box(QPoint(6, 5), size_);
                        const auto unclipped = [&](const std::function<void(QPainter&)>& draw) {
                            QImage image(box.right() + 8, box.bottom() + 8, QImage::Format_ARGB32_Premultiplied);
                            image.fill(Qt::white);
                            QPainter painter(&image);
                            painter.setPen(QColor(20, 20, 120));
                            draw(painter);
                            return image;
                        };
                        const QImage expected = unclipped([&](QPainter& painter) {
                            painter.setClipRect(box);
                            painter.setFont(font);
                            painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap | alignment), caption);
                        });
                        CaptionLayout layout;
                        const auto draw = [&](QPainter& painter) {
                            layout.drawShown(painter, box, alignment, caption, font);
                        };
                        ASSERT_EQ(unclipped(draw), expected)
                            << family << " " << size << " \"" << caption.toStdString() << "\" " << size_.width()
                            << "x" << size_.height() << " alignment " << int(alignment);
                        ASSERT_EQ(unclipped(draw), expected) << "from the kept layout";
                        ++compared;
                    }
    EXPECT_EQ(compared, 2 * 2 * captions.size() * 4 * 3);
}

namespace {

// A target of the given format whose every pixel differs from its
// neighbours, so that a pixel outside the box that a caption changed and
// did not put back shows.
QImage patterned(const QSize& size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 13 + y * 71) % 256, (x * 5 + y * 29) % 256));
    return image.convertToFormat(format);
}

// What a painter moved by whole pixels, with the pen given, draws onto a
// patterned target of the size and format given.
QImage drawnOnPattern(const QSize& size, QImage::Format format, const QPoint& moved,
                      const std::function<void(QPainter&)>& draw, const QColor& pen = QColor(20, 20, 120),
                      bool smooth = true)
{
    QImage image = patterned(size, format);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, smooth);
    painter.translate(moved);
    painter.setPen(pen);
    draw(painter);
    return image;
}

// The caption as drawText clipped to its box shows it: what a caption
// layout must put down.
void drawTextClipped(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QString& caption,
                     const QFont& font)
{
    painter.setClipRect(box);
    painter.setFont(font);
    painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap | alignment), caption);
}

} // namespace

// A caption drawn with no clip around it, onto a target moved by whole
// pixels as the design surface paints its controls: a line the box cuts
// by a few pixels puts back the pixels it touched outside the box instead
// of setting a clip, and the target shows what drawText clipped to the box
// shows, on every format and wherever the box lies.
TEST(CaptionLayout, ALineTheBoxCutsLeavesThePixelsOutsideAsAClipWould)
{
    const struct Case {
        const char* family;
        int size;
        QString caption;
        QSize box;
        Qt::Alignment alignment;
        bool clipped; // too many pixels outside the box to keep aside
    } cases[] = {
        // A glyph's edge a pixel left of the box, the second line below it.
        {"DejaVu Sans", 8, QStringLiteral("Text 199"), QSize(38, 15), Qt::AlignLeft, false},
        {"DejaVu Sans", 8, QStringLiteral("Text 1"), QSize(38, 15), Qt::AlignLeft, false},
        {"DejaVu Serif", 9, QStringLiteral("VAT Wy"), QSize(24, 30), Qt::AlignLeft, false},
        {"DejaVu Sans", 9, QStringLiteral("fly jump"), QSize(40, 13), Qt::AlignHCenter, false},
        {"DejaVu Sans", 10, QStringLiteral("Wy\nTj"), QSize(30, 20), Qt::AlignRight, false},
        // Many pixels outside the box: clipped.
        {"DejaVu Serif", 14, QStringLiteral("Title"), QSize(90, 12), Qt::AlignHCenter, true},
        {"DejaVu Sans", 36, QStringLiteral("Averyveryverylongword"), QSize(60, 30), Qt::AlignLeft, true},
    };
    int compared = 0;
    for (const Case& c : cases)
        for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
            for (const QPoint& moved : {QPoint(0, 0), QPoint(7, 3), QPoint(2, 1)}) {
                QFont font{QString::fromLatin1(c.family)};
                font.setPointSize(c.size);
                const QRect box(QPoint(4, 4), c.box);
                const auto onTarget = [&](const std::function<void(QPainter&)>& draw) {
                    return drawnOnPattern(box.size() + QSize(60, 60), format, moved, draw);
                };
                const QImage expected = onTarget(
                    [&](QPainter& painter) { drawTextClipped(painter, box, c.alignment, c.caption, font); });
                CaptionLayout layout;
                const auto draw = [&](QPainter& painter) { layout.drawShown(painter, box, c.alignment, c.caption, font); };
                for (const char* pass : {"first", "from the kept layout"}) {
                    ASSERT_EQ(onTarget(draw), expected) << c.family << " " << c.size << " \"" << c.caption.toStdString()
                                                        << "\" format " << int(format) << " moved " << moved.x()
                                                        << "," << moved.y() << " " << pass;
                    EXPECT_EQ(layout.clipped(), c.clipped) << c.caption.toStdString() << " " << pass;
                }
                ++compared;
            }
    EXPECT_EQ(compared, int(std::size(cases)) * 2 * 3);

    // The case of a surface of short captions: one line kept aside, no clip.
    CaptionLayout layout;
    QImage image = patterned(QSize(60, 40), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    layout.drawShown(painter, QRect(4, 4, 38, 15), Qt::AlignLeft, QStringLiteral("Text 199"),
                     QFont(QStringLiteral("DejaVu Sans"), 8));
    EXPECT_FALSE(layout.clipped());
    EXPECT_EQ(layout.keptAside(), 1);
}

// What a caption keeps between draws (its layout, the pixels each line
// touches) follows every change of what it draws and where: after each
// change the caption looks as a caption drawn for the first time.
TEST(CaptionLayout, WhatACaptionKeepsFollowsEveryChange)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    QFont bold = font;
    bold.setBold(true);
    QFont large = font;
    large.setPointSize(12);
    struct Step {
        const char* what;
        QString caption;
        QFont font;
        QRect box;
        Qt::Alignment alignment;
        QColor pen;
        QPoint moved;
        QImage::Format format;
        bool smooth;
    };
    const QColor ink(20, 20, 120);
    const QImage::Format argb = QImage::Format_ARGB32_Premultiplied;
    const Step steps[] = {
        {"first paint", QStringLiteral("Text 199"), font, QRect(4, 4, 38, 15), Qt::AlignLeft, ink, {}, argb, true},
        {"other characters on the same lines", QStringLiteral("Jext 177"), font, QRect(4, 4, 38, 15), Qt::AlignLeft,
         ink, {}, argb, true},
        {"new caption", QStringLiteral("Wy 7"), font, QRect(4, 4, 38, 15), Qt::AlignLeft, ink, {}, argb, true},
        {"bold", QStringLiteral("Wy 7"), bold, QRect(4, 4, 38, 15), Qt::AlignLeft, ink, {}, argb, true},
        {"larger", QStringLiteral("Wy 7"), large, QRect(4, 4, 38, 15), Qt::AlignLeft, ink, {}, argb, true},
        {"other colour", QStringLiteral("Wy 7"), large, QRect(4, 4, 38, 15), Qt::AlignLeft, Qt::red, {}, argb, true},
        {"narrower", QStringLiteral("Wy 7"), large, QRect(4, 4, 21, 15), Qt::AlignLeft, Qt::red, {}, argb, true},
        {"lower", QStringLiteral("Wy 7"), large, QRect(4, 4, 21, 9), Qt::AlignLeft, Qt::red, {}, argb, true},
        {"centred", QStringLiteral("Wy 7"), large, QRect(4, 4, 22, 9), Qt::AlignHCenter, Qt::red, {}, argb, true},
        {"centred, a pixel wider", QStringLiteral("Wy 7"), large, QRect(4, 4, 23, 9), Qt::AlignHCenter, Qt::red, {},
         argb, true},
        {"right", QStringLiteral("Wy 7"), large, QRect(4, 4, 23, 9), Qt::AlignRight, Qt::red, {}, argb, true},
        {"moved", QStringLiteral("Wy 7"), large, QRect(9, 2, 23, 9), Qt::AlignRight, Qt::red, {}, argb, true},
        {"painter moved", QStringLiteral("Wy 7"), large, QRect(9, 2, 23, 9), Qt::AlignRight, Qt::red, {5, 6}, argb,
         true},
        {"other format", QStringLiteral("Wy 7"), large, QRect(9, 2, 23, 9), Qt::AlignRight, Qt::red, {5, 6},
         QImage::Format_RGB32, true},
        {"unsmoothed", QStringLiteral("Wy 7"), large, QRect(9, 2, 23, 9), Qt::AlignRight, Qt::red, {5, 6},
         QImage::Format_RGB32, false},
        {"back as at first", QStringLiteral("Text 199"), font, QRect(4, 4, 38, 15), Qt::AlignLeft, ink, {}, argb,
         true},
    };
    CaptionLayout kept;
    for (const Step& step : steps) {
        const auto onTarget = [&](const std::function<void(QPainter&)>& draw) {
            return drawnOnPattern(QSize(70, 50), step.format, step.moved, draw, step.pen, step.smooth);
        };
        const QImage actual = onTarget(
            [&](QPainter& painter) { kept.drawShown(painter, step.box, step.alignment, step.caption, step.font); });
        CaptionLayout fresh;
        const QImage anew = onTarget(
            [&](QPainter& painter) { fresh.drawShown(painter, step.box, step.alignment, step.caption, step.font); });
        const QImage clipped = onTarget(
            [&](QPainter& painter) { drawTextClipped(painter, step.box, step.alignment, step.caption, step.font); });
        EXPECT_EQ(actual, anew) << step.what;
        EXPECT_EQ(actual, clipped) << step.what;
    }
}

// A line its box cuts is drawn once, its pixels outside the box put back:
// no line is drawn aside first to learn the pixels it touches, whether the
// caption is drawn for the first time or from its kept layout, and the
// target shows what drawText clipped to the box shows.
TEST(CaptionLayout, ALineTheBoxCutsIsNotDrawnAside)
{
    const struct Case {
        const char* family;
        int size;
        bool italic;
        QString caption;
        QSize box;
        Qt::Alignment alignment;
    } cases[] = {
        // Descenders below the box, glyphs' edges at its left and right.
        {"DejaVu Sans", 8, false, QStringLiteral("fly jump"), QSize(40, 11), Qt::AlignLeft},
        {"DejaVu Sans", 9, false, QStringLiteral("Caption 4711"), QSize(76, 13), Qt::AlignLeft},
        {"DejaVu Sans", 9, true, QStringLiteral("Wyj"), QSize(18, 12), Qt::AlignHCenter},
        {"DejaVu Serif", 10, false, QStringLiteral("VAT Wy"), QSize(24, 30), Qt::AlignRight},
        {"DejaVu Serif", 8, true, QStringLiteral("gjqpy"), QSize(30, 10), Qt::AlignLeft},
        {"DejaVu Sans Mono", 9, false, QStringLiteral("Tj|_"), QSize(30, 12), Qt::AlignRight},
    };
    int compared = 0, cut = 0;
    for (const Case& c : cases)
        for (const QPoint& moved : {QPoint(0, 0), QPoint(3, 5)}) {
            QFont font{QString::fromLatin1(c.family)};
            font.setPointSize(c.size);
            font.setItalic(c.italic);
            const QRect box(QPoint(4, 4), c.box);
            const auto onTarget = [&](const std::function<void(QPainter&)>& draw) {
                return drawnOnPattern(box.size() + QSize(60, 60), QImage::Format_ARGB32_Premultiplied, moved, draw);
            };
            const QImage expected = onTarget(
                [&](QPainter& painter) { drawTextClipped(painter, box, c.alignment, c.caption, font); });
            CaptionLayout layout;
            const auto draw = [&](QPainter& painter) { layout.drawShown(painter, box, c.alignment, c.caption, font); };
            for (const char* pass : {"first", "from the kept layout"}) {
                ASSERT_EQ(onTarget(draw), expected)
                    << c.family << " " << c.size << " \"" << c.caption.toStdString() << "\" " << pass;
                EXPECT_EQ(layout.drawnAside(), 0) << c.caption.toStdString() << " " << pass;
                EXPECT_FALSE(layout.clipped()) << c.caption.toStdString() << " " << pass;
                cut += layout.keptAside() > 0;
            }
            ++compared;
        }
    EXPECT_EQ(compared, int(std::size(cases)) * 2);
    EXPECT_EQ(cut, compared * 2) << "every case has a line the box cuts";
}

// Putting back the pixels around a line's glyphs outside its box stands on
// this: a glyph touches no pixel more than one beyond the extents its font
// gives it, over the fonts' faces, sizes, characters, fractions of a pixel
// and smoothing.
TEST(CaptionLayout, AGlyphTouchesNoPixelFartherThanOneBeyondItsExtents)
{
    QString characters;
    for (char16_t c = 0x21; c < 0x7f; ++c)
        characters += QChar(c);
    for (char16_t c = 0xa1; c <= 0xff; ++c)
        characters += QChar(c);
    characters += QStringLiteral("€ﬁ—‰ŁŒŸƒˆ˜™ſ∫√∑Ω");
    int compared = 0;
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"})
        for (const int size : {6, 8, 9, 11, 14, 24})
            for (const bool bold : {false, true})
                for (const bool italic : {false, true})
                    for (const bool smooth : {true, false}) {
                        QFont font{QString::fromLatin1(family)};
                        font.setPointSize(size);
                        font.setBold(bold);
                        font.setItalic(italic);
                        QTextLayout layout(characters, font);
                        layout.setCacheEnabled(true);
                        layout.beginLayout();
                        QTextLine line = layout.createLine();
                        layout.endLayout();
                        for (const QGlyphRun& run : line.glyphRuns()) {
                            const QRawFont raw = run.rawFont();
                            const QList<quint32> glyphs = run.glyphIndexes();
                            const QList<QPointF> positions = run.positions();
                            for (qsizetype g = 0; g < glyphs.size(); ++g)
                                for (const qreal fraction : {0.0, 0.5, 0.8}) {
                                    const QRectF extent = raw.boundingRect(glyphs.at(g));
                                    const QPointF at(20 + fraction, 20 + fraction);
                                    const QSize canvas(int(extent.width()) + 40, int(extent.height()) + 40);
                                    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
                                    image.fill(Qt::black);
                                    {
                                        QPainter painter(&image);
                                        painter.setRenderHint(QPainter::TextAntialiasing, smooth);
                                        painter.setPen(Qt::white);
                                        QGlyphRun one = run;
                                        one.setGlyphIndexes({glyphs.at(g)});
                                        one.setPositions({QPointF(0, 0)});
                                        painter.drawGlyphRun(at - extent.topLeft(), one);
                                    }
                                    const QRect allowed =
                                        extent.translated(at - extent.topLeft()).toAlignedRect().adjusted(-1, -1, 1, 1);
                                    for (int y = 0; y < image.height(); ++y) {
                                        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                                        for (int x = 0; x < image.width(); ++x)
                                            if ((row[x] & 0xffffff) != 0) {
                                                ASSERT_TRUE(allowed.contains(x, y))
                                                    << family << " " << size << " bold " << bold << " italic "
                                                    << italic << " smooth " << smooth << " glyph " << glyphs.at(g)
                                                    << " fraction " << fraction << " pixel " << x << "," << y;
                                            }
                                    }
                                    ++compared;
                                }
                        }
                    }
    EXPECT_GT(compared, 3 * 6 * 8 * 150 * 3);
}

// A caption laid out at one width and drawn at another keeps its layout
// only where a layout made at the other width breaks its lines in the same
// places: drawn at every width of a range after each of several first
// widths, it looks as drawText draws it at that width. Words that end a
// line a pixel before the box's edge, line breaks of the caption's own,
// blanks, and words longer than a line.
TEST(CaptionLayout, AKeptLayoutServesExactlyTheWidthsThatBreakItsLinesAlike)
{
    const QStringList captions = {
        QStringLiteral("Kunde Nr. 1 von 12"),
        QStringLiteral("a b c d e f g h"),
        QStringLiteral("Caption 4711"),
        QStringLiteral("two\nlines of it"),
        QStringLiteral("one\n\nafter an empty line"),
        QStringLiteral("  blanks  around   "),
        QStringLiteral("Averyveryverylongword and more"),
        QStringLiteral("a-b c/d (e) f.g"),
        QStringLiteral("Grüße aus Köln 2024"),
        QStringLiteral("Ελλάδα και Κύπρος"),
    };
    int reused = 0, compared = 0;
    for (const char* family : {"DejaVu Sans", "DejaVu Serif"}) {
        QFont font{QString::fromLatin1(family)};
        font.setPointSize(9);
        for (const QString& caption : captions) {
            std::vector<QImage> expected;
            for (int width = 10; width <= 130; ++width) {
                const QRect box(3, 2, width, 90);
                expected.push_back(drawn(box, [&](QPainter& painter) {
                    painter.setFont(font);
                    painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap), caption);
                }));
            }
            for (const int first : {20, 45, 70, 110}) {
                for (int width = 10; width <= 130; ++width) {
                    CaptionLayout layout;
                    const QRect at(3, 2, first, 90);
                    drawn(at, [&](QPainter& painter) { layout.draw(painter, at, Qt::AlignLeft, caption, font); });
                    const QRect box(3, 2, width, 90);
                    const QImage actual =
                        drawn(box, [&](QPainter& painter) { layout.draw(painter, box, Qt::AlignLeft, caption, font); });
                    ASSERT_EQ(actual, expected[size_t(width - 10)])
                        << family << " \"" << caption.toStdString() << "\" first at " << first << " then " << width
                        << (layout.reused() ? " (kept layout)" : " (laid out again)");
                    reused += layout.reused() && width != first;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(reused, compared / 10) << "widths that break the lines alike keep the layout";
    EXPECT_LT(reused, compared / 2) << "widths that break lines anew lay the caption out again";
}

// The last line of a paragraph counts its trailing blanks in its width only
// where all of them fit, and drawText centres or puts right by that width
// (and underlines the blanks): a box widened or narrowed a pixel at a time
// past the width where they come to fit draws its caption as drawText does
// at every width, centred, right or underlined, whatever width it was laid
// out at first.
TEST(CaptionLayout, AKeptLayoutPlacesAParagraphsTrailingBlanksAsDrawTextDoes)
{
    const QStringList captions = {
        QStringLiteral("Kunde Nr. 1 von 12  "),
        QStringLiteral("  two  blanks  here  "),
        QStringLiteral("ab  \ncd  \nx y  "),
        QStringLiteral("Summe\t"),
    };
    int reused = 0, compared = 0;
    for (const bool underline : {false, true}) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(8);
        font.setUnderline(underline);
        for (const QString& caption : captions)
            for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight})
                for (const int step : {1, -1}) {
                    CaptionLayout layout;
                    for (int width = step > 0 ? 10 : 130; width >= 10 && width <= 130; width += step) {
                        const QRect box(3, 2, width, 40);
                        const QImage actual = drawn(box, [&](QPainter& painter) {
                            layout.draw(painter, box, alignment, caption, font);
                        });
                        const QImage expected = drawn(box, [&](QPainter& painter) {
                            painter.setFont(font);
                            painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap | alignment), caption);
                        });
                        ASSERT_EQ(actual, expected)
                            << "\"" << caption.toStdString() << "\" underline " << underline << " alignment "
                            << int(alignment) << " width " << width << " after " << width - step
                            << (layout.reused() ? " (kept layout)" : " (laid out again)");
                        reused += layout.reused();
                        ++compared;
                    }
                }
    }
    EXPECT_GT(reused, compared / 4) << "widths that place the lines alike keep the layout";
}

// Whether a kept layout serves a width is measured once for the layout: a
// box resized a pixel at a time asks the text engine nothing while its
// lines break where they broke.
TEST(CaptionLayout, TheWidthsAKeptLayoutServesAreMeasuredOnceForIt)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    const QString caption = QStringLiteral("Kunde Nr. 1 von 12");
    CaptionLayout layout;
    const auto drawAt = [&](int width) {
        const QRect box(3, 2, width, 60);
        drawn(box, [&](QPainter& painter) { layout.draw(painter, box, Qt::AlignLeft, caption, font); });
    };
    drawAt(200);
    EXPECT_EQ(layout.fitsMeasured(), 0) << "the width the layout was made at asks nothing";
    int kept = 0;
    for (int width = 199; width >= 150; --width) {
        drawAt(width);
        kept += layout.reused();
    }
    EXPECT_EQ(kept, 50) << "one line still";
    EXPECT_EQ(layout.fitsMeasured(), 1);
    for (int width = 150; width <= 200; ++width)
        drawAt(width);
    EXPECT_EQ(layout.fitsMeasured(), 1) << "back and forth in the range";
    drawAt(40); // breaks into lines: laid out anew
    EXPECT_FALSE(layout.reused());
    // Each layout made from here is measured when the next width asks it,
    // the last one made not yet.
    int made = 1;
    bool lastMade = true;
    for (int width = 41; width <= 70; ++width) {
        drawAt(width);
        made += !layout.reused();
        lastMade = !layout.reused();
    }
    EXPECT_LT(made, 31) << "some of the widths keep a layout";
    EXPECT_EQ(layout.fitsMeasured(), 1 + made - int(lastMade));
}

// A caption that clips itself to its box or sets its font leaves the
// painter as it found it: its clip, its font and its pen, on a surface and
// on a painter that scales.
TEST(CaptionLayout, ACaptionLeavesThePainterAsItFoundIt)
{
    QFont large(QStringLiteral("DejaVu Serif"));
    large.setPointSize(14);
    const struct Case {
        const char* what;
        QString caption;
        QSize box;
        qreal scale;
        bool clipped;
    } cases[] = {
        {"many pixels outside the box", QStringLiteral("Title"), QSize(90, 12), 1, true},
        {"a painter that scales", QStringLiteral("Title"), QSize(90, 12), 1.5, true},
        {"right to left, drawn by drawText", QStringLiteral("שלום עולם"), QSize(40, 12), 1, true},
        {"well inside the box", QStringLiteral("Title"), QSize(90, 40), 1, false},
    };
    for (const Case& c : cases)
        for (const bool clipping : {false, true}) {
            QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(c.scale, c.scale);
            if (clipping)
                painter.setClipRect(QRect(2, 2, 120, 80));
            const QPen pen(QColor(20, 20, 120));
            painter.setPen(pen);
            const QFont font = painter.font();
            const QRegion clip = painter.clipRegion();
            CaptionLayout layout;
            layout.drawShown(painter, QRect(QPoint(6, 5), c.box), Qt::AlignLeft, c.caption, large);
            EXPECT_EQ(layout.clipped(), c.clipped) << c.what;
            EXPECT_EQ(painter.hasClipping(), clipping) << c.what;
            EXPECT_EQ(painter.clipRegion(), clip) << c.what;
            EXPECT_EQ(painter.font(), font) << c.what;
            EXPECT_EQ(painter.pen(), pen) << c.what;
        }
}

// A control's caption shows each CR LF and each CR as a line break and is
// cut where its box can show no more: drawShown draws what drawText draws
// of the caption so converted and cut, for captions shorter and longer
// than two lines of the box.
TEST(CaptionLayout, AShownCaptionBreaksAtCarriageReturnsAndIsCutToItsBox)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    const QString longWord = QString(300, u'x');
    const QStringList captions = {
        QStringLiteral("Sub1\r\n[orders.tlp]"), QStringLiteral("one\rtwo\r\rthree"), QStringLiteral("a\r\n\r\nb\n\rc"),
        QStringLiteral("no return at all"),    longWord,                            longWord + QStringLiteral("\r\ny"),
        QStringLiteral("\r\n") + longWord,
    };
    for (const QString& caption : captions)
        for (const QSize& size : {QSize(8, 10), QSize(30, 12), QSize(60, 40), QSize(0, 20)}) {
            const QRect box(QPoint(3, 2), size);
            QString expectedText = caption.left(CaptionLayout::ShownLength(box, font));
            expectedText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            expectedText.replace(u'\r', u'\n');
            const QImage expected = drawn(box, [&](QPainter& painter) {
                painter.setFont(font);
                painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap), expectedText);
            });
            CaptionLayout layout;
            const auto draw = [&](QPainter& painter) { layout.drawShown(painter, box, Qt::AlignLeft, caption, font); };
            EXPECT_EQ(drawn(box, draw), expected) << caption.left(20).toStdString() << " " << size.width() << "x"
                                                  << size.height();
        }
}
