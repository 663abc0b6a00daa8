// Dates written as text, read as the language reads them: numbers in the
// user's day/month order with a one-, two- or four-digit year and "/", "."
// or "-" between them; a month name or its abbreviation in the user's
// language or in English; the ISO form; each with or without a time.

#include "common/vb/Variant.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace vb {

namespace {

// The names a word may give a month or a weekday in, lowered and without a
// closing dot: the locale's long and short names (also their stand-alone
// forms) and the English ones. Kept per locale: a column of dates as text
// reads thousands.
struct CalendarWords {
    std::vector<std::pair<QString, int>> months; // name, month
    QStringList longMonths;                        // for three-letter prefixes
    QStringList weekdays;
    QString order; // of day, month and year: "DMY", "MDY" or "YMD"
};

QString bareWord(QString word)
{
    while (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    return word.toLower();
}

// The order of day, month and year in the locale's short date: "DMY",
// "MDY" or "YMD".
QString dayMonthOrder(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    std::vector<std::pair<qsizetype, QChar>> at;
    for (QChar part : {QChar(u'd'), QChar(u'M'), QChar(u'y')}) {
        const qsizetype i = format.indexOf(part);
        at.emplace_back(i < 0 ? format.size() : i, part == u'd' ? u'D' : part == u'M' ? u'M' : u'Y');
    }
    std::sort(at.begin(), at.end());
    return QString(at[0].second) + at[1].second + at[2].second;
}

const CalendarWords& calendarWords(const QLocale& locale)
{
    thread_local QLocale lastLocale;
    thread_local const CalendarWords* last = nullptr;
    if (last && locale == lastLocale)
        return *last;
    thread_local QHash<QString, CalendarWords> cache;
    const QString key = locale.bcp47Name() + QLatin1Char('|') + locale.dateFormat(QLocale::ShortFormat);
    auto it = cache.find(key);
    if (it == cache.end()) {
        CalendarWords words;
        words.order = dayMonthOrder(locale);
        for (const QLocale& source : {locale, QLocale(QLocale::English, QLocale::UnitedStates)}) {
            for (int m = 1; m <= 12; ++m) {
                for (const QString& name :
                     {source.monthName(m, QLocale::LongFormat), source.monthName(m, QLocale::ShortFormat),
                      source.standaloneMonthName(m, QLocale::LongFormat),
                      source.standaloneMonthName(m, QLocale::ShortFormat)})
                    words.months.emplace_back(bareWord(name), m);
                words.longMonths << bareWord(source.monthName(m, QLocale::LongFormat));
            }
            for (int d = 1; d <= 7; ++d)
                for (QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat})
                    words.weekdays << bareWord(source.dayName(d, f));
        }
        it = cache.insert(key, words);
    }
    lastLocale = locale;
    last = &*it;
    return *last;
}

// A month from its name, its abbreviation or the first three or more
// letters of its name; 0 when the word names none.
int monthOfWord(const QString& word, const CalendarWords& words)
{
    const QString w = bareWord(word);
    for (const auto& [name, month] : words.months)
        if (w == name)
            return month;
    if (w.size() >= 3) {
        for (qsizetype i = 0; i < words.longMonths.size(); ++i)
            if (words.longMonths.at(i).startsWith(w))
                return int(i % 12) + 1;
    }
    return 0;
}

struct NumberPart {
    int value;
    qsizetype digits;
};

QDate makeDate(int year, qsizetype yearDigits, int month, int day)
{
    const int full = FullYear(year, yearDigits);
    if (full < 100 || full > 9999)
        return {};
    return QDate(full, month, day);
}

// The date of the numbers (and month word, 0 for none) of a text.
QDate dateOfParts(const std::vector<NumberPart>& numbers, int namedMonth, const QString& localeOrder)
{
    const int thisYear = QDate::currentDate().year();
    if (namedMonth > 0) {
        if (numbers.size() == 2) {
            // "5. März 2024", "March 5, 2024", and year first as in "2024 March 5"
            const bool yearFirst = numbers[0].digits > 2;
            const NumberPart& day = numbers[yearFirst ? 1 : 0];
            const NumberPart& year = numbers[yearFirst ? 0 : 1];
            return day.digits <= 2 ? makeDate(year.value, year.digits, namedMonth, day.value) : QDate();
        }
        if (numbers.size() == 1) {
            // "5 March" in this year, "March 2024" on its first day
            const NumberPart& n = numbers[0];
            if (n.digits <= 2 && n.value >= 1 && n.value <= 31)
                return QDate(thisYear, namedMonth, n.value);
            return makeDate(n.value, n.digits, namedMonth, 1);
        }
        return {};
    }
    if (numbers.size() == 3) {
        const QString order = numbers[0].digits > 2 ? QStringLiteral("YMD") : localeOrder;
        int day = 0, month = 0;
        const NumberPart* year = nullptr;
        for (int i = 0; i < 3; ++i) {
            if (order[i] == u'D')
                day = numbers[i].value;
            else if (order[i] == u'M')
                month = numbers[i].value;
            else
                year = &numbers[i];
        }
        if (order != QLatin1String("YMD") && year != &numbers[2])
            return {};
        QDate d = makeDate(year->value, year->digits, month, day);
        // No month 13: the other way round, as the language reads it.
        if (!d.isValid() && order != QLatin1String("YMD"))
            d = makeDate(year->value, year->digits, day, month);
        return d;
    }
    if (numbers.size() == 2) {
        const NumberPart& a = numbers[0];
        const NumberPart& b = numbers[1];
        // "3/2024": a month and its year, on its first day
        if (b.digits > 2 || b.value > 31)
            return a.digits <= 2 ? makeDate(b.value, b.digits, a.value, 1) : QDate();
        if (a.digits > 2)
            return {};
        const bool monthFirst = localeOrder.indexOf(u'M') < localeOrder.indexOf(u'D');
        QDate d = monthFirst ? QDate(thisYear, a.value, b.value) : QDate(thisYear, b.value, a.value);
        if (!d.isValid())
            d = monthFirst ? QDate(thisYear, b.value, a.value) : QDate(thisYear, a.value, b.value);
        return d;
    }
    return {};
}

// The date part of a text; an invalid date when it is none.
QDate readDatePart(const QString& text, const QLocale& locale)
{
    const CalendarWords& words = calendarWords(locale);
    std::vector<NumberPart> numbers;
    int namedMonth = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            const qsizetype start = i;
            while (i < text.size() && text.at(i).isDigit())
                ++i;
            if (i - start > 4)
                return {};
            numbers.push_back({text.mid(start, i - start).toInt(), i - start});
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < text.size() && (text.at(i).isLetter() || text.at(i) == u'.'))
                ++i;
            const QString word = text.mid(start, i - start);
            if (const int month = monthOfWord(word, words); month > 0 && namedMonth == 0)
                namedMonth = month;
            else if (!words.weekdays.contains(bareWord(word)))
                return {};
        } else if (c == u'/' || c == u'.' || c == u'-' || c == u',' || c.isSpace()) {
            ++i;
        } else {
            return {};
        }
        if (numbers.size() > 3)
            return {};
    }
    return dateOfParts(numbers, namedMonth, words.order);
}

} // namespace

int FullYear(int year, qsizetype digits)
{
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

std::optional<QTime> ReadTimeText(const QString& text)
{
    static const QRegularExpression time(
        QStringLiteral(R"(^(\d{1,2})(?::(\d{1,2}))?(?::(\d{1,2})(?:[.,](\d{1,3}))?)?\s*([AaPp]\.?[Mm]?\.?)?$)"));
    const QRegularExpressionMatch m = time.match(text.trimmed());
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(5).isEmpty()))
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const QString half = m.captured(5).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half.startsWith(QLatin1Char('P')) ? 12 : 0);
    }
    const QString fraction = m.captured(4);
    const int ms = fraction.isEmpty() ? 0 : QString(fraction + QStringLiteral("00")).left(3).toInt();
    const QTime t(hour, m.captured(2).toInt(), m.captured(3).toInt(), ms);
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

std::optional<QDateTime> ReadDateText(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The time stands at the end, after a blank (or the ISO "T").
    static const QRegularExpression timeAtEnd(QStringLiteral(
        R"((?:^|(?<=\d)T|\s)(\d{1,2}(?::\d{1,2}){1,2}(?:[.,]\d{1,3})?(?:\s*[AaPp]\.?[Mm]?\.?)?|\d{1,2}\s*[AaPp]\.?[Mm]?\.?)$)"));
    QString datePart = t;
    QTime time(0, 0);
    bool hasTime = false;
    const QRegularExpressionMatch m = timeAtEnd.match(t);
    if (m.hasMatch()) {
        const std::optional<QTime> given = ReadTimeText(m.captured(1));
        if (!given)
            return std::nullopt;
        time = *given;
        hasTime = true;
        datePart = t.left(m.capturedStart(0)).trimmed();
    }
    if (datePart.isEmpty())
        return hasTime ? std::optional<QDateTime>(QDateTime(QDate(1899, 12, 30), time)) : std::nullopt;
    const QDate date = readDatePart(datePart, locale);
    if (date.isValid())
        return QDateTime(date, time);
    // The ISO forms with a zone or fractions that the parts above leave.
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    return iso.isValid() ? std::optional<QDateTime>(iso) : std::nullopt;
}

bool IsDate(const QVariant& v)
{
    switch (varType(v)) {
    case vbDate:
        return true;
    case vbString:
        return ReadDateText(v.toString(), QLocale()).has_value();
    default:
        return false;
    }
}

} // namespace vb
