/*
 * Exercises the registry helpers of UtilityGlobal against the registry layer: reads with a
 * default, the flag that stores a missing default, typed writes, subkey listing and deletion, an
 * unknown hive and a broken hive file. Each test works under its own key below
 * SOFTWARE\UtilityTest. Some checks look at the stored type through registry::valueType rather
 * than through the readers. Two tests swap the error sink with setErrorSink and put the previous
 * one back at their end.
 */
#include "common/utility/UtilityErrors.h"
#include "common/utility/UtilityRegistry.h"

#include "common/registry/Registry.h"
#include "common/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace UtilityGlobal;

namespace {

class UtilityRegistry : public ::testing::Test {
protected:
    // Built from the running test's name, so each test has its own key and never reads values
    // another test left behind.
    const QString key = QStringLiteral("SOFTWARE\\UtilityTest\\%1")
                            .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Deletes the key in both hives before each test, since values left from an earlier run would
    // otherwise be read instead of the defaults.
    void SetUp() override
    {
        DeleteRegistryKey(HKEY_CURRENT_USER, key);
        DeleteRegistryKey(HKEY_LOCAL_MACHINE, key);
    }
};

} // namespace

TEST_F(UtilityRegistry, MissingValuesGiveTheDefault)
{
    EXPECT_EQ(ReadRegistryLong(HKEY_CURRENT_USER, key, "L", 8388608), 8388608);
    EXPECT_EQ(ReadRegistryInteger(HKEY_CURRENT_USER, key, "I", 7), 7);
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "S", "def"), "def");
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, key, "V", QVariant::fromValue(qint16(1))), QVariant::fromValue(qint16(1)));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, key)) << "flag False must not write";
}

TEST_F(UtilityRegistry, FlagStoresTheDefaultWithTheReadersType)
{
    // With the flag true a missing value is written with the default. 70000 does not fit in 16
    // bits, and the checks below find this reader's Int32 type, while ReadRegistryInteger stores
    // Int16 for its default of 1.
    EXPECT_EQ(ReadRegistryLong(HKEY_CURRENT_USER, key, "L", 70000, true), 70000);
    EXPECT_EQ(ReadRegistryInteger(HKEY_CURRENT_USER, key, "I", 1, true), 1);
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "S", "YES", true), "YES");
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, key, "Maximized", qint16(1), true), QVariant::fromValue(qint16(1)));
    // A QVariant default keeps its own metatype, so a qint16 default is stored as Int16 and read
    // back as Short.
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, key, "Top", QVariant::fromValue(qint16(0)), true).typeId(),
              QMetaType::Short);
    const auto hive = registry::Hive::CurrentUser;
    EXPECT_EQ(registry::valueType(hive, key, "L"), registry::ValueType::Int32);
    EXPECT_EQ(registry::valueType(hive, key, "I"), registry::ValueType::Int16);
    EXPECT_EQ(registry::valueType(hive, key, "S"), registry::ValueType::Text);
    EXPECT_EQ(registry::valueType(hive, key, "Maximized"), registry::ValueType::Int16);
    EXPECT_EQ(registry::valueType(hive, key, "Top"), registry::ValueType::Int16);
    // a stored value wins over a different default
    EXPECT_EQ(ReadRegistryLong(HKEY_CURRENT_USER, key, "L", 5, true), 70000);
}

TEST_F(UtilityRegistry, WriteReadRoundTripByType)
{
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, key, "S", QStringLiteral("Größe")));
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, key, "I", qint16(-2)));
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, key, "L", qint32(-100000)));
    // A bool is stored as Int16, and true reads back as -1 through the integer reader.
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, key, "B", true));
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, key, "D", 0.25));
    EXPECT_EQ(registry::valueType(registry::Hive::CurrentUser, key, "I"), registry::ValueType::Int16);
    EXPECT_EQ(registry::valueType(registry::Hive::CurrentUser, key, "L"), registry::ValueType::Int32);
    EXPECT_EQ(registry::valueType(registry::Hive::CurrentUser, key, "B"), registry::ValueType::Int16);
    EXPECT_EQ(ReadRegistryInteger(HKEY_CURRENT_USER, key, "B", 0), -1);
    // A stored double comes back as text through the string reader, 0.25 as "0.25".
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "D", ""), "0.25");
    // An empty value name addresses the key's own default value; it is read back below against a
    // default of "x" that must not win.
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, key, "", QStringLiteral("default value")));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "S", ""), QString::fromUtf8("Größe"));
    EXPECT_EQ(ReadRegistryInteger(HKEY_CURRENT_USER, key, "I", 0), -2);
    EXPECT_EQ(ReadRegistryLong(HKEY_CURRENT_USER, key, "L", 0), -100000);
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "", "x"), "default value");
    // An invalid default still returns the stored value with its stored 16-bit type.
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, key, "I", QVariant()), QVariant::fromValue(qint16(-2)));
}

TEST_F(UtilityRegistry, OtherStoredTypesConvertOrFallBack)
{
    // Reading a value of another stored type converts when it can and gives the default otherwise:
    // "12" reads as 12, "abc" gives 9, and 100000 is beyond the 16-bit integer reader so 3 comes
    // back, while the string reader gives "100000".
    WriteRegistryValue(HKEY_CURRENT_USER, key, "Num", QStringLiteral("12"));
    WriteRegistryValue(HKEY_CURRENT_USER, key, "Text", QStringLiteral("abc"));
    WriteRegistryValue(HKEY_CURRENT_USER, key, "Big", qint32(100000));
    EXPECT_EQ(ReadRegistryLong(HKEY_CURRENT_USER, key, "Num", 0), 12);
    EXPECT_EQ(ReadRegistryLong(HKEY_CURRENT_USER, key, "Text", 9), 9);
    EXPECT_EQ(ReadRegistryInteger(HKEY_CURRENT_USER, key, "Big", 3), 3); // out of 16-bit range
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "Big", ""), "100000");
}

TEST_F(UtilityRegistry, KeysSubkeysAndDelete)
{
    // Written in the order Zeta, alpha, Mid, and the listing below must return exactly that order,
    // not a sorted one.
    for (const char* sub : {"Zeta", "alpha", "Mid"})
        WriteRegistryValue(HKEY_LOCAL_MACHINE, key + "\\Interfaces\\" + sub, "", QString::fromUtf8(sub));
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key + "\\Interfaces\\Mid\\Deep", "x", 1);
    EXPECT_EQ(GetRegistrySubkeys(HKEY_LOCAL_MACHINE, key + "\\Interfaces"), (QStringList{"Zeta", "alpha", "Mid"}));
    QStringList names;
    // The overload with a list out-parameter returns the number of subkeys.
    EXPECT_EQ(GetRegistrySubkeys(HKEY_LOCAL_MACHINE, key + "\\Interfaces", names), 3);
    // Key lookup ignores case: interfaces and MID find the key written as Interfaces and Mid.
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, key + "\\interfaces\\MID"));
    // Deleting a key removes its subkeys too, and a second delete of the same key returns false.
    EXPECT_TRUE(DeleteRegistryKey(HKEY_LOCAL_MACHINE, key + "\\Interfaces\\Mid"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, key + "\\Interfaces\\Mid\\Deep"));
    EXPECT_FALSE(DeleteRegistryKey(HKEY_LOCAL_MACHINE, key + "\\Interfaces\\Mid"));
    EXPECT_TRUE(GetRegistrySubkeys(HKEY_LOCAL_MACHINE, key + "\\Nothing").isEmpty());
}

TEST_F(UtilityRegistry, UnknownHiveReadsDefaultAndFailsToWrite)
{
    int logged = 0;
    const ErrorSink previous = setErrorSink([&](int, const QString&, const QString&) { ++logged; });
    // The read gives the default even with the flag true, the write and the existence check fail,
    // and across the three calls only one message reaches the sink.
    EXPECT_EQ(ReadRegistryLong(0x12345, key, "L", 4, true), 4);
    EXPECT_FALSE(WriteRegistryValue(0x12345, key, "L", 1));
    EXPECT_FALSE(RegistryKeyExists(0x12345, key));
    EXPECT_EQ(logged, 1);
    setErrorSink(previous);
}

TEST_F(UtilityRegistry, StoreProblemsReachTheErrorSink)
{
    QStringList messages;
    const ErrorSink previous =
        setErrorSink([&](int, const QString& description, const QString&) { messages.append(description); });
    // make sure routing is in place, then break the hive file
    ReadRegistryString(HKEY_CLASSES_ROOT, key, "x", "");
    // The hive is kept in a file. Overwriting it with text that is not XML and calling
    // registry::reset makes the next access load the broken file.
    const QString file = registry::hiveFile(registry::Hive::ClassesRoot);
    ASSERT_TRUE(testsupport::writeFile(file, "<not xml"));
    registry::reset();
    // The read still returns the default, and the load problem reaches the sink.
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, key, "x", "d"), "d");
    EXPECT_FALSE(messages.isEmpty());
    setErrorSink(previous);
    // Removing the file and resetting again lets later tests start from a fresh hive.
    QFile::remove(file);
    registry::reset();
}
