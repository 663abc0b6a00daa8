// A caption drawn from its kept layout looks as drawText draws it, and is
// laid out again when what it shows changes.

#include "editor/design/CaptionLayout.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <iterator>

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
