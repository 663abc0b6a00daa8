// The Like operator: the pattern is parsed once into elements (and checked),
// then matched with backtracking over the last "*".

#include "common/vb/Like.h"

#include <QList>

namespace vb {

namespace {

struct Range {
    char16_t from;
    char16_t to;
};

struct Element {
    enum Kind { Literal, AnyChar, Digit, AnyRun, Set } kind = Literal;
    char16_t ch = 0;
    bool negated = false;
    QList<Range> ranges; // Set: one range per listed character or "a-z"
};

QList<Element> parsePattern(const QString& pattern)
{
    QList<Element> elements;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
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
            qsizetype j = i + 1;
            if (j < close && pattern[j] == u'!') {
                e.negated = true;
                ++j;
            }
            while (j < close) {
                const char16_t from = pattern[j].unicode();
                if (j + 2 < close && pattern[j + 1] == u'-') {
                    const char16_t to = pattern[j + 2].unicode();
                    if (to < from)
                        throw Error(errInvalidPattern);
                    e.ranges.append({from, to});
                    j += 3;
                } else {
                    e.ranges.append({from, from});
                    ++j;
                }
            }
            i = close;
            if (e.ranges.isEmpty() && !e.negated)
                continue; // "[]" stands for the empty text
        } else {
            e.ch = c.unicode();
        }
        elements.append(e);
    }
    return elements;
}

bool sameChar(QChar a, QChar b, CompareMode mode)
{
    return a == b || (mode == CompareMode::Text && a.toCaseFolded() == b.toCaseFolded());
}

bool inSet(const Element& e, QChar c, CompareMode mode)
{
    auto inRanges = [&](QChar x) {
        for (const Range& r : e.ranges)
            if (x.unicode() >= r.from && x.unicode() <= r.to)
                return true;
        return false;
    };
    bool found = inRanges(c);
    if (!found && mode == CompareMode::Text)
        found = inRanges(c.toLower()) || inRanges(c.toUpper());
    return found != e.negated;
}

bool matchesOne(const Element& e, QChar c, CompareMode mode)
{
    switch (e.kind) {
    case Element::Literal: return sameChar(c, QChar(e.ch), mode);
    case Element::AnyChar: return true;
    case Element::Digit: return c >= u'0' && c <= u'9';
    case Element::Set: return inSet(e, c, mode);
    case Element::AnyRun: break;
    }
    return false;
}

} // namespace

bool Like(const QString& text, const QString& pattern, CompareMode mode, const std::function<void()>& poll)
{
    constexpr unsigned PollEvery = 65536;
    unsigned steps = 0;
    const QList<Element> elements = parsePattern(pattern);
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1; // element after the last "*" seen
    qsizetype starT = 0;  // text position that "*" was tried up to
    while (t < text.size()) {
        if (poll && ++steps % PollEvery == 0)
            poll();
        if (p < elements.size() && elements[p].kind == Element::AnyRun) {
            starP = ++p;
            starT = t;
        } else if (p < elements.size() && matchesOne(elements[p], text[t], mode)) {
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

} // namespace vb
