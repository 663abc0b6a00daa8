// Conversions, rounding, Val, IsNumeric, Hex and errors.

#include "common/vb/Variant.h"
#include "common/vb/FormatMask.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/tests/VbTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>

using namespace vb;
using vbtest::errorOf;

namespace {

// The fixture puts the English test locale in scope for each test, so locale-dependent results
// such as "1,234" being 1234 and the "12/31/99" date text stay fixed.
class Conversion : public ::testing::Test {
protected:
    vbtest::LocaleScope locale{vbtest::english()};
};

// These helpers build VarTypes that have no plain literal: an Integer as qint16, and a Currency
// from its scaled value, where cur(25000) is 2.5.
QVariant i16(qint16 v) { return QVariant::fromValue(v); }
QVariant cur(qint64 scaled) { return QVariant::fromValue(Currency{scaled}); }

TEST(Rounding, HalvesGoToEven)
{
    // Exact halves go to the even neighbour for either sign, values just off a half go to the
    // nearest whole number, and 1e300 is already whole so it stays.
    const struct { double in, out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999999, 2}, {2.5000001, 3}, {-2.5000001, -3}, {1e300, 1e300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;

    // round(v, n) scales first: 0.125 at two decimals is 12.5, which goes to the even 12 and gives
    // 0.12, while 0.375 gives 37.5, which goes to 38.
    EXPECT_DOUBLE_EQ(vb::round(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(vb::round(0.375, 2), 0.38);
    EXPECT_DOUBLE_EQ(vb::round(-0.375, 2), -0.38);
    EXPECT_DOUBLE_EQ(vb::round(1.23456, 3), 1.235);
    EXPECT_DOUBLE_EQ(vb::round(2.675, 2), 2.68); // the decimal half, not 2.67499999...
    // 0.285 scaled reads as the decimal half 28.5 and goes to the even 28, just as 2.675 went up
    // to the even 268.
    EXPECT_DOUBLE_EQ(vb::round(0.285, 2), 0.28);
    EXPECT_DOUBLE_EQ(vb::round(1234.5), 1234);
    EXPECT_EQ(errorOf([] { vb::round(1.0, -1); }), errInvalidCall);
}

TEST_F(Conversion, CIntAndCLngRoundToEvenAndCheckRange)
{
    // Each row holds the input, the expected Integer and the expected error, with 0 meaning none.
    // Rounding comes before the range check: 32767.4 fits, 32767.5 rounds to 32768 and overflows,
    // and -32768.5 rounds to -32768 and fits. "&HFFFF" reads as -1, and "2.5" rounds to 2. An
    // empty QString is a type mismatch, but Empty is 0.
    const struct { QVariant in; int value; int error; } cintCases[] = {
        {2.5, 2, 0}, {3.5, 4, 0}, {-2.5, -2, 0}, {32767.4, 32767, 0},
        {32767.5, 0, errOverflow}, {-32768.5, -32768, 0}, {-32769.0, 0, errOverflow},
        {QStringLiteral("12"), 12, 0}, {QStringLiteral(" 12 "), 12, 0}, {QStringLiteral("2.5"), 2, 0},
        {QStringLiteral("&HFFFF"), -1, 0}, {QStringLiteral("abc"), 0, errTypeMismatch},
        {QString(), 0, errTypeMismatch}, {Null(), 0, errInvalidUseOfNull}, {Empty(), 0, 0},
        {true, -1, 0}, {false, 0, 0}, {cur(25000), 2, 0}, {cur(35000), 4, 0},
        {QVariant::fromValue(1.5f), 2, 0}, {QVariant::fromValue(qint64(70000)), 0, errOverflow},
        {QVariantList{}, 0, errTypeMismatch},
    };
    for (const auto& c : cintCases) {
        // got is written only when CInt returns, and it is compared only on rows that expect no
        // error.
        int got = 0;
        EXPECT_EQ(errorOf([&] { got = CInt(c.in); }), c.error) << c.in.toString().toStdString();
        if (!c.error) {
            EXPECT_EQ(got, c.value) << c.in.toString().toStdString();
        }
    }

    // The same rule applies at CLng's bounds: 2147483647.5 rounds to 2147483648 and overflows,
    // while -2147483648.5 rounds to the even -2147483648 and fits.
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), errOverflow);
    EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<qint32>::min());
    EXPECT_EQ(CLng(QStringLiteral("1e3")), 1000);
    EXPECT_EQ(CLng(QStringLiteral("&H10000")), 65536);
    // In the English locale the comma groups thousands, so "1,234" reads as 1234; Val reads
    // "1,000" as 1 instead.
    EXPECT_EQ(CLng(QStringLiteral("1,234")), 1234);
    EXPECT_EQ(errorOf([] { CLng(Null()); }), errInvalidUseOfNull);
}

TEST_F(Conversion, OtherConversions)
{
    // CBool accepts "True" and "False" texts with blanks around them, and reads numeric texts by
    // their value, where nonzero is true. "yes" is a type mismatch.
    EXPECT_TRUE(CBool(QStringLiteral("True")));
    EXPECT_FALSE(CBool(QStringLiteral(" false ")));
    EXPECT_TRUE(CBool(QStringLiteral("2")));
    EXPECT_FALSE(CBool(QStringLiteral("0")));
    EXPECT_FALSE(CBool(Empty()));
    EXPECT_TRUE(CBool(cur(1)));
    EXPECT_EQ(errorOf([] { CBool(QStringLiteral("yes")); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CBool(Null()); }), errInvalidUseOfNull);

    EXPECT_FLOAT_EQ(CSng(QStringLiteral("1.25")), 1.25f);
    // 1e40 is beyond the range of a float, so CSng gives error 6.
    EXPECT_EQ(errorOf([] { CSng(1e40); }), errOverflow);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("-1.5e2")), -150.0);

    // CCur keeps four decimals and rounds halves to even: 1.23456 becomes 12346, 0.00005 becomes
    // 0, and 0.00015 becomes 2.
    EXPECT_EQ(CCur(1.23456).scaled, 12346);
    EXPECT_EQ(CCur(0.00005).scaled, 0); // half to even
    EXPECT_EQ(CCur(0.00015).scaled, 2);
    EXPECT_EQ(CCur(QStringLiteral("2.5")).scaled, 25000);
    // 1e18 scaled by 10000 is 1e22, which does not fit a qint64, so the result is error 6.
    EXPECT_EQ(errorOf([] { CCur(1e18); }), errOverflow);

    // convert returns a QVariant of the named VarType, so vbInteger yields a qint16. vbObject is
    // unsupported and gives error 13.
    EXPECT_EQ(convert(vbInteger, 2.5).metaType(), QMetaType::fromType<qint16>());
    EXPECT_EQ(convert(vbString, true), QVariant(QStringLiteral("True")));
    EXPECT_EQ(convert(vbCurrency, 1.5).value<Currency>().scaled, 15000);
    EXPECT_EQ(errorOf([] { convert(vbObject, 1); }), errTypeMismatch);
}

TEST_F(Conversion, CStrAndStr)
{
    // For numbers, 0.1 + 0.2 writes as 0.3. 1e15 and 0.00001 switch to exponent form, while
    // 123456789012345 and 0.0001 do not. Currency drops trailing zeros, a QByteArray reads as its
    // text, and OLE day 1 writes as the short date 12/31/99.
    const struct { QVariant in; const char* out; } cases[] = {
        {Empty(), ""}, {true, "True"}, {false, "False"}, {1.5, "1.5"}, {i16(-3), "-3"},
        {0.1 + 0.2, "0.3"}, {1e15, "1E+15"}, {123456789012345.0, "123456789012345"},
        {0.0001, "0.0001"}, {0.00001, "1E-05"}, {QVariant::fromValue(1.1f), "1.1"},
        {cur(25000), "2.5"}, {cur(-12345), "-1.2345"}, {cur(10000), "1"}, {QByteArray("ab"), "ab"},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addDays(1), "12/31/99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStr(c.in), QString::fromUtf8(c.out)) << c.out;
    EXPECT_EQ(errorOf([] { CStr(Null()); }), errInvalidUseOfNull);

    // Str puts a blank before non-negative numbers and reads a numeric text as its number, so "12"
    // gives " 12".
    EXPECT_EQ(Str(1.5), " 1.5");
    EXPECT_EQ(Str(-2), "-2");
    EXPECT_EQ(Str(QStringLiteral("12")), " 12");

    // In the German locale, CStr writes a comma as the decimal point while Str keeps ".". CDbl
    // reads "1.234,5" with "." grouping the thousands.
    vbtest::LocaleScope german(vbtest::german());
    EXPECT_EQ(CStr(1.5), "1,5");
    EXPECT_EQ(CStr(cur(25000)), "2,5");
    EXPECT_EQ(Str(1.5), " 1.5");
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("1,5")), 1.5);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("1.234,5")), 1234.5);
}

// Whole numbers take a short way to their text; it writes what the general
// way writes, in either locale, for every kind of number and at the limits.
TEST(WholeNumberText, ReadsAsTheGeneralWayWritesIt)
{
    // The cases cover integer types of each width and sign, whole doubles around 1e15 where the
    // exponent form begins, and Singles and Currency, each at its extremes.
    const QVariant cases[] = {
        0, 1, -1, 9, 10, -10, 123456, -2147483647 - 1, 2147483647, i16(0), i16(-32768), i16(32767),
        QVariant::fromValue<qint64>(0), QVariant::fromValue<qint64>(-5), QVariant::fromValue<qint64>(std::numeric_limits<qint32>::min()),
        QVariant::fromValue<qint64>(std::numeric_limits<qint32>::max()), QVariant::fromValue<qint64>(std::numeric_limits<qint32>::max() + 1LL),
        QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min()), QVariant::fromValue<qint64>(std::numeric_limits<qint64>::max()),
        QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max()), QVariant::fromValue<quint32>(4000000000u),
        QVariant::fromValue<uchar>(200), QVariant::fromValue<ushort>(65535),
        0.0, -0.0, 1.0, -1.0, 100.0, 1e14, -1e14, 999999999999999.0, -999999999999999.0, 1e15, -1e15, 1e15 + 2, 1e16,
        9007199254740992.0, 1e300, -1e300, 4294967296.0, 2147483648.0, -2147483649.0, 0.5, -0.5, 1.5, 1e15 - 0.5,
        QVariant::fromValue(3.0f), QVariant::fromValue(-7.0f), QVariant::fromValue(16777216.0f),
        QVariant::fromValue(Currency{0}), QVariant::fromValue(Currency{-10000}), QVariant::fromValue(Currency{std::numeric_limits<qint64>::min()}),
    };
    for (const QLocale& locale : {vbtest::english(), vbtest::german()}) {
        vbtest::LocaleScope scope(locale);
        for (const QVariant& v : cases) {
            // CStr must equal numberTextGeneral with the locale's decimal point. Str must equal
            // numberTextGeneral with "." and a leading blank unless the number is negative.
            const QString general = vb::format::numberTextGeneral(v, locale.decimalPoint().front());
            EXPECT_EQ(CStr(v).toStdString(), general.toStdString()) << v.typeName() << " " << v.toString().toStdString();
            EXPECT_EQ(Str(v).toStdString(),
                      (general.startsWith(u'-') ? QString() : QStringLiteral(" ")).toStdString()
                          + vb::format::numberTextGeneral(v, u'.').toStdString())
                << v.typeName() << " " << v.toString().toStdString();
        }
        // Negative zero writes as 0, with no minus sign.
        EXPECT_EQ(CStr(-0.0), QStringLiteral("0"));
        // The qint64 minimum has too many digits for plain form, so it is written with an exponent
        // and the locale's decimal point.
        EXPECT_EQ(CStr(QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min())), QStringLiteral("-9") + locale.decimalPoint() + QStringLiteral("22337203685478E+18"));
        EXPECT_EQ(CStr(-2147483647 - 1), QStringLiteral("-2147483648"));
        EXPECT_EQ(CStr(-999999999999999.0), QStringLiteral("-999999999999999"));
    }
}

TEST(VarTypes, MappingOfQVariantTypes)
{
    // qint64 and unsigned values map by range: 5 is a Long, while 10000000000 and 4000000000 pass
    // the Long range and become Doubles. A ushort of 40000 is a Long, a QDate is a Date, and a
    // list is an Object.
    const struct { QVariant in; VarType type; } cases[] = {
        {Empty(), vbEmpty}, {Null(), vbNull}, {i16(1), vbInteger}, {1, vbLong},
        {QVariant::fromValue(1.0f), vbSingle}, {1.0, vbDouble}, {cur(1), vbCurrency},
        {QDateTime::currentDateTime(), vbDate}, {QDate(2024, 1, 1), vbDate}, {QStringLiteral("x"), vbString},
        {QByteArray("x"), vbString}, {true, vbBoolean}, {QVariant::fromValue(qint64(5)), vbLong},
        {QVariant::fromValue(qint64(10000000000)), vbDouble}, {QVariant::fromValue(uint(4000000000u)), vbDouble},
        {QVariant::fromValue(ushort(40000)), vbLong}, {QVariantList{}, vbObject},
    };
    for (const auto& c : cases)
        EXPECT_EQ(varType(c.in), c.type) << c.in.typeName();
    EXPECT_FALSE(isNull(Empty()));
    EXPECT_FALSE(isEmpty(Null()));
    // A null QString is a String, not Null.
    EXPECT_FALSE(isNull(QVariant(QString())));
    EXPECT_TRUE(isNumber(cur(1)));
    // isNumber does not count a Boolean as a number, even though comparisons and conversions treat
    // it as -1 or 0.
    EXPECT_FALSE(isNumber(true));
}

TEST(CurrencyType, IsARegisteredMetatype)
{
    EXPECT_TRUE(QMetaType::fromName("vb::Currency").isValid());
    const QVariant v = QVariant::fromValue(Currency{25000});
    EXPECT_DOUBLE_EQ(v.toDouble(), 2.5);
    EXPECT_TRUE(Currency{1} < Currency{2});
}

TEST_F(Conversion, OleDates)
{
    // In an OLE date the whole part counts days from 30 December 1899 and the fraction is the
    // time. The fraction counts forward from the day even for negatives, so -1.25 is 29 December
    // at 06:00.
    const struct { double days; QDateTime when; } cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {2.25, QDateTime(QDate(1900, 1, 1), QTime(6, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {45000.5, QDateTime(QDate(2023, 3, 15), QTime(12, 0))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromOleDate(c.days), c.when) << c.days;
        EXPECT_DOUBLE_EQ(toOleDate(c.when), c.days) << c.days;
    }
    // 1.99999999999 days is within about a microsecond of day 2, so it reads as midnight on 1
    // January 1900.
    EXPECT_EQ(fromOleDate(1.99999999999), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_EQ(CDate(45000.5), cases[3].when);
    EXPECT_EQ(CDate(QStringLiteral("2024-02-29")), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(CDate(QStringLiteral("14:30")), QDateTime(QDate(1899, 12, 30), QTime(14, 30)));
    EXPECT_EQ(errorOf([] { CDate(QStringLiteral("abc")); }), errTypeMismatch);
    // A value of 1e9 days is out of the Date range, so CDate gives error 6.
    EXPECT_EQ(errorOf([] { CDate(1e9); }), errOverflow);
    // A QDate converts to its OLE day, which is 2 for 1 January 1900.
    EXPECT_DOUBLE_EQ(CDbl(QDate(1900, 1, 1)), 2.0);
}

TEST(ValFunction, ReadsTheLeadingNumber)
{
    // Val skips blanks, tabs and line feeds anywhere, and it takes D as an exponent. It stops at a
    // second point, at a comma, or at an exponent with no digits. &O8 has no octal digit and gives
    // 0. Hex values up to 16 bits are Integers, so &H8000 is -32768, and &H10000 is read as a
    // Long.
    const struct { const char* in; double out; } cases[] = {
        {"12abc", 12}, {" 1 2 3", 123}, {"\t-\n7", -7}, {"+ 4", 4}, {"-1.5e2x", -150}, {"1d2", 100},
        {"1e", 1}, {"1e+", 1}, {"1.2.3", 1.2}, {".5", 0.5}, {"-.5", -0.5}, {"abc", 0}, {"", 0}, {"-", 0},
        {"1,000", 1}, {"&H10", 16}, {"&hff", 255}, {"&HFFFF", -1}, {"&H8000", -32768}, {"&H10000", 65536},
        {"&HFFFFFFFF", -1}, {"&O17", 15}, {"&O8", 0}, {"&H", 0}, {"&HG", 0}, {"&X1", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.in)), c.out) << c.in;
    // Nine hex digits exceed 32 bits, so Val gives error 6.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("&H100000000")); }), errOverflow);
    // 1e999 is beyond the range of a double, so Val gives error 6.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("1e999")); }), errOverflow);

    vbtest::LocaleScope german(vbtest::german());
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("1,5")), 1.0); // Val never reads the locale
}

TEST_F(Conversion, IsNumericInTheUsersLocale)
{
    // Empty and Booleans are numeric, but Null and Dates are not. A text is numeric only if the
    // whole of it parses, so "12abc" and "1.2.3" fail while "1,000" and "&H1F" pass; "inf" and
    // "nan" fail because they are not finite.
    const struct { QVariant in; bool numeric; } cases[] = {
        {Empty(), true}, {Null(), false}, {true, true}, {i16(1), true}, {cur(1), true},
        {QStringLiteral("12"), true}, {QStringLiteral(" 1.5 "), true}, {QStringLiteral("-1.5e3"), true},
        {QStringLiteral("1,000"), true}, {QStringLiteral("&H1F"), true}, {QStringLiteral("abc"), false},
        {QStringLiteral(""), false}, {QStringLiteral("1.2.3"), false}, {QStringLiteral("inf"), false},
        {QStringLiteral("nan"), false}, {QStringLiteral("12abc"), false}, {QDateTime::currentDateTime(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(c.in), c.numeric) << c.in.toString().toStdString();

    // Numbers written with up to the bound's characters, and none longer:
    // a text of millions of digits is told at once, not read through.
    const QString zeros(MaxNumberText - 1, u'0');
    EXPECT_TRUE(IsNumeric("  " + zeros + "7  "));
    EXPECT_DOUBLE_EQ(CDbl(zeros + "7"), 7.0);
    EXPECT_FALSE(IsNumeric(zeros + "07"));
    EXPECT_EQ(errorOf([&] { CDbl(zeros + "07"); }), errTypeMismatch);
    // Only the calls are timed, on a text made before the clock starts. Told
    // at once, ten calls cost microseconds; read through, each costs at least
    // a pass over the text's 16 million characters.
    const QString digits(16 * 1024 * 1024, u'1');
    // The baseline is the least thread CPU time for one pass over the 16-million-character text.
    const qint64 scan = testsupport::leastThreadCpuMicroseconds(3, [&] { EXPECT_FALSE(digits.contains(u'x')); });
    bool numeric = false;
    // Ten IsNumeric calls on that text must together cost less than one pass over it.
    const qint64 told = testsupport::leastThreadCpuMicroseconds(3, [&] {
        for (int i = 0; i < 10; ++i)
            numeric = numeric || IsNumeric(digits);
    });
    EXPECT_FALSE(numeric);
    EXPECT_LT(told, scan) << "a text of 16 million digits was read through ten times: " << told << " us against " << scan
                          << " us for one pass over it";
    // Val reads leading zeros and overflows as soon as the whole digits pass
    // what a double holds. Blanks anywhere count, and an exponent at the end
    // could bring the number back, so it passes over the text, but makes no
    // number of its millions of digits: a few passes' cost, not a conversion's.
    EXPECT_DOUBLE_EQ(Val(zeros + zeros + "7.5"), 7.5);
    // A 1 followed by 400 zeros passes the range of a double, but the exponent -399 brings it back
    // to 10. So Val cannot give the overflow on the digits alone, before it has reached the end of
    // the text.
    EXPECT_DOUBLE_EQ(Val("1" + QString(400, u'0') + "e-399"), 10.0);
    const qint64 caseBlindScan =
        testsupport::leastThreadCpuMicroseconds(3, [&] { EXPECT_FALSE(digits.contains(u'E', Qt::CaseInsensitive)); });
    // Sixteen million ones overflow with no exponent to bring them back. The run must stay under
    // ten times the cost of a plain pass plus a case-blind pass.
    const qint64 val = testsupport::leastThreadCpuMicroseconds(3, [&] { EXPECT_EQ(errorOf([&] { Val(digits); }), errOverflow); });
    std::cout << "[ info ] one pass " << scan << " us, case-blind " << caseBlindScan << " us; ten IsNumeric " << told << " us; Val "
              << val << " us\n";
    EXPECT_LT(val, 10 * (scan + caseBlindScan)) << "Val read 16 million digits through as a number";

    vbtest::LocaleScope german(vbtest::german());
    // In the German locale "1,5" reads through the locale, and "1.5" through the "." fallback.
    EXPECT_TRUE(IsNumeric(QStringLiteral("1,5")));
    EXPECT_TRUE(IsNumeric(QStringLiteral("1.5"))); // the "." fallback
    EXPECT_DOUBLE_EQ(*parseNumber(QStringLiteral("1,5")), 1.5);
}

TEST(HexFunction, UpperCaseTwosComplement)
{
    // Values up to 0xFFFFFFFF are taken as unsigned, so 0x8000000F and the same bits as a negative
    // qint32 both print 8000000F. -1 prints as the 32-bit two's complement.
    const struct { qint64 in; const char* out; } cases[] = {
        {0, "0"}, {255, "FF"}, {-1, "FFFFFFFF"}, {0x8000000F, "8000000F"},
        {qint32(0x8000000F), "8000000F"}, {std::numeric_limits<qint32>::min(), "80000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.in), c.out) << c.in;
    EXPECT_EQ(errorOf([] { Hex(qint64(0x100000000)); }), errOverflow);
    // For an Integer the test expects only 16 bits, so -1 prints as FFFF.
    EXPECT_EQ(Hex(i16(-1)), "FFFF");
    // Doubles round half to even before printing, so 2.5 gives 2 and 3.5 gives 4. A numeric text
    // is converted first, so "255" gives FF.
    EXPECT_EQ(Hex(QVariant(2.5)), "2");
    EXPECT_EQ(Hex(QVariant(3.5)), "4");
    EXPECT_EQ(Hex(QVariant(QStringLiteral("255"))), "FF");
    EXPECT_EQ(errorOf([] { Hex(Null()); }), errInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { Hex(QVariant(QStringLiteral("x"))); }), errTypeMismatch);
}

TEST(ErrorValue, NumberDescriptionAndSource)
{
    const struct { int number; const char* description; } cases[] = {
        {5, "Invalid procedure call or argument"}, {6, "Overflow"}, {13, "Type mismatch"},
        {93, "Invalid pattern string"}, {94, "Invalid use of Null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Error(c.number).description(), c.description);

    // what() has the form "Error <number>: <description>", and the check shows the source is not
    // part of it.
    Error e(1001, QStringLiteral("Überlauf"), QStringLiteral("Engine"));
    EXPECT_EQ(e.source(), "Engine");
    e.setSource(QStringLiteral("Editor"));
    EXPECT_EQ(e.source(), "Editor");
    EXPECT_STREQ(e.what(), "Error 1001: Überlauf");
}

} // namespace
