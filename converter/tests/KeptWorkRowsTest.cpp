// The work rows kept in memory for a run change nothing a conversion
// leaves: every fixture report gives the same files, byte for byte, and
// the same messages as with its rows stored in the work database's file
// (an archive's entry times aside).

#include "converter/tests/ConversionFixture.h"

#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>

using namespace convtest;

namespace {

// A ".tlz" holds the time each entry was written (to two seconds): two
// conversions a moment apart differ only there. The times of the local and
// the central headers are cleared, at every place their marks stand.
QByteArray withoutEntryTimes(QByteArray bytes)
{
    const auto clearAfter = [&bytes](const QByteArray& mark, qsizetype timeAt) {
        for (qsizetype at = bytes.indexOf(mark); at >= 0 && at + timeAt + 4 <= bytes.size(); at = bytes.indexOf(mark, at + 1))
            std::fill_n(bytes.begin() + at + timeAt, 4, '\0');
    };
    clearAfter(QByteArray("PK\x03\x04", 4), 10);
    clearAfter(QByteArray("PK\x01\x02", 4), 12);
    return bytes;
}

// Every file below a folder, by its path inside it, with its bytes.
std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = testsupport::readFile(path);
        files[QDir(folder).relativeFilePath(path)] = path.endsWith(QLatin1String(".tlz")) ? withoutEntryTimes(bytes) : bytes;
    }
    return files;
}

// What one conversion leaves: its files, its messages and its dialogs.
struct ConversionResult {
    std::map<QString, QByteArray> files;
    QStringList messages;
    QStringList dialogs;
};

// Converts a report of a source into an empty folder "out" with a fresh
// work database that keeps its rows in memory or stores them in its file.
ConversionResult convertWith(bool keptRows, const QString& sourcePath, const QString& report, const QString& out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scope(&dialogs);
    std::shared_ptr<dao::Database> workDb;
    if (keptRows) {
        workDb = converter::OpenWorkDatabase();
    } else {
        const QString copy = converter::CopyWorkDatabase();
        workDb = dao::DBEngine().CreateWorkspace(QStringLiteral("#W#"), QStringLiteral("Admin"), QString())->OpenDatabase(copy);
    }
    ConversionResult result;
    MessageOwner owner;
    {
        OtherDatabase source(sourcePath);
        Start::ConversionRun run;
        try {
            Start::ConvertReport(owner, run, source.access, *source.open(report), *workDb, sourcePath, QString(),
                                 QStringLiteral("Admin"), QString(), out);
        } catch (const vb::Error& e) {
            result.messages << QStringLiteral("raised %1: %2").arg(e.number()).arg(e.description());
        }
    }
    const QString workName = workDb->Name();
    converter::CloseWorkDatabase(workDb);
    result.files = filesBelow(out);
    // The work database's name differs from copy to copy.
    for (const QString& line : owner.lines)
        result.messages << QString(line).replace(workName, QStringLiteral("<work>"));
    for (const auto& call : dialogs.calls)
        result.dialogs << call.kind + QLatin1Char(' ') + call.args.value(1).toString();
    return result;
}

} // namespace

TEST(KeptWorkRows, EveryFixtureReportConvertsAsWithItsRowsInTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("Ziel"));
    const QString sources[] = {sourceDatabase(), fixtures() + "/beside", fixtures() + "/single/Einzeln.txt",
                               fixtures() + "/unattended", fixtures() + "/broken", fixtures() + "/refused"};
    int reports = 0, filesCompared = 0;
    for (const QString& source : sources) {
        const dao::Container container = dao::DBEngine()
                                             .CreateWorkspace(QStringLiteral("#S#"), QStringLiteral("Admin"), QString())
                                             ->OpenDatabase(source)
                                             ->Containers(QStringLiteral("Reports"));
        for (int i = 0; i < container.Documents.Count(); ++i) {
            const QString report = container.Documents(i).Name;
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(source, report).toStdString());
            const ConversionResult kept = convertWith(true, source, report, out);
            const ConversionResult stored = convertWith(false, source, report, out);
            EXPECT_EQ(kept.messages, stored.messages);
            EXPECT_EQ(kept.dialogs, stored.dialogs);
            ASSERT_EQ(kept.files.size(), stored.files.size());
            for (const auto& [name, bytes] : stored.files) {
                const auto it = kept.files.find(name);
                ASSERT_TRUE(it != kept.files.end()) << name.toStdString();
                EXPECT_TRUE(it->second == bytes) << name.toStdString();
                ++filesCompared;
            }
            ++reports;
        }
    }
    // Every source gave its reports, and they wrote what is compared.
    EXPECT_GE(reports, 20);
    EXPECT_GE(filesCompared, 15);
}
