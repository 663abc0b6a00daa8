#pragma once
// Text services: placeholders, searching with quote rules, reversible
// encoding, operands of expressions.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace UtilityGlobal {

// Called by the scans below every kCharactersBetweenPolls characters they
// look at, so that a program can answer its other callers (or stop) while a
// long text is read; an empty one is not called.
using TextPoll = std::function<void()>;
constexpr qsizetype kCharactersBetweenPolls = qsizetype(1) << 14;

// FormatText: "%s" and "%d" are filled from args in order (each value as
// text by the language's CStr rules: Empty -> "", Null -> "", Booleans
// "True"/"False"). "%%" is a literal "%". When there are fewer args than
// placeholders, the remaining placeholders stay as they are; extra args are
// ignored. Any other "%x" is copied unchanged.
QString FormatText(const QString& templ, const QVariantList& args);
QString FormatText(const QString& templ, const QStringList& args);

// The number of non-overlapping occurrences of search in text from position
// start (1-based). Empty search counts 0.
int CountOccurrences(const QString& text, const QString& search, int start = 1, bool ignoreCase = true);

// Quote pairs: a text of pairs of one opening and one closing character,
// several pairs separated by "|": "\"\"" (double quotes),
// "\"\"|''|[]" (double quotes, single quotes, brackets). A region opened by
// a pair's opening character ends at the next closing character of the same
// pair; other pairs' characters inside it count as text.

// The number of non-overlapping occurrences of search outside the quote
// pairs, from position start.
int CountOutsideQuotes(const QString& text, const QString& search, int start = 1, bool ignoreCase = true,
                       const QString& quotePairs = QStringLiteral("\"\""), const TextPoll& poll = {});

// True when any character of the span [position, position + length) lies
// inside a region of the quote pairs (the quote characters themselves count
// as inside). Positions are 1-based; length < 1 is taken as 1.
bool IsInsideQuotes(const QString& text, const QString& quotePairs, int position, int length = 1);

// FindFirstOf: the position (1-based) of the first occurrence of any of the
// tokens (joined by "|") from start on, 0 when none; found gets the text as
// it stands at that place (its spelling in text). At equal positions the
// longest token wins.
//  ignoreCase: compare without regard to case.
//  wholeWord:  a token whose first character is a letter, digit or "_" must
//              not follow such a character, and one whose last character is
//              such must not be followed by one ("/N" is not found in "/NOSPLASH");
//              and, as a word of an expression, it is not found inside a
//              quoted text ("..." or '...') or a bracketed name ([...]); a
//              quote or bracket that is never closed opens no region.
//              So the flags True, True, False find "Is Null" in
//              "=IIf([A] is null,1,0)" but not in "=\"x Is Null\"" or "[Is Null]".
//  skipQuoted: occurrences inside double quotes are not found.
int FindFirstOf(const QString& text, const QString& tokens, int start, bool ignoreCase, bool wholeWord,
                bool skipQuoted, QString& found);
int FindFirstOf(const QString& text, const QString& tokens, int start = 1, bool ignoreCase = true,
                bool wholeWord = true, bool skipQuoted = true);

// FindFirstOf over one text many times: its quoted regions are found once,
// so that searching the whole text from start to end costs its length, not
// its length per search. next gives the 0-based place of the first token at
// or after from, -1 when none; beforeIsBoundary takes the character before
// from as no word character (the text left of from has been replaced by the
// caller with one that ends in such a character); until, when not -1, is
// where no token may start any more (a caller that looks at a long text in
// pieces between other work).
class TokenSearch {
public:
    TokenSearch(const QString& text, const QString& tokens, bool ignoreCase, bool wholeWord, bool skipQuoted,
                const TextPoll& poll = {});
    qsizetype next(qsizetype from, QString& found, bool beforeIsBoundary = false, qsizetype until = -1) const;

private:
    QString m_text;
    QStringList m_tokens;
    Qt::CaseSensitivity m_cs;
    bool m_wholeWord;
    bool m_skipQuoted;
    std::vector<bool> m_quoted;
    std::vector<bool> m_regions;
};

// EncodeText / DecodeText: a reversible pair for values kept in settings and
// documents that should not be shown in plain form (user names,
// passwords). This is obfuscation, not encryption.
// Form: "~E1:" followed by unpadded base64url of the UTF-8 bytes, each byte
// XOR-ed with a fixed key stream. "" encodes to "". DecodeText of a text
// without the "~E1:" prefix, or with a body that does not decode, returns
// the text unchanged (values stored in plain form by older versions keep
// working and nothing is lost).
QString EncodeText(const QString& text);
QString DecodeText(const QString& text);

// ParseOperand: classifies the operand text left of an operator.
//  kind:  "NAME" for one bracketed name "[...]", "GROUP" for one
//         parenthesised group "(...)", "PART" for anything else, "" for blank.
//  inner: the operand without its outer brackets or parentheses (trimmed).
//  rest:  reserved, set to "".
//  flags: reserved, pass 0.
//  found: True when the operand is not a complete term on its own and
//         continues to the left: it begins with "(" (an argument list whose
//         function name stands to its left, "([A])" of "Nz([A])") or with
//         "." or "!" (a member access, "![A]" of "Forms![A]"); False for
//         anything else, a bracketed name and a blank text included.
void ParseOperand(const QString& operand, QString& kind, QString& inner, QString& rest, int flags, bool& found);
bool ParseOperand(const QString& operand);

} // namespace UtilityGlobal
