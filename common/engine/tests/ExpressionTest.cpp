// Report expressions: values of a table of expressions over a small set of
// records, error texts of invalid ones (also code-like text, which must only
// ever be read as data), and Report::Evaluate on the sample report.

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportExpressionFunctions.h"
#include "common/engine/ReportRendererControls.h"
#include "common/vb/Format.h"
#include "common/vb/Like.h"

#include "common/vb/Variant.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "common/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

#include <functional>
#include <limits>

using namespace engine;
using namespace enginetest;

namespace {

// Two records; sums run over both; page 3 of 7.
class TableContext : public expr::ExpressionContext {
public:
    TableContext()
    {
        fields = {"name", "city", "amount", "qty", "paid", "day", "note"};
        rows = {
            {"Lindner", "Bremen", 214.8, 12, true, QDateTime(QDate(2024, 1, 8), QTime(0, 0)), vb::Null()},
            {"Sommer", "Celle", 96.0, 30, false, QDateTime(QDate(2024, 2, 12), QTime(0, 0)), "late"},
        };
    }
    bool fieldOf(const expr::Node& node, QVariant& value) const override { return field(node.name, value); }
    bool field(const QString& name, QVariant& value) const override
    {
        const qsizetype column = fields.indexOf(name.toLower());
        if (column < 0)
            return false;
        value = rows[size_t(row)][size_t(column)];
        return true;
    }
    int page() const override { return 3; }
    int pageCount() const override { return 7; }
    void checkCancel() override
    {
        ++cancelChecks;
        if (cancelChecks > cancelAfter)
            throw vb::Error(engine::errCancelled, QStringLiteral("cancelled"));
    }
    int cancelChecks = 0;
    int cancelAfter = std::numeric_limits<int>::max();
    bool forEachRecordInScope(const std::function<bool()>& each, QString&) override
    {
        const int saved = row;
        for (row = 0; row < int(rows.size()); ++row)
            each();
        row = saved;
        return true;
    }
    QVariant aggregateInScope(const expr::Node&, const std::function<QVariant()>& compute) override { return compute(); }

    QStringList fields;
    std::vector<std::vector<QVariant>> rows;
    int row = 0;
};

struct Case {
    const char* expression;
    const char* expected; // CStr of the value in the C locale; "<null>" for Null
};

QString shown(const QVariant& v)
{
    if (vb::isNull(v))
        return "<null>";
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString("yyyy-MM-dd");
    return vb::CStr(v);
}

// Runs a call on a thread with a small stack, as a worker thread may have:
// anything that recursed once per term of a long chain would overflow it.
void onSmallStack(const std::function<void()>& call)
{
    std::unique_ptr<QThread> thread(QThread::create(call));
    thread->setStackSize(256 * 1024);
    thread->start();
    thread->wait();
}

// The text head + open x count + middle + close x count + tail.
struct LongCase {
    const char* head = "";
    const char* open = "";
    int count = 0;
    const char* middle = "";
    const char* close = "";
    const char* tail = "";
    const char* expected = ""; // value as in Case, or "!" and a part of the error text

    QString text() const
    {
        return QString::fromUtf8(head) + QString::fromUtf8(open).repeated(count) + QString::fromUtf8(middle)
               + QString::fromUtf8(close).repeated(count) + QString::fromUtf8(tail);
    }
};

class Expressions : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    QVariant run(const QString& text, QString& error)
    {
        const auto parsed = expr::Expression::parse(text, error);
        if (!parsed)
            return QVariant();
        return expr::evaluate(*parsed, context, error);
    }

    // Checks the value or the error a case expects.
    void expectOutcome(const QString& text, const char* expected, const std::string& label)
    {
        QString error;
        QVariant value;
        EXPECT_NO_THROW(value = run(text, error)) << label;
        if (expected[0] == '!') {
            EXPECT_TRUE(error.contains(QString::fromUtf8(expected + 1))) << label << " gave: " << error.toStdString();
            EXPECT_FALSE(value.isValid()) << label;
        } else {
            EXPECT_TRUE(error.isEmpty()) << label << ": " << error.toStdString();
            EXPECT_EQ(shown(value), QString::fromUtf8(expected)) << label;
        }
    }

    TableContext context;
};

} // namespace

TEST_F(Expressions, ValuesOfValidExpressions)
{
    const Case cases[] = {
        {"=1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"2 ^ 3 ^ 2", "64"},
        {"-2 ^ 2", "-4"},
        {"7 \\ 2", "3"},
        {"7 Mod 3", "1"},
        {"10 / 4", "2.5"},
        {"&H10 + 1", "17"},
        {"\"a\" & 1 & Null", "a1"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"[name] & \" (\" & [city] & \")\"", "Lindner (Bremen)"},
        {"name & city", "LindnerBremen"},
        {"[amount] * 2", "429.6"},
        {"[amount] + Null", "<null>"},
        {"[qty] > 10 And [paid]", "True"},
        {"[qty] > 10 And Not [paid]", "False"},
        {"[qty] < 10 Or [city] = \"bremen\"", "True"},
        {"Null And False", "False"},
        {"Null Or True", "True"},
        {"[note] = \"x\"", "<null>"},
        {"[qty] = \"12\"", "True"},
        {"[qty] <> 12", "False"},
        {"[city] Like \"B*\"", "True"},
        {"[city] Like \"?elle\"", "False"},
        {"IIf([qty] > 20, \"many\", \"few\")", "few"},
        {"IIf(True, 1, 1 / 0)", "1"},
        {"IsNull([note])", "True"},
        {"IsNull([city])", "False"},
        {"IsEmpty(Nz([note]))", "True"},
        {"Nz([note], \"-\")", "-"},
        {"Nz([city], \"-\")", "Bremen"},
        {"Format([amount], \"#,##0.00\")", "214.80"},
        {"Format([day], \"dd.mm.yyyy\")", "08.01.2024"},
        {"Format([day], \"Medium Date\")", "08-Jan-24"},
        {"Format([day], \"short time\")", "00:00"},
        {"Format([amount], \"Fixed\")", "214.80"},
        {"Format([qty], \"Percent\")", "1200.00%"},
        {"Format([paid], \"Yes/No\")", "Yes"},
        {"Left([name], 3)", "Lin"},
        {"Right([name], 3)", "ner"},
        {"Mid([name], 2, 3)", "ind"},
        {"Mid([name], 5)", "ner"},
        {"Len([city])", "6"},
        {"Len([note])", "<null>"},
        {"Trim(\"  x  \") & \"|\"", "x|"},
        {"UCase([city])", "BREMEN"},
        {"LCase(\"ABC\")", "abc"},
        {"UCase(\"Straße ﬀ\") & LCase(\"ÄÖÜ\")", "STRASSE FFäöü"},
        {"Year([day])", "2024"},
        {"Month([day])", "1"},
        {"Day([day])", "8"},
        {"Month(#2024-01-31# + 1)", "2"},
        {"[day] + 1", "2024-01-09"},
        {"Year(Now()) >= 2024 And Date() <= Now", "True"},
        {"CStr(12) & \"\"", "12"},
        {"CInt(2.5)", "2"},
        {"CLng(\"42\") + 1", "43"},
        {"CDbl(\"1.5\") * 2", "3"},
        {"Sum([amount])", "310.8"},
        {"Sum([qty])", "42"},
        {"Count(*)", "2"},
        {"Count([note])", "1"},
        {"Avg([qty])", "21"},
        {"Min([qty])", "12"},
        {"Max([city])", "Celle"},
        {"[amount] / Sum([amount]) > 0.5", "True"},
        {"[Page] & \"/\" & [Pages]", "3/7"},
        {"\"Seite \" & Page", "Seite 3"},
    };
    for (const Case& c : cases) {
        QString error;
        const QVariant value = run(c.expression, error);
        EXPECT_TRUE(error.isEmpty()) << c.expression << ": " << error.toStdString();
        EXPECT_EQ(shown(value), QString::fromUtf8(c.expected)) << c.expression;
    }
}

TEST_F(Expressions, InvalidExpressionsGiveErrorTextsNeverExceptions)
{
    const Case cases[] = {
        {"", "empty"},
        {"1 +", "ends too early"},
        {"(1 + 2", "\")\" is missing"},
        {"1 2", "Unexpected"},
        {"[name", "not closed"},
        {"\"abc", "not closed"},
        {"#2024-13-45#", "not a valid date"},
        {"Foo(1)", "function \"Foo\" is unknown"},
        {"[nofield] + 1", "name \"nofield\" is unknown"},
        {"Left(\"a\")", "takes 2 argument"},
        {"1 / 0", "Division by zero"},
        {"5 Mod 0", "Division by zero"},
        {"CInt(\"abc\")", "Type mismatch"},
        {"CInt(70000)", "Overflow"},
        // Beyond the largest number: an overflow, never "INF".
        {"1E+308 * 10", "Overflow"},
        {"2 ^ 1024", "Overflow"},
        {"-1E+308 - 1E+308", "Overflow"},
        {"1E+308 + 1E+308", "Overflow"},
        {"1E+308 / 1E-10", "Overflow"},
        {"(-8) ^ 0.5", "Invalid procedure call"},
        {"Mid(\"abc\", 0)", "out of range"},
        {"Sum(Sum([amount]))", "inside another sum"},
        {"Count(*) * *", "Unexpected"},
        {"[city] Like \"[z-a]\"", "Invalid pattern"},
        // Code-like text is data: it never runs, it only fails to parse or
        // names functions that do not exist.
        {"Shell(\"rm -rf /\")", "function \"Shell\" is unknown"},
        {"CreateObject(\"WScript.Shell\").Run(\"calc\")", "not allowed here"},
        {"1; DROP TABLE orders", "Unexpected"},
        {"Eval(\"1+1\")", "function \"Eval\" is unknown"},
        {"x = 1: MsgBox x", "not allowed here"},
    };
    for (const Case& c : cases) {
        QString error;
        QVariant value;
        EXPECT_NO_THROW(value = run(c.expression, error)) << c.expression;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << c.expression << " gave: " << error.toStdString();
        EXPECT_FALSE(value.isValid()) << c.expression;
    }
    // Deep nesting is refused before it can exhaust the stack.
    QString error;
    run(QString(5000, '(') + "1" + QString(5000, ')'), error);
    EXPECT_TRUE(error.contains("nested too deeply")) << error.toStdString();
    run(QString(5000, '-') + "1", error);
    EXPECT_TRUE(error.contains("nested too deeply")) << error.toStdString();
}

// Date literals read month first in every locale (as Access writes them),
// also with a time and in the ISO form; DateSerial and DateValue beside the
// other date functions.
TEST_F(Expressions, DateLiteralsReadMonthFirstInEveryLocale)
{
    const Case cases[] = {
        {"#3/5/2024#", "2024-03-05 00:00:00"},
        {"=#3/5/2024#", "2024-03-05 00:00:00"},
        {"# 3/5/24 #", "2024-03-05 00:00:00"},
        {"#3-5-1985#", "1985-03-05 00:00:00"},
        {"#12/31/1999 14:30#", "1999-12-31 14:30:00"},
        {"#3/5/2024 2:30:15 PM#", "2024-03-05 14:30:15"},
        {"#3/5/2024 12:05 AM#", "2024-03-05 00:05:00"},
        {"#2024-03-05#", "2024-03-05 00:00:00"},
        {"#2024-03-05 08:15#", "2024-03-05 08:15:00"},
        {"#13/5/2024#", "2024-05-13 00:00:00"}, // no month 13: day first
        {"#14:30#", "1899-12-30 14:30:00"},
        {"Format(#3/5/2024#, \"dd.mm.yyyy\")", "05.03.2024"},
        {"Year(#1/31/2024#) + Month(#1/31/2024#)", "2025"},
        {"DateSerial(2024, 3, 5)", "2024-03-05 00:00:00"},
        {"DateSerial(24, 14, 0)", "2025-01-31 00:00:00"},
        {"DateSerial(2024, 3, 1) - 1", "2024-02-29 00:00:00"},
        {"DateSerial(Year(#3/5/2024#), 1, 1) = #1/1/2024#", "True"},
        {"DateValue(\"2024-03-05\")", "2024-03-05 00:00:00"},
        {"DateValue(#3/5/2024 2:30 PM#)", "2024-03-05 00:00:00"},
        {"#2/30/2024#", "!not a valid date"},
        {"#3/5/2024 25:00#", "!not a valid date"},
        {"DateSerial(2024, 3)", "!takes 3 argument(s)"},
        {"DateSerial(10000, 1, 1)", "!out of range"},
    };
    const auto withTime = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd HH:mm:ss") : shown(v);
    };
    for (const char* locale : {"C", "de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const Case& c : cases) {
            const std::string label = std::string(locale) + " " + c.expression;
            QString error;
            QVariant value;
            EXPECT_NO_THROW(value = run(c.expression, error)) << label;
            if (c.expected[0] == '!') {
                EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected + 1))) << label << " gave: " << error.toStdString();
            } else {
                EXPECT_TRUE(error.isEmpty()) << label << ": " << error.toStdString();
                EXPECT_EQ(withTime(value), QString::fromUtf8(c.expected)) << label;
            }
        }
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ReportEvaluate, UsesTheFirstRecordAndSumsOverTheReport)
{
    QTemporaryDir dir;
    for (const char* name : {"sample.tlp", "sample.sqlite"})
        ASSERT_TRUE(QFile::copy(examplesDir() + "/" + name, dir.filePath(name)));
    ScopedReport report(ReportEngine::instance()->OpenReport(dir.filePath("sample.tlp")));
    ASSERT_TRUE(report);
    QString error;
    EXPECT_EQ(report->Evaluate("=[customer] & \", \" & [city]", error).toString(), "Bäckerei Lindner, Bremen");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_NEAR(report->Evaluate("Sum([amount])", error).toDouble(), 2546.7, 1e-9);
    EXPECT_EQ(report->Evaluate("Count(*)", error).toInt(), 7);
    EXPECT_FALSE(report->Evaluate("[customer] +* 1", error).isValid());
    EXPECT_FALSE(error.isEmpty());

    ScopedReport empty(ReportEngine::instance()->OpenReport());
    EXPECT_EQ(empty->Evaluate("1 + 1", error).toInt(), 2);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(empty->Evaluate("[customer]", error).isValid());
    EXPECT_TRUE(error.contains("unknown")) << error.toStdString();
}

// A parsed expression keeps where it found a field: evaluated again over
// records whose fields stand in another order, lack the name, or come from
// a set read anew, it reads each record's own value, and a name that is no
// field goes on to the controls.
TEST(RenderContextFields, OneExpressionOverRecordsOfOtherShapes)
{
    QString error;
    const auto e = expr::Expression::parse(QStringLiteral("=[a] & \"/\" & [B] & \"/\" & c"), error);
    ASSERT_TRUE(e) << error.toStdString();
    const auto records = [](QStringList fields, std::vector<QVariant> row) {
        RecordSet set;
        set.fields = std::move(fields);
        set.rows.push_back(std::move(row));
        set.indexFields();
        return set;
    };
    const RecordSet sets[] = {
        records({"a", "b", "c"}, {1, 2, 3}),
        records({"C", "B", "A"}, {"z", "y", "x"}),
        records({"b", "a"}, {20, 10}),
        records({"a", "b", "c"}, {1, 2, 3}),
        records({"x", "c", "b", "a"}, {0, 7, 8, 9}),
    };
    const char* expected[] = {"1/2/3", "x/y/z", "10/20/control c", "1/2/3", "9/8/7"};
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < std::size(sets); ++i) {
            ReportRenderer::Scope scope;
            scope.row = 0;
            scope.last = 1;
            RenderContext context(sets[i], scope, 1, [](const QString& name, const ReportRenderer::Scope&, QVariant& value) {
                value = QStringLiteral("control ") + name;
                return true;
            });
            EXPECT_EQ(expr::evaluate(*e, context, error).toString().toStdString(), expected[i]) << i << " " << error.toStdString();
        }
    }
}

TEST_F(Expressions, LongChainsAndDeepNestingGiveAValueOrAClearError)
{
    constexpr int depth = expr::MaxNesting;
    constexpr int terms = expr::MaxTokens / 2; // "1+" repeated: the longest chain within the bound
    const LongCase cases[] = {
        {.open = "1+", .count = 11999, .middle = "1", .expected = "12000"},
        {.open = "1+", .count = terms - 1, .middle = "1", .expected = "50000"},
        {.open = "1+", .count = 199999, .middle = "1", .expected = "!too long"},
        {.open = "1 - ", .count = 11999, .middle = "1", .expected = "-11998"},
        {.open = "2 * 3 + ", .count = 11999, .middle = "2 * 3", .expected = "72000"},
        {.head = "Len(", .open = "\"ab\" & ", .count = 11999, .middle = "\"ab\"", .tail = ")", .expected = "24000"},
        {.head = "Len(", .open = "\"ab\" & ", .count = 199999, .middle = "\"ab\"", .tail = ")", .expected = "!too long"},
        {.head = "Len(", .open = "\"ab\" + ", .count = terms - 3, .middle = "\"ab\"", .tail = ")", .expected = "99996"},
        {.open = "1 ^ ", .count = 11999, .middle = "1", .expected = "1"},
        {.open = "1 ^ ", .count = 199999, .middle = "1", .expected = "!too long"},
        {.open = "True And ", .count = 11999, .middle = "True", .expected = "True"},
        {.open = "True And ", .count = 199999, .middle = "True", .expected = "!too long"},
        {.open = "False Or ", .count = 11999, .middle = "False", .expected = "False"},
        {.open = "0 = ", .count = 11999, .middle = "0", .expected = "True"},
        {.open = "0 = ", .count = 199999, .middle = "0", .expected = "!too long"},
        {.open = "-", .count = 12000, .middle = "1", .expected = "!nested too deeply"},
        {.open = "-", .count = 200000, .middle = "1", .expected = "!too long"},
        {.open = "Not ", .count = 12000, .middle = "0", .expected = "!nested too deeply"},
        {.open = "(", .count = 12000, .middle = "1", .close = ")", .expected = "!nested too deeply"},
        {.open = "(", .count = 200000, .middle = "1", .close = ")", .expected = "!too long"},
        {.open = "Len(", .count = 12000, .middle = "1", .close = ")", .expected = "!nested too deeply"},
        // The deepest nesting allowed still evaluates, also on a small stack.
        {.open = "-", .count = depth, .middle = "1", .expected = "1"},
        {.open = "Not ", .count = depth, .middle = "0", .expected = "0"},
        {.open = "(", .count = depth, .middle = "1", .close = ")", .expected = "1"},
        {.open = "Len(", .count = depth, .middle = "1", .close = ")", .expected = "1"},
        {.open = "IIf(True, -(", .count = depth / 3, .middle = "1", .close = "), 0)", .expected = "1"},
        {.open = "(1 Or (2 And (3 = (4 & (5 + (6 Mod (72 \\ (8 * (9 ^ ", .count = depth / 9, .middle = "1",
         .close = ")))))))))", .expected = "True"},
    };
    onSmallStack([&] {
        for (const LongCase& c : cases)
            expectOutcome(c.text(), c.expected, QStringLiteral("%1 x %2").arg(c.open).arg(c.count).toStdString());
    });
}

TEST_F(Expressions, ParseErrorsNameTheCharacterWhereTheyLie)
{
    const LongCase cases[] = {
        {.head = "1 +", .expected = "!(end of expression at position 4)"},
        {.head = "=1 +", .expected = "!(end of expression at position 5)"},
        {.head = "  = 1 2", .expected = "!Unexpected \"2\" at position 7."},
        {.head = "=(1 + 2", .expected = "!missing before \"end of expression\" at position 8."},
        {.head = "=1 + * 2", .expected = "!Unexpected \"*\" at position 6."},
        {.head = "=1)", .expected = "!Unexpected \")\" at position 3."},
        {.head = "=(1, 2)", .expected = "!missing before \",\" at position 4."},
        {.head = "=Left(1,)", .expected = "!Unexpected \")\" at position 9."},
        {.head = "=Count(* + 1)", .expected = "!missing before \"+\" at position 10."},
        {.head = "=\"%1\" 2", .expected = "!Unexpected \"2\" at position 7."},
        {.head = "=[a] + #2024-13-45#", .expected = "!date at position 8 is not a valid date"},
        {.head = "=1 $ 2", .expected = "!\"$\" at position 4 is not allowed"},
        // Positions count characters, not UTF-16 units.
        {.head = "=\"\U0001F600\" 2", .expected = "!Unexpected \"2\" at position 6."},
        {.head = "=1 \U0001F600", .expected = "!\"\U0001F600\" at position 4 is not allowed"},
        {.head = "= 12abc", .expected = "!number at position 3 runs into a name"},
        {.head = "=\"abc", .expected = "!starts at position 2 is not closed"},
        {.head = "=Sum(Sum(1))", .expected = "!inside another sum (position 6)"},
        {.open = "(", .count = 250, .middle = "1", .close = ")", .expected = "!nested too deeply (at position 201)"},
        {.head = "=", .open = "-", .count = 250, .middle = "1", .expected = "!nested too deeply (at position 202)"},
        {.open = "Len(", .count = 250, .middle = "1", .close = ")", .expected = "!nested too deeply (at position 801)"},
        {.open = "1+", .count = 100000, .middle = "1", .expected = "!too long (at position 100001)"},
    };
    for (const LongCase& c : cases)
        expectOutcome(c.text(), c.expected, c.text().left(40).toStdString());
}

TEST_F(Expressions, TextsLongerThanTheLimitAreAnErrorBeforeTheyAreMade)
{
    const QString limit = QString::number(expr::MaxTextLength);
    const QString half = QString::number(expr::MaxTextLength / 2);
    const QString overHalf = QString::number(expr::MaxTextLength / 2 + 1);
    const QString root = QString::number(qsizetype(std::sqrt(double(expr::MaxTextLength))));
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"Replace(Space(65536), \" \", Space(65536))", "!Out of string space"},
        {"Space(" + QString::number(expr::MaxTextLength + 1) + ")", "!Out of string space"},
        {"Space(" + half + ") & Space(" + overHalf + ")", "!Out of string space"},
        {"Space(" + half + ") + Space(" + overHalf + ")", "!Out of string space"},
        {"Len(Space(" + half + ") & \"a\" & Space(" + half + "))", "!Out of string space"},
        {"Format(Now, Replace(Space(" + half + "), \" \", \"c \"))", "!more than " + QString::number(expr::MaxFormatMask)},
        {"UCase(Replace(Space(" + overHalf + "), \" \", \"\u00df\"))", "!Out of string space"},
        // Right at the limit everything still works.
        {"Len(Space(" + limit + "))", limit},
        {"Len(Replace(Space(" + root + "), \" \", Space(" + root + ")))", limit},
        {"Len(Space(" + half + ") & Space(" + half + "))", limit},
        {"Len(Replace(Space(" + half + "), \" \", \"ab\"))", limit},
        {"Len(Space(100000))", "100000"},
        {"Len(Format(#2024-01-08#, Replace(Space(" + QString::number(expr::MaxFormatMask / 2) + "), \" \", \"d \")))",
         QString::number(expr::MaxFormatMask)},
    };
    // The time this thread worked, so that a busy machine does not count.
    for (const auto& c : cases) {
        const qint64 start = testsupport::threadCpuMilliseconds();
        expectOutcome(c.text, c.expected.toUtf8().constData(), c.text.toStdString());
        const qint64 cpu = testsupport::threadCpuMilliseconds() - start;
        std::cout << "[ info ] " << c.text.left(40).toStdString() << ": " << cpu << " ms CPU\n";
        // The slowest case upper-cases 8 million characters before it
        // finds the result too long: about 1 s of a debug build's work, and
        // more when memory is scarce.
        EXPECT_LT(cpu, 15000) << c.text.toStdString();
    }
}

// A function working through a long text asks its context between pieces
// of it, so a cancel ends it soon: at least once for every piece the text
// holds, and once the context says stop, the evaluation ends as an error
// after one question more. Counted, not timed.
TEST_F(Expressions, TextFunctionsOverLongTextsHearACancel)
{
    const qsizetype mega = 1024 * 1024;
    const qsizetype pieces = mega / expr::TextPieceBetweenCancels;
    const QString big = "Space(" + QString::number(mega) + ")";
    const struct {
        QString text;
        const char* value; // uncancelled
    } cases[] = {
        {"Len(Replace(" + big + ", \" \", \"7\"))", "1048576"},
        {"Len(Replace(" + big + ", \"x\", \"7\"))", "1048576"}, // a search that finds nothing
        {"Len(UCase(" + big + "))", "1048576"},
        {"Len(LCase(" + big + "))", "1048576"},
        {"InStr(" + big + ", \"x\")", "0"},
        {big + " Like \"*\" & Space(20) & \"x\"", "False"},
        // The same functions over a long text that is given, not made.
        {"Len([note] & \"x\")", "1048577"},
        {"Len(\"x\" + [note])", "1048577"},
        {"Len(LTrim([note] & \"x\"))", "1"},
        {"Len(RTrim(\"x\" & [note]))", "1"},
        {"Len(Trim([note]))", "0"},
        {"[note] = [note] & \"\"", "True"},
        {"[note] < [note] & \"x\"", "True"},
        {"IsNumeric([note] & \"1\")", "True"},
        {"IsDate([note])", "False"},
        {"CDbl([note] & \"2\" & [note])", "2"},
        {"CLng(\"3\" & [note])", "3"},
        {"CDate([note] & \"2024-01-02\")", "2024-01-02"},
        {"Val([note] & \"4\")", "4"},
        {"Len(Mid([note], 2))", "1048575"},
        {"Len(Left([note], 1000000))", "1000000"},
        {"Len(Right([note], 1000000))", "1000000"},
    };
    context.rows[0][6] = QString(mega, QLatin1Char(' '));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        context.cancelChecks = 0;
        context.cancelAfter = std::numeric_limits<int>::max();
        expectOutcome(c.text, c.value, c.text.toStdString());
        const int heard = context.cancelChecks;
        EXPECT_GE(heard, pieces - 1) << "the function did not ask between the pieces of the text";
        // Stopped halfway: the next question ends it.
        context.cancelChecks = 0;
        context.cancelAfter = heard / 2;
        QString error;
        const QVariant value = run(c.text, error);
        EXPECT_FALSE(value.isValid());
        EXPECT_EQ(error, "cancelled");
        EXPECT_EQ(context.cancelChecks, heard / 2 + 1);
    }
    // A text of megabytes in a pattern's place is refused naming the bound
    // before anything is worked through: no question, little time.
    context.rows[0][6] = QString(15000000, QLatin1Char(' '));
    context.cancelChecks = 0;
    context.cancelAfter = std::numeric_limits<int>::max();
    const qint64 likeStart = testsupport::threadCpuMilliseconds();
    expectOutcome("\"x\" Like [note]", ("!more than " + QString::number(vb::MaxLikePattern)).toUtf8().constData(),
                  "a long pattern");
    EXPECT_EQ(context.cancelChecks, 0);
    EXPECT_LT(testsupport::threadCpuMilliseconds() - likeStart, 2000);
    // Trimming a long run of blanks takes one pass, not one per blank.
    const qint64 start = testsupport::threadCpuMilliseconds();
    expectOutcome("Len(LTrim(Space(" + QString::number(8 * mega) + ") & \"x\") & RTrim(\"x\" & Space(" + QString::number(8 * mega) + ")))",
                  "2", "trims");
    EXPECT_LT(testsupport::threadCpuMilliseconds() - start, 5000);
}

// A search asks its context as often as the characters it compares call
// for, not once per so many starts: a search text that almost matches at
// every start costs its length at each, and is heard within a piece of
// that work; one that differs at its first character costs one a start.
// Counted, not timed.
TEST_F(Expressions, SearchesAskBetweenPiecesOfTheCharactersCompared)
{
    const qsizetype piece = expr::TextPieceBetweenCancels;
    const struct {
        QString text;
        const char* value;
        qsizetype work; // characters compared at least
        qsizetype most; // and at most, give or take a piece
    } cases[] = {
        {"InStr(Space(20480), Space(4095) & \"x\")", "0", 16385 * 4096, 2 * 16385 * 4096},
        {"Len(Replace(Space(20480), Space(4095) & \"X\", \"y\"))", "20480", 16385 * 4096, 2 * 16385 * 4096},
        {"InStr(Space(1048576), Space(63) & \"x\")", "0", (1048576 - 63) * 64, 1048576 * 64},
        {"Len(Replace(Space(1048576), Space(63) & \"x\", \"y\"))", "1048576", (1048576 - 63) * 64, 1048576 * 64},
        {"InStr(Space(1048576), \"x\" & Space(4095))", "0", 1048576 - 4095, 1048576},
        {"InStr(Space(1048576), \"x\")", "0", 1048576, 1048576},
        // A search text longer than a piece: each start costs all of it.
        {"InStr(Space(66000), Space(65536) & \"x\")", "0", qsizetype(66000 - 65536) * 65537, 2 * qsizetype(66000 - 65536) * 65537},
        {"Len(Replace(Space(66000), Space(65536) & \"X\", \"y\"))", "66000", qsizetype(66000 - 65536) * 65537, 2 * qsizetype(66000 - 65536) * 65537},
        // A short match replaced by a long text: the result is the work.
        {"Len(Replace(Space(1048576), \" \", \"abcdefgh\"))", "8388608", 8 * 1048576, 10 * 1048576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        context.cancelChecks = 0;
        context.cancelAfter = std::numeric_limits<int>::max();
        expectOutcome(c.text, c.value, c.text.toStdString());
        EXPECT_GE(context.cancelChecks, c.work / piece - 1) << "characters were compared without a question";
        // Space makes its text a piece at a time too.
        const qsizetype made = c.text.contains(QLatin1String("Space(1048576)")) ? 1048576 : 0;
        EXPECT_LE(context.cancelChecks, (c.most + made) / piece + 2) << "asked more often than the work calls for";
    }
}

// The search of InStr and Replace finds what the library's search finds,
// short and long search texts alike, in any letter case for Replace, with
// pairs of surrogates in either.
TEST_F(Expressions, SearchesFindWhatTheLibraryFinds)
{
    const QString smile = QStringLiteral("\U0001F600");
    const QString deseret = QStringLiteral("\U00010400"); // its small letter is U+10428
    const QString deseretSmall = QStringLiteral("\U00010428");
    const QString longFind = QStringLiteral("abc").repeated(40) + smile + QStringLiteral("xyz").repeated(30);
    const struct {
        QString in;
        QString find;
    } cases[] = {
        {QStringLiteral("ab").repeated(5000) + longFind + QStringLiteral("ab").repeated(10), longFind},
        {QStringLiteral("ab").repeated(5000) + longFind.toUpper() + QStringLiteral("c") + longFind, longFind},
        {QStringLiteral("ab").repeated(5000) + longFind.left(longFind.size() - 1), longFind},
        {longFind + longFind, longFind},
        {QStringLiteral("x").repeated(70000) + QStringLiteral("xy"), QStringLiteral("xy")},
        {QStringLiteral("x").repeated(70000) + deseretSmall + longFind, deseret + longFind},
        {QStringLiteral("q").repeated(100) + deseret + QStringLiteral("q").repeated(200), deseretSmall + QStringLiteral("q").repeated(150)},
        {QStringLiteral("Aa").repeated(40000), QStringLiteral("aA").repeated(100)},
        {QString(), longFind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find.left(20).toStdString() + " in " + std::to_string(c.in.size()));
        context.rows[0][6] = c.in;
        context.rows[0][0] = c.find;
        QString error;
        const QVariant at = run(QStringLiteral("InStr([note], [name])"), error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(at.toLongLong(), c.in.indexOf(c.find) + 1);
        const QVariant replaced = run(QStringLiteral("Replace([note], [name], \"#\")"), error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(replaced.toString() == QString(c.in).replace(c.find, QStringLiteral("#"), Qt::CaseInsensitive));
    }
}

// A control's Format property knows the same named formats as Format() in
// expressions; its DecimalPlaces count the places of the number formats.
TEST(ControlFormat, NamedFormatsAreThoseOfTheFormatFunction)
{
    const QDateTime when(QDate(2026, 12, 14), QTime(14, 23, 32));
    for (const char* name : {"General Date", "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time",
                             "Short Time"})
        EXPECT_EQ(engine::formatValue(when, QString::fromUtf8(name), -1), vb::Format(when, QString::fromUtf8(name)))
            << name;
    for (const char* name : {"General Number", "Currency", "Euro", "Fixed", "Standard", "Percent", "Scientific",
                             "Yes/No", "True/False", "On/Off"})
        EXPECT_EQ(engine::formatValue(1234.5, QString::fromUtf8(name), -1), vb::Format(1234.5, QString::fromUtf8(name)))
            << name;
    EXPECT_EQ(engine::formatValue(when, QStringLiteral("Medium Date"), -1), QStringLiteral("14-Dec-26"));
    EXPECT_EQ(engine::formatValue(1234.5, QStringLiteral("Fixed"), 1), QStringLiteral("1234.5"));
}

// The calls that keep an expression from being evaluated whatever the data,
// found without evaluating anything (no field is read, no record summed).
TEST(CallProblems, NameUnknownFunctionsAndWrongArgumentCounts)
{
    const struct {
        const char* expression;
        QStringList problems;
    } cases[] = {
        {"=DLookUp(\"Name\", \"Kunden\")", {"The function \"DLookUp\" is unknown."}},
        {"=IIf([a] > 1, \"x\")", {"IIf takes 3 argument(s), not 2."}},
        {"=Nz(DSum(\"a\", \"b\"), Chr(65)) & CCur([x])",
         {"The function \"DSum\" is unknown.", "The function \"Chr\" is unknown.", "The function \"CCur\" is unknown."}},
        {"=Sum([a], 2)", {"Sum takes 1 argument(s), not 2."}},
        {"=IIf(IsNull([a]), 0, Sum([a])) + Len(Format(Now(), \"yyyy\"))", {}},
        {"=Date() + DateSerial(2024, 1, 1)", {}},
    };
    for (const auto& c : cases) {
        QString error;
        const std::shared_ptr<const expr::Expression> parsed = expr::Expression::parse(QString::fromUtf8(c.expression), error);
        ASSERT_TRUE(parsed) << c.expression << ": " << error.toStdString();
        EXPECT_EQ(expr::callProblems(*parsed), c.problems) << c.expression;
    }
}

// What an expression gives whatever the data: its constant parts are
// evaluated; an error reached without data fails on every record, a call
// that cannot be made behind data may fail, and a call in a branch never
// taken counts for nothing.
TEST(DataFreeVerdict, EvaluatesWhatNeedsNoData)
{
    using Outcome = expr::DataFreeVerdict::Outcome;
    const struct {
        const char* expression;
        Outcome outcome;
        QStringList problems;
    } cases[] = {
        {"=IIf(True, \"x\", DLookUp(\"Name\", \"Kunden\"))", Outcome::Fine, {}},
        {"=IIf(False, \"x\", DLookUp(\"Name\", \"Kunden\"))", Outcome::Fails, {"The function \"DLookUp\" is unknown."}},
        {"=\"Page \" + 1", Outcome::Fails, {"Type mismatch"}},
        {"=1/0", Outcome::Fails, {"Division by zero"}},
        {"=5 \\ 0", Outcome::Fails, {"Division by zero"}},
        {"=DLookUp(\"Name\", \"Kunden\", \"Nr=\" & [Nr])", Outcome::Fails, {"The function \"DLookUp\" is unknown."}},
        {"=IIf([a] > 1, DLookUp(\"Name\", \"Kunden\"), 0)", Outcome::MayFail, {"The function \"DLookUp\" is unknown."}},
        {"=\"Seite \" & [Page] & \" von \" & [Pages]", Outcome::Fine, {}},
        {"=Sum([Betrag]) / 0", Outcome::Fine, {}},
        {"=[a] + 1", Outcome::Fine, {}},
        {"=Format(#3/5/2024#, \"yyyy\") & Nz(Null, \"-\")", Outcome::Fine, {}},
        {"=1E+308*10", Outcome::Fails, {"Overflow"}},
        {"=2^1024", Outcome::Fails, {"Overflow"}},
        // Page numbers are whole numbers from 1 to the page count.
        {"=\"Seite \" + [Page]", Outcome::Fails, {"Type mismatch"}},
        {"=[Page] + \" von \" + [Pages]", Outcome::Fails, {"Type mismatch"}},
        {"=[Page]/0", Outcome::Fails, {"Division by zero"}},
        {"=[Pages] Mod 0", Outcome::Fails, {"Division by zero"}},
        {"=CLng([Page]*3000000000)", Outcome::Fails, {"Overflow"}},
        {"=IIf([Page]>1,1/0,\"z\")", Outcome::MayFail, {"Division by zero"}},
        {"=1/([Pages]-[Page])", Outcome::MayFail, {"Division by zero"}},
        {"=1/([Pages]-1)", Outcome::MayFail, {"Division by zero"}},
        {"=IIf([Page]=1,[Betrag],1/0)", Outcome::MayFail, {"Division by zero"}},
        {"=IIf([Page]>[Pages],1/0,\"z\")", Outcome::Fine, {}},
        {"=IIf([Page]<1,1/0,[Page]+1)", Outcome::Fine, {}},
        {"=[Page] & \" / \" & [Pages]", Outcome::Fine, {}},
        {"=[Page] + [Betrag]", Outcome::Fine, {}},
    };
    for (const auto& c : cases) {
        QString error;
        const std::shared_ptr<const expr::Expression> parsed = expr::Expression::parse(QString::fromUtf8(c.expression), error);
        ASSERT_TRUE(parsed) << c.expression << ": " << error.toStdString();
        const expr::DataFreeVerdict verdict = expr::judgeWithoutData(*parsed);
        EXPECT_EQ(verdict.outcome, c.outcome) << c.expression;
        EXPECT_EQ(verdict.problems, c.problems) << c.expression << ": " << verdict.problems.join('|').toStdString();
    }
}
