/*
 * Turns a view of rich text into tokens, one per call to next(), all read from a single moving
 * position. The tokens are group braces, control words with a saturated number, control symbols,
 * bytes from \'hh or raw 8-bit characters, and runs of plain text. next() calls readControl() only
 * after a backslash that has at least one more character behind it. skipBinary() lets the caller
 * jump over \bin data between calls. Words and text are views into the input, so the input must
 * outlive the tokens.
 */
#include "common/richtext/RtfTokenizer.h"

#include "common/vb/Variant.h"

#include <algorithm>
#include <limits>

namespace richtext {

namespace {

// Longer runs of letters are still consumed, but the token keeps only their first 32 letters.
constexpr int kMaxWordLength = 32;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

RtfToken makeToken(RtfToken::Kind kind)
{
    RtfToken t;
    t.kind = kind;
    return t;
}

} // namespace

RtfTokenizer::RtfTokenizer(QStringView input, bool rawBytes)
    : m_in(input)
    , m_rawBytes(rawBytes)
{
}

void RtfTokenizer::skipBinary(qint64 count)
{
    if (count <= 0)
        return;
    // The count is compared with the remaining length before it is added, so a huge count cannot
    // overflow m_pos. For example, with 10 characters, position 4 and count 100, the position
    // becomes 10.
    m_pos = count >= m_in.size() - m_pos ? m_in.size() : m_pos + qsizetype(count);
}

RtfToken RtfTokenizer::next()
{
    while (m_pos < m_in.size()) {
        const QChar c = m_in[m_pos];
        if (c == u'{') {
            ++m_pos;
            return makeToken(RtfToken::GroupOpen);
        }
        if (c == u'}') {
            ++m_pos;
            return makeToken(RtfToken::GroupClose);
        }
        if (c == u'\\') {
            ++m_pos;
            if (m_pos >= m_in.size())
                return {}; // a lone backslash at the end carries nothing
            RtfToken t = readControl();
            if (t.kind != RtfToken::End)
                return t;
            continue; // a damaged escape: drop it and read on
        }
        // CR, LF and NUL between tokens are skipped, so a Text token never holds them.
        if (c == u'\r' || c == u'\n' || c == QChar(0)) {
            ++m_pos;
            continue;
        }
        // In raw-byte mode each character from 0x80 to 0xFF becomes its own Byte token, so the
        // reader can decode it through the code page.
        if (m_rawBytes && c.unicode() >= 0x80 && c.unicode() <= 0xFF) {
            ++m_pos;
            RtfToken t = makeToken(RtfToken::Byte);
            t.byte = static_cast<unsigned char>(c.unicode());
            return t;
        }
        // A run stops at any character that begins another token; the next call returns that
        // token.
        const qsizetype start = m_pos;
        while (m_pos < m_in.size()) {
            const QChar d = m_in[m_pos];
            if (d == u'{' || d == u'}' || d == u'\\' || d == u'\r' || d == u'\n' || d == QChar(0))
                break;
            if (m_rawBytes && d.unicode() >= 0x80 && d.unicode() <= 0xFF)
                break;
            ++m_pos;
        }
        RtfToken t = makeToken(RtfToken::Text);
        t.text = m_in.mid(start, m_pos - start);
        return t;
    }
    return {};
}

RtfToken RtfTokenizer::readControl()
{
    const QChar c = m_in[m_pos];
    // Any non-letter after the backslash is a control symbol such as \~ or \{, except the
    // apostrophe, which begins a hex byte.
    if (!isAsciiLetter(c)) {
        ++m_pos;
        if (c != u'\'') {
            RtfToken t = makeToken(RtfToken::ControlSymbol);
            t.symbol = c;
            return t;
        }
        // \'hh needs both digits; a truncated escape is dropped and the
        // character that broke it is read as text.
        const int hi = m_pos < m_in.size() ? vb::HexDigitValue(m_in[m_pos]) : -1;
        const int lo = m_pos + 1 < m_in.size() ? vb::HexDigitValue(m_in[m_pos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            // For "\'4z" the 4 is consumed and dropped, z stays to be read as text, and the End
            // result makes next() read on.
            if (hi >= 0)
                ++m_pos;
            return {};
        }
        m_pos += 2;
        RtfToken t = makeToken(RtfToken::Byte);
        // For example, \'e9 gives 14 * 16 + 9 = 233.
        t.byte = static_cast<unsigned char>(hi * 16 + lo);
        return t;
    }

    RtfToken t = makeToken(RtfToken::ControlWord);
    const qsizetype start = m_pos;
    while (m_pos < m_in.size() && isAsciiLetter(m_in[m_pos]))
        ++m_pos;
    t.word = m_in.mid(start, std::min<qsizetype>(m_pos - start, kMaxWordLength));

    bool negative = false;
    // A minus counts only when a digit follows it, so in "\b-x" the word ends at the hyphen and
    // "-x" is read as text.
    if (m_pos + 1 < m_in.size() && m_in[m_pos] == u'-' && isDigit(m_in[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
        t.hasParam = true;
        qint64 value = 0;
        // The value stops growing once it reaches INT_MAX + 1, and the remaining digits are only
        // skipped, so qint64 cannot overflow. That limit still lets the negative case reach
        // INT_MIN exactly.
        constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            if (value < limit)
                value = value * 10 + (m_in[m_pos].unicode() - u'0');
            ++m_pos;
        }
        if (negative)
            value = -value;
        // For example, \fs99999999999 saturates to 2147483647.
        t.param = int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));
    }
    if (m_pos < m_in.size() && m_in[m_pos] == u' ')
        ++m_pos; // the delimiting space belongs to the control word
    return t;
}

} // namespace richtext
