// Long paragraphs of a rich text are laid out cut where their lines start:
// they give the lines and the picture of the whole paragraph, and one of
// very many format runs without a break costs work in proportion to its
// runs, with a question whether to stop every few hundred of them.

#include "common/engine/ReportPages.h"
#include "common/engine/RichParagraphs.h"

#include "common/richtext/RtfReader.h"
#include "common/vb/Units.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

using namespace engine;

namespace {

constexpr qint32 BoxWidth = 6000; // twips

QString manyRuns(int runs)
{
    return QStringLiteral("{\\rtf1\\ansi ") + QStringLiteral("\\b x\\b0 y").repeated(runs) + QLatin1Char('}');
}

QString rtf(const QString& body)
{
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ") + body + QLatin1Char('}');
}

// A line as the page shows it: where it starts and what it holds (its
// width, with the blanks that end it where they end a paragraph, places
// only lines not set to the left: the pictures show those).
struct Line {
    qreal x = 0, y = 0, height = 0;
    QString text;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& l)
{
    return out << l.text.left(20).toStdString() << "@" << l.x << "," << l.y << " height " << l.height;
}

std::vector<Line> linesOf(QTextDocument& doc)
{
    std::vector<Line> lines;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF place = layout->blockBoundingRect(block);
        const QTextLayout* l = block.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            lines.push_back({place.left() + line.x(), place.top() + line.y(), line.height(),
                             block.text().mid(line.textStart(), line.textLength())});
        }
    }
    return lines;
}

// The document painted at two pixels for each of its own.
QImage painted(QTextDocument& doc)
{
    constexpr int Scale = 2;
    QImage image(int(std::ceil(doc.textWidth())) * Scale, int(std::ceil(doc.size().height())) * Scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Scale, Scale);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    return image;
}

// The work Qt's line breaking may do: each line of a paragraph looks through
// at most the paragraph's runs.
struct Work {
    qint64 lineRuns = 0; // the lines of each paragraph times its runs, summed
    int mostRuns = 0;    // the runs of the paragraph of most
    int polls = 0;
};

Work workOf(QTextDocument& doc)
{
    Work work;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        int runs = 0;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            ++runs;
        work.lineRuns += qint64(block.layout()->lineCount()) * runs;
        work.mostRuns = std::max(work.mostRuns, runs);
    }
    return work;
}

// Long paragraphs of words, of runs, of sizes, tabs and indents, and a word
// of runs longer than many lines, laid out in a box as the page lays them
// out: the same lines in the same places as the whole paragraph laid out
// at once, and the same picture.
TEST(RichParagraphs, ALongParagraphIsCutWhereItsLinesStartAndLooksTheSame)
{
    const QString words = QStringLiteral("Word %1 of a rather long paragraph, ");
    auto repeated = [](const QString& piece, int times) {
        QString out;
        for (int i = 0; i < times; ++i)
            out += piece.contains(QLatin1String("%1")) ? piece.arg(i) : piece;
        return out;
    };
    const QString longWord = QStringLiteral("\\b x\\b0 y").repeated(1500);
    // Lines placed by their width (centred, to the right, justified) are cut
    // only where no blank ends a line: within a word wider than the box.
    const struct {
        const char* name;
        QString text;
        bool cut = true;
    } cases[] = {
        {"words", rtf(repeated(words, 300))},
        {"words, centred", rtf(QStringLiteral("\\qc ") + repeated(words, 300)), false},
        {"words, to the right", rtf(QStringLiteral("\\qr ") + repeated(words, 300)), false},
        {"words, justified", rtf(QStringLiteral("\\qj ") + repeated(words, 300)), false},
        {"indents and spacing", rtf(QStringLiteral("Before\\par\\pard\\li600\\ri400\\fi-300\\sb200\\sa300 ") + repeated(words, 300)
                                    + QStringLiteral("\\par\\pard After"))},
        {"runs of words", rtf(repeated(QStringLiteral("\\b bold %1\\b0  plain \\i slanted\\i0  "), 700))},
        {"sizes", rtf(repeated(QStringLiteral("\\fs16 small %1 \\fs48 big \\fs20 "), 700))},
        {"tabs", rtf(QStringLiteral("\\tx1000\\tqr\\tx3000 ") + repeated(QStringLiteral("a %1\\tab b\\tab c "), 1200))},
        {"one word of runs", manyRuns(1500)},
        {"words round a word of runs", rtf(repeated(words, 60) + longWord + QLatin1Char(' ') + repeated(words, 60))},
        {"centred word of runs", rtf(QStringLiteral("\\qc ") + repeated(words, 5) + longWord + QLatin1Char(' ') + repeated(words, 5))},
        {"centred word of runs after many words", rtf(QStringLiteral("\\qc ") + repeated(words, 250) + longWord)},
        {"plain text", repeated(QStringLiteral("plain word %1 "), 1000)},
        {"justified word of runs", rtf(QStringLiteral("\\qj ") + repeated(words, 5) + longWord + QLatin1Char(' ') + repeated(words, 5))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument whole;
        richtext::setDocumentRtf(whole, c.text);
        whole.setDocumentMargin(0);
        whole.setTextWidth(vb::twipsToFractionalPixels(BoxWidth));
        QTextDocument cut;
        ASSERT_TRUE(layOutRichText(cut, c.text, BoxWidth, nullptr));
        EXPECT_EQ(cut.blockCount() > whole.blockCount(), c.cut) << "cut: " << cut.blockCount() << " paragraphs";
        {
            const auto a = linesOf(cut), b = linesOf(whole);
            EXPECT_EQ(a.size(), b.size());
            for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
                EXPECT_EQ(a[i], b[i]) << i;
        }
        EXPECT_EQ(cut.size(), whole.size());
        EXPECT_TRUE(painted(cut) == painted(whole)) << "the cut paragraph looks otherwise";
    }
}

// A paragraph of many runs and no break at all is laid out in pieces of
// bounded runs, asking whether to stop between them: twice the runs cost
// twice the work (the whole paragraph would cost four times), and a stop
// ends the work at the next question.
TEST(RichParagraphs, AParagraphOfManyRunsCostsWorkInProportionToItsRuns)
{
    Work works[2];
    const int sizes[2] = {10000, 20000};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sizes[i]);
        QTextDocument doc;
        Work& work = works[i];
        const auto stop = [&work] {
            ++work.polls;
            return false;
        };
        ASSERT_TRUE(layOutRichText(doc, manyRuns(sizes[i]), BoxWidth, stop));
        ASSERT_TRUE(layOutDocument(doc, stop));
        const int polls = work.polls;
        work = workOf(doc);
        work.polls = polls;
        std::cout << "[ info ] " << sizes[i] << " runs: " << doc.blockCount() << " paragraphs, at most " << work.mostRuns
                  << " runs in one, " << work.lineRuns << " lines times runs, " << work.polls << " questions\n";
        // Two runs to a run of the text: "\b x" and "\b0 y".
        EXPECT_LE(work.mostRuns, LongParagraphRuns);
        EXPECT_GE(work.polls, 2 * sizes[i] / 512) << "the paragraph was laid out without a question to stop";
    }
    EXPECT_LE(works[1].lineRuns * 10, works[0].lineRuns * 22) << "the work grows faster than the runs";

    // Stopped at any question, the layout asks no more.
    const int all = works[1].polls;
    for (const int at : {all / 4, all / 2, all - 1}) {
        SCOPED_TRACE(at);
        QTextDocument doc;
        int polls = 0;
        const auto stop = [&polls, at] { return ++polls >= at; };
        EXPECT_FALSE(layOutRichText(doc, manyRuns(sizes[1]), BoxWidth, stop) && layOutDocument(doc, stop));
        EXPECT_EQ(polls, at);
    }
}

} // namespace
