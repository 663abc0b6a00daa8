#include "common/registry/Registry.h"
#include "common/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace registry;

namespace {

// Each test gets its own hive folder through the redirect.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_old = qgetenv("TABULON_REGISTRY_DIR");
        qputenv("TABULON_REGISTRY_DIR", m_dir.path().toUtf8());
        reset();
        setErrorReporter([this](const QString& text) { m_reports << text; });
    }
    void TearDown() override
    {
        setErrorReporter({});
        qputenv("TABULON_REGISTRY_DIR", m_old);
        reset();
    }

    QTemporaryDir m_dir;
    QByteArray m_old;
    QStringList m_reports;
};

const QString kKey = "SOFTWARE\\VORLENK\\Tabulon\\5.0\\Editor";

// The path of `levels` nested keys, each named "k".
QString nestedKey(int levels)
{
    return QStringList(levels, QStringLiteral("k")).join('\\');
}

// A hive file holding nestedKey(levels) with the value "v" = "deep".
QByteArray nestedHive(int levels)
{
    const QByteArray open = "<key name=\"k\">";
    const QByteArray close = "</key>";
    return "<registry>" + open.repeated(levels) + "<value name=\"v\" type=\"text\">deep</value>"
           + close.repeated(levels) + "</registry>";
}

// Runs a call on a thread with a small stack, as a worker thread may have.
void onSmallStack(const std::function<void()>& call)
{
    std::unique_ptr<QThread> thread(QThread::create(call));
    thread->setStackSize(256 * 1024);
    thread->start();
    thread->wait();
}

} // namespace

TEST_F(RegistryTest, ValuesKeepTheirTypeAcrossAReload)
{
    struct Case {
        const char* name;
        QVariant value;
        ValueType type;
        QVariant expected;
    };
    const Case cases[] = {
        {"Text", QString("Größe; \"quoted\" <tag>"), ValueType::Text, QString("Größe; \"quoted\" <tag>")},
        {"Short", QVariant::fromValue<qint16>(-32768), ValueType::Int16, QVariant::fromValue<qint16>(-32768)},
        {"Bool", true, ValueType::Int16, QVariant::fromValue<qint16>(-1)},
        {"Long", QVariant::fromValue<qint32>(0x80000005), ValueType::Int32, QVariant::fromValue<qint32>(0x80000005)},
        {"Wide", QVariant::fromValue<qint64>(1LL << 40), ValueType::Text, QString("1099511627776")},
        {"Real", 2.5, ValueType::Text, QString("2.5")},
        {"", QString("default value"), ValueType::Text, QString("default value")},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(write(Hive::CurrentUser, kKey, c.name, c.value)) << c.name;

    reset(); // forces the hive to be read from its file again
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = read(Hive::CurrentUser, kKey, c.name);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->typeId(), c.expected.typeId());
        EXPECT_EQ(*v, c.expected);
        EXPECT_EQ(valueType(Hive::CurrentUser, kKey, c.name), c.type);
    }
    EXPECT_EQ(read(Hive::CurrentUser, kKey, "Missing", 42), QVariant(42));
    EXPECT_EQ(read(Hive::CurrentUser, "SOFTWARE\\Nowhere", "Text", "d"), QVariant("d"));
}

TEST_F(RegistryTest, KeysAreCaseInsensitiveAndListedInCreationOrder)
{
    write(Hive::CurrentUser, kKey + "\\Recent", "File1", "a.tlp");
    write(Hive::CurrentUser, kKey + "\\Zeta", "x", 1);
    write(Hive::CurrentUser, kKey + "\\Alpha", "x", 1);
    write(Hive::CurrentUser, kKey.toUpper() + "\\recent", "FILE1", "b.tlp");

    EXPECT_EQ(subkeys(Hive::CurrentUser, kKey), (QStringList{"Recent", "Zeta", "Alpha"}));
    EXPECT_EQ(read(Hive::CurrentUser, kKey + "\\RECENT", "file1", {}), QVariant("b.tlp"));
    EXPECT_EQ(valueNames(Hive::CurrentUser, kKey + "\\Recent"), QStringList{"File1"});
    EXPECT_TRUE(keyExists(Hive::CurrentUser, "software\\vorlenk"));
    EXPECT_FALSE(keyExists(Hive::LocalMachine, "software\\vorlenk"));
}

// Lookups go through each key's index of case-folded names: every spelling
// finds the key, before and after a reload, among many siblings, and after
// the key was deleted and made again under another spelling.
TEST_F(RegistryTest, KeysAreFoundInAnySpellingThroughTheIndex)
{
    struct Case {
        const char* created;
        const char* looked;
    };
    const Case cases[] = {
        {"CLSID\\{C0FFEE}\\InprocServer32", "clsid\\{c0ffee}\\INPROCSERVER32"},
        {"Ärger\\Straße", "äRGER\\STRAßE"},
        {"ΣΟΦΊΑ", "σοφία"},
        {"Lib7.Class77", "LIB7.class77"},
    };
    {
        SaveBatch batch;
        for (int i = 0; i < 3000; ++i) // siblings enough for the index to grow
            write(Hive::ClassesRoot, QStringLiteral("Lib%1.Class%2").arg(i % 40).arg(i), "", i);
        for (const Case& c : cases)
            ASSERT_TRUE(write(Hive::ClassesRoot, c.created, "v", c.created)) << c.created;
    }

    const auto expectFound = [&](const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(when, c.looked).toStdString());
            EXPECT_TRUE(keyExists(Hive::ClassesRoot, c.looked));
            EXPECT_EQ(read(Hive::ClassesRoot, c.looked, "V", {}), QVariant(QString(c.created)));
        }
        EXPECT_FALSE(keyExists(Hive::ClassesRoot, "Lib7.Class78"));
    };
    expectFound("written");
    reset();
    expectFound("reloaded");

    EXPECT_TRUE(deleteKey(Hive::ClassesRoot, "LIB7.CLASS77"));
    EXPECT_FALSE(keyExists(Hive::ClassesRoot, "Lib7.Class77"));
    ASSERT_TRUE(write(Hive::ClassesRoot, "lib7.class77\\Sub", "v", "again"));
    EXPECT_EQ(read(Hive::ClassesRoot, "LIB7.Class77\\sub", "v", {}), QVariant("again"));
    const QStringList roots = subkeys(Hive::ClassesRoot, "");
    EXPECT_EQ(roots.count(QStringLiteral("lib7.class77")), 1);
    EXPECT_FALSE(roots.contains(QStringLiteral("Lib7.Class77")));
    EXPECT_EQ(roots.last(), QStringLiteral("lib7.class77"));
}

// A file with two keys whose names differ only in case keeps the first.
TEST_F(RegistryTest, KeysDifferingOnlyInCaseInAFileAreReadOnce)
{
    ASSERT_TRUE(testsupport::writeFile(hiveFile(Hive::CurrentUser),
        "<registry><key name=\"Tools\"><value name=\"v\" type=\"text\">first</value></key>"
        "<key name=\"TOOLS\"><value name=\"v\" type=\"text\">second</value></key></registry>"));
    EXPECT_EQ(subkeys(Hive::CurrentUser, ""), QStringList{"Tools"});
    EXPECT_EQ(read(Hive::CurrentUser, "tools", "v", {}), QVariant("first"));
    EXPECT_TRUE(deleteKey(Hive::CurrentUser, "tOOLS"));
    EXPECT_TRUE(subkeys(Hive::CurrentUser, "").isEmpty());
    EXPECT_FALSE(keyExists(Hive::CurrentUser, "Tools"));
}

TEST_F(RegistryTest, DeleteKeyRemovesItsSubkeys)
{
    write(Hive::CurrentUser, kKey + "\\Positions\\Forms\\frmMain", "Left", 10);
    write(Hive::CurrentUser, kKey + "\\Positions\\Forms\\frmOther", "Left", 20);
    write(Hive::CurrentUser, kKey, "Keep", "yes");

    EXPECT_TRUE(deleteKey(Hive::CurrentUser, kKey + "\\Positions"));
    EXPECT_FALSE(deleteKey(Hive::CurrentUser, kKey + "\\Positions"));
    EXPECT_FALSE(deleteKey(Hive::CurrentUser, ""));
    reset();
    EXPECT_FALSE(keyExists(Hive::CurrentUser, kKey + "\\Positions\\Forms\\frmMain"));
    EXPECT_FALSE(keyExists(Hive::CurrentUser, kKey + "\\Positions"));
    EXPECT_EQ(read(Hive::CurrentUser, kKey, "Keep", {}), QVariant("yes"));

    EXPECT_TRUE(deleteValue(Hive::CurrentUser, kKey, "keep"));
    EXPECT_FALSE(valueExists(Hive::CurrentUser, kKey, "Keep"));
}

TEST_F(RegistryTest, HivesAreSeparateFilesInTheRedirectFolder)
{
    write(Hive::CurrentUser, "K", "v", "user");
    write(Hive::LocalMachine, "K", "v", "machine");
    write(Hive::ClassesRoot, "K", "v", "classes");
    for (Hive h : {Hive::CurrentUser, Hive::LocalMachine, Hive::ClassesRoot}) {
        EXPECT_TRUE(hiveFile(h).startsWith(m_dir.path()));
        EXPECT_TRUE(QFileInfo::exists(hiveFile(h)));
    }
    EXPECT_EQ(read(Hive::LocalMachine, "K", "v", {}), QVariant("machine"));
    EXPECT_EQ(hiveFromNumber(0x80000001), Hive::CurrentUser);
    EXPECT_EQ(hiveFromNumber(0x80000002), Hive::LocalMachine);
    EXPECT_EQ(hiveFromNumber(0x80000000), Hive::ClassesRoot);
    EXPECT_FALSE(hiveFromNumber(0x80000003).has_value());
}

TEST_F(RegistryTest, CorruptHiveIsReportedOnceReadAsEmptyAndKeptUntilAWrite)
{
    const QByteArray garbage = "<registry><key name=\"A\"><value name=\"x\" type=\"text\">1</val";
    ASSERT_TRUE(testsupport::writeFile(hiveFile(Hive::CurrentUser), garbage));

    EXPECT_FALSE(read(Hive::CurrentUser, "A", "x").has_value());
    EXPECT_FALSE(keyExists(Hive::CurrentUser, "A"));
    EXPECT_EQ(subkeys(Hive::CurrentUser, ""), QStringList{});
    EXPECT_EQ(m_reports.size(), 1);
    EXPECT_EQ(testsupport::readFile(hiveFile(Hive::CurrentUser)), garbage);

    EXPECT_TRUE(write(Hive::CurrentUser, "B", "y", "new"));
    reset();
    EXPECT_EQ(read(Hive::CurrentUser, "B", "y", {}), QVariant("new"));
    EXPECT_EQ(testsupport::readFile(hiveFile(Hive::CurrentUser) + ".corrupt"), garbage);
    EXPECT_EQ(m_reports.size(), 1);
}

static QByteArray hiveOfKeys(int keys, qint64 bytes = 0);

// Each damaged hive a write replaces is kept beside the earlier ones,
// whether it was damaged text or a file beyond the size bound.
TEST_F(RegistryTest, EachDamagedHiveIsKeptBesideTheEarlierOnes)
{
    const QString file = hiveFile(Hive::CurrentUser);
    const QList<QByteArray> damaged{"<registry><key name=\"A\"", hiveOfKeys(3, MaxHiveBytes + 1), "\x01\x02 binary",
                                    "<registry><key name=\"B\""};
    for (qsizetype i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        reset();
        ASSERT_TRUE(testsupport::writeFile(file, damaged.at(i)));
        EXPECT_FALSE(read(Hive::CurrentUser, "A", "x").has_value());
        EXPECT_TRUE(write(Hive::CurrentUser, "B", "y", QString::number(i)));
    }
    const QStringList kept{".corrupt", ".corrupt.2", ".corrupt.3", ".corrupt.4"};
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(testsupport::readFile(file + kept.at(i)), damaged.at(i)) << kept.at(i).toStdString();
    EXPECT_FALSE(QFileInfo::exists(file + ".corrupt.new"));
    reset();
    EXPECT_EQ(read(Hive::CurrentUser, "B", "y", {}), QVariant("3"));
}

// A well-formed hive of `keys` keys "K<n>", each with the value "v" = n,
// padded with blanks to `bytes` bytes when that is more.
static QByteArray hiveOfKeys(int keys, qint64 bytes)
{
    QByteArray hive = "<registry hive=\"HKCU\">";
    for (int i = 0; i < keys; ++i)
        hive += "<key name=\"K" + QByteArray::number(i) + "\"><value name=\"v\" type=\"text\">"
                + QByteArray::number(i) + "</value></key>";
    const QByteArray end = "</registry>";
    if (hive.size() + end.size() < bytes)
        hive += QByteArray(bytes - hive.size() - end.size(), ' ');
    return hive + end;
}

// A hive file beyond the bound is damaged, whatever it holds: it is not
// read, so a huge file costs no program that reads a setting its time; it
// is reported once and kept aside whole when the next write replaces it.
TEST_F(RegistryTest, AHiveBeyondItsSizeBoundIsDamagedAndKeptAsideAtTheNextWrite)
{
    const struct {
        const char* what;
        Hive where;
        QByteArray hive;
        bool readable;
    } cases[] = {
        {"at the bound", Hive::CurrentUser, hiveOfKeys(10, MaxHiveBytes), true},
        {"one byte beyond", Hive::CurrentUser, hiveOfKeys(10, MaxHiveBytes + 1), false},
        {"150000 keys", Hive::CurrentUser, hiveOfKeys(150000), false},
        // The class hive holds the machine's registered classes: thousands
        // of them pass the settings' bound, a runaway file not its own.
        {"classes beyond the settings' bound", Hive::ClassesRoot, hiveOfKeys(10, MaxHiveBytes + 1), true},
        {"classes beyond their own bound", Hive::ClassesRoot, hiveOfKeys(10, MaxClassesHiveBytes + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = hiveFile(c.where);
        reset();
        m_reports.clear();
        QFile::remove(file + ".corrupt");
        ASSERT_TRUE(testsupport::writeFile(file, c.hive));

        const qint64 cpuBefore = testsupport::threadCpuMilliseconds();
        const std::optional<QVariant> value = read(c.where, "K7", "v");
        const qint64 cpu = testsupport::threadCpuMilliseconds() - cpuBefore;
        EXPECT_EQ(value, c.readable ? std::optional<QVariant>(QString("7")) : std::nullopt);
        EXPECT_EQ(m_reports.size(), c.readable ? 0 : 1);
        if (c.readable)
            continue;
        EXPECT_LT(cpu, 500) << "an oversized hive is not read";
        EXPECT_FALSE(keyExists(c.where, "K8"));
        EXPECT_EQ(m_reports.size(), 1) << "reported once";
        EXPECT_EQ(testsupport::readFile(file), c.hive) << "left alone until a write";

        EXPECT_TRUE(write(c.where, "B", "y", "new"));
        EXPECT_EQ(testsupport::readFile(file + ".corrupt"), c.hive);
        reset();
        EXPECT_EQ(read(c.where, "B", "y", {}), QVariant("new"));
        EXPECT_FALSE(keyExists(c.where, "K7"));
        EXPECT_EQ(m_reports.size(), 1);
    }
}

// A hive of `bytes` at most whose key "Many" holds as many values as fit,
// named "V0", "V1" ... and typed text (the type left out), int16 and int32
// in turn.
static QByteArray hiveOfValues(qint64 bytes, int* count)
{
    static const char* const types[] = {"", " type=\"int16\"", " type=\"int32\""};
    QByteArray hive = "<registry><key name=\"Many\">";
    const QByteArray end = "</key></registry>";
    *count = 0;
    for (;;) {
        const QByteArray n = QByteArray::number(*count);
        const QByteArray value = "<value name=\"V" + n + "\"" + types[*count % 3] + ">" + n + "</value>";
        if (hive.size() + value.size() + end.size() > bytes)
            return hive + end;
        hive += value;
        ++*count;
    }
}

// A key may hold tens of thousands of values in a hive within its bound:
// reading them costs each value once, so a full hive stalls no start, and
// every value is found by its name in any spelling, in the order written.
TEST_F(RegistryTest, AKeyOfManyValuesLoadsInTimeAndFindsEachByName)
{
    const struct {
        const char* what;
        Hive where;
        qint64 bytes;
        qint64 cpuLimitMs;
    } cases[] = {
        {"settings hive at its bound", Hive::CurrentUser, MaxHiveBytes, 1500},
        {"machine hive at its bound", Hive::LocalMachine, MaxHiveBytes, 1500},
        {"class hive of 2 MiB", Hive::ClassesRoot, 2 * MaxHiveBytes, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        int count = 0;
        ASSERT_TRUE(testsupport::writeFile(hiveFile(c.where), hiveOfValues(c.bytes, &count)));
        ASSERT_GT(count, 25000);

        const qint64 cpuBefore = testsupport::threadCpuMilliseconds();
        const std::optional<QVariant> last = read(c.where, "many", QStringLiteral("v%1").arg(count - 1));
        const qint64 cpu = testsupport::threadCpuMilliseconds() - cpuBefore;
        std::cout << "[ info ] " << c.what << ": " << count << " values read in " << cpu << " ms CPU" << std::endl;
        EXPECT_LT(cpu, c.cpuLimitMs) << count << " values";
        EXPECT_TRUE(last.has_value());

        EXPECT_EQ(read(c.where, "Many", "v0", {}), QVariant(QString("0")));
        EXPECT_EQ(read(c.where, "Many", "v1", {}), QVariant::fromValue<qint16>(1));
        EXPECT_EQ(read(c.where, "Many", "V2", {}), QVariant::fromValue<qint32>(2));
        EXPECT_FALSE(valueExists(c.where, "Many", QStringLiteral("V%1").arg(count)));
        const QStringList names = valueNames(c.where, "Many");
        ASSERT_EQ(names.size(), count);
        EXPECT_EQ(names.first(), "V0");
        EXPECT_EQ(names.last(), QStringLiteral("V%1").arg(count - 1));
    }
}

// The index follows every change: a value deleted in the middle is gone
// under each spelling, the others keep their place, and one written again
// comes last, in the spelling of its new writing.
TEST_F(RegistryTest, ValuesDeletedAndWrittenAgainKeepTheIndexAndTheOrder)
{
    ASSERT_TRUE(testsupport::writeFile(hiveFile(Hive::CurrentUser),
        "<registry><key name=\"K\"><value name=\"A\" type=\"text\">a</value>"
        "<value name=\"Straße\" type=\"text\">b</value><value name=\"STRASSE\" type=\"text\">c</value>"
        "<value name=\"b\" type=\"text\">first</value><value name=\"B\" type=\"text\">second</value>"
        "<value name=\"C\" type=\"int16\">3</value></key></registry>"));
    EXPECT_EQ(valueNames(Hive::CurrentUser, "K"), (QStringList{"A", "Straße", "STRASSE", "b", "C"}));
    EXPECT_EQ(read(Hive::CurrentUser, "K", "B", {}), QVariant("first"));
    EXPECT_EQ(read(Hive::CurrentUser, "K", "STRAßE", {}), QVariant("b"));

    EXPECT_TRUE(deleteValue(Hive::CurrentUser, "K", "straSSE"));
    EXPECT_FALSE(deleteValue(Hive::CurrentUser, "K", "STRASSE"));
    EXPECT_TRUE(deleteValue(Hive::CurrentUser, "K", "B"));
    EXPECT_EQ(read(Hive::CurrentUser, "K", "c", {}), QVariant::fromValue<qint16>(3));
    ASSERT_TRUE(write(Hive::CurrentUser, "K", "B", "again"));
    const QStringList expected{"A", "Straße", "C", "B"};
    EXPECT_EQ(valueNames(Hive::CurrentUser, "K"), expected);
    reset();
    EXPECT_EQ(valueNames(Hive::CurrentUser, "K"), expected);
    EXPECT_EQ(read(Hive::CurrentUser, "K", "b", {}), QVariant("again"));
    EXPECT_EQ(read(Hive::CurrentUser, "K", "a", {}), QVariant("a"));
}

// Nor is a hive written beyond the bound: it could not be read again.
TEST_F(RegistryTest, AWriteThatWouldPassTheSizeBoundIsRefused)
{
    ASSERT_TRUE(write(Hive::CurrentUser, "K", "small", "kept"));
    const QByteArray before = testsupport::readFile(hiveFile(Hive::CurrentUser));
    EXPECT_FALSE(write(Hive::CurrentUser, "K", "huge", QString(MaxHiveBytes, QLatin1Char('x'))));
    EXPECT_EQ(m_reports.size(), 1);
    EXPECT_EQ(testsupport::readFile(hiveFile(Hive::CurrentUser)), before);
    reset();
    EXPECT_EQ(read(Hive::CurrentUser, "K", "small", {}), QVariant("kept"));
    EXPECT_FALSE(valueExists(Hive::CurrentUser, "K", "huge"));
}

TEST_F(RegistryTest, ChangesByAnotherWriterAreSeen)
{
    write(Hive::CurrentUser, "K", "v", "first");
    EXPECT_EQ(read(Hive::CurrentUser, "K", "v", {}), QVariant("first"));
    // Another process rewrites the file (different size, so the change is seen
    // even within the file system's time resolution).
    ASSERT_TRUE(testsupport::writeFile(hiveFile(Hive::CurrentUser),
        "<registry><key name=\"K\"><value name=\"v\" type=\"text\">second, longer</value></key></registry>"));
    EXPECT_EQ(read(Hive::CurrentUser, "K", "v", {}), QVariant("second, longer"));
}

// Keys and values another process writes are seen at the next call, also
// by a process that has the hive in memory and holds a batch without changes.
TEST_F(RegistryTest, KeysAnotherProcessWritesAreSeenAtTheNextCall)
{
    const auto runWriter = [](const QString& key) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        writer.start(REGISTRY_TEST_WRITER, {key, "n", "2"});
        ASSERT_TRUE(writer.waitForFinished(60000));
        EXPECT_EQ(writer.exitCode(), 0);
    };
    ASSERT_TRUE(write(Hive::CurrentUser, "Mine", "v", "x"));
    EXPECT_FALSE(keyExists(Hive::CurrentUser, "Theirs"));

    runWriter("Theirs\\Inner");
    EXPECT_TRUE(keyExists(Hive::CurrentUser, "THEIRS\\inner"));
    EXPECT_EQ(subkeys(Hive::CurrentUser, ""), (QStringList{"Mine", "Theirs"}));
    EXPECT_EQ(read(Hive::CurrentUser, "theirs\\INNER", "N1", {}), QVariant::fromValue<qint32>(1));

    SaveBatch batch;
    EXPECT_FALSE(keyExists(Hive::CurrentUser, "Later"));
    runWriter("Later");
    EXPECT_EQ(read(Hive::CurrentUser, "later", "n0", {}), QVariant::fromValue<qint32>(0));
    EXPECT_EQ(subkeys(Hive::CurrentUser, ""), (QStringList{"Mine", "Theirs", "Later"}));
    EXPECT_TRUE(m_reports.isEmpty());
}

TEST_F(RegistryTest, UnwritableFolderFailsAndIsReported)
{
    // A folder below a plain file can never be created, whatever our rights.
    const QString blocker = m_dir.path() + "/blocker";
    ASSERT_TRUE(testsupport::writeFile(blocker, "x"));
    qputenv("TABULON_REGISTRY_DIR", (blocker + "/registry").toUtf8());
    reset();
    EXPECT_FALSE(write(Hive::CurrentUser, "K", "v", "value"));
    EXPECT_FALSE(m_reports.isEmpty());
    EXPECT_EQ(testsupport::readFile(blocker), QByteArray("x"));
}

TEST_F(RegistryTest, KeysNestedTooDeeplyMakeADamagedHive)
{
    struct Case {
        int levels;
        bool readable;
    };
    const Case cases[] = {{256, true}, {257, false}, {20000, false}, {200000, false}};
    const QString file = hiveFile(Hive::CurrentUser);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        reset();
        m_reports.clear();
        QFile::remove(file + ".corrupt");
        const QByteArray hive = nestedHive(c.levels);
        ASSERT_TRUE(testsupport::writeFile(file, hive));

        std::optional<QVariant> value;
        bool top = false;
        onSmallStack([&] {
            value = read(Hive::CurrentUser, nestedKey(c.levels), "v");
            top = keyExists(Hive::CurrentUser, "k");
        });
        EXPECT_EQ(value, c.readable ? std::optional<QVariant>(QString("deep")) : std::nullopt);
        EXPECT_EQ(top, c.readable);
        EXPECT_EQ(m_reports.size(), c.readable ? 0 : 1);
        if (c.readable)
            continue;

        bool written = false;
        onSmallStack([&] { written = write(Hive::CurrentUser, "B", "y", "new"); });
        EXPECT_TRUE(written);
        EXPECT_EQ(m_reports.size(), 1);
        EXPECT_EQ(testsupport::readFile(file + ".corrupt"), hive);
        reset();
        EXPECT_EQ(read(Hive::CurrentUser, "B", "y", {}), QVariant("new"));
    }
}

TEST_F(RegistryTest, KeysAreNotCreatedDeeperThanAHiveCanBeRead)
{
    struct Case {
        int levels;
        bool accepted;
    };
    const Case cases[] = {{256, true}, {257, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        m_reports.clear();
        EXPECT_EQ(write(Hive::CurrentUser, nestedKey(c.levels) + "\\", "v", "deep"), c.accepted);
        EXPECT_EQ(m_reports.size(), c.accepted ? 0 : 1);
        reset();
        EXPECT_EQ(valueExists(Hive::CurrentUser, nestedKey(c.levels), "v"), c.accepted);
        EXPECT_EQ(m_reports.size(), c.accepted ? 0 : 1); // the file stays readable
    }
}

TEST_F(RegistryTest, WritesThatCannotBeKeptReportFailure)
{
    struct Case {
        const char* what;
        std::function<void(const QString& file)> spoil;
    };
    const Case cases[] = {
        {"the hive cannot be locked",
            [](const QString& file) {
                QFile::remove(file + ".lock");
                QDir().mkpath(file + ".lock");
            }},
        {"a damaged hive cannot be kept aside",
            [](const QString& file) {
                testsupport::writeFile(file, "<registry><key");
                QDir().mkpath(file + ".corrupt");
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        qputenv("TABULON_REGISTRY_DIR", dir.path().toUtf8());
        reset();
        ASSERT_TRUE(write(Hive::CurrentUser, "K", "old", "kept"));
        const QString file = hiveFile(Hive::CurrentUser);
        c.spoil(file);
        const QByteArray before = testsupport::readFile(file);
        m_reports.clear();

        EXPECT_FALSE(write(Hive::CurrentUser, "K", "new", "lost"));
        EXPECT_FALSE(m_reports.isEmpty());
        EXPECT_EQ(testsupport::readFile(file), before);
        EXPECT_FALSE(valueExists(Hive::CurrentUser, "K", "new"));
    }
}

TEST_F(RegistryTest, TwoProcessesWritingOneHiveKeepAllTheirValues)
{
    constexpr int count = 300;
    const QStringList prefixes = {"first", "second"};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString& prefix : prefixes) {
        auto& writer = writers.emplace_back(std::make_unique<QProcess>());
        writer->setProcessChannelMode(QProcess::ForwardedChannels);
        writer->start(REGISTRY_TEST_WRITER, {"Shared", prefix, QString::number(count)});
    }
    for (const auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0); // every write succeeded
    }

    reset();
    QStringList lost;
    for (const QString& prefix : prefixes)
        for (int i = 0; i < count; ++i)
            if (read(Hive::CurrentUser, "Shared", prefix + QString::number(i), {}) != QVariant::fromValue<qint32>(i))
                lost << prefix + QString::number(i);
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " lost, such as " << lost.value(0).toStdString();
    EXPECT_EQ(valueNames(Hive::CurrentUser, "Shared").size(), prefixes.size() * count);
}

// Inside a batch every write is read back at once, but the file is written
// only when the outermost batch ends.
TEST_F(RegistryTest, BatchWritesTheFileOnceAtItsEnd)
{
    ASSERT_TRUE(write(Hive::CurrentUser, "K", "before", "1"));
    const QByteArray atStart = testsupport::readFile(hiveFile(Hive::CurrentUser));
    {
        SaveBatch outer;
        EXPECT_TRUE(write(Hive::CurrentUser, "K", "a", "x"));
        {
            SaveBatch inner;
            EXPECT_TRUE(write(Hive::CurrentUser, "K\\Sub", "b", 2));
            EXPECT_TRUE(deleteValue(Hive::CurrentUser, "K", "before"));
        }
        EXPECT_EQ(read(Hive::CurrentUser, "K", "a", {}), QVariant("x"));
        EXPECT_EQ(read(Hive::CurrentUser, "K\\Sub", "b", {}), QVariant::fromValue<qint32>(2));
        EXPECT_FALSE(valueExists(Hive::CurrentUser, "K", "before"));
        EXPECT_EQ(testsupport::readFile(hiveFile(Hive::CurrentUser)), atStart);
    }
    reset(); // read from the file again
    EXPECT_EQ(read(Hive::CurrentUser, "K", "a", {}), QVariant("x"));
    EXPECT_EQ(read(Hive::CurrentUser, "K\\Sub", "b", {}), QVariant::fromValue<qint32>(2));
    EXPECT_FALSE(valueExists(Hive::CurrentUser, "K", "before"));
    EXPECT_TRUE(m_reports.isEmpty());
}

// Writes that leave the stored values as they were do not touch the file:
// the same value again, or a key deleted and written again as it was. A
// marker comment that only the file has shows whether it was rewritten.
TEST_F(RegistryTest, UnchangedValuesLeaveTheFileAlone)
{
    ASSERT_TRUE(write(Hive::CurrentUser, "Recent", "1", "a.tlp"));
    ASSERT_TRUE(write(Hive::CurrentUser, "Recent", "", QVariant::fromValue<qint16>(1)));
    const QString file = hiveFile(Hive::CurrentUser);
    const QByteArray marked = testsupport::readFile(file) + "<!-- marker -->\n";
    ASSERT_TRUE(testsupport::writeFile(file, marked));

    EXPECT_TRUE(write(Hive::CurrentUser, "Recent", "1", "a.tlp"));
    EXPECT_TRUE(write(Hive::CurrentUser, "recent", "", QVariant::fromValue<qint16>(1)));
    EXPECT_EQ(testsupport::readFile(file), marked);
    {
        SaveBatch batch;
        EXPECT_TRUE(deleteKey(Hive::CurrentUser, "Recent"));
        EXPECT_TRUE(write(Hive::CurrentUser, "Recent", "1", "a.tlp"));
        EXPECT_TRUE(write(Hive::CurrentUser, "Recent", "", QVariant::fromValue<qint16>(1)));
    }
    EXPECT_EQ(testsupport::readFile(file), marked);

    // Another type is another value.
    EXPECT_TRUE(write(Hive::CurrentUser, "Recent", "", QVariant::fromValue<qint32>(1)));
    EXPECT_NE(testsupport::readFile(file), marked);
    reset();
    EXPECT_EQ(valueType(Hive::CurrentUser, "Recent", ""), ValueType::Int32);
}

// A batch whose file cannot be written reports it when the batch ends.
TEST_F(RegistryTest, BatchThatCannotWriteReportsAtItsEnd)
{
    const QString blocker = m_dir.path() + "/blocker";
    ASSERT_TRUE(testsupport::writeFile(blocker, "x"));
    qputenv("TABULON_REGISTRY_DIR", (blocker + "/registry").toUtf8());
    reset();
    {
        SaveBatch batch;
        EXPECT_TRUE(write(Hive::CurrentUser, "K", "v", "value"));
        EXPECT_TRUE(m_reports.isEmpty());
    }
    EXPECT_FALSE(m_reports.isEmpty());
    EXPECT_EQ(testsupport::readFile(blocker), QByteArray("x"));
}

// A batch's end applies its changes to what the file holds then: values
// another process wrote while the batch ran are kept.
TEST_F(RegistryTest, BatchKeepsWhatAnotherProcessWroteMeanwhile)
{
    ASSERT_TRUE(write(Hive::CurrentUser, "Shared", "mine", "old"));
    {
        SaveBatch batch;
        EXPECT_TRUE(write(Hive::CurrentUser, "Shared", "mine", "new"));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        writer.start(REGISTRY_TEST_WRITER, {"Shared", "other", "5"});
        ASSERT_TRUE(writer.waitForFinished(60000));
        EXPECT_EQ(writer.exitCode(), 0);
    }
    reset();
    EXPECT_EQ(read(Hive::CurrentUser, "Shared", "mine", {}), QVariant("new"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read(Hive::CurrentUser, "Shared", "other" + QString::number(i), {}), QVariant::fromValue<qint32>(i));
    EXPECT_TRUE(m_reports.isEmpty());
}

// The lock beside a hive that is no file (a named pipe the program may
// only read, one it may write, a folder) fails the write at once with a
// report and is left as it is; the hive keeps its values. Watched far above
// the quiet figure.
TEST_F(RegistryTest, AHiveLockThatIsNoFileFailsTheWriteAtOnce)
{
    const testsupport::Deadline deadline(60, "a hive lock that is no file");
    ASSERT_TRUE(write(Hive::CurrentUser, "K", "v", "user"));
    const QByteArray lock = QFile::encodeName(hiveFile(Hive::CurrentUser) + ".lock");
    const struct {
        const char* what;
        bool (*make)(const QByteArray& name);
    } cases[] = {
        {"a named pipe to read only", [](const QByteArray& name) { return ::mkfifo(name.constData(), 0400) == 0; }},
        {"a named pipe", [](const QByteArray& name) { return ::mkfifo(name.constData(), 0600) == 0; }},
        {"a folder", [](const QByteArray& name) { return ::mkdir(name.constData(), 0700) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(lock.constData());
        ::rmdir(lock.constData());
        ASSERT_TRUE(c.make(lock));
        m_reports.clear();
        EXPECT_FALSE(write(Hive::CurrentUser, "K", "v", "other"));
        EXPECT_FALSE(m_reports.isEmpty());
        struct stat kind {};
        ASSERT_EQ(::lstat(lock.constData(), &kind), 0);
        EXPECT_FALSE(S_ISREG(kind.st_mode)) << "replaced by a file";
        reset();
        EXPECT_EQ(read(Hive::CurrentUser, "K", "v", {}), QVariant(QStringLiteral("user")));
    }
    ::unlink(lock.constData());
    ::rmdir(lock.constData());
}

// A hive that is no file (a named pipe, with or without a writer, a link to
// an endless device) is never waited for nor read without end: it reads as
// empty at once, is reported, and a write fails and leaves it. Watched far
// above the quiet figure.
TEST_F(RegistryTest, AHiveThatIsNoFileIsReportedAndNeverWaitedFor)
{
    const testsupport::Deadline deadline(60, "a hive that is no file");
    write(Hive::CurrentUser, "K", "v", "user"); // the folder is made
    const QByteArray name = QFile::encodeName(hiveFile(Hive::CurrentUser));
    const struct {
        const char* what;
        bool (*make)(const QByteArray& name);
    } cases[] = {
        {"a named pipe", [](const QByteArray& name) { return ::mkfifo(name.constData(), 0600) == 0; }},
        {"a link to an endless device", [](const QByteArray& name) { return ::symlink("/dev/zero", name.constData()) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::unlink(name.constData()), 0);
        ASSERT_TRUE(c.make(name));
        const int writer = ::open(name.constData(), O_RDWR | O_NONBLOCK); // holds a pipe open, sends nothing
        reset();
        m_reports.clear();
        EXPECT_FALSE(read(Hive::CurrentUser, "K", "v").has_value());
        EXPECT_FALSE(m_reports.isEmpty());
        EXPECT_FALSE(write(Hive::CurrentUser, "K", "w", "x"));
        if (writer >= 0)
            ::close(writer);
        struct stat kind {};
        ASSERT_EQ(::lstat(name.constData(), &kind), 0);
        EXPECT_FALSE(S_ISREG(kind.st_mode)) << "replaced by a file";
    }
}
