/*
 * Builds the rich-text markup of one status line. Body writes the control words and the text that
 * follow from the arguments of one Add call and the box's state. The font and colour tables form
 * an opening that is built once and shared by every line. StatusLineRest closes a body with
 * "\par}" or "}", and StatusLineRtf puts the opening in front of it when it becomes the box's
 * whole text. Numbers and times are appended by hand into the one string.
 */
#include "status/StatusLine.h"

#include "common/richtext/RtfReader.h"

namespace {

// One entry of the colour table; each part is written as a decimal after \red, \green or \blue.
struct Rgb {
    int red;
    int green;
    int blue;
};

// Colour number n + 1 is TextColorIndex n.
constexpr Rgb kColors[16] = {
    {0, 0, 0},     {0, 0, 127},   {0, 127, 0},   {0, 127, 127}, {127, 0, 0},   {127, 0, 127},
    {128, 128, 0}, {127, 127, 127}, {63, 63, 63}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
};

// A line is built at every Add: the words go straight into one string,
// without a formatted piece each.
void appendFlag(QString& to, QLatin1String word, bool on)
{
    to += word;
    to += on ? QLatin1Char('1') : QLatin1Char('0');
}

// Writes digits backwards from the end of a stack buffer. 24 characters hold the 20 digits of the
// largest unsigned 64-bit value plus a sign. Example: -305 gives rest 305, then '5', '0' and '3'
// from right to left, then '-', which reads "-305".
void appendNumber(QString& to, qint64 value)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    // Negated as unsigned, so that the smallest value has its digits too.
    quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        *--at = '-';
    to += QLatin1String(at, end - at);
}

// Only for 0 to 99, the range of the hour, minute and second of a valid QTime: 7 gives "07" and 23
// gives "23".
void appendTwoDigits(QString& to, int value)
{
    to += QLatin1Char(char('0' + value / 10));
    to += QLatin1Char(char('0' + value % 10));
}

// The time as "HH:mm:ss", hours 00 to 23.
void appendTime(QString& to, const QTime& time)
{
    // An invalid time has no parts to split, so it goes through QTime::toString with the same
    // format instead.
    if (!time.isValid()) {
        to += time.toString(QStringLiteral("HH:mm:ss"));
        return;
    }
    appendTwoDigits(to, time.hour());
    to += QLatin1Char(':');
    appendTwoDigits(to, time.minute());
    to += QLatin1Char(':');
    appendTwoDigits(to, time.second());
}

} // namespace

namespace StatusLine {

QString FontTable()
{
    return QStringLiteral(
        "{\\fonttbl{\\f0\\fswiss Tahoma;}{\\f1\\froman\\fcharset2 Wingdings;}{\\f2\\froman\\fcharset2 Symbol;}}");
}

QString ColorTable()
{
    // Built once: every line carries it.
    static const QString table = [] {
        // The empty first entry (the ';' right after \colortbl) is colour number 0, which is why
        // colour number n + 1 is TextColorIndex n.
        QString t = QStringLiteral("{\\colortbl;");
        for (const Rgb& c : kColors)
            t += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red).arg(c.green).arg(c.blue);
        return t + QStringLiteral("}\\f0\\fs20");
    }();
    return table;
}

QString Body(const StatusLineArgs& args, const StatusLineState& state)
{
    QString body;
    // Room for about 96 characters of control words, the text, and five characters for each \line;
    // a negative lineFeed adds nothing.
    body.reserve(96 + args.text.size() + (state.boxHasText ? 5 * qMax(0, int(args.lineFeed)) : 0));
    // \pard and the extra line breaks go out only when the box already holds text, so the box's
    // first line gets no leading breaks.
    if (state.boxHasText) {
        body += QLatin1String("\\pard");
        for (int i = 0; i < args.lineFeed; ++i)
            body += QLatin1String("\\line");
    }
    appendFlag(body, QLatin1String("\\ul"), args.underline);
    // With a time stamp, every tab stop moves right by TimeStampWidth: a tabIndent of 400 becomes
    // \tx1000.
    const int shift = state.timeStamp ? TimeStampWidth : 0;
    if (state.timeStamp) {
        // The stamp is set at 14 half-points, not bold, not italic, in colour TimeStampColor; the
        // message's own size, weight and colour follow after it and replace these.
        body += QLatin1String("\\fs14\\b0\\i0\\cf");
        appendNumber(body, TimeStampColor);
        body += QLatin1Char(' ');
        appendTime(body, *state.timeStamp);
        body += QLatin1Char(' ');
    }
    body += QLatin1String("\\fs");
    appendNumber(body, args.size);
    appendFlag(body, QLatin1String("\\b"), args.bold);
    appendFlag(body, QLatin1String("\\i"), args.italic);
    // Both tab stops are defined before \tab, so the message starts at the indent stop; a
    // tabIndent of 0 or below writes neither the stop nor the tab.
    if (state.tabIndent > 0) {
        body += QLatin1String("\\tx");
        appendNumber(body, qint64(state.tabIndent) + shift);
    }
    if (args.tabPos > 0) {
        body += QLatin1String("\\tx");
        appendNumber(body, args.tabPos + shift);
    }
    if (state.tabIndent > 0)
        body += QLatin1String("\\tab");
    body += QLatin1String("\\f");
    appendNumber(body, qint32(args.fontType));
    body += QLatin1String("\\cf");
    // The index is shifted by one past the empty table entry.
    appendNumber(body, qint64(args.color) + 1);
    body += QLatin1Char(' ');
    body += args.text;
    body += QLatin1String("\\par");
    return body;
}

} // namespace StatusLine

const richtext::RtfOpening& StatusLineOpening()
{
    static const richtext::RtfOpening opening(QLatin1Char('{') + StatusLine::FontTable() + StatusLine::ColorTable());
    return opening;
}

QString StatusLineRest(const QString& body, bool wholeText, bool win2k)
{
    // A whole text always ends with "\par}"; a fragment ends with a bare "}" only when win2k is
    // set.
    const QString end = wholeText || !win2k ? QStringLiteral("\\par}") : QStringLiteral("}");
    return body + end;
}

QString StatusLineRtf(const QString& body, bool wholeText, bool win2k)
{
    // The same opening that StatusLineOpening parses once for appended lines is used here as plain
    // text.
    return StatusLineOpening().text() + StatusLineRest(body, wholeText, win2k);
}
