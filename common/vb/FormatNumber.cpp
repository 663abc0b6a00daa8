// Number masks: digit placeholders, decimal and group separators, literals.

#include "common/vb/FormatMask.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace vb::format {

namespace {

// The decimal digits of |value| with `decimals` fraction digits, rounded half
// away from zero on its 15 significant digits (so 2.675 keeps its written
// value instead of its binary one). Leading zeros of the integer part are
// dropped; a zero integer part is "".
struct Digits {
    QString integer;
    QString fraction;
    bool isZero() const
    {
        for (QChar c : integer + fraction)
            if (c != u'0')
                return false;
        return true;
    }
};

// The digits of n (0 <= n < 10^15) with the last `decimals` of them as the
// fraction, when `value` is the double nearest to n / 10^decimals. Such a
// value lies within half a unit of its 53rd bit of that decimal, far closer
// than half a unit of its 15th digit, so rounding on 15 digits gives exactly
// n's digits and nothing is left to round: the long way below ends the same.
// The digits of that n, at least `decimals` of them, written into `digits`
// without a text made: their count, or -1 where the value is no such n.
int exactDigitsInto(double value, int decimals, char16_t (&digits)[16])
{
    static constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals < 0 || decimals > 15)
        return -1;
    const double scale = powers[decimals];
    const double scaled = std::nearbyint(value * scale);
    if (!(scaled < 1e15) || scaled / scale != value)
        return -1;
    int count = 0; // n's digits from the last first
    for (auto n = static_cast<long long>(scaled); n > 0 || count < decimals; n /= 10)
        digits[count++] = char16_t(u'0' + n % 10);
    std::reverse(digits, digits + count);
    return count;
}

bool exactDigits(double value, int decimals, Digits& d)
{
    char16_t digits[16];
    const int count = exactDigitsInto(value, decimals, digits);
    if (count < 0)
        return false;
    d.integer = QString(reinterpret_cast<const QChar*>(digits), count - decimals);
    d.fraction = QString(reinterpret_cast<const QChar*>(digits + count - decimals), decimals);
    return true;
}

Digits roundedDigits(double value, int decimals)
{
    Digits d;
    value = std::fabs(value);
    if (value == 0.0 || !std::isfinite(value)) {
        d.fraction = QString(decimals, u'0');
        return d;
    }
    if (exactDigits(value, decimals, d))
        return d;
    const QString e = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(u'e');
    const QString mantissa = e.left(1) + e.mid(2, ePos - 2);
    const int intCount = e.mid(ePos + 1).toInt() + 1;
    if (intCount > 0) {
        d.integer = mantissa.left(intCount).leftJustified(intCount, u'0');
        d.fraction = mantissa.mid(intCount);
    } else {
        d.fraction = QString(-intCount, u'0') + mantissa;
    }
    const bool roundUp = d.fraction.size() > decimals && d.fraction[decimals] >= u'5';
    d.fraction = d.fraction.left(decimals).leftJustified(decimals, u'0');
    if (roundUp) {
        QString all = d.integer + d.fraction;
        qsizetype i = all.size() - 1;
        for (; i >= 0 && all[i] == u'9'; --i)
            all[i] = u'0';
        if (i >= 0)
            all[i] = QChar(all[i].unicode() + 1);
        else
            all.prepend(u'1');
        d.integer = all.left(all.size() - decimals);
        d.fraction = all.right(decimals);
    }
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    return d;
}

QString literalText(const MaskChar& c, const QLocale& locale)
{
    if (!c.literal && c.ch == u',')
        return locale.groupSeparator();
    return QString(c.ch);
}

// Fills the integer placeholders from the right; the leftmost one takes
// whatever digits are left.
QString integerText(const NumberLayout& l, const QString& digits, const QLocale& locale)
{
    QString out;
    qsizetype next = digits.size() - 1; // next digit to place, from the right
    int emitted = 0;
    int placeholdersLeft = l.integerPlaceholders;
    auto place = [&](QChar digit) {
        if (l.grouping && emitted > 0 && emitted % 3 == 0)
            out.prepend(locale.groupSeparator());
        out.prepend(digit);
        ++emitted;
    };
    if (l.integerPlaceholders == 0) {
        for (; next >= 0; --next)
            place(digits[next]);
    }
    for (qsizetype i = l.integerPart.size() - 1; i >= 0; --i) {
        const MaskChar& c = l.integerPart[i];
        if (!isPlaceholder(c)) {
            out.prepend(literalText(c, locale));
            continue;
        }
        --placeholdersLeft;
        if (placeholdersLeft == 0) {
            if (next < 0 && c.ch == u'0')
                place(u'0');
            for (; next >= 0; --next)
                place(digits[next]);
        } else if (next >= 0) {
            place(digits[next--]);
        } else if (c.ch == u'0') {
            place(u'0');
        }
    }
    return out;
}

QString fractionText(const NumberLayout& l, const QString& digits, const QLocale& locale)
{
    // "#" drops a zero that only trailing zeros follow, i.e. any digit right
    // of the last significant one.
    qsizetype lastSignificant = digits.size() - 1;
    while (lastSignificant >= 0 && digits[lastSignificant] == u'0')
        --lastSignificant;
    QString out;
    qsizetype index = 0;
    for (const MaskChar& c : l.fractionPart) {
        if (!isPlaceholder(c)) {
            out += literalText(c, locale);
            continue;
        }
        if (c.ch == u'0' || index <= lastSignificant)
            out += digits[index];
        ++index;
    }
    return out;
}

QString formatSection(double value, const NumberLayout& l, const QLocale& locale, bool withSign)
{
    double v = value;
    if (l.percent)
        v *= 100.0;
    for (int i = 0; i < l.scaleThousands; ++i)
        v /= 1000.0;
    const Digits d = roundedDigits(v, l.fractionPlaceholders);
    QString out = integerText(l, d.integer, locale);
    if (l.hasPoint)
        out += locale.decimalPoint();
    out += fractionText(l, d.fraction, locale);
    if (withSign && value < 0 && !d.isZero())
        out.prepend(locale.negativeSign());
    return out;
}

// The separators and sign of a locale, asked once while the same locale
// formats number after number.
struct NumberSymbols {
    QString decimal;
    QString group;
    QString minus;
};

const NumberSymbols& symbolsOf(const QLocale& locale)
{
    thread_local QLocale known = QLocale::c();
    thread_local NumberSymbols symbols{known.decimalPoint(), known.groupSeparator(), known.negativeSign()};
    if (!(locale == known)) {
        known = locale;
        symbols = {locale.decimalPoint(), locale.groupSeparator(), locale.negativeSign()};
    }
    return symbols;
}

// formatSection for a plain section: the text built in buffers and made
// once, without a locale asked, a text copied per digit, or (for a value
// that is exactly a decimal of its places) a text of its digits made first.
QString plainSection(double value, const NumberLayout& l, const NumberSymbols& symbols, bool withSign)
{
    const int decimals = l.fractionPlaceholders;
    char16_t exact[16];
    Digits rounded;
    QStringView integer;
    QStringView fraction;
    if (const int count = value == 0.0 ? -1 : exactDigitsInto(std::fabs(value), decimals, exact); count >= 0) {
        integer = QStringView(exact, count - decimals);
        fraction = QStringView(exact + count - decimals, decimals);
    } else {
        rounded = roundedDigits(value, decimals);
        integer = rounded.integer;
        fraction = rounded.fraction;
    }
    QVarLengthArray<QChar, 64> reversed; // the integer part, last character first
    qsizetype next = integer.size() - 1;
    int emitted = 0;
    const auto place = [&](QChar digit) {
        if (l.grouping && emitted > 0 && emitted % 3 == 0)
            for (qsizetype g = symbols.group.size() - 1; g >= 0; --g)
                reversed.append(symbols.group[g]);
        reversed.append(digit);
        ++emitted;
    };
    int placeholdersLeft = l.integerPlaceholders;
    for (qsizetype i = l.integerPart.size() - 1; i >= 0; --i) {
        const QChar c = l.integerPart[i].ch;
        if (--placeholdersLeft == 0) {
            if (next < 0 && c == u'0')
                place(u'0');
            for (; next >= 0; --next)
                place(integer[next]);
        } else if (next >= 0) {
            place(integer[next--]);
        } else if (c == u'0') {
            place(u'0');
        }
    }
    const auto zeros = [](QStringView digits) { return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0'; }); };
    const bool negative = withSign && value < 0 && !(zeros(integer) && zeros(fraction));
    QVarLengthArray<QChar, 96> out;
    if (negative)
        out.append(symbols.minus.constData(), symbols.minus.size());
    for (qsizetype i = reversed.size() - 1; i >= 0; --i)
        out.append(reversed[i]);
    if (l.hasPoint)
        out.append(symbols.decimal.constData(), symbols.decimal.size());
    qsizetype lastSignificant = fraction.size() - 1;
    while (lastSignificant >= 0 && fraction[lastSignificant] == u'0')
        --lastSignificant;
    for (qsizetype index = 0; index < l.fractionPart.size(); ++index)
        if (l.fractionPart[index].ch == u'0' || index <= lastSignificant)
            out.append(fraction[index]);
    return QString(out.constData(), out.size());
}

// The section of `sections` that formats `value`, its value to format and
// whether a minus goes before it.
struct Chosen {
    const NumberLayout* layout;
    double value;
    bool withSign;
};

Chosen chooseSection(double value, const QList<NumberLayout>& sections)
{
    if (value < 0 && sections.size() >= 2 && !sections[1].empty)
        return {&sections[1], -value, false};
    if (value == 0 && sections.size() >= 3 && !sections[2].empty)
        return {&sections[2], 0, false};
    return {&sections[0], value, true};
}

} // namespace

NumberLayout numberLayout(const Mask& section)
{
    NumberLayout l;
    l.empty = section.isEmpty();
    for (const MaskChar& c : section) {
        if (!c.literal && c.ch == u'.' && !l.hasPoint) {
            l.hasPoint = true;
            continue;
        }
        if (!c.literal && c.ch == u'%')
            l.percent = true;
        (l.hasPoint ? l.fractionPart : l.integerPart).append(c);
    }
    // Commas: between integer placeholders they group; right of the last
    // integer placeholder each divides by 1000; elsewhere they are text.
    Mask cleaned;
    qsizetype lastPlaceholder = -1;
    qsizetype firstPlaceholder = -1;
    for (qsizetype i = 0; i < l.integerPart.size(); ++i) {
        if (isPlaceholder(l.integerPart[i])) {
            lastPlaceholder = i;
            if (firstPlaceholder < 0)
                firstPlaceholder = i;
        }
    }
    for (qsizetype i = 0; i < l.integerPart.size(); ++i) {
        const MaskChar& c = l.integerPart[i];
        if (!c.literal && c.ch == u',' && firstPlaceholder >= 0 && i > firstPlaceholder) {
            if (i < lastPlaceholder)
                l.grouping = true;
            else
                ++l.scaleThousands;
            continue;
        }
        if (isPlaceholder(c))
            ++l.integerPlaceholders;
        cleaned.append(c);
    }
    l.integerPart = cleaned;
    for (const MaskChar& c : l.fractionPart)
        if (isPlaceholder(c))
            ++l.fractionPlaceholders;
    l.plain = !l.percent && l.scaleThousands == 0 && l.integerPlaceholders > 0 && l.integerPlaceholders == l.integerPart.size()
        && l.fractionPlaceholders == l.fractionPart.size();
    return l;
}

QString formatNumber(double value, const QList<NumberLayout>& sections, const QLocale& locale)
{
    const Chosen chosen = chooseSection(value, sections);
    if (chosen.layout->plain)
        return plainSection(chosen.value, *chosen.layout, symbolsOf(locale), chosen.withSign);
    return formatSection(chosen.value, *chosen.layout, locale, chosen.withSign);
}

QString formatNumberGeneral(double value, const QList<NumberLayout>& sections, const QLocale& locale)
{
    const Chosen chosen = chooseSection(value, sections);
    return formatSection(chosen.value, *chosen.layout, locale, chosen.withSign);
}

} // namespace vb::format
