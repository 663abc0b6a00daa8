/*
 * Tests value conversion and checks of UtilityGlobal: ConvertValue by a numeric type code,
 * ParseDouble for both decimal separators, rounding, blank tests on variants and widgets, bit
 * tests, clearing a list and reading an XML attribute with pugixml. Conversion errors are thrown
 * as vb::Error, and the failure table compares its number.
 */
#include "common/utility/UtilityValues.h"
#include "common/utility/UtilityWindows.h"

#include "common/vb/Variant.h"

#include <QLineEdit>
#include <QList>
#include <gtest/gtest.h>

using namespace UtilityGlobal;

TEST(ConvertValue, ConvertsOrFailsToTheCaller)
{
    // Type 2 gives a qint16, 3 a qint32 rounded half to even (2.5 to 2, 3.5 to 4), and 8 text.
    EXPECT_EQ(ConvertValue(2, QVariant(QStringLiteral("12"))), QVariant::fromValue(qint16(12)));
    EXPECT_EQ(ConvertValue(2, QVariant(QStringLiteral("12"))).typeId(), QMetaType::Short);
    EXPECT_EQ(ConvertValue(3, QVariant(2.5)), QVariant(qint32(2)));  // halves to even
    EXPECT_EQ(ConvertValue(3, QVariant(3.5)), QVariant(qint32(4)));
    EXPECT_EQ(ConvertValue(8, QVariant(qint32(42))), QVariant(QStringLiteral("42")));

    struct Failure {
        int type;
        QVariant value;
        int error;
    };
    // A value outside the target range gives errOverflow, text that is not a number or an unknown
    // type code gives errTypeMismatch, and null gives errInvalidUseOfNull.
    const Failure failures[] = {
        {2, QVariant(40000), vb::errOverflow},
        {2, QVariant(-32769.0), vb::errOverflow},
        {3, QVariant(3e10), vb::errOverflow},
        {3, QVariant(QStringLiteral("abc")), vb::errTypeMismatch},
        {2, QVariant::fromValue(nullptr), vb::errInvalidUseOfNull},
        {99, QVariant(1), vb::errTypeMismatch},
    };
    for (const Failure& f : failures) {
        try {
            ConvertValue(f.type, f.value);
            ADD_FAILURE() << "no error for type " << f.type << " value " << f.value.toString().toStdString();
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), f.error) << "type " << f.type;
        }
    }
}

TEST(ParseDouble, ReadsBothDecimalSeparators)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Text that is not a number gives 0, and reading stops before trailing text, so 12abc gives
    // 12.
    const Case cases[] = {
        {"0.25", 0.25}, {"0,25", 0.25}, {" 12.5 ", 12.5}, {"-3", -3}, {"1e3", 1000},
        {"", 0}, {"abc", 0}, {"12abc", 12}, {"1,234.5", 1}, // thousands separators are not read
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseDouble(QString::fromUtf8(c.text)), c.expected) << c.text;
    // what a float setting writes reads back to the same number
    for (double v : {0.1, 2.54, 1.0 / 3.0, 1234567.125})
        EXPECT_DOUBLE_EQ(ParseDouble(QString::number(v, 'g', 17)), v);
    // A numeric variant is converted directly, without going through text.
    EXPECT_DOUBLE_EQ(ParseDouble(QVariant::fromValue(qint16(7))), 7.0);
}

TEST(Values, RoundBlankBits)
{
    // Without a second argument RoundValue rounds to a whole number half to even. The second
    // argument sets the number of decimals.
    EXPECT_DOUBLE_EQ(RoundValue(2.5), 2.0);
    EXPECT_DOUBLE_EQ(RoundValue(1.2345, 3), 1.234);
    EXPECT_DOUBLE_EQ(RoundValue(1440 * 2.54 / 1440, 3), 2.54);

    // Empty, null and an empty string are blank, but a space or 0 is not. A widget is blank when
    // its text is empty or the pointer is null.
    EXPECT_TRUE(IsBlank(QVariant()));
    EXPECT_TRUE(IsBlank(QVariant::fromValue(nullptr)));
    EXPECT_TRUE(IsBlank(QVariant(QString())));
    EXPECT_FALSE(IsBlank(QVariant(QStringLiteral(" "))));
    EXPECT_FALSE(IsBlank(QVariant(0)));
    QLineEdit box;
    EXPECT_TRUE(IsBlank(&box));
    box.setText("x");
    EXPECT_FALSE(IsBlank(&box));
    EXPECT_TRUE(IsBlank(static_cast<QWidget*>(nullptr)));

    // TestBits is true when every bit of the second value is set in the first: 25 is 11001 in
    // binary, 24 is 11000 and lacks the lowest bit, and a mask of 0 is met even by 0.
    EXPECT_TRUE(TestBits(25, 25));
    EXPECT_TRUE(TestBits(0xFF, 25));
    EXPECT_FALSE(TestBits(24, 25));
    EXPECT_TRUE(TestBits(0, 0));

    QList<int> list{1, 2};
    ClearCollection(list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(GetXmlAttribute, EmptyWhenMissing)
{
    pugi::xml_document doc;
    // The attribute is given as UTF-8 bytes and must come back as the same text.
    ASSERT_TRUE(doc.load_string("<item name=\"Gr\xC3\xB6\xC3\x9F" "e\" empty=\"\"/>"));
    const pugi::xml_node item = doc.child("item");
    EXPECT_EQ(GetXmlAttribute(item, "name"), QString::fromUtf8("Größe"));
    EXPECT_EQ(GetXmlAttribute(item, "empty"), "");
    // A missing attribute or a null node gives an empty string, the same as an empty attribute.
    EXPECT_EQ(GetXmlAttribute(item, "missing"), "");
    EXPECT_EQ(GetXmlAttribute(pugi::xml_node(), "name"), "");
}
