#include "editor/properties/PropertyCriteria.h"
#include "editor/properties/TablProperties.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TablProperty> Record(const char* name)
{
    auto r = std::make_shared<TablProperty>();
    r->Name = QString::fromLatin1(name);
    return r;
}

// A set of a rule holder R and its dependents A and B.
class RuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set.Add(rule = Record("R"));
        set.Add(a = Record("A"));
        set.Add(b = Record("B"));
    }
    void Apply(const QString& criteria, const QVariant& value)
    {
        rule->Criteria = criteria;
        rule->SetValue(value);
    }
    TablProperties set;
    std::shared_ptr<TablProperty> rule, a, b;
};

TEST_F(RuleTest, CriteriaTable)
{
    const struct {
        const char* criteria;
        QVariant value;
        bool readOnly;
    } cases[] = {
        {"0x3E|5|A;B", 7, true},
        {"0x3E|5|A;B", 3, false},
        {"0x3E|5|A;b", 5.5, true},                 // names are upper-cased
        {"=|abc|A;B", QStringLiteral("abc"), true},
        {"=|abc|A;B", QStringLiteral("ABC"), false}, // texts compare with case
        {"<>|abc|A;B", QStringLiteral("xyz"), true},
        {"=||A;B", QString(), true},                 // an empty text compares normally
        {"=|TRUE|A;B", true, true},
        {"=|TRUE|A;B", false, false},
        {"=|-1|A;B", true, true},                    // TRUE is -1
        {"=|0|A;B", false, true},
        {"=|0|A;B", QVariant::fromValue<qint16>(0), true},
        {"0x3C|0|A;B", -2, true},
        {"<=|10|A;B", 10, true},
        {">=|10|A;B", 9, false},
        {"<|2.5|A;B", 2.25, true},
        {"=|\"7\"|A;B", 7, true},                    // a quoted number beside a number
        {"=|1|A;B", QStringLiteral("1"), true},      // a text compares as text
    };
    for (const auto& c : cases) {
        a->ReadOnly = !c.readOnly; // start from the opposite state
        b->ReadOnly = !c.readOnly;
        Apply(QString::fromUtf8(c.criteria), c.value);
        EXPECT_EQ(a->ReadOnly, c.readOnly) << c.criteria << " " << c.value.toString().toStdString();
        EXPECT_EQ(b->ReadOnly, c.readOnly) << c.criteria;
    }
}

TEST_F(RuleTest, ScriptLikeValueIsOnlyAText)
{
    const QString tricky[] = {
        QStringLiteral("abc\"=\"abc"),
        QStringLiteral("x\" Or \"1\"=\"1"),
        QStringLiteral("\" & CreateObject(\"WScript.Shell\").Run(\"calc\") & \""),
    };
    for (const QString& value : tricky) {
        a->ReadOnly = true;
        Apply(QStringLiteral("=|abc|A"), value);
        EXPECT_FALSE(a->ReadOnly) << value.toStdString();
        a->ReadOnly = false;
        Apply(QStringLiteral("<>|abc|A"), value);
        EXPECT_TRUE(a->ReadOnly) << value.toStdString();
    }
}

TEST_F(RuleTest, FailedEvaluationLeavesDependentsWritable)
{
    b->FixedReadOnly = true; // the catalogue's read-only stays
    const struct {
        const char* criteria;
        QVariant value;
    } cases[] = {
        {"=|5|A;B", QVariant()},                       // never set: no expression
        {"=|5|A;B", QVariant::fromValue(nullptr)},     // Null
        {"Like|5|A;B", 5},                             // no such operator
        {"0xZZ|5|A;B", 5},                             // no hex code
        {"0x3C=|5|A;B", 5},                            // hex stands for one character only
        {"=|abc|A;B", 5},                              // a bare word is no literal
        {"=|a\"b|A;B", QStringLiteral("x")},           // a quote in the compare text
        {"=|5,5|A;B", 5},                              // a number written with a comma
    };
    for (const auto& c : cases) {
        for (bool holderReadOnly : {false, true}) { // even a read-only holder
            for (bool start : {false, true}) {
                rule->ReadOnly = holderReadOnly;
                a->ReadOnly = start;
                b->ReadOnly = true;
                Apply(QString::fromUtf8(c.criteria), c.value);
                EXPECT_FALSE(a->ReadOnly) << c.criteria << " holder read-only " << holderReadOnly;
                EXPECT_TRUE(b->ReadOnly) << c.criteria;
            }
        }
    }
}

TEST_F(RuleTest, ReadOnlyHolderAndFixedDependents)
{
    rule->ReadOnly = true;
    Apply(QStringLiteral("=|1|A"), 0); // false, yet the holder is read-only
    EXPECT_TRUE(a->ReadOnly);

    rule->ReadOnly = false;
    a->FixedReadOnly = true;
    a->ReadOnly = true;
    Apply(QStringLiteral("=|1|A"), 0); // a rule never lifts the catalogue's read-only
    EXPECT_TRUE(a->ReadOnly);
}

TEST_F(RuleTest, TwoPartsOrUnknownNamesDoNothing)
{
    a->ReadOnly = false;
    Apply(QStringLiteral("=|1"), 1);
    EXPECT_FALSE(a->ReadOnly);
    Apply(QStringLiteral("=|1|X;;Y"), 1);
    EXPECT_FALSE(a->ReadOnly);
}

TEST(CriteriaParse, OperatorsAndParts)
{
    EXPECT_EQ(DecodeCriteriaOperator(QStringLiteral("0x3C")), QString(QLatin1Char('<')));
    EXPECT_EQ(DecodeCriteriaOperator(QStringLiteral("0X3C")), QStringLiteral("0X3C"));
    EXPECT_EQ(DecodeCriteriaOperator(QStringLiteral("0x3C3E")), QStringLiteral("0x3C3E"));
    const auto rule = ParseCriteria(QStringLiteral("0x3E|5|A;B"));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->Operator, ">");
    EXPECT_EQ(rule->Compare, "5");
    EXPECT_EQ(rule->Dependents, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_FALSE(ParseCriteria(QStringLiteral("=|5")));
    const auto undecodable = ParseCriteria(QStringLiteral("0xZZ|5|A")); // still a rule, one that can't hold
    ASSERT_TRUE(undecodable);
    EXPECT_EQ(undecodable->Operator, "");
}

} // namespace
