#include "converter/StartSteps.h"

#include "common/access/AccessErrors.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/Variant.h"
#include "converter/Globals.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace Start {
namespace {

const QSet<QString>& passThroughNames()
{
    static const QSet<QString> names{
        "ALIGNMENT",      "AUTOSIZE",         "BORDERCOLOR",      "BORDERSTYLE",    "BORDERWIDTH",
        "CANGROW",        "CANSHRINK",        "CAPTION",          "CONTROLTYPE",    "FONTBOLD",
        "FONTITALIC",     "FONTNAME",         "FONTSIZE",         "FONTUNDERLINE",  "FONTWEIGHT",
        "FORECOLOR",      "FORMAT",           "HEIGHT",           "HIDEDUPLICATES", "LEFT",
        "LINKCHILDFIELDS", "LINKMASTERFIELDS", "OLETYPE",         "OVERSIZED",      "OVERSIZEDBOTTOM",
        "OVERSIZEDSECTION", "PICTUREALIGNMENT", "PICTURETILING",  "PICTURETYPE",    "PRINTCONDITION",
        "RUNNINGSUM",     "SIZEMODE",         "SLANTUP",          "SOURCEOBJECT",   "SPECIALEFFECT",
        "TAG",            "TEXTCOLOR",        "TOP",              "VISIBLE",        "WIDTH"};
    return names;
}

// Access's names for what the document calls slantup and autosize.
const QHash<QString, QByteArray>& renamedColumns()
{
    static const QHash<QString, QByteArray> names{{"LINESLANT", "slantup"}, {"AUTORESIZE", "autosize"}};
    return names;
}

const QString kQuotePairs = QStringLiteral("\"\"|''|[]");

// Whether the current row has no section: a Null cell, or no such column.
bool sectionless(dao::Recordset& controls)
{
    try {
        return CellIsNull(controls, QStringLiteral("Section"));
    } catch (const vb::Error& error) {
        if (error.number() != msaccess::errItemNotFound)
            throw;
        return true;
    }
}

bool isOperatorChar(QChar c)
{
    return QStringView(u"+-/*^&=])(").contains(c);
}

// The word of a logical operator that a text starts with, as " AND x": a
// blank, the word in any case, a blank and anything; its length, 0 for
// none. The text is charAt(j, 0) ... charAt(j, size - 1).
template <typename CharAt>
int logicalWordLength(const CharAt& charAt, qsizetype j, qsizetype size)
{
    for (const QLatin1String word : {QLatin1String("AND"), QLatin1String("OR"), QLatin1String("NOT"),
                                     QLatin1String("XOR")}) {
        if (size < word.size() + 2 || charAt(j, 0) != QLatin1Char(' ') || charAt(j, word.size() + 1) != QLatin1Char(' '))
            continue;
        bool same = true;
        for (qsizetype k = 0; same && k < word.size(); ++k)
            same = charAt(j, k + 1).toUpper() == QLatin1Char(word.at(k));
        if (same)
            return int(word.size());
    }
    return 0;
}

QString functionOf(const QString& token)
{
    const QString upper = token.toUpper().simplified();
    if (upper == QLatin1String("IS NULL"))
        return QStringLiteral("IsNull(");
    if (upper == QLatin1String("IS NOT NULL"))
        return QStringLiteral("Not IsNull(");
    if (upper == QLatin1String("IS EMPTY"))
        return QStringLiteral("IsEmpty(");
    return QStringLiteral("Not IsEmpty(");
}

} // namespace

QString EngineQuotes(const QString& text)
{
    if (!text.startsWith(QLatin1Char('=')))
        return text; // a field name, whatever it holds
    QString out;
    out.reserve(text.size() + 8);
    // Other callers are let in every so many characters looked at.
    qsizetype nextServe = UtilityGlobal::kCharactersBetweenPolls;
    const auto serve = [&](qsizetype at) {
        if (at < nextServe)
            return;
        nextServe = at + UtilityGlobal::kCharactersBetweenPolls;
        converter::ServeCallersDuringRun();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        serve(i);
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // A text in double quotes already is the engine's: copied as it is.
            qsizetype j = i + 1;
            for (; j < text.size(); ++j) {
                serve(j);
                if (text.at(j) != QLatin1Char('"'))
                    continue;
                if (j + 1 < text.size() && text.at(j + 1) == QLatin1Char('"'))
                    ++j;
                else
                    break;
            }
            out += QStringView(text).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('[')) {
            qsizetype j = i;
            while (j < text.size() - 1 && text.at(j) != QLatin1Char(']'))
                serve(++j);
            out += QStringView(text).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('\'')) {
            QString literal;
            bool closed = false;
            qsizetype j = i + 1;
            for (; j < text.size(); ++j) {
                serve(j);
                if (text.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < text.size() && text.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    closed = true;
                    break;
                }
                literal += text.at(j);
            }
            if (!closed) {
                out += QStringView(text).mid(i); // no text after all: left as written
                break;
            }
            literal.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out += QLatin1Char('"') + literal + QLatin1Char('"');
            i = j;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Characters looked at between two questions whether the user stops the run.
constexpr qint64 kRewriteWorkBetweenLooks = qint64(1) << 14;
// The error number of a rewrite given up.
constexpr int kErrRewriteTooNested = 28;

// The text being rewritten as a chain of characters: the source's own
// characters keep their place in the source as their number, characters put
// in (function texts, closing parentheses) are added at the end. Putting a
// function text in front of an operand then costs the function text, not
// the rest of the text, and the place a scan stopped at stays valid.
class RewriteChain {
public:
    // look lets other callers in and hears Esc (it may throw), between
    // pieces of every step that goes over the text.
    RewriteChain(const QString& source, const std::function<void()>& look) : m_source(source), m_look(look)
    {
        const qsizetype n = source.size();
        grow(n + n / 4 + 64);
        for (qsizetype from = 0; from < n; from += UtilityGlobal::kCharactersBetweenPolls) {
            m_look();
            std::memcpy(m_ch.get() + from, source.utf16() + from,
                        size_t(std::min(UtilityGlobal::kCharactersBetweenPolls, n - from)) * sizeof(char16_t));
        }
        m_size = n;
        // The quote of the same kind before each quote: a quoted piece is
        // found from its closing quote without a search.
        m_pairOf.reset(new qsizetype[size_t(n) + 1]);
        qsizetype lastDouble = -1, lastSingle = -1;
        const QChar* chars = source.constData();
        for (qsizetype i = 0; i < n; ++i) {
            if (i % UtilityGlobal::kCharactersBetweenPolls == 0)
                m_look();
            m_pairOf[size_t(i)] = -1;
            if (chars[i] == QLatin1Char('"')) {
                m_pairOf[size_t(i)] = lastDouble;
                lastDouble = i;
            } else if (chars[i] == QLatin1Char('\'')) {
                m_pairOf[size_t(i)] = lastSingle;
                lastSingle = i;
            }
        }
    }

    qsizetype head() const { return m_head; }
    qsizetype tail() const { return m_tail; }
    QChar at(qsizetype node) const { return QChar(m_ch[size_t(node)]); }
    qsizetype prev(qsizetype node) const { return m_prev[size_t(node)]; }
    qsizetype next(qsizetype node) const { return m_next[size_t(node)]; }
    // The opening quote of a closing one, -1 when there is none before it.
    qsizetype pairOf(qsizetype quote) const { return quote < m_source.size() ? m_pairOf[size_t(quote)] : -1; }

    // Appends the source's characters [from, to).
    void appendSource(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i) {
            if ((i - from) % UtilityGlobal::kCharactersBetweenPolls == UtilityGlobal::kCharactersBetweenPolls - 1)
                m_look();
            link(i);
        }
    }
    qsizetype appendNew(QChar c)
    {
        const qsizetype node = add(c);
        link(node);
        return node;
    }
    // Everything after node is dropped (it is blanks).
    void cutAfter(qsizetype node)
    {
        m_next[size_t(node)] = -1;
        m_tail = node;
    }
    // Puts text in front of node; the nodes of its first and last character.
    std::pair<qsizetype, qsizetype> insertBefore(qsizetype node, const QString& text)
    {
        qsizetype before = m_prev[size_t(node)];
        qsizetype first = -1;
        qsizetype last = -1;
        for (const QChar c : text) {
            last = add(c);
            if (first < 0)
                first = last;
            m_prev[size_t(last)] = before;
            if (before >= 0)
                m_next[size_t(before)] = last;
            else
                m_head = last;
            before = last;
        }
        m_next[size_t(last)] = node;
        m_prev[size_t(node)] = last;
        return {first, last};
    }

    // A rewritten test whose "(" a scan from its ")" may step to at once.
    void setUnit(qsizetype close, qsizetype open) { m_unitOpen[size_t(close)] = open; }
    qsizetype unitOpen(qsizetype close) const { return m_unitOpen[size_t(close)]; }

    // Where the widening to the left of a rewritten test stopped at a
    // logical word: the word's blank, the characters between it and the
    // test's function text, and the rewrite it holds for.
    struct Memo {
        qsizetype word = -1;
        qsizetype gap = 0;
        qsizetype first = -1;
        quint64 rewrite = 0;
    };
    Memo memo(qsizetype open) const { return m_memo.value(open); }
    void setMemo(qsizetype open, const Memo& memo) { m_memo.insert(open, memo); }

    QString text() const
    {
        QString out;
        out.reserve(m_source.size() + 16);
        for (qsizetype node = m_head; node >= 0; node = m_next[size_t(node)]) {
            if (out.size() % UtilityGlobal::kCharactersBetweenPolls == 0)
                m_look();
            out += QChar(m_ch[size_t(node)]);
        }
        return out;
    }

private:
    qsizetype add(QChar c)
    {
        if (m_size == m_capacity)
            grow(2 * m_capacity);
        m_ch[size_t(m_size)] = c.unicode();
        return m_size++;
    }
    // Plain arrays, grown by copying: the text may be megabytes long, and
    // each character is looked at a few times only.
    // Copied and filled a piece at a time, other callers let in between.
    void grow(qsizetype capacity)
    {
        constexpr qsizetype piece = UtilityGlobal::kCharactersBetweenPolls;
        // Characters as plain numbers: a QChar array would be set to
        // nulls first, all of it at once.
        std::unique_ptr<char16_t[]> ch(new char16_t[size_t(capacity)]);
        for (qsizetype from = 0; from < m_size; from += piece) {
            m_look();
            std::memcpy(ch.get() + from, m_ch.get() + from, size_t(std::min(piece, m_size - from)) * sizeof(char16_t));
        }
        m_ch = std::move(ch);
        for (auto* links : {&m_prev, &m_next, &m_unitOpen}) {
            std::unique_ptr<qsizetype[]> grown(new qsizetype[size_t(capacity)]);
            for (qsizetype from = 0; from < capacity; from += piece) {
                m_look();
                const qsizetype copied = std::clamp<qsizetype>(m_size - from, 0, piece);
                const qsizetype filled = std::min(piece, capacity - from) - copied;
                if (copied > 0)
                    std::memcpy(grown.get() + from, links->get() + from, size_t(copied) * sizeof(qsizetype));
                if (filled > 0) // all -1
                    std::memset(grown.get() + from + copied, 0xff, size_t(filled) * sizeof(qsizetype));
            }
            *links = std::move(grown);
        }
        m_capacity = capacity;
    }
    void link(qsizetype node)
    {
        m_prev[size_t(node)] = m_tail;
        m_next[size_t(node)] = -1;
        if (m_tail >= 0)
            m_next[size_t(m_tail)] = node;
        else
            m_head = node;
        m_tail = node;
    }

    const QString& m_source;
    const std::function<void()>& m_look;
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    std::unique_ptr<char16_t[]> m_ch;
    std::unique_ptr<qsizetype[]> m_prev;
    std::unique_ptr<qsizetype[]> m_next;
    std::unique_ptr<qsizetype[]> m_unitOpen;
    std::unique_ptr<qsizetype[]> m_pairOf;
    QHash<qsizetype, Memo> m_memo;
    qsizetype m_head = -1;
    qsizetype m_tail = -1;
};

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

namespace {

// The rewrite of "x Is Null" and its kin into function calls, in steps. The
// text is read once from left to right: the chain holds the text as
// rewritten so far up to the test at hand, the rest of the source is still
// as written. A test written right after another rewritten one takes that
// one as its operand: the scan steps over it from its ")" to its "(" and
// the widening to its left starts where the last one stopped, so that a
// chain of tests costs its length, not its length squared.
class NullTestRewriter {
public:
    explicit NullTestRewriter(const QString& text)
        : m_source(withDoubleQuotes(text, m_look)),
          m_tests(m_source, QStringLiteral("Is Null|Is Empty|Is Not Null|Is Not Empty"), true, true, false, m_look),
          m_chain(m_source, m_look),
          // Texts where a scan could still go back over most of what is
          // before it (brackets opened and never closed) are cut off at a
          // bound far above what any real control source needs; the source
          // then stays.
          m_budget(32 * (qint64(m_source.size()) + 1) + (qint64(1) << 20))
    {
    }

    QString Run()
    {
        for (;;) {
            converter::ServeCallersDuringRun();
            QString token;
            const qsizetype at = nextTest(token);
            if (at < 0)
                break;
            m_chain.appendSource(m_rest, at);
            const qsizetype tokenAt = at;
            m_rest = at + token.size();
            m_afterTest = false;
            const Operand operand = operandBefore();
            // An operand of one character is blank when that is white space.
            if (operand.left < 0 || (operand.left == operand.end && m_chain.at(operand.left).isSpace())) {
                // No complete operand: the test stays as it stands.
                charge(token.size());
                m_chain.appendSource(tokenAt, m_rest);
                continue;
            }
            rewrite(token, operand, widened(operand));
        }
        charge(m_source.size() - m_rest);
        m_chain.appendSource(m_rest, m_source.size());
        return m_chain.text();
    }

private:
    // The operand left of a test: its first and last character, and its
    // lowest depth of parentheses.
    struct Operand {
        qsizetype left = -1;
        qsizetype end = -1;
        int lowestParens = 0;
    };
    // Where the function's name goes in front of the operand, whether the
    // rewritten test may be stepped over as a whole later, and what the
    // next widening may take over from this one.
    struct Widening {
        qsizetype newLeft = -1;
        bool regular = true;
        RewriteChain::Memo found;
    };

    // A text beginning "='" is written with single quotes: they become
    // double ones.
    static QString withDoubleQuotes(const QString& text, const std::function<void()>& look)
    {
        QString source = text;
        if (source.startsWith(QLatin1String("='"))) {
            for (qsizetype from = 0; from < source.size(); from += UtilityGlobal::kCharactersBetweenPolls) {
                look();
                QChar* chars = source.data() + from;
                std::replace(chars, chars + std::min(UtilityGlobal::kCharactersBetweenPolls, source.size() - from),
                             QChar(QLatin1Char('\'')), QChar(QLatin1Char('"')));
            }
        }
        return source;
    }

    // Counts work; other callers are let in at every share of it, and a
    // text past its budget stops the rewrite.
    void charge(qint64 amount)
    {
        m_work += amount;
        if (m_work < m_nextLook)
            return;
        m_nextLook = m_work + kRewriteWorkBetweenLooks;
        m_look();
        if (m_work > m_budget)
            throw vb::Error(kErrRewriteTooNested, converter::LoadLangString(3310).arg(m_source.size()));
    }

    // The next test from the rest of the source on, -1 for none.
    qsizetype nextTest(QString& token)
    {
        for (qsizetype from = m_rest;;) {
            const qsizetype until = std::min(m_source.size(), from + kRewriteWorkBetweenLooks);
            const qsizetype at = m_tests.next(from, token, m_afterTest && from == m_rest, until);
            if (at >= 0) {
                charge(at - from + 1);
                return at;
            }
            charge(until - from);
            if (until >= m_source.size())
                return -1;
            from = until;
        }
    }

    // The operand left of the token (scanned from the character before it,
    // or before the blank that precedes it; only a blank is dropped),
    // gathered from right to left. Rewritten tests the scan went into
    // rather than over are noted: the function text may now be put inside
    // them, and they are stepped over no more.
    Operand operandBefore()
    {
        RewriteChain& s = m_chain;
        Operand operand;
        int brackets = 0;
        int parens = 0;
        bool nonEmpty = false;
        m_splitUnits.clear();
        qsizetype last = s.tail();
        if (last >= 0 && s.at(last) == QLatin1Char(' '))
            last = s.prev(last);
        for (qsizetype i = last; i >= 0; i = s.prev(i)) {
            charge(1);
            const QChar c = s.at(i);
            if (isQuote(c)) {
                // A quoted text is one piece of the operand.
                const qsizetype open = s.pairOf(i);
                if (open < 0)
                    break;
                if (!nonEmpty)
                    operand.end = i;
                nonEmpty = true;
                i = open;
                if (brackets == 0 && parens == 0) {
                    operand.left = i;
                    break;
                }
                continue;
            }
            if (c == QLatin1Char(')') && parens >= 0 && s.unitOpen(i) >= 0) {
                // A rewritten test: nothing inside it ends the operand.
                if (!nonEmpty)
                    operand.end = i;
                nonEmpty = true;
                i = s.unitOpen(i);
                if (brackets == 0 && parens == 0) {
                    operand.left = i;
                    break;
                }
                continue;
            }
            if (c == QLatin1Char(']'))
                ++brackets;
            else if (c == QLatin1Char('['))
                --brackets;
            else if (c == QLatin1Char(')') && s.unitOpen(i) >= 0)
                m_splitUnits.push_back(i), ++parens;
            else if (c == QLatin1Char(')'))
                ++parens;
            else if (c == QLatin1Char('('))
                --parens;
            operand.lowestParens = std::min(operand.lowestParens, parens);
            if (c != QLatin1Char(' ') || brackets != 0 || parens != 0) {
                if (!nonEmpty)
                    operand.end = i;
                nonEmpty = true;
            }
            if (nonEmpty && brackets == 0 && parens == 0) {
                operand.left = i;
                break;
            }
        }
        return operand;
    }

    // The operand goes on to the left when it starts an argument list or a
    // member access, or when a name runs into it.
    Widening widened(const Operand& operand)
    {
        const RewriteChain& s = m_chain;
        const QChar first = s.at(operand.left);
        const qsizetype before = s.prev(operand.left);
        const QChar previous = before >= 0 ? s.at(before) : QChar();
        const bool joined = before >= 0 && (previous.isLetterOrNumber() || previous == QLatin1Char('_')
                                            || previous == QLatin1Char('!') || previous == QLatin1Char('.'));
        Widening widening;
        widening.newLeft = operand.left;
        widening.regular = operand.lowestParens >= 0;
        if (first == QLatin1Char('(') || first == QLatin1Char('.') || first == QLatin1Char('!') || joined) {
            widening.newLeft = widenedLeft(operand, before, widening.found);
            widening.regular = widening.regular && frontIsRegular(before, widening.newLeft);
        }
        return widening;
    }

    // Left up to an operator, or up to a logical word (" And ") whose words
    // stay outside: the first character of the widened operand.
    qsizetype widenedLeft(const Operand& operand, qsizetype before, RewriteChain::Memo& found)
    {
        const RewriteChain& s = m_chain;
        const qsizetype end = operand.end;
        // The k-th character from j on, within the text up to the operand's
        // end; a null character past it.
        const auto charAt = [&](qsizetype j, qsizetype k) {
            qsizetype node = j;
            for (qsizetype step = 0; step < k && node >= 0; ++step)
                node = node == end ? -1 : s.next(node);
            return node >= 0 ? s.at(node) : QChar();
        };
        // charAt answers a null character past the operand's end, so the
        // word needs no length of its own here.
        const auto atWord = [&](qsizetype j) {
            return logicalWordLength(charAt, j, std::numeric_limits<qsizetype>::max());
        };
        // The last rewrite stopped at a word further left: the same
        // characters lie between, so the widening stops there again.
        const RewriteChain::Memo memo = s.memo(operand.left);
        const bool memoHolds = memo.first >= 0 && memo.rewrite == m_rewrites && memo.gap > 6;
        qsizetype beyond = -1; // characters passed left of the memo's test
        for (qsizetype j = before; j >= 0; j = s.prev(j)) {
            charge(1);
            if (memoHolds) {
                if (beyond >= 0)
                    ++beyond;
                if (j == s.prev(memo.first))
                    beyond = 1;
                if (beyond == 6) {
                    found = memo;
                    return memo.first;
                }
            }
            if (isOperatorChar(s.at(j)))
                return s.next(j);
            if (const int word = atWord(j); word > 0) {
                // Keep what follows the word, function name included.
                qsizetype node = j;
                qsizetype gap = 0;
                for (qsizetype k = 0; k < word + 2; ++k)
                    node = s.next(node);
                gap = word + 1;
                while (node != s.next(end) && s.at(node) == QLatin1Char(' ')) {
                    charge(1);
                    node = s.next(node);
                    ++gap;
                }
                found.word = j;
                found.gap = gap;
                return node;
            }
        }
        return s.head();
    }

    // The part put in front of the operand, from before back to newLeft: a
    // "[" or a quote whose pair lies outside it would make a later scan stop
    // inside.
    bool frontIsRegular(qsizetype before, qsizetype newLeft)
    {
        const RewriteChain& s = m_chain;
        qsizetype awaiting = -1;
        for (qsizetype j = before; j >= 0; j = s.prev(j)) {
            if (j == s.prev(newLeft))
                break;
            charge(1);
            const QChar c = s.at(j);
            if (awaiting >= 0) {
                if (j == awaiting)
                    awaiting = -1;
            } else if (isQuote(c)) {
                awaiting = s.pairOf(j);
                if (awaiting < 0)
                    return false;
            } else if (c == QLatin1Char('[')) {
                return false;
            }
        }
        return awaiting < 0;
    }

    // The test becomes the function around its operand.
    void rewrite(const QString& token, const Operand& operand, Widening widening)
    {
        RewriteChain& s = m_chain;
        charge(8 + qint64(m_splitUnits.size()));
        for (const qsizetype close : m_splitUnits)
            s.setUnit(close, -1);
        s.cutAfter(operand.end);
        const qsizetype close = s.appendNew(QLatin1Char(')'));
        const auto [firstOfFunction, open] = s.insertBefore(widening.newLeft, functionOf(token));
        ++m_rewrites;
        if (widening.regular)
            s.setUnit(close, open);
        if (widening.found.word >= 0) {
            widening.found.first = firstOfFunction;
            widening.found.rewrite = m_rewrites;
            s.setMemo(open, widening.found);
        }
        m_afterTest = true;
    }

    // Other callers are let in and Esc is heard from the first step on.
    const std::function<void()> m_look = [] { converter::PollSourceReading(); };
    const QString m_source;
    const UtilityGlobal::TokenSearch m_tests;
    RewriteChain m_chain;
    const qint64 m_budget;
    qint64 m_work = 0;
    qint64 m_nextLook = kRewriteWorkBetweenLooks;
    qsizetype m_rest = 0;     // the first character of the source not in the chain yet
    bool m_afterTest = false; // the chain ends in the ")" of a rewritten test
    quint64 m_rewrites = 0;
    std::vector<qsizetype> m_splitUnits;
};

} // namespace

QString RewriteNullTests(const QString& text)
{
    return NullTestRewriter(text).Run();
}

namespace {

// What a column of the controls' table becomes.
enum class ColumnKind { Ignored, PassThrough, Picture, SourceDoc, TextAlign, ControlSource, OptionValue,
                        DecimalPlaces, OleData, BackStyle, BackColor };

// Each column's kind, decided once for all rows; attributes gets the
// attribute each passed-through column is written as.
std::vector<ColumnKind> columnKinds(dao::Recordset& controls, std::vector<QByteArray>& attributes)
{
    const int columns = controls.FieldCount();
    std::vector<ColumnKind> kinds(static_cast<size_t>(columns), ColumnKind::Ignored);
    attributes.assign(static_cast<size_t>(columns), QByteArray());
    for (int c = 0; c < columns; ++c) {
        const QString name = controls.Fields(c).Name().toUpper();
        ColumnKind& kind = kinds[size_t(c)];
        if (passThroughNames().contains(name)) {
            kind = ColumnKind::PassThrough;
            attributes[size_t(c)] = name.toLower().toUtf8();
        } else if (const auto renamed = renamedColumns().constFind(name); renamed != renamedColumns().cend()) {
            kind = ColumnKind::PassThrough;
            attributes[size_t(c)] = *renamed;
        } else {
            static const QHash<QString, ColumnKind> special{
                {"PICTURE", ColumnKind::Picture},         {"SOURCEDOC", ColumnKind::SourceDoc},
                {"TEXTALIGN", ColumnKind::TextAlign},     {"CONTROLSOURCE", ColumnKind::ControlSource},
                {"OPTIONVALUE", ColumnKind::OptionValue}, {"DECIMALPLACES", ColumnKind::DecimalPlaces},
                {"OLEDATA", ColumnKind::OleData},         {"BACKSTYLE", ColumnKind::BackStyle},
                {"BACKCOLOR", ColumnKind::BackColor}};
            kind = special.value(name, ColumnKind::Ignored);
        }
    }
    return kinds;
}

// A control's source in the engine's terms, written as its "valuesource";
// true when it binds the control (OptionValue must not replace it then).
bool writeControlSource(converter::ConversionOwner& owner, WriterSteps& step, pugi::xml_node element,
                        const QString& objectName, const QString& text)
{
    if (text.size() > kMaxControlSourceLength) {
        // Far longer than any report's: not read, kept as written.
        owner.AddMsg(converter::LoadLangString(3320).arg(objectName).arg(text.size()).arg(kMaxControlSourceLength));
        SetAttribute(element, "valuesource", text);
        return !text.trimmed().isEmpty();
    }
    QString source = EngineQuotes(text);
    step([&] { source = RewriteNullTests(source); });
    const auto serve = [] { converter::ServeCallersDuringRun(); };
    if (UtilityGlobal::CountOutsideQuotes(source, QStringLiteral("("), 1, true, kQuotePairs, serve)
        != UtilityGlobal::CountOutsideQuotes(source, QStringLiteral(")"), 1, true, kQuotePairs, serve))
        owner.AddMsg(converter::LoadLangString(3300).arg(objectName, source));
    SetAttribute(element, "valuesource", source);
    return !source.trimmed().isEmpty();
}

// A kind the extraction gives no section, and an object frame whose object
// could not be shown, were logged as left out: the report holds what the
// log says, so neither is written. knowSection: whether the row's section
// could be read.
bool leftOut(WriterSteps& step, dao::Recordset& controls, const std::vector<OleObjectEntry>& oleObjects,
             const QString* objectName, bool& knowSection)
{
    bool hasSection = true;
    knowSection = step([&] { hasSection = !sectionless(controls); });
    if (knowSection && !hasSection)
        return true;
    return objectName && std::any_of(oleObjects.begin(), oleObjects.end(), [&](const OleObjectEntry& entry) {
               return entry.LeftOut && entry.ControlName == *objectName;
           });
}

// The object of the object frame named, among the first count (from 1).
const OleObjectEntry* oleObjectOf(const std::vector<OleObjectEntry>& oleObjects, int count, const QString& objectName)
{
    for (int id = 1; id <= count && size_t(id) < oleObjects.size(); ++id)
        if (oleObjects[size_t(id)].ControlName == objectName)
            return &oleObjects[size_t(id)];
    return nullptr;
}

// What a control's row carries from one cell to the next.
struct ControlRowState {
    qint32 backColor = 16777215;
    quint8 backStyle = 0;
    bool bound = false; // a control source that OptionValue must not replace
};

// What the cells of the control rows are written with.
struct ControlCells {
    converter::ConversionOwner& owner;
    WriterSteps& step;
    const std::vector<OleObjectEntry>& oleObjects;
    int oleObjectCount;
    const QString& targetFolder;
    const QString& sourceFolder;
};

// One cell of a control's row, written into its element as its column's
// kind says.
void writeCell(const ControlCells& cells, pugi::xml_node element, const QString& objectName, ColumnKind kind,
               const QByteArray& attribute, const QVariant& cell, ControlRowState& row)
{
    const QString text = vb::DisplayText(cell);
    switch (kind) {
    case ColumnKind::PassThrough:
        SetAttribute(element, attribute.constData(), text);
        break;
    case ColumnKind::Picture:
        SetAttribute(element, "picture",
                     LinkedFileText(cells.targetFolder, cells.sourceFolder, UtilityGlobal::ConvertValue(8, cell).toString()));
        break;
    case ColumnKind::SourceDoc:
        SetAttribute(element, "sourcedocument",
                     LinkedFileText(cells.targetFolder, cells.sourceFolder, UtilityGlobal::ConvertValue(8, cell).toString()));
        break;
    case ColumnKind::TextAlign:
        SetAttribute(element, "alignment", text);
        break;
    case ColumnKind::ControlSource:
        row.bound = writeControlSource(cells.owner, cells.step, element, objectName, text);
        break;
    case ColumnKind::OptionValue:
        // A bound control keeps its source.
        if (!row.bound)
            SetAttribute(element, "valuesource", QLatin1Char('=') + UtilityGlobal::ConvertValue(8, cell).toString());
        break;
    case ColumnKind::DecimalPlaces:
        if (vb::CDbl(cell) == 255)
            SetInteger(element, "decimalplaces", -1);
        else
            SetAttribute(element, "decimalplaces", text);
        break;
    case ColumnKind::OleData:
        if (const OleObjectEntry* entry = oleObjectOf(cells.oleObjects, cells.oleObjectCount, objectName))
            SetInteger(element, "olefileid", entry->OleId);
        break;
    case ColumnKind::BackStyle: {
        const qint16 value = vb::CInt(cell);
        if (value < 0 || value > 255)
            throw vb::Error(vb::errOverflow);
        row.backStyle = quint8(value);
        break;
    }
    case ColumnKind::BackColor:
        row.backColor = vb::CLng(cell);
        break;
    case ColumnKind::Ignored:
        break;
    }
}

} // namespace

void WriteControlElements(converter::ConversionOwner& owner, dao::Recordset& controls, pugi::xml_node report,
                          const std::vector<OleObjectEntry>& oleObjects, int oleObjectCount,
                          const QString& targetFolder, const QString& sourceFolder,
                          const QHash<QString, QString>& sharedPictureTexts)
{
    WriterSteps step(owner, true);
    bool empty = true;
    step([&] { empty = controls.RecordCount() == 0; });
    if (empty)
        return;
    std::vector<QByteArray> attributes;
    const std::vector<ColumnKind> kinds = columnKinds(controls, attributes);
    const int columns = int(kinds.size());
    const ControlCells cells{owner, step, oleObjects, oleObjectCount, targetFolder, sourceFolder};
    step([&] { controls.MoveFirst(); });
    for (; !step.aborted() && !controls.Eof(); controls.MoveNext()) {
        QString objectName;
        const bool named = step([&] { objectName = CellText(controls, QStringLiteral("ObjectName")); });
        bool knowSection = false;
        if (leftOut(step, controls, oleObjects, named ? &objectName : nullptr, knowSection))
            continue;
        pugi::xml_node element;
        if (!step([&] { element = report.append_child("control"); }))
            continue;
        if (named)
            step([&] { SetAttribute(element, "name", objectName); });
        if (knowSection)
            step([&] {
                SetInteger(element, "sectiontype",
                           MapSectionNumber(vb::CInt(CellText(controls, QStringLiteral("Section")))));
            });
        ControlRowState row;
        for (int c = 0; c < columns && !step.aborted(); ++c) {
            const ColumnKind kind = kinds[size_t(c)];
            if (kind == ColumnKind::Ignored)
                continue;
            QVariant cell;
            step([&] { cell = controls.Fields(c).Value(); });
            if (!cell.isValid() || vb::isNull(cell))
                continue;
            step([&] { writeCell(cells, element, objectName, kind, attributes[size_t(c)], cell, row); });
        }
        // A shared picture is embedded, or none: the engine's "picturetype"
        // 2 is an expression.
        if (const auto shared = sharedPictureTexts.constFind(objectName); named && shared != sharedPictureTexts.cend())
            step([&] {
                SetAttribute(element, "picture", *shared);
                SetInteger(element, "picturetype", 0);
            });
        step([&] { SetInteger(element, "backcolor", row.backColor); });
        step([&] { SetInteger(element, "backstyle", row.backStyle); });
    }
}

} // namespace Start
