// The print settings beside an export: the ".json" of version-control
// tools read into PrtMip and DEVMODE, what cannot be read named, and a
// folder's exports, their settings and the further exports of one name.

#include "common/access/AccessApplication.h"
#include "common/access/PrintSettings.h"
#include "common/access/ReportSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace msaccess;

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";

qint32 mipItem(const QByteArray& mip, int index)
{
    return qFromLittleEndian<qint32>(mip.constData() + 4 * index);
}

qint16 devItem(const QByteArray& devMode, int offset)
{
    return qFromLittleEndian<qint16>(devMode.constData() + offset);
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QByteArray kExport = "Version =20\r\nBegin Report\r\n    Width =5000\r\nEnd\r\n";

} // namespace

// Each field as Access holds it: inches as twips, names as the printer's
// codes; left-out fields keep what was there, wrong ones are named.
TEST(PrintSettings, FieldsBecomePrtMipAndDevMode)
{
    const struct {
        const char* json;
        std::vector<std::pair<int, qint32>> mip; // index -> value
        int orientation;                          // 0: no DEVMODE made
        int paper;
        int width, length;
        const char* problem; // part of it, "" for none
    } cases[] = {
        {R"({"Items": {"Printer": {"Orientation": "Portrait", "PaperSize": "Letter"}, "Margins": {"LeftMargin": 0.25,
            "TopMargin": 0.2535, "RightMargin": 1, "BotMargin": 0.5, "DataOnly": true, "Width": 2.5, "Height": 1,
            "DefaultSize": false, "Columns": 3, "ColumnSpacing": 0.1, "RowSpacing": 0, "ItemLayout": "Vertical Columns"}}})",
         {{0, 360}, {1, 365}, {2, 1440}, {3, 720}, {4, 1}, {5, 3600}, {6, 1440}, {7, 0}, {8, 3}, {9, 144}, {10, 0},
          {11, 1954}, {12, 1}},
         1, 1, 0, 0, ""},
        {R"({"Items": {"Printer": {"Orientation": "Landscape", "PaperSize": "A4"}}})", {{0, 1440}, {11, 1953}}, 2, 9, 0,
         0, ""},
        {R"({"Items": {"Printer": {"PaperSize": "User", "PaperWidth": 1000, "PaperLength": 1500}}})", {}, 1, 256, 1000,
         1500, ""},
        {R"({"Items": {"Printer": {"PaperSize": "Envelope #10", "Orientation": 2}}})", {}, 2, 20, 0, 0, ""},
        // Papers without a name: A6, and one of a printer driver.
        {R"({"Items": {"Printer": {"PaperSize": 70}}})", {}, 1, 70, 0, 0, ""},
        {R"({"Items": {"Printer": {"PaperSize": 261, "Orientation": "Landscape"}}})", {}, 2, 261, 0, 0, ""},
        {R"({"Items": {"Printer": {"PaperSize": 0.5, "Orientation": "Landscape"}}})", {}, 2, 9, 0, 0,
         "\"PaperSize\" has the value 0.5"},
        {R"({"Items": {"Margins": {"LeftMargin": "0.5", "TopMargin": null}}})", {{0, 720}, {1, 1440}}, 0, 0, 0, 0, ""},
        {R"({"Items": {"Printer": {"PaperSize": "Foolscap", "Orientation": "Sideways"}, "Margins": {"LeftMargin": 900}}})",
         {{0, 1440}}, 0, 0, 0, 0, "\"PaperSize\" has the value \"Foolscap\""},
        {R"({"Items": {"Margins": {"Columns": 0, "ItemLayout": "Spiral"}}})", {{8, 1}, {11, 1953}}, 0, 0, 0, 0,
         "\"Columns\" has the value 0"},
        {R"({"Items": {"Device": {}}})", {{0, 1440}}, 0, 0, 0, 0, "neither \"Printer\" nor \"Margins\""},
        {R"({"Info": {}})", {{0, 1440}}, 0, 0, 0, 0, "no \"Items\""},
        {R"({"Items": {"Printer": )", {{0, 1440}}, 0, 0, 0, 0, "no JSON text"},
    };
    for (const auto& c : cases) {
        for (const bool bom : {true, false}) {
            const PrintSettingsReading reading = readPrintSettings((bom ? kBom : QByteArray()) + QByteArray(c.json));
            if (*c.problem)
                EXPECT_TRUE(reading.problem.contains(QLatin1String(c.problem))) << c.json << ": " << reading.problem.toStdString();
            else
                EXPECT_TRUE(reading.problem.isEmpty()) << c.json << ": " << reading.problem.toStdString();
            const QByteArray mip = applyPrintLayout(reading.settings, QByteArray());
            ASSERT_EQ(mip.size(), 56);
            for (const auto& [index, value] : c.mip)
                EXPECT_EQ(mipItem(mip, index), value) << c.json << " item " << index;
            const QByteArray dev = applyPrinterSettings(reading.settings, QByteArray());
            if (!c.orientation) {
                EXPECT_TRUE(dev.isEmpty()) << c.json;
                continue;
            }
            ASSERT_GE(dev.size(), 128) << c.json;
            EXPECT_EQ(devItem(dev, 44), c.orientation) << c.json;
            EXPECT_EQ(devItem(dev, 46), c.paper) << c.json;
            EXPECT_EQ(devItem(dev, 50), c.width) << c.json;
            EXPECT_EQ(devItem(dev, 48), c.length) << c.json;
        }
    }
}

// A DEVMODE of the export keeps what the settings do not give.
TEST(PrintSettings, AnExportsDevModeKeepsItsOtherFields)
{
    QByteArray devMode(156, '\0');
    qToLittleEndian<qint16>(1, devMode.data() + 44);
    qToLittleEndian<qint16>(9, devMode.data() + 46);
    qToLittleEndian<qint16>(2, devMode.data() + 62); // two-sided
    const PrintSettingsReading reading = readPrintSettings(R"({"Items": {"Printer": {"Orientation": "Landscape"}}})");
    const QByteArray changed = applyPrinterSettings(reading.settings, devMode);
    EXPECT_EQ(devItem(changed, 44), 2);
    EXPECT_EQ(devItem(changed, 46), 9);
    EXPECT_EQ(devItem(changed, 62), 2);
}

// In a folder the ".json" beside an export is its report's; the model
// holds the settings, the folder does not list the file as another one.
// Further exports of a name are left out, the first by file name read.
TEST(PrintSettings, AFoldersJsonBelongsToTheReportBesideIt)
{
    QTemporaryDir dir;
    const QString reports = dir.filePath("Db.accdb.src/reports/");
    ASSERT_TRUE(QDir().mkpath(reports));
    ASSERT_TRUE(write(reports + "Quer.bas", kBom + kExport));
    ASSERT_TRUE(write(reports + "Quer.json", kBom + R"({"Items": {"Printer": {"Orientation": "Landscape"},
        "Margins": {"LeftMargin": 0.5}}})"));
    ASSERT_TRUE(write(reports + "Zwei.bas", kExport));
    ASSERT_TRUE(write(reports + "Zwei.txt", kExport));
    ASSERT_TRUE(write(reports + "Zwei.report", kExport));
    ASSERT_TRUE(write(reports + "Kaputt.bas", kExport));
    ASSERT_TRUE(write(reports + "Kaputt.json", "{"));
    ASSERT_TRUE(write(reports + "Allein.json", "{}"));

    const std::shared_ptr<ReportSource> source = ReportSource::open(dir.filePath("Db.accdb.src"));
    QStringList names;
    for (const ReportEntry& r : source->reports())
        names << r.name;
    EXPECT_EQ(names, (QStringList{"Kaputt", "Quer", "Zwei"}));
    EXPECT_EQ(source->otherFiles(), QStringList{reports + "Allein.json"});
    const ReportEntry* two = source->find("Zwei");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->path, reports + "Zwei.bas");
    EXPECT_EQ(two->leftOut, (QStringList{reports + "Zwei.report", reports + "Zwei.txt"}));
    EXPECT_TRUE(two->printSettings.isEmpty());

    dao::DBEngine engine;
    AccessApplication app(engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(dir.filePath("Db.accdb.src")));
    app.DoCmd().OpenReport("Quer", acViewDesign);
    const std::shared_ptr<Report> wide = app.Reports("Quer");
    EXPECT_EQ(mipItem(wide->PrtMip().toByteArray(), 0), 720);
    EXPECT_EQ(mipItem(wide->PrtMip().toByteArray(), 1), 1440);
    EXPECT_EQ(devItem(wide->PrtDevMode().toByteArray(), 44), 2);
    EXPECT_TRUE(wide->PrintSettingsProblem().isEmpty());
    EXPECT_EQ(wide->PrintSettingsPath(), reports + "Quer.json");
    app.DoCmd().OpenReport("Kaputt", acViewDesign);
    EXPECT_FALSE(app.Reports("Kaputt")->PrintSettingsProblem().isEmpty());
    EXPECT_EQ(mipItem(app.Reports("Kaputt")->PrtMip().toByteArray(), 0), 1440);

    // A single export takes the settings beside it.
    const std::shared_ptr<ReportSource> single = ReportSource::open(reports + "Quer.bas");
    ASSERT_EQ(single->reports().size(), 1);
    EXPECT_EQ(single->reports().first().printSettings, reports + "Quer.json");
}
