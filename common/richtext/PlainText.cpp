#include "common/richtext/PlainText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace richtext {

namespace {

constexpr QChar kLineSeparator(0x2028);
constexpr QChar kParagraphSeparator(0x2029);

QString withCrLf(QString text)
{
    text.replace(kLineSeparator, QStringLiteral("\r\n"));
    text.replace(kParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

bool isLastBlock(const QTextBlock& block)
{
    return !block.next().isValid();
}

} // namespace

QString plainText(const QTextDocument& doc)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor.select(QTextCursor::Document);
    return withCrLf(cursor.selectedText());
}

QString plainText(const QTextDocument& doc, int from, int to)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    // characterCount() includes the final paragraph separator, which no cursor can move past, so
    // positions clamp to one less.
    const int end = cursor.document()->characterCount() - 1;
    cursor.setPosition(std::clamp(from, 0, end));
    cursor.setPosition(std::clamp(to, 0, end), QTextCursor::KeepAnchor);
    return withCrLf(cursor.selectedText());
}

void insertPlainText(QTextCursor& cursor, QStringView text, const QTextCharFormat& format)
{
    // One edit block makes the whole insertion a single undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, format);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // CR LF is taken as one break, so "a\r\nb" gives two paragraphs, not three.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            flush();
            // The run before the break is flushed first so the text lands in order; the new block
            // keeps the current block format.
            cursor.insertBlock(cursor.blockFormat(), format);
        } else if (c == u'\v') {
            run += kLineSeparator;
        } else {
            run += c;
        }
    }
    flush();
    cursor.endEditBlock();
}

int textLength(const QTextDocument& doc)
{
    return toTextPosition(doc, doc.characterCount() - 1);
}

int toTextPosition(const QTextDocument& doc, int documentPosition)
{
    int extra = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const int inBlock = documentPosition - block.position();
        if (inBlock <= text.size() || isLastBlock(block)) {
            const int upTo = std::clamp(inBlock, 0, int(text.size()));
            extra += int(QStringView(text).left(upTo).count(kLineSeparator));
            return std::max(0, documentPosition) + extra;
        }
        // Each earlier paragraph break adds one, because it is two text characters but one
        // document character, and each line separator adds one more. With paragraphs "ab" and "c",
        // document position 3 (the start of "c") becomes 3 + 1 = 4, as in "ab\r\nc".
        extra += 1 + int(text.count(kLineSeparator));
    }
    return 0;
}

int toDocumentPosition(const QTextDocument& doc, int textPosition, Snap snap)
{
    int remaining = std::max(0, textPosition);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const int base = block.position();
        // Whole paragraphs before the position are passed in one step.
        const int units = int(text.size() + text.count(kLineSeparator));
        // remaining > units + 1 means the position lies at or beyond the next paragraph's start,
        // past both halves of this block's break.
        if (remaining > units + 1 && !isLastBlock(block)) {
            remaining -= units + 2;
            continue;
        }
        for (int i = 0; i < text.size(); ++i) {
            if (remaining == 0)
                return base + i;
            if (text[i] == kLineSeparator) {
                // remaining 1 is between the CR and the LF of a line break: Back stays before the
                // separator, Forward moves after it.
                if (remaining == 1)
                    return base + i + (snap == Snap::Forward ? 1 : 0);
                remaining -= 2;
            } else {
                remaining -= 1;
            }
        }
        if (remaining == 0 || isLastBlock(block))
            return base + int(text.size());
        // The same holds for the paragraph break. With paragraphs "ab" and "c", text position 3
        // gives 2 with Snap::Back and 3 with Snap::Forward.
        if (remaining == 1)
            return base + int(text.size()) + (snap == Snap::Forward ? 1 : 0);
        remaining -= 2;
    }
    return 0;
}

} // namespace richtext
