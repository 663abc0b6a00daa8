/*
 * Tests WindowServices. It covers the mapping between toolbox indexes and control types in both
 * directions, section descriptions built from a catalogue hook, filling list controls of each kind
 * from value lists, and the status-text and insert-type calls. The status-text and insert-type
 * tests also check that a throwing hook is contained and logged. zcCombo and VKCombo are the two
 * special combos: the first is filled with columns and item data, the second is left untouched.
 * SetUp loads small text and list documents, and TearDown clears the hooks and reloads the normal
 * language documents.
 */
#include "common/vb/ResumeNext.h"
#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"
#include "editor/shell/WindowServices.h"
#include "common/testsupport/TestSupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <stdexcept>

// Stand-ins for the maker's combos, with the members the services call.
class zcCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ColumnCount MEMBER columnCount)
    Q_PROPERTY(int NewIndex READ newIndex)
public:
    // Clear also empties the recorded data. Otherwise entry {1, 2} from the "cols" fill would
    // survive into the "textvalues" check.
    Q_INVOKABLE void Clear() { clear(); data.clear(); }
    Q_INVOKABLE void AddItem(const QString& text) { addItem(text); }
    Q_INVOKABLE void SetItemData(int index, int value) { data[index] = value; }
    // NewIndex is the index of the last item added: after the first AddItem, count 1 gives 0.
    int newIndex() const { return count() - 1; }
    int columnCount = 0;
    QMap<int, int> data;
};

class VKCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ColumnCount MEMBER columnCount)
public:
    Q_INVOKABLE void Clear() { clear(); }
    Q_INVOKABLE void AddItem(const QString& text) { addItem(text); }
    int columnCount = 0;
};

namespace {

// The first "cols" text has three semicolon parts, and "textvalues" has a value that is not a
// whole number between two numeric values.
const char* const listsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<lists>
  <item name="cols" text="a;b;c" value="1"/>
  <item name="cols" text="d" value="2"/>
  <item name="plain" text="one" value="10"/>
  <item name="plain" text="two" value="20"/>
  <item name="textvalues" text="ok" value="5"/>
  <item name="textvalues" text="format" value="#,##0.00"/>
  <item name="textvalues" text="after" value="7"/>
</lists>)";

// The numeric name "1234" lets ShowStatusTextId(1234) find this text.
const char* const textsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<resources>
  <item name="1234" text="by number"/>
</resources>)";


class WindowServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(foundation::TheValueLists().LoadText(QString::fromUtf8(listsXml)));
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(QString::fromUtf8(textsXml)));
    }
    void TearDown() override
    {
        WindowServices::SetHooks({});
        // Reloading the language documents replaces the test documents for the tests that follow.
        foundation::LoadLanguageDocuments();
    }
};

TEST_F(WindowServicesTest, ToolboxTableBothWays)
{
    // Each pair is a toolbox index and its control type, and every pair is checked in both
    // directions.
    const std::pair<qint16, qint16> table[] = {
        {1, 100}, {2, 109}, {3, 106}, {4, 105}, {5, 102}, {6, 101},
        {7, 118}, {8, 103}, {9, 114}, {10, 112}, {11, 160}, {12, 161},
    };
    for (const auto& [index, type] : table) {
        EXPECT_EQ(WindowServices::IndexToControlType(index), type) << index;
        EXPECT_EQ(WindowServices::ControlTypeToIndex(type), index) << type;
    }
    // Indexes outside 1 to 12 give -1, as do control types missing from the table.
    for (qint32 index : {0, -1, 13, 100})
        EXPECT_EQ(WindowServices::IndexToControlType(index), -1) << index;
    for (qint32 type : {-1, 0, 104, 107, 108, 162})
        EXPECT_EQ(WindowServices::ControlTypeToIndex(type), -1) << type;
}

TEST_F(WindowServicesTest, SectionDescriptionWithAndWithoutValue)
{
    QStringList asked;
    // Each catalogue query is recorded as type|name|attribute, and only "section_12" has a
    // description.
    WindowServices::SetHooks({[&](const QString& type, const QString& name, const QString& attribute) {
                                  asked << type + QLatin1Char('|') + name + QLatin1Char('|') + attribute;
                                  return name == QLatin1String("section_12") ? QStringLiteral("Detail") : QString();
                              },
                              {}});
    struct Case {
        qint32 section;
        QVariant value;
        const char* expected;
    } const cases[] = {
        {12, QVariant(), "Detail"},
        {12, QVariant(QStringLiteral("Customer")), "Customer - Detail"},
        {12, QVariant(QStringLiteral(" Cust ")), " Cust  - Detail"}, // the untrimmed value
        {12, QVariant(QStringLiteral("   ")), "Detail"},
        {12, QVariant(QString()), "Detail"},
        {12, QVariant(42), "42 - Detail"},
        {30, QVariant(QStringLiteral("Field")), "Field - "},           // no catalogue item
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowServices::SectionDescription(c.section, c.value), QLatin1String(c.expected)) << c.expected;
    // The description is requested from "proplist" with the attribute "desc".
    EXPECT_EQ(asked.front(), QStringLiteral("proplist|section_12|desc"));

    WindowServices::SetHooks({}); // no catalogue reachable: the prefix alone
    EXPECT_EQ(WindowServices::SectionDescription(12, QStringLiteral("F")), QStringLiteral("F - "));
}

TEST_F(WindowServicesTest, FillListControlOnEachKind)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    // The stale item is removed, so only the list's items remain.
    WindowServices::FillListControl(&combo, QStringLiteral("plain"));
    EXPECT_EQ(testsupport::itemTexts(combo), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    QListWidget list;
    // A list widget gets each whole text, with no split at the semicolons.
    WindowServices::FillListControl(&list, QStringLiteral("cols"));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("a;b;c"));

    // A list that does not exist leaves one empty entry.
    WindowServices::FillListControl(&combo, QStringLiteral("missing"));
    EXPECT_EQ(testsupport::itemTexts(combo), QStringList{QString()});

    zcCombo maker;
    // The maker combo gets a column count of 3 here, matching the three parts of "a;b;c", while
    // "d" has one part. Each value is stored as item data under its row.
    WindowServices::FillListControl(&maker, QStringLiteral("cols"));
    EXPECT_EQ(maker.columnCount, 3);
    EXPECT_EQ(testsupport::itemTexts(maker), (QStringList{QStringLiteral("a;b;c"), QStringLiteral("d")}));
    EXPECT_EQ(maker.data, (QMap<int, int>{{0, 1}, {1, 2}}));

    // A value that is no whole number (a format text, say) gives its entry
    // no item data; the entries after it are filled all the same.
    WindowServices::FillListControl(&maker, QStringLiteral("textvalues"));
    // All "textvalues" texts have a single part, so the column count drops to 1.
    EXPECT_EQ(maker.columnCount, 1);
    EXPECT_EQ(testsupport::itemTexts(maker), (QStringList{QStringLiteral("ok"), QStringLiteral("format"), QStringLiteral("after")}));
    EXPECT_EQ(maker.data, (QMap<int, int>{{0, 5}, {2, 7}}));

    // The second maker combo and any other control are left alone.
    VKCombo vk;
    vk.addItem(QStringLiteral("kept"));
    WindowServices::FillListControl(&vk, QStringLiteral("plain"));
    EXPECT_EQ(testsupport::itemTexts(vk), QStringList{QStringLiteral("kept")});
    QSpinBox spin;
    // The spin box and nullptr only have to be survived: neither call may crash.
    WindowServices::FillListControl(&spin, QStringLiteral("plain"));
    WindowServices::FillListControl(nullptr, QStringLiteral("plain"));
}

TEST_F(WindowServicesTest, StatusTextsAndInsertType)
{
    QStringList shown;
    // SetStatusTextHooks returns the hooks it replaces, and they are restored after the throwing
    // hook.
    const auto previous = shell::SetStatusTextHooks({[&](const QString& text) { shown << text; }, {}});
    WindowServices::ShowStatusText(QStringLiteral("plain"));
    // Texts are found by number through the "1234" item, and the missing 99 shows an empty text.
    WindowServices::ShowStatusTextId(1234);
    WindowServices::ShowStatusTextId(99); // no such text: an empty status
    EXPECT_EQ(shown, (QStringList{QStringLiteral("plain"), QStringLiteral("by number"), QString()}));

    // A failure goes no further, and leaves its trace in the log.
    QStringList logged;
    // setErrorSink also returns the sink it replaces, which is put back before the log is
    // compared.
    const vb::ErrorSink sink = vb::setErrorSink([&](int number, const QString& description, const QString& source) {
        logged << QStringLiteral("%1 %2 %3").arg(source).arg(number).arg(description);
    });
    shell::SetStatusTextHooks({[](const QString&) { throw std::runtime_error("status bar gone"); }, {}});
    // The exception stays inside ShowStatusText and is reported to the sink with number 5 and the
    // source "WindowServices.ShowStatusText".
    EXPECT_NO_THROW(WindowServices::ShowStatusText(QStringLiteral("x")));
    shell::SetStatusTextHooks(previous);

    // Without a hook for the insert type the answer is 0. A hook that throws also gives 0 and adds
    // a second log line.
    EXPECT_EQ(WindowServices::InsertControlType(), 0); // no main window
    WindowServices::SetHooks({{}, [] { return ToolboxIndex(7); }});
    EXPECT_EQ(WindowServices::InsertControlType(), 7);
    WindowServices::SetHooks({{}, []() -> ToolboxIndex { throw std::runtime_error("no answer"); }});
    EXPECT_EQ(WindowServices::InsertControlType(), 0);
    vb::setErrorSink(sink);
    // Exactly two failures are logged, in the order they happened.
    EXPECT_EQ(logged, (QStringList{QStringLiteral("WindowServices.ShowStatusText 5 status bar gone"),
                                   QStringLiteral("WindowServices.InsertControlType 5 no answer")}));
}

} // namespace

#include "WindowServicesTest.moc"
