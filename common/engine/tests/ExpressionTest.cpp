// Report expressions: values of a table of expressions over a small set of
// records, error texts of invalid ones (also code-like text, which must only
// ever be read as data), and Report::Evaluate on the sample report.

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/ReportExpressionEvaluator.h"

#include "common/vb/Variant.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    bool forEachRecordInScope(const std::function<bool()>& each, QString&) override
    {
        const int saved = row;
        for (row = 0; row < int(rows.size()); ++row)
            each();
        row = saved;
        return true;
    }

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
        {"Left([name], 3)", "Lin"},
        {"Right([name], 3)", "ner"},
        {"Mid([name], 2, 3)", "ind"},
        {"Mid([name], 5)", "ner"},
        {"Len([city])", "6"},
        {"Len([note])", "<null>"},
        {"Trim(\"  x  \") & \"|\"", "x|"},
        {"UCase([city])", "BREMEN"},
        {"LCase(\"ABC\")", "abc"},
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
