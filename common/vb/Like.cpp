// The Like operator: the pattern is parsed once into elements (and checked),
// then matched with backtracking over the last "*".

#include "common/vb/Like.h"
#include "common/vb/GermanTexts.h"

#include <QList>

#include <algorithm>
#include <bit>
#include <span>

namespace vb {

namespace {

struct Range {
    char16_t from;
    char16_t to;
};

// Twelve bytes an element whatever its kind: a set keeps its ranges in the
// pattern's one list of them, so a long pattern costs little more than its
// text.
struct Element {
    enum Kind : quint8 { Literal, AnyChar, Digit, AnyRun, Set } kind = Literal;
    bool negated = false;
    char16_t ch = 0;
    // Set: its ranges in Pattern::ranges, as written (one per listed
    // character or "a-z"); once parsed, sorted and joined where they meet,
    // so that a character is found among them by halving.
    quint32 firstRange = 0;
    quint32 rangeCount = 0;
};
static_assert(sizeof(Element) <= 12);

struct Pattern {
    QList<Element> elements;
    QList<Range> ranges;
};

// Asks `poll` once every PollEvery units of work of the parse and the match
// alike: a step is one, a character tried against a list costs as many as
// the list has entries.
class Steps {
public:
    explicit Steps(const std::function<void()>& poll) : m_poll(poll) {}
    void step(qsizetype work = 1)
    {
        m_count += work;
        if (m_count < PollEvery)
            return;
        m_count -= PollEvery; // what is left over counts towards the next
        if (m_poll)
            m_poll();
    }

private:
    static constexpr qsizetype PollEvery = 65536;
    const std::function<void()>& m_poll;
    qsizetype m_count = 0;
};

// Sorts the count ranges from first on and joins those that overlap or
// meet, in place; the number left. A list is then looked through once per
// pattern, not once per character of the text it is tried against.
quint32 joinRanges(QList<Range>& ranges, quint32 first, quint32 count, Steps& steps)
{
    if (count < 2)
        return count;
    const auto begin = ranges.begin() + first;
    const auto end = begin + count;
    steps.step(qsizetype(count) * std::bit_width(count));
    std::sort(begin, end, [](const Range& a, const Range& b) { return a.from < b.from; });
    auto last = begin;
    for (auto it = begin + 1; it != end; ++it) {
        if (int(it->from) <= int(last->to) + 1)
            last->to = std::max(last->to, it->to);
        else
            *++last = *it;
    }
    const quint32 left = quint32(last - begin) + 1;
    ranges.erase(last + 1, end);
    return left;
}

Pattern parsePattern(const QString& pattern, Steps& steps)
{
    if (pattern.size() > MaxLikePattern)
        throw Error(errInvalidPattern, translated("Invalid pattern string: the pattern has %1 characters, more than %2.")
                                           .arg(pattern.size())
                                           .arg(MaxLikePattern));
    Pattern parsed;
    QList<Element>& elements = parsed.elements;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        steps.step();
        const QChar c = pattern[i];
        Element e;
        if (c == u'*') {
            if (!elements.isEmpty() && elements.last().kind == Element::AnyRun)
                continue; // "**" is "*"
            e.kind = Element::AnyRun;
        } else if (c == u'?') {
            e.kind = Element::AnyChar;
        } else if (c == u'#') {
            e.kind = Element::Digit;
        } else if (c == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0)
                throw Error(errInvalidPattern);
            e.kind = Element::Set;
            e.firstRange = quint32(parsed.ranges.size());
            qsizetype j = i + 1;
            if (j < close && pattern[j] == u'!') {
                e.negated = true;
                ++j;
            }
            while (j < close) {
                steps.step();
                const char16_t from = pattern[j].unicode();
                if (j + 2 < close && pattern[j + 1] == u'-') {
                    const char16_t to = pattern[j + 2].unicode();
                    if (to < from)
                        throw Error(errInvalidPattern);
                    parsed.ranges.append({from, to});
                    j += 3;
                } else {
                    parsed.ranges.append({from, from});
                    ++j;
                }
            }
            e.rangeCount = quint32(parsed.ranges.size()) - e.firstRange;
            e.rangeCount = joinRanges(parsed.ranges, e.firstRange, e.rangeCount, steps);
            i = close;
            if (e.rangeCount == 0 && !e.negated)
                continue; // "[]" stands for the empty text
        } else {
            e.ch = c.unicode();
        }
        elements.append(e);
    }
    return parsed;
}

bool sameChar(QChar a, QChar b, CompareMode mode)
{
    return a == b || (mode == CompareMode::Text && a.toCaseFolded() == b.toCaseFolded());
}

bool inSet(const Element& e, const QList<Range>& ranges, QChar c, CompareMode mode)
{
    // The ranges are sorted and apart: the last starting at or before x is
    // the only one that can hold it.
    auto inRanges = [&](QChar x) {
        const std::span<const Range> set = std::span(ranges).subspan(e.firstRange, e.rangeCount);
        const auto after = std::upper_bound(set.begin(), set.end(), x.unicode(),
                                            [](char16_t u, const Range& r) { return u < r.from; });
        return after != set.begin() && x.unicode() <= std::prev(after)->to;
    };
    bool found = inRanges(c);
    if (!found && mode == CompareMode::Text)
        found = inRanges(c.toLower()) || inRanges(c.toUpper());
    return found != e.negated;
}

bool matchesOne(const Element& e, const QList<Range>& ranges, QChar c, CompareMode mode)
{
    switch (e.kind) {
    case Element::Literal: return sameChar(c, QChar(e.ch), mode);
    case Element::AnyChar: return true;
    case Element::Digit: return c >= u'0' && c <= u'9';
    case Element::Set: return inSet(e, ranges, c, mode);
    case Element::AnyRun: break;
    }
    return false;
}

} // namespace

namespace {

bool matchParsed(const Pattern& parsed, const QString& text, CompareMode mode, Steps& steps)
{
    const QList<Element>& elements = parsed.elements;
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1; // element after the last "*" seen
    qsizetype starT = 0;  // text position that "*" was tried up to
    while (t < text.size()) {
        // A list is halved down to one range, in Text mode for each case too.
        steps.step(p < elements.size() && elements[p].kind == Element::Set
                       ? 1 + qsizetype(std::bit_width(elements[p].rangeCount)) * (mode == CompareMode::Text ? 3 : 1)
                       : 1);
        if (p < elements.size() && elements[p].kind == Element::AnyRun) {
            starP = ++p;
            starT = t;
        } else if (p < elements.size() && matchesOne(elements[p], parsed.ranges, text[t], mode)) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // Let the last "*" swallow one more character and retry.
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < elements.size() && elements[p].kind == Element::AnyRun)
        ++p;
    return p == elements.size();
}

} // namespace

bool Like(const QString& text, const QString& pattern, CompareMode mode, const std::function<void()>& poll)
{
    Steps steps(poll);
    return matchParsed(parsePattern(pattern, steps), text, mode, steps);
}

struct LikePattern::Parsed {
    Pattern pattern;
};

LikePattern::LikePattern(const QString& pattern, const std::function<void()>& poll)
{
    Steps steps(poll);
    m_parsed = std::make_unique<Parsed>(Parsed{parsePattern(pattern, steps)});
}

LikePattern::~LikePattern() = default;
LikePattern::LikePattern(LikePattern&&) noexcept = default;
LikePattern& LikePattern::operator=(LikePattern&&) noexcept = default;

bool LikePattern::Matches(const QString& text, CompareMode mode, const std::function<void()>& poll) const
{
    Steps steps(poll);
    return matchParsed(m_parsed->pattern, text, mode, steps);
}

} // namespace vb
