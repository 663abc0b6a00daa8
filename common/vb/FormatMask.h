#pragma once
// Shared scanning of display masks: escapes and quotes become literal
// characters, sections split at ";".

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace vb::format {

struct MaskChar {
    QChar ch;
    bool literal = false; // came from "\x" or a quoted run
};
using Mask = QList<MaskChar>;

QList<Mask> splitSections(const QString& mask);
bool isPlaceholder(const MaskChar& c); // unescaped 0 or #

// A number section read for formatting: the parts either side of the
// decimal point with the commas that group or scale taken out.
struct NumberLayout {
    Mask integerPart;  // before the decimal point
    Mask fractionPart; // after it
    bool empty = true; // the section has no characters at all
    bool hasPoint = false;
    bool grouping = false;
    int scaleThousands = 0;
    bool percent = false;
    int integerPlaceholders = 0;
    int fractionPlaceholders = 0;
    // Nothing but digit placeholders either side of the point (grouping
    // allowed, no percent, no scaling, no text): "0", "#,##0.00" and the like.
    bool plain = false;
};
NumberLayout numberLayout(const Mask& section);

// A number by the sections of its mask. A plain section takes a short way
// with the locale's separators kept from the call before; every other the
// general one.
QString formatNumber(double value, const QList<NumberLayout>& sections, const QLocale& locale);
// The same by the general way alone, asking the locale each time: what the
// short way must agree with.
QString formatNumberGeneral(double value, const QList<NumberLayout>& sections, const QLocale& locale);
// A number as CStr shows it, by the general way: what the short way for
// whole numbers must agree with.
QString numberTextGeneral(const QVariant& v, QChar decimalPoint);
// A date as CStr shows it: short date, long time, either alone when the
// other is zero.
QString generalDateText(const QDateTime& dt, const QLocale& locale);
// The desktop's short date: the locale's short form with a four-digit year
// ("05.03.2024", "3/5/2024"), as "Short Date" and "ddddd" print it.
QString shortDateText(const QDate& date, const QLocale& locale);
QString timeText(const QTime& t, const QLocale& locale);

QString formatDate(const QDateTime& value, const Mask& mask, const QLocale& locale);

} // namespace vb::format
