// Format: number masks (placeholders, separators, sections, rounding) and
// date masks, in an English and a German locale.

#include "common/vb/Format.h"
#include "common/vb/FormatMask.h"
#include "common/vb/Variant.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/tests/VbTestUtil.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace vb;

namespace {

// One row of a mask table: the value, the mask and the text expected from Format. Masks are raw
// strings so that backslash escapes reach Format unchanged.
struct Case {
    QVariant value;
    const char* mask;
    const char* expected;
};

// Runs Format on every case in the given locale, converting mask and expectation from UTF-8.
// EXPECT_EQ lets the remaining rows run after a failure, and the streamed value and mask identify
// the failing row.
void expectAll(const QList<Case>& cases, const QLocale& locale)
{
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.mask), locale), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " with " << c.mask;
}

// The expected texts pin the rounding: halves go away from zero (2.5 gives 3, -2.5 gives -3), and
// 2.675 gives 2.68 although its binary value lies just below. A trailing comma divides by a
// thousand, so 1234567 with "#,##0," becomes 1234.567 and prints 1,235. A negative that rounds to
// zero, -0.001, prints "0.00" without a sign. The third section serves zero and the fourth Null.
// True prints as -1, and an empty mask prints the plain number.
TEST(FormatNumber, MasksInEnglish)
{
    expectAll({
        {5060012, R"(##0\.00\.0000)", "5.06.0012"},
        {5060120, R"(##0\.00\.0000)", "5.06.0120"},
        {12, R"(##0\.00\.0000)", "0.00.0012"},
        {123456789, R"(##0\.00\.0000)", "123.45.6789"},
        {5, R"(0\.)", "5."},
        {6, R"(00\.)", "06."},
        {120, "0000", "0120"},
        {12345, "0000", "12345"},
        {1234567, "#,##0", "1,234,567"},
        {1000, "#,##0", "1,000"},
        {999, "#,##0", "999"},
        {0, "#,##0", "0"},
        {-1234.5, "#,##0", "-1,235"},
        {5, "0,000", "0,005"},
        {1234567, "#,##0,", "1,235"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {0.995, "0.00", "1.00"},
        {99999.995, "0.00", "100000.00"},
        {-0.001, "0.00", "0.00"},
        {3.14159, "0.000", "3.142"},
        {1.0 / 3.0, "0.000", "0.333"},
        {0.5, "#.##", ".5"},
        {5, "#.##", "5."},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {1.5, ".00", "1.50"},
        {0.25, "0%", "25%"},
        {7, "000", "007"},
        {1e20, "0", "100000000000000000000"},
        {12, R"(\(0\))", "(12)"},
        {12, R"("Nr. "0)", "Nr. 12"},
        {12, R"(0 "cm")", "12 cm"},
        {5, "0;(0)", "5"},
        {-5, "0;(0)", "(5)"},
        {0, R"(0;(0);"zero")", "zero"},
        {-5, "0;;", "-5"},
        {Null(), R"(0;;;"null")", "null"},
        {Null(), "0.00", ""},
        {Empty(), "0.00", ""},
        {QStringLiteral("abc"), "0.00", "abc"},
        {QStringLiteral("1.5"), "0.00", "1.50"},
        {true, "0", "-1"},
        {QVariant::fromValue(Currency{25000}), "0.00", "2.50"},
        {12, "", "12"},
        {1.5, "", "1.5"},
    }, vbtest::english());
}

// Only unescaped "." and "," follow the German locale. The escaped dots of "##0\.00\.0000" stay
// dots, and the text "1,5" is read as one and a half.
TEST(FormatNumber, SeparatorsFollowTheLocale)
{
    expectAll({
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {1.5, "0.00", "1,50"},
        {5060012, R"(##0\.00\.0000)", "5.06.0012"},
        {QStringLiteral("1,5"), "0.0", "1,5"},
    }, vbtest::german());

    // While the scope lives, German is the default locale, so Format called without a locale is
    // expected to give "2,50".
    vbtest::LocaleScope german(vbtest::german());
    EXPECT_EQ(Format(2.5, QStringLiteral("0.00")), "2,50"); // default locale
}

TEST(FormatDate, Masks)
{
    // An "m" next to "h" or ":ss" reads as minutes, elsewhere as month. "w q y" gives weekday 3
    // with Sunday as 1, quarter 1, and day of year 65 (31 + 29 + 5).
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9)); // a Tuesday
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 5, 0));
    // Midnight prints as 12 AM. This Saturday ends week 1, and the Sunday after it starts week 2,
    // as the "ww" rows expect.
    const QDateTime midnight(QDate(2024, 1, 6), QTime(0, 0)); // a Saturday
    expectAll({
        {when, R"(dd\-mm\-yyyy hh:mm:ss)", "05-03-2024 14:07:09"},
        {when, "hh:mm:ss", "14:07:09"},
        {when, "yyyymmddhhnnss", "20240305140709"},
        {when, "dd.mm.yyyy", "05.03.2024"},
        {when, "d/m/yy", "5/3/24"},
        {when, "mm:ss", "07:09"},
        {when, "mmm mmmm", "Mar March"},
        {when, "ddd dddd", "Tue Tuesday"},
        {when, "w q y", "3 1 65"},
        {when, "h:nn AM/PM", "2:07 PM"},
        {morning, "hh:mm am/pm", "09:05 am"},
        {morning, "h A/P", "9 A"},
        {midnight, "h AM/PM", "12 AM"},
        {midnight, "ww", "1"},
        {midnight.addDays(1), "ww", "2"},
        {QDate(2024, 3, 5), "dd.mm.yyyy", "05.03.2024"},
        {45000.5, R"(dd\-mm\-yyyy hh:mm)", "15-03-2023 12:00"},
        {QStringLiteral("2024-03-05"), "yyyy", "2024"},
        {QStringLiteral("garbage"), "hh:mm", "garbage"},
        {when, R"("Day" d)", "Day 5"},
    }, vbtest::english());
    // Day and month names come from the locale: Tuesday and March in German.
    expectAll({{when, "dddd, d. mmmm", "Dienstag, 5. März"}}, vbtest::german());
}

// Masks far longer than anyone writes still format in time proportional to
// their length: every kind of mask character, repeated.
TEST(FormatMask, LongMasksFormatInLinearTime)
{
    // Each case repeats one kind of mask character n times. The check is a thread CPU budget of
    // one second, not a wall clock.
    constexpr int n = 100000;
    const QString zeros(n, u'0');
    // Mask and expectation are QString here because they are built at run time. The label feeds
    // SCOPED_TRACE.
    struct LongCase {
        const char* what;
        QVariant value;
        QString mask;
        QString expected;
    };
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 5, 0));
    // Worked rows: "sections" is "0" followed by n semicolons, and a positive value takes the
    // first section, so it prints "5". "fraction hashes" drops the optional places, leaving "0.5".
    // "date tokens" repeats the six-character "hh:mm " n / 6 times, which is 16666 times.
    const QList<LongCase> cases = {
        {"integer placeholders", 5, zeros, QString(n - 1, u'0') + u'5'},
        {"grouped placeholders", 1234567, QString("#,").repeated(n) + u'0', QStringLiteral("1,234,567")},
        {"fraction zeros", 0.5, QStringLiteral("0.") + zeros, QStringLiteral("0.5") + QString(n - 1, u'0')},
        {"fraction hashes", 0.5, QStringLiteral("0.") + QString(n, u'#'), QStringLiteral("0.5")},
        {"literals after a digit", 5, u'0' + QString(n, u'x'), u'5' + QString(n, u'x')},
        {"escaped zeros", 5, QStringLiteral("\\0").repeated(n) + u'0', QString(n, u'0') + u'5'},
        {"quoted text", 5, u'"' + QString(n, u'q') + QStringLiteral("\"0"), QString(n, u'q') + u'5'},
        {"sections", 5, u'0' + QString(n, u';'), QStringLiteral("5")},
        {"date tokens", morning, QStringLiteral("hh:mm ").repeated(n / 6), QStringLiteral("09:05 ").repeated(n / 6)},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The thread's own time: a busy machine does not make it longer.
        const qint64 start = testsupport::threadCpuMilliseconds();
        const QString text = Format(c.value, c.mask, vbtest::english());
        const qint64 cpu = testsupport::threadCpuMilliseconds() - start;
        std::cout << "[ info ] " << c.what << ": " << cpu << " ms CPU\n";
        EXPECT_LT(cpu, 1000);
        // Sizes are compared first. The texts are then compared with EXPECT_TRUE, so a failure
        // does not print two texts of a hundred thousand characters.
        EXPECT_EQ(text.size(), c.expected.size());
        EXPECT_TRUE(text == c.expected);
    }
}

// A mask is read once and kept for the next value: asked again, in another
// order, in another locale or after more masks than are kept at a time,
// each mask formats as its own, never as one read before it.
TEST(FormatMask, KeptMasksFormatAsTheirOwn)
{
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 0));
    // Number masks, sections, named formats, dates, pure literals and non-numeric text are mixed,
    // so one mask follows another of a different kind.
    const QList<Case> cases = {
        {1234.5, "#,##0.00", "1,234.50"},
        {1234.5, "0.0", "1234.5"},
        {-1234.5, "0.0;(0.0)", "(1234.5)"},
        {-1234.5, "0.0", "-1234.5"},
        {0, R"(0;;"zero")", "zero"},
        {Null(), R"(0;;;"none")", "none"},
        {Null(), "0", ""},
        {1234.5, "Standard", "1,234.50"},
        {1234.5, "Fixed", "1234.50"},
        {when, "yyyy-mm-dd", "2026-12-14"},
        {when, "hh:nn", "09:05"},
        {7, R"("Nr.")", "Nr."},
        {QStringLiteral("abc"), "0.00", "abc"},
    };
    // Two rounds, each forward and then backward, format every mask after different predecessors
    // and after itself.
    for (int round = 0; round < 2; ++round) {
        expectAll(cases, vbtest::english());
        QList<Case> backwards(cases.rbegin(), cases.rend());
        expectAll(backwards, vbtest::english());
    }
    // The same masks in German must show German separators, not the English ones formatted
    // earlier.
    expectAll({{1234.5, "#,##0.00", "1.234,50"}, {1234.5, "0.0", "1234,5"}}, vbtest::german());
    // Three hundred distinct masks run between the earlier cases and their final repeat. For 0
    // places, "0." rounds 1.5 to "2."; for 3 places, "0.000" gives "1.500".
    for (int places = 0; places < 300; ++places) {
        const QString mask = QStringLiteral("0.") + QString(places, u'0');
        const QString expected = places == 0 ? QStringLiteral("2.") : QStringLiteral("1.5") + QString(places - 1, u'0');
        // ASSERT_EQ stops at the first wrong place count instead of reporting up to three hundred
        // failures.
        ASSERT_EQ(Format(1.5, mask, vbtest::english()), expected) << places << " places";
    }
    // The first cases again, after all the masks above, must still format as before.
    expectAll(cases, vbtest::english());
}

// Amounts with few decimal digits, the common case, and numbers whose
// binary value lies just beside the decimal one or that have more digits
// than are kept: all rounded on the written value's 15 digits.
TEST(FormatNumber, FewAndManyDigits)
{
    // Worked rows: 0.1 + 0.2 prints 0.30, and 5e-7 rounds up to 0.000001. 999999999999999 has 15
    // digits and stays as it is. 1e15 + 2 has 16 digits and rounds on the 15th, printing
    // 1000000000000000.
    expectAll({
        {4223.25, "#,##0.00", "4,223.25"},
        {0.1, "0.00", "0.10"},
        {0.1 + 0.2, "0.00", "0.30"},
        {0.000123, "0.000000", "0.000123"},
        {5e-7, "0.000000", "0.000001"},
        {0.00025, "0.0000", "0.0003"},
        {-0.0001, "0.0000", "-0.0001"},
        {123456789.125, "0.00", "123456789.13"},
        {999999999999999.0, "0", "999999999999999"},
        {1e15 + 2, "0", "1000000000000000"},
        {12345678901234.5, "0.0", "12345678901234.5"},
        {0.5, "0", "1"},
        {1.5, "0.", "2."},
        {7, "0.000000000000000", "7.000000000000000"},
    }, vbtest::english());
}

} // namespace

// Every named format, by its name in any case, in an English and a German
// locale: dates, times, numbers and the word pairs.
TEST(FormatNamed, EveryNameInBothLocales)
{
    const QDateTime when(QDate(2026, 12, 14), QTime(14, 23, 32)); // a Monday
    const QDateTime day(QDate(2026, 12, 14), QTime(0, 0));
    // Each named format is given both expected texts, one per locale. Names are written in varying
    // case to show that case does not matter.
    struct Named {
        QVariant value;
        const char* name;
        const char* english;
        const char* german;
    };
    // Scientific 9.999 rounds to 10.0, and the carry moves into the exponent, giving 1.00E+01.
    // German Currency puts a no-break space before the euro sign. Text that is neither number nor
    // date comes back unchanged, and an invalid QVariant gives an empty text.
    const Named cases[] = {
        {when, "General Date", "12/14/26 2:23:32 PM", "14.12.26 14:23:32"},
        {day, "general date", "12/14/26", "14.12.26"},
        {when, "Long Date", "Monday, December 14, 2026", "Montag, 14. Dezember 2026"},
        {when, "Medium Date", "14-Dec-26", "14-Dez-26"},
        // the desktop's short date, with its four-digit year
        {when, "Short Date", "12/14/2026", "14.12.2026"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "short date", "3/5/2024", "05.03.2024"},
        {when, "Long Time", "2:23:32 PM", "14:23:32"},
        {when, "Medium Time", "02:23 PM", "14:23"},
        {when, "Short Time", "14:23", "14:23"},
        {QStringLiteral("2026-12-14"), "LONG DATE", "Monday, December 14, 2026", "Montag, 14. Dezember 2026"},
        {1234.5, "General Number", "1234.5", "1234,5"},
        {1234.5, "Currency", "$1,234.50", "1.234,50\u00A0\u20AC"},
        {1234.5, "Euro", "\u20AC1,234.50", "1.234,50\u00A0\u20AC"},
        {1234.5, "Fixed", "1234.50", "1234,50"},
        {0.4, "fixed", "0.40", "0,40"},
        {1234567.891, "Standard", "1,234,567.89", "1.234.567,89"},
        {0.125, "Percent", "12.50%", "12,50%"},
        {1234.5, "Scientific", "1.23E+03", "1,23E+03"},
        {0.000123, "Scientific", "1.23E-04", "1,23E-04"},
        {9.999, "Scientific", "1.00E+01", "1,00E+01"},
        {1, "Yes/No", "Yes", "Ja"},
        {0, "Yes/No", "No", "Nein"},
        {true, "True/False", "True", "Wahr"},
        {0, "True/False", "False", "Falsch"},
        {-1, "On/Off", "On", "Ein"},
        {0, "on/off", "Off", "Aus"},
        {QStringLiteral("abc"), "Fixed", "abc", "abc"},     // no number: the text itself
        {QStringLiteral("abc"), "Long Date", "abc", "abc"}, // no date either
        {QVariant(), "Currency", "", ""},
    };
    // Every case runs in both locales, and the trace names the format and the value.
    for (const Named& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + c.value.toString().toStdString());
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.name), vbtest::english()), QString::fromUtf8(c.english));
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.name), vbtest::german()), QString::fromUtf8(c.german));
    }
    // A mask that only looks like a name stays a mask.
    EXPECT_EQ(Format(when, QStringLiteral("dddd"), vbtest::english()), QStringLiteral("Monday"));
    // A name that only begins like a named format is not one.
    EXPECT_FALSE(IsNamedFormat(QStringLiteral("Fixed Date")));
    // The places of the number formats.
    EXPECT_EQ(FormatNamed(1234.5, QStringLiteral("Standard"), vbtest::german(), 0).value_or(QString()),
              QStringLiteral("1.235"));
}

// The short way for plain number masks prints what the general way prints,
// for every mask, value and locale of the table, and a mask with text,
// scaling or percent is no plain one.
TEST(FormatNumber, PlainMasksAgreeWithTheGeneralWay)
{
    // The masks cover optional and required digits, grouping, several sections and many places.
    // The values cover -0.0, the smallest subnormal, 1e300, 2^53, the 32- and 64-bit integer
    // bounds, and values just beside a rounding half.
    const QStringList masks = {"0", "#", "0.00", "#,##0.00", "#,##0", "#,###", "00000", "0#", "#0", "0.###", "#.00",
                               "#,##0.00;-#,##0.00", "#,##0.0;#,##0.0;0.0", "0;0;0", "#,##0.00;;\"zero\"", "0.0000000000"};
    const double values[] = {0.0, -0.0, 1.0, -1.0, 2.675, -2.675, 0.005, -0.004, 0.5, 999.995, 999999.995, 1234.5, -1234.5,
                             1e12 + 0.5, -1e15, 123456789012345.0, 1e300, 5e-324, 0.1 + 0.2, 12.3456, 1000, 1000000, 0.049999999,
                             -7.0, -2147483648.0, 2147483647.0, -9223372036854775808.0, 9007199254740992.0, -123456789012345.0,
                             99999999999999.99, 999999999999999.0, 0.125, -0.125, -0.001, 100.5, -99.995, 0.0049};
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        for (const QString& mask : masks) {
            // Each mask is split into sections and each section laid out once. The same layouts
            // then go to formatNumber and to formatNumberGeneral, and the results are compared as
            // std::string so that a failure prints readably.
            QList<vb::format::NumberLayout> sections;
            for (const vb::format::Mask& section : vb::format::splitSections(mask))
                sections.append(vb::format::numberLayout(section));
            for (const double value : values)
                EXPECT_EQ(vb::format::formatNumber(value, sections, locale).toStdString(),
                          vb::format::formatNumberGeneral(value, sections, locale).toStdString())
                    << mask.toStdString() << " " << value << " " << locale.name().toStdString();
        }
    }
    // Percent, a scaling comma, quoted text, an escaped digit, a literal "$" and a leading "."
    // each make a section not plain.
    for (const char* mask : {"0%", "#,##0,", "0 \"kg\"", "\\00", "$#,##0.00", ".00"}) {
        for (const vb::format::Mask& section : vb::format::splitSections(QString::fromLatin1(mask)))
            EXPECT_FALSE(vb::format::numberLayout(section).plain) << mask;
    }
    // Only the first section of each of these masks is checked.
    for (const char* mask : {"0", "#,##0.00", "#.##"})
        EXPECT_TRUE(vb::format::numberLayout(vb::format::splitSections(QString::fromLatin1(mask)).first()).plain) << mask;
}

// The separators kept from one number to the next follow a change of locale.
TEST(FormatNumber, KeptSeparatorsFollowTheLocale)
{
    // One layout serves three locales in turn. For Swiss German the result is compared with the
    // general way rather than with a fixed text, so the test does not depend on that locale's
    // grouping character.
    const QList<vb::format::NumberLayout> sections{vb::format::numberLayout(vb::format::splitSections("#,##0.00").first())};
    EXPECT_EQ(vb::format::formatNumber(-1234.5, sections, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("-1.234,50"));
    EXPECT_EQ(vb::format::formatNumber(-1234.5, sections, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("-1,234.50"));
    EXPECT_EQ(vb::format::formatNumber(-1234.5, sections, QLocale(QLocale::German, QLocale::Switzerland)),
              vb::format::formatNumberGeneral(-1234.5, sections, QLocale(QLocale::German, QLocale::Switzerland)));
}
