// Date masks: day, week, month, quarter, year, hour, minute and second
// tokens, AM/PM markers and the locale's separators.

#include "common/vb/FormatMask.h"

#include <QDateTime>

namespace vb::format {

namespace {

// One unit of a date mask: a run of one date letter, an AM/PM marker, or text. Neighbouring text
// is merged into one token, so at most one text token lies between two others.
struct Token {
    QChar kind;      // lower-case token letter, 'a' for AM/PM, 0 for text
    int count = 0;   // run length of the letter
    QString text;    // the literal, or the AM/PM spelling
};

// Takes the first character of a Qt date or time pattern that is not a letter, quote or blank:
// "dd.MM.yy" gives '.'. A pattern without one gives the fallback.
QChar separatorIn(const QString& format, QChar fallback)
{
    for (QChar c : format)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return fallback;
}

// Case-insensitive match of word at position at. Any escaped or quoted character fails the match,
// so "\A/P" is no marker. A word running past the end of the mask fails too.
bool startsWithCi(const Mask& mask, qsizetype at, QStringView word)
{
    if (at + word.size() > mask.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (mask[at + i].literal || mask[at + i].ch.toLower() != word[i].toLower())
            return false;
    return true;
}

// The length of the AM/PM marker starting at `at`, 0 if there is none. A lone "a" or "p" is no
// marker and ends up as text.
qsizetype amPmLength(const Mask& mask, qsizetype at)
{
    for (QStringView word : {u"AM/PM", u"A/P", u"AMPM"})
        if (startsWithCi(mask, at, word))
            return word.size();
    return 0;
}

QList<Token> tokenize(const Mask& mask, const QLocale& locale)
{
    QList<Token> tokens;
    // Appends to the last token when it is text, otherwise starts a new text token.
    auto literal = [&](const QString& s) {
        if (!tokens.isEmpty() && tokens.last().kind.isNull())
            tokens.last().text += s;
        else
            tokens.append({QChar(), 0, s});
    };
    for (qsizetype i = 0; i < mask.size();) {
        const MaskChar& c = mask[i];
        if (c.literal) {
            literal(QString(c.ch));
            ++i;
            continue;
        }
        // Markers are read before letter runs, so the M of "AM/PM" or "AMPM" never starts a month
        // run.
        if (const qsizetype length = amPmLength(mask, i)) {
            // The spelling keeps the mask's case; amPm prints with it.
            QString spelling;
            for (qsizetype j = 0; j < length; ++j)
                spelling += mask[i + j].ch;
            tokens.append({u'a', 0, spelling});
            i += length;
            continue;
        }
        const QChar lower = c.ch.toLower();
        // Runs ignore case and stop at a literal character: "dD" is one run of two, "d\d" two runs
        // of one.
        if (QStringLiteral("dwmqyhnstc").contains(lower)) {
            qsizetype j = i;
            while (j < mask.size() && !mask[j].literal && mask[j].ch.toLower() == lower)
                ++j;
            tokens.append({lower, int(j - i), QString()});
            i = j;
        } else if (c.ch == u'/') {
            // Example: a locale whose short date is "dd.MM.yy" turns "/" into ".".
            literal(QString(separatorIn(locale.dateFormat(QLocale::ShortFormat), u'/')));
            ++i;
        } else if (c.ch == u':') {
            literal(QString(separatorIn(locale.timeFormat(QLocale::ShortFormat), u':')));
            ++i;
        } else {
            literal(QString(c.ch));
            ++i;
        }
    }
    // "m" right after an hour or right before seconds is minutes.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Only "m" and "mm" can become minutes; "mmm" and longer always stay month names.
        if (tokens[i].kind != u'm' || tokens[i].count > 2)
            continue;
        // Text tokens in between are skipped, so in "hh:mm" and "mm:ss" the "mm" is minutes.
        qsizetype before = i - 1;
        while (before >= 0 && tokens[before].kind.isNull())
            --before;
        qsizetype after = i + 1;
        while (after < tokens.size() && tokens[after].kind.isNull())
            ++after;
        if ((before >= 0 && tokens[before].kind == u'h') || (after < tokens.size() && tokens[after].kind == u's'))
            tokens[i].kind = u'n';
    }
    return tokens;
}

// Pads to two digits without cutting: 7 gives "07", 123 stays "123".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// "AMPM" takes the locale's texts. "A/P" takes its first or third character, "AM/PM" its first two
// or last two. Each keeps the mask's case, so "am/pm" prints "pm".
QString amPm(const QString& spelling, bool pm, const QLocale& locale)
{
    if (spelling.compare(u"AMPM", Qt::CaseInsensitive) == 0)
        return pm ? locale.pmText() : locale.amText();
    if (spelling.size() == 3) // A/P or a/p
        return QString(spelling[pm ? 2 : 0]);
    return pm ? spelling.mid(3, 2) : spelling.left(2);
}

// Week of the year with Sunday as first day and the week of 1 January as week 1.
int weekOfYear(const QDate& d)
{
    // dayOfWeek runs Monday 1 to Sunday 7, so % 7 makes Sunday 0. Example: 1 January 2024 is a
    // Monday, so jan1 is 1. The 6th (day 6) gives (5+1)/7+1 = 1, and Sunday the 7th gives
    // (6+1)/7+1 = 2.
    const int jan1 = QDate(d.year(), 1, 1).dayOfWeek() % 7; // Sunday 0
    return (d.dayOfYear() - 1 + jan1) / 7 + 1;
}

} // namespace

QString timeText(const QTime& t, const QLocale& locale)
{
    // The long time format without its time zone, which a date value never has.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Example: "HH:mm:ss t" becomes "HH:mm:ss " and then, trimmed, "HH:mm:ss".
    format.remove(u't');
    return locale.toString(t, format.trimmed());
}

QString shortDateText(const QDate& date, const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy"; a pattern that already has "yyyy" stays as it is.
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, pattern);
}

QString generalDateText(const QDateTime& dt, const QLocale& locale)
{
    // Midnight is checked first, so 30 December 1899 at midnight prints as a date, not as a time.
    const bool noTime = dt.time() == QTime(0, 0);
    const bool noDate = dt.date() == QDate(1899, 12, 30);
    if (noTime)
        return locale.toString(dt.date(), QLocale::ShortFormat);
    if (noDate)
        return timeText(dt.time(), locale);
    return locale.toString(dt.date(), QLocale::ShortFormat) + u' ' + timeText(dt.time(), locale);
}

QString formatDate(const QDateTime& value, const Mask& mask, const QLocale& locale)
{
    const QList<Token> tokens = tokenize(mask, locale);
    // Any AM/PM token, even one before the hour, puts every hour of the mask on the 12-hour clock.
    bool twelveHour = false;
    for (const Token& t : tokens)
        twelveHour = twelveHour || t.kind == u'a';

    const QDate date = value.date();
    const QTime time = value.time();
    const bool pm = time.hour() >= 12;
    int hour = time.hour();
    if (twelveHour) {
        // 0 becomes 12, 13 becomes 1, 12 stays 12.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }

    QString out;
    for (const Token& t : tokens) {
        const int n = t.count;
        switch (t.kind.unicode()) {
        case 0: out += t.text; break;
        case 'a': out += amPm(t.text, pm, locale); break;
        // Six or more "d" give the long date.
        case 'd':
            if (n == 1) out += QString::number(date.day());
            else if (n == 2) out += two(date.day());
            else if (n == 3) out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5) out += shortDateText(date, locale);
            else out += locale.toString(date, QLocale::LongFormat);
            break;
        // "w" is dayOfWeek % 7 + 1: Sunday 1 to Saturday 7. "ww" and longer give the week of the
        // year.
        case 'w': out += QString::number(n == 1 ? date.dayOfWeek() % 7 + 1 : weekOfYear(date)); break;
        case 'm':
            if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += two(date.month());
            else if (n == 3) out += locale.monthName(date.month(), QLocale::ShortFormat);
            else out += locale.monthName(date.month(), QLocale::LongFormat);
            break;
        // Months 1 to 3 give 1, months 10 to 12 give 4.
        case 'q': out += QString::number((date.month() - 1) / 3 + 1); break;
        case 'y':
            // A single "y" is the day of the year; "yy" and "yyy" give two digits. Four or more
            // give the year padded to four digits.
            if (n == 1) out += QString::number(date.dayOfYear());
            else if (n <= 3) out += two(date.year() % 100);
            else out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        // The hour is already on the 12-hour clock here when the mask has a marker.
        case 'h': out += n == 1 ? QString::number(hour) : two(hour); break;
        case 'n': out += n == 1 ? QString::number(time.minute()) : two(time.minute()); break;
        case 's': out += n == 1 ? QString::number(time.second()) : two(time.second()); break;
        case 't': out += timeText(time, locale); break;
        case 'c': out += generalDateText(value, locale); break;
        default: break;
        }
    }
    return out;
}

} // namespace vb::format
