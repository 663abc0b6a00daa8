/*
 * Escapes text for one log line. A first scan looks for the first character that needs an escape
 * and returns the text unchanged when there is none; only then is a copy built from that point on.
 */
#include "common/vb/LogText.h"

namespace vb {
namespace {

bool needsEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

// Upper-case hex, zero-padded to digits: hex(0x1B, 2) gives "1B", and U+2028 with 4 gives "2028".
QString hex(char16_t c, int digits)
{
    return QStringLiteral("%1").arg(uint(c), digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString LogLineText(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && !needsEscape(text.at(first).unicode()))
        ++first;
    if (first == text.size())
        return text;
    QString escaped = text.left(first);
    escaped.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Characters up to U+00FF get two hex digits (U+0085 becomes \x85); higher ones get four.
        if (!needsEscape(c))
            escaped += QChar(c);
        else if (c == u'\r')
            escaped += QLatin1String("\\r");
        else if (c == u'\n')
            escaped += QLatin1String("\\n");
        else if (c == u'\t')
            escaped += QLatin1String("\\t");
        else if (c <= 0xFF)
            escaped += QLatin1String("\\x") + hex(c, 2);
        else
            escaped += QLatin1String("\\u") + hex(c, 4);
    }
    return escaped;
}

} // namespace vb
