#include "common/richtext/TextLines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace richtext {

namespace {

constexpr QChar kLineSeparator(0x2028);

// Lines of a block as laid out, or its hard line breaks when it has no layout.
int lineCount(const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    if (layout && layout->lineCount() > 0)
        return layout->lineCount();
    return 1 + int(block.text().count(kLineSeparator));
}

int lineInBlock(const QTextBlock& block, int offset)
{
    const QTextLayout* layout = block.layout();
    if (layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(offset);
        return line.isValid() ? line.lineNumber() : layout->lineCount() - 1;
    }
    return int(QStringView(block.text()).left(offset).count(kLineSeparator));
}

int lineStartInBlock(const QTextBlock& block, int index)
{
    const QTextLayout* layout = block.layout();
    if (layout && layout->lineCount() > index)
        return layout->lineAt(index).textStart();
    // No layout: the index-th line break ends the line before.
    const QString text = block.text();
    int offset = 0;
    for (int seen = 0; seen < index && offset < text.size();)
        if (text[offset++] == kLineSeparator)
            ++seen;
    return offset;
}

// The document layout lays blocks out lazily; asking for a block's
// rectangle lays out everything up to it.
void ensureLayout(const QTextDocument& doc, const QTextBlock& upTo)
{
    if (auto* layout = doc.documentLayout())
        layout->blockBoundingRect(upTo);
}

} // namespace

int lineOfPosition(const QTextDocument& doc, int position)
{
    const QTextBlock target = doc.findBlock(std::max(0, position));
    if (!target.isValid())
        return 0;
    ensureLayout(doc, target);
    int line = 0;
    for (QTextBlock b = doc.begin(); b.isValid() && b != target; b = b.next())
        line += lineCount(b);
    return line + lineInBlock(target, position - target.position());
}

int lineStart(const QTextDocument& doc, int line)
{
    if (line < 0)
        return -1;
    ensureLayout(doc, doc.lastBlock());
    int first = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int count = lineCount(b);
        if (line < first + count)
            return b.position() + lineStartInBlock(b, line - first);
        first += count;
    }
    return -1;
}

} // namespace richtext
