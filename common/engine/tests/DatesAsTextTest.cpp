// Dates written as text, printed through a report: CDate, DateValue, IsDate
// and a date literal of the same text, in locales of either day/month order.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/vb/Variant.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

// Printed in place of a date when the text cannot be read; the table uses it both as an expected
// output and as the marker that tells IsDate should be false.
constexpr const char* kError = "#Error";

// The texts and what they are in the C, en_US, de_DE and en_GB locales
// ("yyyy-mm-dd hh:nn" or #Error); the literal #text# is read month first
// everywhere ("" when it reads as CDate does in the locale).
struct DateCase {
    // The text exactly as it goes, quoted, into CDate, DateValue and IsDate, and between # signs
    // into the literal.
    const char* text;
    // Indexed like kLocales: column 1 is en_US, the only locale here that reads "3/5/2024" month
    // first as 2024-03-05.
    const char* inLocale[4];
    // Example: "05.03.2024" has "" here, so in en_US the literal is expected to print what CDate
    // does there, "2024-05-03 00:00".
    const char* literal;
};

// The order must match the columns of DateCase::inLocale, as the loop index l picks from both.
const char* const kLocales[] = {"C", "en_US", "de_DE", "en_GB"};

// The century window is shown by its edge: "1.1.29" reads as 2029 and "1/1/30" as 1930. A time
// alone, "14:30", falls on 1899-12-30.
const DateCase kCases[] = {
    {"3/5/2024", {"2024-05-03 00:00", "2024-03-05 00:00", "2024-05-03 00:00", "2024-05-03 00:00"}, "2024-03-05 00:00"},
    {"3/5/24", {"2024-05-03 00:00", "2024-03-05 00:00", "2024-05-03 00:00", "2024-05-03 00:00"}, "2024-03-05 00:00"},
    {"3-5-2024", {"2024-05-03 00:00", "2024-03-05 00:00", "2024-05-03 00:00", "2024-05-03 00:00"}, "2024-03-05 00:00"},
    {"05.03.2024", {"2024-03-05 00:00", "2024-05-03 00:00", "2024-03-05 00:00", "2024-03-05 00:00"}, ""},
    {"5.3.2024", {"2024-03-05 00:00", "2024-05-03 00:00", "2024-03-05 00:00", "2024-03-05 00:00"}, ""},
    {"05.03.24", {"2024-03-05 00:00", "2024-05-03 00:00", "2024-03-05 00:00", "2024-03-05 00:00"}, ""},
    {"1.1.29", {"2029-01-01 00:00", "2029-01-01 00:00", "2029-01-01 00:00", "2029-01-01 00:00"}, ""},
    {"1/1/30", {"1930-01-01 00:00", "1930-01-01 00:00", "1930-01-01 00:00", "1930-01-01 00:00"}, "1930-01-01 00:00"},
    {"31.12.99", {"1999-12-31 00:00", "1999-12-31 00:00", "1999-12-31 00:00", "1999-12-31 00:00"}, ""},
    {"13/5/2024", {"2024-05-13 00:00", "2024-05-13 00:00", "2024-05-13 00:00", "2024-05-13 00:00"}, "2024-05-13 00:00"},
    {"March 5, 2024", {"2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00"}, ""},
    {"Tuesday, March 5, 2024", {"2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00"}, ""},
    {"5 Mar 2024", {"2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00"}, ""},
    {"5-Mar-24", {"2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00"}, ""},
    {"5. März 2024", {kError, kError, "2024-03-05 00:00", kError}, ""},
    {"Dienstag, 5. Mär. 2024", {kError, kError, "2024-03-05 00:00", kError}, ""},
    {"2024-03-05", {"2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00", "2024-03-05 00:00"}, "2024-03-05 00:00"},
    {"2024-03-05T08:15:30", {"2024-03-05 08:15", "2024-03-05 08:15", "2024-03-05 08:15", "2024-03-05 08:15"}, ""},
    {"3/5/2024 14:30", {"2024-05-03 14:30", "2024-03-05 14:30", "2024-05-03 14:30", "2024-05-03 14:30"}, "2024-03-05 14:30"},
    {"5.3.2024 2:30 PM", {"2024-03-05 14:30", "2024-05-03 14:30", "2024-03-05 14:30", "2024-03-05 14:30"}, ""},
    {"14:30", {"1899-12-30 14:30", "1899-12-30 14:30", "1899-12-30 14:30", "1899-12-30 14:30"}, "1899-12-30 14:30"},
    {"2/30/2024", {kError, kError, kError, kError}, kError},
    {"3/5/2024 25:00", {kError, kError, kError, kError}, kError},
    {"5 Marsch 2024", {kError, kError, kError, kError}, kError},
    {"1/2/3/4", {kError, kError, kError, kError}, kError},
};

// The case texts hold no double quote, so wrapping them is enough to make a string literal for the
// expressions.
QString quoted(const char* text)
{
    return QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"');
}

// The text of each named text box on the report's first page.
QHash<QString, QString> printedTexts(ReportRenderer& renderer)
{
    // Keyed by control name, so the test can look up each box by its "C<i>_<f>" name; a name that
    // never printed yields an empty string from value().
    QHash<QString, QString> texts;
    for (const DrawItem& item : renderer.page(1).items)
        if (item.kind == DrawItem::Kind::Text && item.control)
            texts.insert(item.control->name(), item.text);
    return texts;
}

TEST(DatesAsText, ReadInTheUsersOrderWithTheCenturyWindowAndMonthNames)
{
    // Closes each Format call with a mask that prints minutes as "nn", so every date compares as
    // "yyyy-mm-dd hh:nn".
    const QString mask = QStringLiteral(", \"yyyy-mm-dd hh:nn\")");
    for (int l = 0; l < 4; ++l) {
        // Set before the report opens, so its renderer reads the texts in this locale's day/month
        // order.
        QLocale::setDefault(QLocale(QString::fromLatin1(kLocales[l])));
        ScopedReport scoped(ReportEngine::instance()->OpenReport());
        Report* r = scoped.report;
        const int rows = int(std::size(kCases));
        // Each case gets a row 300 high, and each box is 285 high, so the rows do not overlap in
        // the header. All rows must fit on the first page, the only one printedTexts reads.
        setSection(*r, SectionReportHeader, {{"Height", rows * 300}});
        for (int i = 0; i < rows; ++i) {
            const QString text = QString::fromUtf8(kCases[i].text);
            const QString sources[] = {
                QStringLiteral("=Format(CDate(%1)").arg(quoted(kCases[i].text)) + mask,
                QStringLiteral("=Format(DateValue(%1)").arg(quoted(kCases[i].text)) + mask,
                QStringLiteral("=IsDate(%1)").arg(quoted(kCases[i].text)),
                QStringLiteral("=Format(#%1#").arg(text) + mask,
            };
            // Four columns, one per way of reading: f = 0 CDate, 1 DateValue, 2 IsDate, 3 the
            // literal. Each column sits at x = f * 2600 and is 2500 wide.
            for (int f = 0; f < 4; ++f)
                addControl(*r, SectionReportHeader, ControlTypeTextBox, QStringLiteral("C%1_%2").arg(i).arg(f),
                           {f * 2600, i * 300, 2500, 285}, {{"ValueSource", sources[f]}});
        }
        const QHash<QString, QString> texts = printedTexts(r->renderer(true));
        for (int i = 0; i < rows; ++i) {
            const DateCase& c = kCases[i];
            const std::string label = std::string(kLocales[l]) + " \"" + c.text + "\"";
            const QString expected = QString::fromUtf8(c.inLocale[l]);
            const bool isDate = expected != QLatin1String(kError);
            // DateValue keeps only the day: "2024-03-05 08:15" is expected as "2024-03-05 00:00".
            // #Error stays #Error.
            const QString dateOnly = isDate ? expected.left(10) + QStringLiteral(" 00:00") : expected;
            const QString literal = QString::fromUtf8(*c.literal ? c.literal : c.inLocale[l]);
            EXPECT_EQ(texts.value(QStringLiteral("C%1_0").arg(i)), expected) << label << " CDate";
            EXPECT_EQ(texts.value(QStringLiteral("C%1_1").arg(i)), dateOnly) << label << " DateValue";
            // The expected text comes from vb::CStr of the bool, so the check follows however CStr
            // spells a truth value.
            EXPECT_EQ(texts.value(QStringLiteral("C%1_2").arg(i)), vb::CStr(isDate)) << label << " IsDate";
            EXPECT_EQ(texts.value(QStringLiteral("C%1_3").arg(i)), literal) << label << " literal";
        }
    }
    // Puts the default back to C, so tests that run later do not inherit en_GB from the last pass
    // of the loop.
    QLocale::setDefault(QLocale::c());
}

} // namespace
