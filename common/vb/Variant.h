#pragma once
// Variant-style values with the comparison and conversion rules that report
// properties, catalogue rules and registry values follow.
//
// Representation on QVariant:
//   Empty    -> invalid QVariant()               VarType 0
//   Null     -> QVariant::fromValue(nullptr)     VarType 1
//   Integer  -> qint16                           VarType 2
//   Long     -> qint32                           VarType 3
//   Single   -> float                            VarType 4
//   Double   -> double                           VarType 5
//   Currency -> vb::Currency                     VarType 6
//   Date     -> QDateTime                        VarType 7
//   String   -> QString                          VarType 8
//   Boolean  -> bool                             VarType 11
// Other QVariant types are mapped to the nearest of these (qint64 -> Double
// when out of Long range, QByteArray -> String, ...).

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

class QLocale;

namespace vb {

enum VarType : int {
    vbEmpty = 0, vbNull = 1, vbInteger = 2, vbLong = 3, vbSingle = 4, vbDouble = 5,
    vbCurrency = 6, vbDate = 7, vbString = 8, vbObject = 9, vbError = 10, vbBoolean = 11,
    vbVariant = 12
};

// Run-time error numbers used by the conversions.
enum ErrorNumber : int {
    errInvalidCall = 5,
    errOverflow = 6,
    errTypeMismatch = 13,
    errInvalidPattern = 93,
    errInvalidUseOfNull = 94,
};

// An error with number, description and source, as thrown by conversions and
// reported by the error boxes and logs.
class Error : public std::exception {
public:
    Error(int number, QString description, QString source = {});
    // The standard description of the number ("Overflow" for 6 ...).
    explicit Error(int number);
    static QString standardDescription(int number);
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    void setSource(const QString& source) { m_source = source; }
    const char* what() const noexcept override;

private:
    int m_number;
    QString m_description;
    QString m_source;
    mutable std::string m_what;
};

// Fixed-point currency, four decimals.
struct Currency {
    qint64 scaled = 0; // value * 10000
    double toDouble() const { return double(scaled) / 10000.0; }
    static Currency fromDouble(double v); // banker's rounding to 4 decimals (as round()); error 6 out of range
    bool operator==(const Currency&) const = default;
    auto operator<=>(const Currency&) const = default;
};

QVariant Empty();
QVariant Null();
bool isEmpty(const QVariant& v);
bool isNull(const QVariant& v);
VarType varType(const QVariant& v);
bool isNumber(const QVariant& v); // Integer .. Currency, Boolean excluded

// A number held in a text: the user's locale first, then "." as decimal
// point; surrounding blanks allowed, "&H"/"&O" prefixes read; std::nullopt
// when the text is no number (or not finite). A text of more than
// MaxNumberText characters besides the blanks around it is no number,
// told at once: reading a text of millions of digits takes a second each
// time, and no double needs more than some hundred of them.
constexpr qsizetype MaxNumberText = 1024;
std::optional<double> parseNumber(const QString& text);

// Banker's rounding (halves to even) of a double to a whole number.
double roundHalfEven(double v);
// Banker's rounding to a number of decimals (Round(v, n)); decimals < 0 is
// error 5. The scaled value is read at 15 significant digits first, so a
// half written in decimal is a half: Round(2.675, 2) = 2.68, Round(0.285, 2) = 0.28.
double round(double v, int decimals = 0);

// Conversions as CInt, CLng, CSng, CDbl, CCur, CBool, CStr, CDate.
// Throw vb::Error (6 overflow, 13 type mismatch, 94 invalid use of Null).
// Texts convert in the user's locale first, then with "." as decimal point.
// Empty converts to 0 / "" / False; Boolean True is -1 as a number.
// CStr writes numbers with the user's decimal separator and no grouping,
// Booleans as "True"/"False", Dates in the locale's short date and time.
qint16 CInt(const QVariant& v);
qint32 CLng(const QVariant& v);
float CSng(const QVariant& v);
double CDbl(const QVariant& v);
Currency CCur(const QVariant& v);
bool CBool(const QVariant& v);
QString CStr(const QVariant& v);
// The text a value shows: "" for Empty and Null, CStr otherwise, and the
// plain QVariant text for a value CStr refuses; never throws.
QString DisplayText(const QVariant& v);
QDateTime CDate(const QVariant& v); // texts as ReadDateText reads them
// IsDate: a Date, or a text that CDate takes.
bool IsDate(const QVariant& v);
// A date written as text: in the locale's day/month order with a one-, two-
// or four-digit year and "/", "." or "-" between the numbers, with a month
// name or abbreviation in the locale's language or in English, or in the
// ISO form; each with an optional time. A time alone lies on day zero
// (30 December 1899); day and month swap when the locale's order gives no
// date. std::nullopt for any other text.
std::optional<QDateTime> ReadDateText(const QString& text, const QLocale& locale);
// A time as text: "14:30", "14:30:15", "2:30 PM", "2 PM".
std::optional<QTime> ReadTimeText(const QString& text);
// A year written with one or two digits: 00 to 29 are 2000 to 2029, 30 to
// 99 are 1930 to 1999; longer years stay.
int FullYear(int year, qsizetype digits);
// Str: a number as text with "." as decimal point and a leading blank for
// non-negative numbers, whatever the locale (Str(1.5) = " 1.5").
QString Str(const QVariant& v);

// OLE dates: days since 30 December 1899, the fraction is the time of day.
double toOleDate(const QDateTime& dt);
QDateTime fromOleDate(double days);

// Converts to the given VarType (2, 3, 4, 5, 6, 7, 8, 11); throws like the
// conversions above; an unsupported type is error 13.
QVariant convert(VarType type, const QVariant& v);

// Val: the leading number of a text ("12abc" -> 12, " 1 2" -> 12, "&H10" -> 16),
// "." as decimal point, an exponent with E or D, 0 when none. Blanks, tabs
// and line feeds are skipped anywhere. "&H"/"&O" values of up to 16 bits are
// Integers (&HFFFF = -1), up to 32 bits Longs; more is error 6.
double Val(const QString& text);
// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other
// character; a decimal or octal digit reads the same.
int HexDigitValue(QChar c);
// IsNumeric: Empty, numbers and Booleans, and texts that parse as a number
// (parseNumber). Null, Dates and other texts are not numeric.
bool IsNumeric(const QVariant& v);

// Comparison with the rules of the language:
//  - Empty equals 0 and "" ; a comparison with Null is never true (Null);
//  - two numbers compare numerically (Booleans as -1/0, Dates as OLE dates),
//    two texts by text (binary: UTF-16 code units; text: ignoring case);
//  - a number never equals a text, even a numeric one: the number is the
//    lesser (Variant rule; convert first to compare a text as a number);
//  - any other value (an Object) is error 13.
enum class CompareMode { Binary, Text };
// -1, 0, 1; std::nullopt when either side is Null.
std::optional<int> compare(const QVariant& a, const QVariant& b, CompareMode mode = CompareMode::Binary);
bool equals(const QVariant& a, const QVariant& b, CompareMode mode = CompareMode::Binary);

// Hex(n): upper-case hexadecimal of a Long (negative numbers as 32-bit two's
// complement); values up to 0xFFFFFFFF are taken as unsigned, so OLE colours
// print as "8000000F". Below -2^31 or above 0xFFFFFFFF is error 6.
QString Hex(qint64 value);
// Hex of a value: numbers round half to even first; Null is error 94,
// a non-numeric text error 13.
QString Hex(const QVariant& value);

} // namespace vb

Q_DECLARE_METATYPE(vb::Currency)
