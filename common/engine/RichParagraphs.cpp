#include "common/engine/RichParagraphs.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <vector>

namespace engine {

namespace {

// A piece tried first: some lines of most boxes, cheap to lay out even as
// one word of many runs. Doubled while it makes a single line.
constexpr int PieceCharacters = 2048;
constexpr int PieceRuns = 256;
// Characters laid out between two questions whether to stop.
constexpr int LayOutBetweenStops = 4096;

// Where a piece ends in its paragraph, and what lies between its last
// line's bottom and the next line's top.
struct Cut {
    int at = 0;
    qreal gap = 0;
};

struct Run {
    int start = 0; // in the paragraph's text
    int length = 0;
    QTextCharFormat format;
};

bool isLong(const QTextBlock& block)
{
    if (block.length() > LongParagraphCharacters)
        return true;
    int runs = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        if (++runs > LongParagraphRuns)
            return true;
    }
    return false;
}

// A long paragraph and the document it is laid out in.
class Paragraph {
public:
    Paragraph(const QTextDocument& doc, const QTextBlock& block)
        : m_doc(doc), m_text(block.text()), m_whole(block.blockFormat()), m_blockChar(block.charFormat())
    {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            m_runs.push_back({fragment.position() - block.position(), fragment.length(), fragment.charFormat()});
        }
        // Lines set to the left of a paragraph from left to right stand
        // where they start; the others where their width puts them.
        const Qt::Alignment horizontal = (m_whole.hasProperty(QTextFormat::BlockAlignment) ? m_whole.alignment() : doc.defaultTextOption().alignment())
            & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
        m_placedByWidth = block.textDirection() != Qt::LeftToRight || (horizontal != 0 && horizontal != Qt::AlignLeft);
        m_justified = horizontal == Qt::AlignJustify;
        m_first = m_whole;
        m_first.setBottomMargin(0);
        m_middle = m_whole;
        m_middle.setTopMargin(0);
        m_middle.setTextIndent(0);
        m_middle.setBottomMargin(0);
    }

    // Where the paragraph's lines start, a piece of some lines apart; empty
    // when it is one piece. False when `stop` said so.
    bool cuts(std::vector<Cut>& cuts, const std::function<bool()>& stop) const
    {
        const int size = int(m_text.size());
        size_t run = 0; // the run that holds `from`
        // Laid out a piece at a time from the start of one of its lines; the
        // next piece starts at the last line of this one.
        for (int from = 0;;) {
            if (stop && stop())
                return false;
            qint64 characters = PieceCharacters;
            size_t runs = PieceRuns;
            Lines lines;
            for (;;) {
                int to = int(std::min<qint64>(size, from + characters));
                if (run + runs < m_runs.size())
                    to = std::min(to, m_runs[run + runs].start);
                if (to >= size)
                    return true; // the rest is the last piece
                lines = layOut(run, from, to, from == 0 ? m_first : m_middle);
                if (lines.last > 0)
                    break;
                // One line: a line of more runs or characters than a piece.
                characters *= 2;
                runs *= 2;
                if (stop && stop())
                    return false;
            }
            if (lines.cut.at > 0)
                cuts.push_back({from + lines.cut.at, lines.cut.gap});
            from += lines.last;
            while (run + 1 < m_runs.size() && m_runs[run + 1].start <= from)
                ++run;
        }
    }

    // Cuts the paragraph of `block` at `cuts`: the space between two pieces
    // (the larger of the one's space below and the other's above) is the
    // gap between their lines.
    void cut(QTextDocument& doc, const QTextBlock& block, const std::vector<Cut>& cuts) const
    {
        QTextCursor cursor(&doc);
        const int base = block.position();
        cursor.beginEditBlock();
        qreal below = m_whole.bottomMargin();
        for (auto at = cuts.rbegin(); at != cuts.rend(); ++at) {
            cursor.setPosition(base + at->at);
            QTextBlockFormat format = m_middle;
            format.setTopMargin(at->gap);
            format.setBottomMargin(below);
            cursor.insertBlock(format, m_blockChar);
            below = at->gap;
        }
        QTextBlockFormat first = m_first;
        first.setBottomMargin(below);
        cursor.setPosition(base);
        cursor.setBlockFormat(first);
        cursor.endEditBlock();
        // A justified paragraph's lines are justified up to its last one.
        if (m_justified) {
            QTextBlock piece = doc.findBlock(base);
            for (size_t i = 0; i < cuts.size(); ++i, piece = piece.next())
                piece.layout()->setFlags(Qt::TextJustificationForced);
        }
    }

private:
    // Text [from, to) laid out as a paragraph of its own, from its start: the
    // start of its last line (0 when it makes one line) and the last place
    // before it where the paragraph may be cut. The lines before the last
    // are those of the whole paragraph: a line ends where the text after it
    // does not fit, and more text after it only makes that longer; a word
    // wider than a line is broken anywhere in both alike.
    struct Lines {
        int last = 0;
        Cut cut;
    };
    Lines layOut(size_t run, int from, int to, const QTextBlockFormat& format) const
    {
        QTextDocument piece;
        piece.setUndoRedoEnabled(false);
        piece.setDefaultFont(m_doc.defaultFont());
        piece.setDefaultTextOption(m_doc.defaultTextOption());
        piece.setUseDesignMetrics(m_doc.useDesignMetrics());
        piece.setDocumentMargin(m_doc.documentMargin());
        piece.setTextWidth(m_doc.textWidth());
        QTextCursor cursor(&piece);
        // One edit: the cursor finds its place on a line once, not per run.
        cursor.beginEditBlock();
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(m_blockChar);
        for (; run < m_runs.size() && m_runs[run].start < to; ++run) {
            const Run& r = m_runs[run];
            const int start = std::max(from, r.start);
            const int end = std::min(to, r.start + r.length);
            if (end > start)
                cursor.insertText(m_text.mid(start, end - start), r.format);
        }
        cursor.endEditBlock();
        const QTextBlock block = piece.begin();
        piece.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        const int lines = layout ? layout->lineCount() : 0;
        const QString text = block.text();
        Lines found;
        if (lines > 1)
            found.last = layout->lineAt(lines - 1).textStart();
        for (int i = lines - 1; i > 0; --i) {
            const QTextLine last = layout->lineAt(i - 1);
            const int end = last.textStart() + last.textLength();
            // The blanks that end a line count in its width only where they
            // end its paragraph: a line whose width places it ends a piece
            // only without them.
            if (!m_placedByWidth || end == 0 || !text.at(end - 1).isSpace()) {
                const QTextLine next = layout->lineAt(i);
                // A paragraph ends at its last line's full height, where the
                // next line may start higher up (a font's negative leading).
                found.cut = {next.textStart(), next.y() - (last.y() + last.height())};
                break;
            }
        }
        return found;
    }

    const QTextDocument& m_doc;
    const QString m_text;
    const QTextBlockFormat m_whole;
    const QTextCharFormat m_blockChar;
    QTextBlockFormat m_first, m_middle;
    bool m_placedByWidth = false;
    bool m_justified = false;
    std::vector<Run> m_runs;
};

} // namespace

bool cutLongParagraphs(QTextDocument& doc, const std::function<bool()>& stop)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!isLong(block))
            continue;
        const Paragraph paragraph(doc, block);
        std::vector<Cut> cuts;
        if (!paragraph.cuts(cuts, stop))
            return false;
        if (cuts.empty())
            continue;
        const int end = block.position() + block.length() + int(cuts.size());
        paragraph.cut(doc, block, cuts);
        // Goes on after the last piece.
        block = doc.findBlock(end - 1);
    }
    return true;
}

bool layOutDocument(QTextDocument& doc, const std::function<bool()>& stop)
{
    QTextBlock from;
    return layOutDocument(doc, stop, std::numeric_limits<qreal>::infinity(), from);
}

bool layOutDocument(QTextDocument& doc, const std::function<bool()>& stop, qreal bottom, QTextBlock& from)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    int since = 0;
    for (QTextBlock block = from.isValid() ? from : doc.begin(); block.isValid(); block = block.next()) {
        since += block.length();
        if (since < LayOutBetweenStops && block.next().isValid())
            continue;
        since = 0;
        // Asking for a block's place lays out the blocks up to it.
        const QRectF place = layout->blockBoundingRect(block);
        from = block;
        if (stop && stop())
            return false;
        if (place.top() > bottom)
            break;
    }
    return true;
}

} // namespace engine
