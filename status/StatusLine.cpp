#include "status/StatusLine.h"

#include "common/richtext/RtfReader.h"

namespace {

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

QString flag(const char* word, bool on)
{
    return QLatin1String(word) + (on ? QLatin1Char('1') : QLatin1Char('0'));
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
    if (state.boxHasText) {
        body += QStringLiteral("\\pard");
        for (int i = 0; i < args.lineFeed; ++i)
            body += QStringLiteral("\\line");
    }
    body += flag("\\ul", args.underline);
    const int shift = state.timeStamp ? TimeStampWidth : 0;
    if (state.timeStamp) {
        body += QStringLiteral("\\fs14\\b0\\i0\\cf%1 ").arg(TimeStampColor)
            + state.timeStamp->toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
    }
    body += QStringLiteral("\\fs%1").arg(args.size);
    body += flag("\\b", args.bold);
    body += flag("\\i", args.italic);
    if (state.tabIndent > 0)
        body += QStringLiteral("\\tx%1").arg(qint64(state.tabIndent) + shift);
    if (args.tabPos > 0)
        body += QStringLiteral("\\tx%1").arg(args.tabPos + shift);
    if (state.tabIndent > 0)
        body += QStringLiteral("\\tab");
    body += QStringLiteral("\\f%1").arg(qint32(args.fontType));
    body += QStringLiteral("\\cf%1").arg(qint64(args.color) + 1);
    body += QLatin1Char(' ') + args.text + QStringLiteral("\\par");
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
    const QString end = wholeText || !win2k ? QStringLiteral("\\par}") : QStringLiteral("}");
    return body + end;
}

QString StatusLineRtf(const QString& body, bool wholeText, bool win2k)
{
    return StatusLineOpening().text() + StatusLineRest(body, wholeText, win2k);
}
