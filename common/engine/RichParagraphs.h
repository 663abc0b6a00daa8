#pragma once
// Long paragraphs of a rich text cut into paragraphs of a few lines each.
//
// Qt lays out a paragraph in one go, and a word longer than a line costs it
// the rest of the word on every line it breaks, once per format run: one
// paragraph of many runs without a break takes minutes and cannot be
// cancelled. Cut where the whole paragraph's lines start, it gives the same
// lines, each piece laid out in bounded time, with room between the pieces
// to ask whether to stop.

#include <QtGlobal>

#include <functional>

class QTextBlock;
class QTextDocument;

namespace engine {

// Paragraphs from this many characters or format runs on are cut; shorter
// ones stay as they are.
constexpr int LongParagraphCharacters = 8192;
constexpr int LongParagraphRuns = 1024;

// Cuts each long paragraph of `doc`, set to the width it is laid out at,
// into paragraphs at the starts of its lines: the pieces keep the
// paragraph's margins, the first its space above and first-line indent, the
// last its space below, and the lines stand where they stood. A paragraph
// whose lines stand where their width puts them (centred, to the right,
// justified) is cut only after lines that no blank ends, as a blank that
// ends a paragraph counts in its last line's width: within words wider than
// the box. `stop` is asked between the pieces; once it says so the cutting
// ends there and returns false.
bool cutLongParagraphs(QTextDocument& doc, const std::function<bool()>& stop);

// Lays out `doc` a piece at a time, asking `stop` each few thousand
// characters; false once it said so.
bool layOutDocument(QTextDocument& doc, const std::function<bool()>& stop);
// The same as far as past `bottom` (in its pixels), from the paragraph
// `from` (the first when invalid), which it leaves at the last paragraph laid
// out: a document laid out further a part at a time is looked through once.
bool layOutDocument(QTextDocument& doc, const std::function<bool()>& stop, qreal bottom, QTextBlock& from);

} // namespace engine
