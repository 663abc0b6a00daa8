/*
 * A QAbstractTextDocumentLayout for the status box that lays out text step by step. On each change
 * it lays out again only the touched paragraphs and shifts those after them. When lines go from
 * the top, it moves one shared origin instead of every paragraph. In the deferred state a change
 * only records its earliest position, and ensureLaidOut, called by draw and by every query,
 * catches up first. draw paints only the paragraphs in the clip and keeps their shaped text
 * cached; followKept and releaseKept keep those paragraph numbers right and drop the caches of
 * paragraphs no longer painted.
 */
#include "status/StatusTextLayout.h"

#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A line's advance as the general layout takes it: its height rounded up
// (leading included), the box's line spacing applied.
qreal lineAdvance(const QTextLine& line, const QTextBlockFormat& format)
{
    // Both heights go through the paragraph's line-height rule and the larger is kept, so rounding
    // never makes a line shorter than QTextLine::height.
    const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
    return std::max(format.lineHeight(raw, 1), format.lineHeight(line.height(), 1));
}

// The height of a laid-out paragraph without its margins.
qreal contentHeight(const QTextLayout& layout, const QTextBlockFormat& format)
{
    // A paragraph that has no lines yet counts as zero height.
    const int count = layout.lineCount();
    if (count == 0)
        return 0;
    const QTextLine last = layout.lineAt(count - 1);
    return last.y() + lineAdvance(last, format);
}

// The line width used when no page width is set, so lines do not wrap.
constexpr qreal kNoLimit = qreal(INT_MAX / 256);

} // namespace

// The counts are recorded now so that the first followKept call can compute how much a change
// added or removed.
StatusTextLayout::StatusTextLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document)
    , m_page(pageMargins())
    , m_blockCount(document->blockCount())
    , m_characterCount(document->characterCount())
{
}

StatusTextLayout::Margins StatusTextLayout::pageMargins() const
{
    // Each side is the root frame's margin plus its border and padding: the space around all the
    // text.
    const QTextFrameFormat f = document()->rootFrame()->frameFormat();
    const qreal frame = f.border() + f.padding();
    return {f.leftMargin() + frame, f.topMargin() + frame, f.rightMargin() + frame, f.bottomMargin() + frame};
}

void StatusTextLayout::layoutBlock(const QTextBlock& block)
{
    QTextDocument& doc = *document();
    QTextLayout& layout = *block.layout();
    ++m_blocksLaidOut;
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();

    QTextOption option = doc.defaultTextOption();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = option.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    // A negative page width, or a paragraph that must not break, lays lines out only at hard
    // breaks.
    if (format.nonBreakableLines() || m_width < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    layout.setTextOption(option);

    const Margins& page = m_page;
    const qreal available = m_width > 0 ? m_width - page.left - page.right : kNoLimit;
    // The indent goes on the left for left-to-right text and on the right for right-to-left text.
    const qreal indent = format.indent() * doc.indentWidth();
    const qreal leftEdge = format.leftMargin() + (direction == Qt::RightToLeft ? 0 : indent);
    const qreal rightEdge = available - format.rightMargin() - (direction == Qt::RightToLeft ? indent : 0);

    qreal y = 0;
    bool first = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        qreal left = leftEdge;
        qreal right = rightEdge;
        if (first) {
            if (direction == Qt::LeftToRight)
                left += format.textIndent();
            else
                right -= format.textIndent();
            first = false;
        }
        const qreal width = std::max<qreal>(0, right - left);
        line.setLineWidth(width);
        // A word wider than the line breaks anywhere rather than stick out.
        if (wordOrAnywhere && line.naturalTextWidth() > width) {
            option.setWrapMode(QTextOption::WrapAnywhere);
            layout.setTextOption(option);
            line.setLineWidth(width);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
        }
        line.setPosition(QPointF(left, y));
        y += lineAdvance(line, format);
        // Without a fixed width, the widest line decides the content width that documentSize
        // reports.
        if (m_width <= 0)
            m_contentWidth = std::max(m_contentWidth, line.x() + line.naturalTextWidth() + format.rightMargin());
    }
    layout.endLayout();
}

qreal StatusTextLayout::topOf(const QTextBlock& block) const
{
    // Stored positions include m_origin and topOf takes it out, so changing m_origin moves every
    // placed paragraph at once without touching any of them.
    return block.layout()->position().y() - m_origin;
}

void StatusTextLayout::setTop(const QTextBlock& block, qreal left, qreal top)
{
    block.layout()->setPosition(QPointF(left, top + m_origin));
}

// Stacks paragraphs from block down to until. It starts below the previous paragraph's bottom, or
// at the page's top margin for the first paragraph. Between two paragraphs only the larger of the
// two margins applies. A paragraph without lines is laid out first. An invalid until never
// matches, so placing runs to the end.
void StatusTextLayout::place(QTextBlock block, const QTextBlock& until)
{
    const Margins& page = m_page;
    qreal y = page.top;
    qreal lastBottomMargin = 0;
    bool hasPrevious = false;
    if (const QTextBlock previous = block.previous(); previous.isValid()) {
        y = blockBottom(previous);
        lastBottomMargin = previous.blockFormat().bottomMargin();
        hasPrevious = true;
    }
    for (; block.isValid(); block = block.next()) {
        QTextLayout& layout = *block.layout();
        if (layout.lineCount() == 0)
            layoutBlock(block);
        const QTextBlockFormat format = block.blockFormat();
        y += hasPrevious ? std::max(format.topMargin(), lastBottomMargin) : format.topMargin();
        setTop(block, page.left, y);
        y += contentHeight(layout, format);
        lastBottomMargin = format.bottomMargin();
        hasPrevious = true;
        if (block == until)
            return;
    }
}

qreal StatusTextLayout::blockBottom(const QTextBlock& block) const
{
    return topOf(block) + contentHeight(*block.layout(), block.blockFormat());
}

// Binary search for the first paragraph whose bottom is at or below y; it needs paragraphs placed
// in order. Bottoms 20, 40 and 60 with y 35 give paragraph 1; a y past every bottom gives the last
// paragraph.
QTextBlock StatusTextLayout::blockAtY(qreal y) const
{
    const QTextDocument& doc = *document();
    int low = 0;
    int high = doc.blockCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (blockBottom(doc.findBlockByNumber(middle)) < y)
            low = middle + 1;
        else
            high = middle;
    }
    return doc.findBlockByNumber(low);
}

void StatusTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // followKept runs even while deferred, because the kept paragraph numbers refer to the text as
    // it was before this change.
    followKept(from, charsRemoved);
    if (m_deferred) {
        // Everything after the first change is laid out again later: the
        // paragraphs after it may have moved or gone.
        m_pendingFrom = m_pendingFrom < 0 ? from : std::min(m_pendingFrom, from);
        m_changedUnseen = true;
        return;
    }
    reportChange(relayout(from, charsRemoved, charsAdded));
}

void StatusTextLayout::reportChange(qreal top)
{
    // The area to repaint runs from the changed top down over a very large extent, covering
    // everything below it.
    emit update(QRectF(0, top, 1e9, 1e9));
    const QSizeF size = documentSize();
    if (size != m_reportedSize) {
        m_reportedSize = size;
        emit documentSizeChanged(size);
    }
}

void StatusTextLayout::ensureLaidOut() const
{
    if (m_pendingFrom < 0)
        return;
    // Laying out is not a change anyone sees: the places were due.
    auto& self = const_cast<StatusTextLayout&>(*this);
    // The recorded position is clamped because text removed since then may have shortened the
    // document; relayout then covers everything from there to the end.
    const int from = std::clamp(m_pendingFrom, 0, std::max(0, document()->characterCount() - 1));
    self.m_pendingFrom = -1;
    self.relayout(from, 0, document()->characterCount() - from);
}

bool StatusTextLayout::SetDeferred(bool deferred)
{
    // Returns true only when leaving the deferred state with changes waiting; these are then laid
    // out and the views are told.
    if (deferred == m_deferred)
        return false;
    m_deferred = deferred;
    if (deferred || !m_changedUnseen)
        return false;
    m_changedUnseen = false;
    ensureLaidOut();
    // A question may have laid the text out meanwhile without telling the
    // views: they hear of the size now, whatever they heard last.
    m_reportedSize = QSizeF(-1, -1);
    reportChange(0);
    return true;
}

qreal StatusTextLayout::relayout(int from, int charsRemoved, int charsAdded)
{
    QTextDocument& doc = *document();
    // The margins are read again on each change, as the root frame's format can change.
    m_page = pageMargins();
    const qreal width = doc.pageSize().width();
    // A new page width, or a change that replaces the whole text, lays out every paragraph and
    // resets the width, content width and origin.
    const bool whole = width != m_width || (from == 0 && charsRemoved == 0 && charsAdded >= doc.characterCount());
    QTextBlock first = whole ? doc.begin() : doc.findBlock(from);
    if (!first.isValid())
        first = doc.lastBlock();
    // from + charsAdded finds the paragraph where the inserted text ends; a position past the end
    // falls back to the last paragraph.
    QTextBlock last = whole ? doc.lastBlock() : doc.findBlock(from + charsAdded);
    if (!last.isValid())
        last = doc.lastBlock();
    const QTextBlock after = last.next();
    // The old tops are saved before anything moves; only a paragraph that already had a place
    // after the change can be shifted.
    const bool afterPlaced = after.isValid() && after.layout()->lineCount() > 0;
    const qreal oldTop = first.layout()->lineCount() > 0 ? topOf(first) : 0;
    const qreal oldTopOfAfter = afterPlaced ? topOf(after) : 0;
    if (whole) {
        m_width = width;
        m_contentWidth = 0;
        m_origin = 0;
    }
    // The paragraphs the change touched are laid out again; those after it
    // only move, all by the same distance.
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        layoutBlock(b);
        if (b == last)
            break;
    }
    place(first, last);
    // Example: the oldest line, 20 high, is removed and the next paragraph's top was 40 but should
    // now be 20. m_origin grows by 20, so the paragraph's stored position reads 20 without being
    // set. first to last are then placed again under the new origin.
    if (afterPlaced && !first.previous().isValid()) {
        // A change at the start (the oldest lines gone) moves everything
        // after it alike: the origin of the kept places moves instead.
        m_origin -= blockBottom(last) + std::max(after.blockFormat().topMargin(), last.blockFormat().bottomMargin())
            - oldTopOfAfter;
        place(first, last);
    } else if (after.isValid()) {
        // Otherwise each later paragraph is placed again, one by one.
        place(after, QTextBlock());
    }
    const QTextBlock end = doc.lastBlock();
    // The document's height is the last paragraph's bottom plus its bottom margin and the page's
    // bottom margin.
    m_height = blockBottom(end) + end.blockFormat().bottomMargin() + m_page.bottom;

    // The topmost y that may have changed, old or new; 0 for a whole layout.
    return whole ? 0 : std::min(oldTop, topOf(first));
}

void StatusTextLayout::draw(QPainter* painter, const PaintContext& context)
{
    ensureLaidOut();
    const QTextDocument& doc = *document();
    const QBrush background = doc.rootFrame()->frameFormat().background();
    if (background.style() != Qt::NoBrush)
        painter->fillRect(frameBoundingRect(doc.rootFrame()), background);
    // Nothing paints into the side margins (the end of a selected line would).
    const QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    const QRectF content = frameBoundingRect(doc.rootFrame()).adjusted(frame.leftMargin(), 0, -frame.rightMargin(), 0);
    const QRectF clip = context.clip.isValid() ? context.clip & content : content;
    const QPen pen = painter->pen();
    // A cursorWidth property on the layout sets the caret width; without it the caret is 1 pixel
    // wide.
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    int first = -1;
    int last = -1;
    int firstPosition = 0;
    int lastPosition = 0;
    // Starts at the first paragraph reaching the clip's top and stops at the first whose top lies
    // below the clip. Only visible paragraphs are painted, and the first and last of them are
    // remembered.
    for (QTextBlock block = blockAtY(clip.top()); block.isValid(); block = block.next()) {
        QTextLayout& layout = *block.layout();
        if (topOf(block) > clip.bottom())
            break;
        if (first < 0) {
            first = block.blockNumber();
            firstPosition = block.position();
        }
        // The painted paragraphs are consecutive, so the last number just counts up from the
        // first.
        last = last < 0 ? first : last + 1;
        lastPosition = block.position();
        // The cache stays on for painted paragraphs, so painting them again does not shape their
        // text anew.
        layout.setCacheEnabled(true);
        const int start = block.position();
        const int length = block.length();
        const QTextBlockFormat format = block.blockFormat();
        if (format.background().style() != Qt::NoBrush) {
            const QRectF r = blockBoundingRect(block);
            painter->fillRect(QRectF(0, r.top(), documentSize().width(), r.height()), format.background());
        }
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& s : context.selections) {
            const int from = s.cursor.selectionStart() - start;
            const int to = s.cursor.selectionEnd() - start;
            // A selection is cut to the paragraph in offsets from its start. A caret with
            // FullWidthSelection marks its whole visual line, and the paragraph end too when that
            // line is the paragraph's last.
            if (from < length && to > 0 && to > from) {
                selections.append({from, to - from, s.format});
            } else if (!s.cursor.hasSelection() && s.format.hasProperty(QTextFormat::FullWidthSelection)
                       && block.contains(s.cursor.position())) {
                const QTextLine line = layout.lineForTextPosition(s.cursor.position() - start);
                int lineLength = line.textLength();
                if (line.textStart() + lineLength == length - 1)
                    ++lineLength; // with the paragraph end
                selections.append({line.textStart(), lineLength, s.format});
            }
        }
        painter->setPen(context.palette.color(QPalette::Text));
        // The origin is taken back out, turning stored positions into drawing positions.
        const QPointF offset(0, -m_origin);
        layout.draw(painter, offset, selections, clip);
        if (context.cursorPosition >= start && context.cursorPosition < start + length)
            layout.drawCursor(painter, offset, context.cursorPosition - start, cursorWidth);
    }
    painter->setPen(pen);
    // Paragraphs painted last time but not this time drop their cache, and the painted range
    // becomes the new kept range.
    releaseKept(painter, first, last);
    m_keptFirst = first;
    m_keptLast = last;
    m_keptFirstPosition = firstPosition;
    m_keptLastPosition = lastPosition;
}

void StatusTextLayout::followKept(int from, int charsRemoved)
{
    // Counted, not taken from the change: a layout asked anew of the whole
    // text tells of a change of everything that added nothing.
    const int blocksBefore = m_blockCount;
    const int charactersBefore = m_characterCount;
    m_blockCount = document()->blockCount();
    m_characterCount = document()->characterCount();
    // Example: removing 3 paragraphs and 60 characters before the kept ones lowers their numbers
    // by 3 and their positions by 60. A change that overlaps them clears the range, so the next
    // draw releases nothing.
    if (m_keptFirst < 0 || from >= m_keptLastPosition)
        return; // a change after them (a new line) leaves their numbers
    if (from + charsRemoved < m_keptFirstPosition) {
        // Before them (the oldest lines gone): they move together.
        m_keptFirst += m_blockCount - blocksBefore;
        m_keptLast += m_blockCount - blocksBefore;
        m_keptFirstPosition += m_characterCount - charactersBefore;
        m_keptLastPosition += m_characterCount - charactersBefore;
        return;
    }
    m_keptFirst = m_keptLast = -1;
}

void StatusTextLayout::releaseKept(QPainter* painter, int first, int last)
{
    if (m_keptFirst < 0)
        return;
    const QTextDocument& doc = *document();
    for (int number = m_keptFirst; number <= m_keptLast; ++number) {
        // Paragraphs painted this time keep their cache.
        if (number >= first && number <= last && first >= 0)
            continue;
        const QTextBlock block = doc.findBlockByNumber(number);
        // A number past the end of the document stops the walk.
        if (!block.isValid())
            break;
        QTextLayout& layout = *block.layout();
        if (!layout.cacheEnabled())
            continue;
        layout.setCacheEnabled(false);
        // A layout that keeps nothing drops its shaped text after drawing:
        // drawn with a clip above its first line, it draws nothing.
        const QPointF top = layout.position();
        layout.draw(painter, QPointF(), {}, QRectF(top.x(), top.y() - 2, 1, 1));
    }
}

int StatusTextLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    ensureLaidOut();
    const QTextBlock block = blockAtY(point.y());
    if (!block.isValid())
        return -1;
    const QTextLayout& layout = *block.layout();
    const QPointF origin(layout.position().x(), topOf(block));
    const QRectF text = layout.boundingRect().translated(origin);
    int position = block.position();
    bool exact = false;
    // Below the paragraph's text, the hit goes past the whole paragraph. Above its top margin the
    // offset stays 0, the paragraph's start. Otherwise the line at the point's height gives the
    // position; lines above or below it narrow the offset. With ExactHit, a point outside that
    // line's text gives -1.
    if (point.y() > text.bottom()) {
        position += block.length(); // past the paragraph
    } else if (point.y() >= text.top() - block.blockFormat().topMargin()) {
        const QPointF p = point - origin;
        int offset = 0;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const QRectF r = line.naturalTextRect();
            if (r.top() > p.y()) {
                offset = std::min(offset, line.textStart());
            } else if (r.bottom() <= p.y()) {
                offset = std::max(offset, line.textStart() + line.textLength());
            } else {
                exact = r.left() <= p.x() && r.right() >= p.x();
                offset = line.xToCursor(p.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                         : QTextLine::CursorBetweenCharacters);
                break;
            }
        }
        position += offset;
    }
    if (accuracy == Qt::ExactHit && !exact)
        return -1;
    return std::clamp(position, 0, document()->characterCount() - 1);
}

int StatusTextLayout::pageCount() const
{
    // All the text lies on one page without an end.
    return 1;
}

QSizeF StatusTextLayout::documentSize() const
{
    ensureLaidOut();
    const Margins& page = m_page;
    // The page width when one is set; otherwise the widest line plus the side margins.
    const qreal width = m_width > 0 ? m_width : m_contentWidth + page.left + page.right;
    return QSizeF(width, m_height);
}

QRectF StatusTextLayout::frameBoundingRect(QTextFrame* frame) const
{
    // Only the root frame has a rectangle; any other frame gets an empty one.
    if (frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF StatusTextLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid() || !block.layout())
        return QRectF();
    ensureLaidOut();
    const QTextLayout& layout = *block.layout();
    const QTextBlockFormat format = block.blockFormat();
    const Margins& page = m_page;
    // A paragraph's rectangle spans the page width minus the side margins rather than its text's
    // width, and its height leaves out its margins.
    const qreal width = (m_width > 0 ? m_width : m_contentWidth + page.left + page.right) - page.left - page.right;
    return QRectF(QPointF(layout.position().x(), topOf(block)), QSizeF(width, contentHeight(layout, format)));
}
