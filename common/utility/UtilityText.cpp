/*
 * Implements the text services of UtilityText.h: placeholder filling, counting and finding tokens
 * with quote and word rules, and classifying expression operands. The scans share TextWork, which
 * counts the characters looked at and calls the caller's poll every kCharactersBetweenPolls of
 * them. A quote-aware search first builds a per-character mask of the quoted regions over the
 * whole text, then runs indexIn or a per-position token test and rejects any hit whose span
 * touches the mask. TokenSearch builds its masks once in its constructor, so repeated next calls
 * only scan forward from their start.
 */
#include "common/utility/UtilityText.h"

#include "common/vb/Variant.h"

#include <algorithm>
#include <vector>

namespace UtilityGlobal {
namespace {

// Maps the callers' ignoreCase flag onto Qt's case option for indexOf and compare.
Qt::CaseSensitivity caseOf(bool ignoreCase)
{
    return ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}


struct QuotePair {
    QChar open;
    QChar close;
};

// Splits the pair text on "|" and keeps only parts of exactly two characters, so "\"\"|[]" gives
// two pairs and a malformed part such as "abc" or "" is dropped without error.
std::vector<QuotePair> parsePairs(const QString& quotePairs)
{
    std::vector<QuotePair> pairs;
    for (const QString& part : quotePairs.split(QLatin1Char('|'))) {
        if (part.size() == 2)
            pairs.push_back({part[0], part[1]});
    }
    return pairs;
}

// The characters a scan has looked at, and the poll called between them.
class TextWork {
public:
    explicit TextWork(const TextPoll& poll) : m_poll(poll) {}
    // Adds characters to the running total and calls the poll once the total reaches m_next; the
    // next threshold is set before the call, so a poll that itself leads to more charging is not
    // re-triggered by the same total. Without a poll nothing is counted.
    void charge(qsizetype characters)
    {
        if (!m_poll)
            return;
        m_work += characters;
        if (m_work < m_next)
            return;
        m_next = m_work + kCharactersBetweenPolls;
        m_poll();
    }

private:
    // Held by reference, so the poll must outlive this object; each use keeps both on one caller's
    // stack.
    const TextPoll& m_poll;
    qsizetype m_work = 0;
    qsizetype m_next = kCharactersBetweenPolls;
};

// text.indexOf(search, from, cs), looked for a window at a time.
qsizetype indexIn(const QString& text, QStringView search, qsizetype from, Qt::CaseSensitivity cs, TextWork& work)
{
    for (;;) {
        if (from >= text.size())
            return -1;
        // Each pass searches at most kCharactersBetweenPolls start positions, so a long text
        // without a match still reaches the poll between windows.
        const qsizetype limit = std::min(text.size(), from + kCharactersBetweenPolls);
        // A match starting before limit lies within the window.
        const qsizetype windowEnd = std::min(text.size(), limit + search.size() - 1);
        // With search size 3 and from 0, limit is 16384 and windowEnd 16386, so a match starting
        // at 16383 still fits wholly in the view.
        const qsizetype at = QStringView(text).first(windowEnd).indexOf(search, from, cs);
        // Charges only up to the match when one is found, so the total counts the characters
        // actually passed over.
        work.charge((at < 0 ? limit : at + 1) - from);
        if (at >= 0)
            return at;
        from = limit;
    }
}

// For every character of text: whether it lies in a quoted region (quote
// characters included). The scan always starts at the beginning of the text,
// because a quote opened before a search start still counts.
std::vector<bool> quotedMask(const QString& text, const std::vector<QuotePair>& pairs, TextWork& work)
{
    std::vector<bool> inside(size_t(text.size()), false);
    bool open = false;
    QChar closing;
    // Once a region is open, only its own closing character ends it; with pairs "\"\"|[]" and text
    // a"b[c"d the region runs from the first quote to the second, the "[" inside counting as text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        work.charge(1);
        const QChar c = text[i];
        if (open) {
            inside[size_t(i)] = true;
            if (c == closing)
                open = false;
            continue;
        }
        for (const QuotePair& pair : pairs) {
            if (c == pair.open) {
                open = true;
                closing = pair.close;
                inside[size_t(i)] = true;
                break;
            }
        }
    }
    return inside;
}

// Negative indexes and indexes past the mask are ignored, so an empty mask reports no span as
// inside.
bool spanInside(const std::vector<bool>& inside, qsizetype from, qsizetype length)
{
    for (qsizetype i = from; i < from + length && i < qsizetype(inside.size()); ++i) {
        if (i >= 0 && inside[size_t(i)])
            return true;
    }
    return false;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether the token at from stands as a word: beforeIsBoundary takes the
// character before it as no word character whatever it is.
bool atWordBoundaries(const QString& text, qsizetype from, qsizetype length, bool beforeIsBoundary = false)
{
    // A token beginning with a non-word character such as "/" needs no boundary before it; the
    // before test also holds at position 0.
    if (isWordChar(text[from]) && from > 0 && !beforeIsBoundary && isWordChar(text[from - 1]))
        return false;
    const qsizetype after = from + length;
    // Mirrors the before test at the end: for "/N" in "/NOSPLASH" the last "N" is followed by "O",
    // so the token is rejected.
    if (isWordChar(text[after - 1]) && after < text.size() && isWordChar(text[after]))
        return false;
    return true;
}

// The regions of quoted texts and bracketed names of an expression; a
// region that is never closed counts as text, so that a stray apostrophe
// ("O'Brien") hides nothing behind it. Linear: a closing character looked
// for in vain is not looked for again.
std::vector<bool> closedRegionsMask(const QString& text, TextWork& work)
{
    std::vector<bool> inside(size_t(text.size()), false);
    bool noDouble = false, noSingle = false, noBracket = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        work.charge(1);
        const QChar c = text[i];
        // Picks the flag of the opening character; a set flag means that closing character was
        // already sought in vain, so the rest of the text holds none of it.
        bool* none = c == QLatin1Char('"') ? &noDouble : c == QLatin1Char('\'') ? &noSingle
                   : c == QLatin1Char('[')  ? &noBracket
                                           : nullptr;
        if (!none || *none)
            continue;
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        // indexIn charges the characters it passes, so the extra look-ahead per opening character
        // also reaches the poll.
        const qsizetype end = indexIn(text, QStringView(&close, 1), i + 1, Qt::CaseSensitive, work);
        // With "O'Brien" no second apostrophe exists, so noSingle is set and every later
        // apostrophe is skipped without another search.
        if (end < 0) {
            *none = true;
            continue;
        }
        for (qsizetype k = i; k <= end; ++k) {
            work.charge(1);
            inside[size_t(k)] = true;
        }
        // Jumps to the closing character, so quotes or brackets inside a closed region open
        // nothing; in "[A] is null" positions 0 to 2 are marked and the scan resumes after them.
        i = end;
    }
    return inside;
}

// Turns the 1-based start into a 0-based index; 0, 1 and negatives all mean the beginning, so
// start 3 gives index 2.
qsizetype startIndex(int start)
{
    return start > 1 ? qsizetype(start - 1) : 0;
}

} // namespace

QString FormatText(const QString& templ, const QVariantList& args)
{
    QString result;
    result.reserve(templ.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ[i];
        // A "%" as the last character has no kind after it and is copied as it stands.
        if (c != QLatin1Char('%') || i + 1 >= templ.size()) {
            result += c;
            continue;
        }
        const QChar kind = templ[i + 1];
        if (kind == QLatin1Char('%')) {
            result += QLatin1Char('%');
            ++i;
        } else if ((kind == QLatin1Char('s') || kind == QLatin1Char('d')) && next < args.size()) {
            result += vb::DisplayText(args[next++]);
            ++i;
        } else {
            result += c; // unknown or unfilled placeholder stays as written
        }
    }
    return result;
}

// Wraps each string as a QVariant so both overloads share one formatter.
QString FormatText(const QString& templ, const QStringList& args)
{
    QVariantList values;
    values.reserve(args.size());
    for (const QString& arg : args)
        values.append(arg);
    return FormatText(templ, values);
}

int CountOccurrences(const QString& text, const QString& search, int start, bool ignoreCase)
{
    if (search.isEmpty())
        return 0;
    int count = 0;
    // Resuming after the whole match keeps occurrences from overlapping: "aaaa" with search "aa"
    // counts 2.
    for (qsizetype at = text.indexOf(search, startIndex(start), caseOf(ignoreCase)); at >= 0;
         at = text.indexOf(search, at + search.size(), caseOf(ignoreCase)))
        ++count;
    return count;
}

int CountOutsideQuotes(const QString& text, const QString& search, int start, bool ignoreCase,
                       const QString& quotePairs, const TextPoll& poll)
{
    if (search.isEmpty())
        return 0;
    TextWork work(poll);
    // The mask covers the whole text, not only from start, so a quote opened before start still
    // hides what follows it.
    const std::vector<bool> inside = quotedMask(text, parsePairs(quotePairs), work);
    int count = 0;
    qsizetype at = indexIn(text, search, startIndex(start), caseOf(ignoreCase), work);
    while (at >= 0) {
        work.charge(search.size());
        // A hit touching a quoted region resumes one character later, since an overlapping
        // occurrence starting after it may lie outside the region.
        if (spanInside(inside, at, search.size())) {
            at = indexIn(text, search, at + 1, caseOf(ignoreCase), work);
        } else {
            ++count;
            at = indexIn(text, search, at + search.size(), caseOf(ignoreCase), work);
        }
    }
    return count;
}

bool IsInsideQuotes(const QString& text, const QString& quotePairs, int position, int length)
{
    // Position is 1-based; one past the text or below 1 reports false without scanning.
    if (position < 1 || position > text.size())
        return false;
    const TextPoll none;
    TextWork work(none);
    return spanInside(quotedMask(text, parsePairs(quotePairs), work), position - 1, qMax(length, 1));
}

TokenSearch::TokenSearch(const QString& text, const QString& tokens, bool ignoreCase, bool wholeWord,
                         bool skipQuoted, const TextPoll& poll)
    : m_text(text)
    , m_tokens(tokens.split(QLatin1Char('|'), Qt::SkipEmptyParts))
    , m_cs(caseOf(ignoreCase))
    , m_wholeWord(wholeWord)
    , m_skipQuoted(skipQuoted)
{
    // The regions are found once for the text, not once per search.
    TextWork work(poll);
    // Each mask is built only when its flag and at least one token need it; next reads only the
    // masks its flags ask for.
    if (!m_tokens.isEmpty() && skipQuoted)
        m_quoted = quotedMask(text, parsePairs(QStringLiteral("\"\"")), work);
    if (!m_tokens.isEmpty() && wholeWord)
        m_regions = closedRegionsMask(text, work);
}

qsizetype TokenSearch::next(qsizetype from, QString& found, bool beforeIsBoundary, qsizetype until) const
{
    found.clear();
    // A negative until means the whole text; a larger one is clamped to its size.
    const qsizetype end = until < 0 ? m_text.size() : std::min(until, m_text.size());
    // At each position every token is tested and the longest one that passes all rules wins,
    // giving the longest-token rule at equal positions.
    for (qsizetype at = std::max<qsizetype>(from, 0); at < end; ++at) {
        qsizetype best = 0;
        for (const QString& token : m_tokens) {
            // A token not longer than the current best cannot win, and one that runs past the text
            // cannot match there.
            if (token.size() <= best || at + token.size() > m_text.size())
                continue;
            if (QStringView(m_text).mid(at, token.size()).compare(token, m_cs) != 0)
                continue;
            if (m_wholeWord
                && (!atWordBoundaries(m_text, at, token.size(), beforeIsBoundary && at == from)
                    || spanInside(m_regions, at, token.size())))
                continue;
            if (m_skipQuoted && spanInside(m_quoted, at, token.size()))
                continue;
            best = token.size();
        }
        if (best > 0) {
            found = m_text.mid(at, best);
            return at;
        }
    }
    return -1;
}

int FindFirstOf(const QString& text, const QString& tokens, int start, bool ignoreCase, bool wholeWord,
                bool skipQuoted, QString& found)
{
    // Adding 1 turns the 0-based place into the 1-based result and the -1 of no match into 0.
    return int(TokenSearch(text, tokens, ignoreCase, wholeWord, skipQuoted).next(startIndex(start), found) + 1);
}

int FindFirstOf(const QString& text, const QString& tokens, int start, bool ignoreCase, bool wholeWord,
                bool skipQuoted)
{
    QString found;
    return FindFirstOf(text, tokens, start, ignoreCase, wholeWord, skipQuoted, found);
}

namespace {

// True when the closing character at the end of text closes the opening one
// at its start (so the whole text is one bracketed unit).
bool enclosedBy(const QString& text, QChar open, QChar close)
{
    // Tracks nesting depth so that "(a)(b)" is not taken as one group: depth returns to zero at
    // index 2, before the last character.
    if (text.size() < 2 || text.front() != open || text.back() != close)
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == open)
            ++depth;
        else if (text[i] == close && --depth == 0)
            return i == text.size() - 1;
    }
    return false;
}

} // namespace

// Checks brackets before parentheses; trimmed text is classified, so blanks around the operand do
// not matter.
void ParseOperand(const QString& operand, QString& kind, QString& inner, QString& rest, int /*flags*/, bool& found)
{
    const QString trimmed = operand.trimmed();
    rest.clear();
    if (trimmed.isEmpty()) {
        kind.clear();
        inner.clear();
        found = false;
    } else if (enclosedBy(trimmed, QLatin1Char('['), QLatin1Char(']'))) {
        kind = QStringLiteral("NAME");
        inner = trimmed.mid(1, trimmed.size() - 2).trimmed();
        found = false;
    } else if (enclosedBy(trimmed, QLatin1Char('('), QLatin1Char(')'))) {
        kind = QStringLiteral("GROUP");
        inner = trimmed.mid(1, trimmed.size() - 2).trimmed();
        found = true;
    } else {
        kind = QStringLiteral("PART");
        inner = trimmed;
        const QChar first = trimmed.front();
        // A "PART" such as "(a)(b)" still counts as continuing to the left because it begins with
        // "(".
        found = first == QLatin1Char('(') || first == QLatin1Char('.') || first == QLatin1Char('!');
    }
}

// Gives the found flag alone, discarding kind and inner.
bool ParseOperand(const QString& operand)
{
    QString kind, inner, rest;
    bool found = false;
    ParseOperand(operand, kind, inner, rest, 0, found);
    return found;
}

} // namespace UtilityGlobal
