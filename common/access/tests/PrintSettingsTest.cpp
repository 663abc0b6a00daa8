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
#include <sys/stat.h>

#include <array>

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
    // Settings of no export's name are listed as settings no report reads.
    EXPECT_EQ(source->otherFiles(), QStringList());
    EXPECT_EQ(source->unreadSettings(), QStringList{reports + "Allein.json"});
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
    ASSERT_EQ(wide->PrintSettingsFiles().size(), 1u);
    EXPECT_TRUE(wide->PrintSettingsFiles().front().problem.isEmpty());
    EXPECT_EQ(wide->PrintSettingsFiles().front().path, reports + "Quer.json");
    app.DoCmd().OpenReport("Kaputt", acViewDesign);
    ASSERT_EQ(app.Reports("Kaputt")->PrintSettingsFiles().size(), 1u);
    EXPECT_FALSE(app.Reports("Kaputt")->PrintSettingsFiles().front().problem.isEmpty());
    EXPECT_EQ(mipItem(app.Reports("Kaputt")->PrtMip().toByteArray(), 0), 1440);

    // A single export takes the settings beside it.
    const std::shared_ptr<ReportSource> single = ReportSource::open(reports + "Quer.bas");
    ASSERT_EQ(single->reports().size(), 1);
    EXPECT_EQ(single->reports().first().printSettings, reports + "Quer.json");
}

// The five lines of a ".pv" (orientation, paper code, paper length and
// width, scale), LF or CR LF, read into the DEVMODE; lines missing, lines
// beyond the fifth and values that are no setting are named, what could be
// read is taken.
TEST(PrintSettings, LinesBecomeDevMode)
{
    const struct {
        const char* text;
        int orientation; // 0: no DEVMODE made
        int paper, length, width, scale;
        const char* problem; // part of it, "" for none
    } cases[] = {
        {"2\n9\n2970\n2100\n100\n", 2, 9, 2970, 2100, 100, ""},
        {"2\r\n9\r\n2970\r\n2100\r\n100\r\n", 2, 9, 2970, 2100, 100, ""},
        {"1\r\n1\r\n2794\r\n2159\r\n100", 1, 1, 2794, 2159, 100, ""},
        {" 1 \n 256\n1500\n1000\n90\n\n\n", 1, 256, 1500, 1000, 90, ""},
        {"2\n9\n", 2, 9, 0, 0, 100, "it has 2 of its 5 lines"},
        {"2\n9\n2970\n2100\n100\nDuplex\n", 2, 9, 2970, 2100, 100, "it has 6 lines; those after line 5 are not read"},
        {"3\nA4\n-1\n2100\n0\n", 1, 9, 0, 2100, 100, "line 1 (orientation) holds \"3\""},
        {"2\n9\n2970\n2100\n100 %\n", 2, 9, 2970, 2100, 100, "line 5 (scale) holds \"100 %\""},
        {"", 0, 0, 0, 0, 0, "it is empty"},
        {"\r\n\r\n", 0, 0, 0, 0, 0, "it is empty"},
    };
    for (const auto& c : cases) {
        for (const bool bom : {false, true}) {
            const PrintSettingsReading reading = readPrintSettingsLines((bom ? kBom : QByteArray()) + QByteArray(c.text));
            if (*c.problem)
                EXPECT_TRUE(reading.problem.contains(QLatin1String(c.problem))) << c.text << ": " << reading.problem.toStdString();
            else
                EXPECT_TRUE(reading.problem.isEmpty()) << c.text << ": " << reading.problem.toStdString();
            // Lines hold no margins: the page layout stays.
            EXPECT_EQ(applyPrintLayout(reading.settings, QByteArray()), applyPrintLayout(PrintSettings(), QByteArray()));
            const QByteArray dev = applyPrinterSettings(reading.settings, QByteArray());
            if (!c.orientation) {
                EXPECT_TRUE(dev.isEmpty()) << c.text;
                continue;
            }
            ASSERT_GE(dev.size(), 128) << c.text;
            EXPECT_EQ(devItem(dev, 44), c.orientation) << c.text;
            EXPECT_EQ(devItem(dev, 46), c.paper) << c.text;
            EXPECT_EQ(devItem(dev, 48), c.length) << c.text;
            EXPECT_EQ(devItem(dev, 50), c.width) << c.text;
            EXPECT_EQ(devItem(dev, 52), c.scale) << c.text;
        }
    }
}

// A ".json" whose "Printer" or "Margins" is no group of settings (a
// printer's name) says so, and the other group is still read.
TEST(PrintSettings, AGroupThatIsNoObjectIsNamed)
{
    const struct {
        const char* json;
        const char* problem;
        int left;
    } cases[] = {
        {R"({"Items": {"Printer": "HP LaserJet 4", "Margins": {"LeftMargin": 0.5}}})", "\"Printer\" is no group of settings", 720},
        {R"({"Items": {"Printer": "HP LaserJet 4"}})", "\"Printer\" is no group of settings", 1440},
        {R"({"Items": {"Printer": {"Orientation": "Landscape"}, "Margins": [0.5, 0.5]}})", "\"Margins\" is no group of settings",
         1440},
        {R"({"Items": {"Printer": 7, "Margins": true}})", "\"Printer\" is no group of settings; \"Margins\" is no group", 1440},
    };
    for (const auto& c : cases) {
        const PrintSettingsReading reading = readPrintSettings(c.json);
        EXPECT_TRUE(reading.problem.contains(QLatin1String(c.problem))) << c.json << ": " << reading.problem.toStdString();
        EXPECT_FALSE(reading.problem.contains(QLatin1String("neither"))) << reading.problem.toStdString();
        EXPECT_EQ(mipItem(applyPrintLayout(reading.settings, QByteArray()), 0), c.left) << c.json;
    }
}

// A settings file is read by its kind (".pv" the lines, else JSON, the
// extension in any case); one that is a folder, a link to one or a pipe is
// named and not opened.
TEST(PrintSettings, ASettingsFileIsReadByItsKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(write(dir.filePath("a.pv"), "2\r\n9\r\n2970\r\n2100\r\n100\r\n"));
    ASSERT_TRUE(write(dir.filePath("b.PV"), "2\n1\n2794\n2159\n100\n"));
    ASSERT_TRUE(write(dir.filePath("c.json"), R"({"Items": {"Printer": {"Orientation": "Landscape"}}})"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("d.json"));
    ASSERT_TRUE(QFile::link(dir.filePath("d.json"), dir.filePath("e.pv")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("f.json")).constData(), 0600), 0);
    // UTF-16 behind its mark, and a Windows-1252 description beside the settings.
    const QString wide = QStringLiteral(R"({"Items": {"Printer": {"Orientation": "Landscape"}}})");
    ASSERT_TRUE(write(dir.filePath("g.json"), "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2)));
    ASSERT_TRUE(write(dir.filePath("h.json"), "{\"Info\": {\"Description\": \"F\xFCr den Druck\"}, "
                                              "\"Items\": {\"Printer\": {\"Orientation\": \"Landscape\"}}}"));
    const struct {
        const char* file;
        int orientation;
        const char* problem;
    } cases[] = {
        {"a.pv", 2, ""}, {"b.PV", 2, ""}, {"c.json", 2, ""}, {"d.json", 0, "it is a folder"}, {"e.pv", 0, "it is a folder"},
        {"f.json", 0, "it is a named pipe"}, {"g.json", 2, ""}, {"h.json", 2, ""},
    };
    for (const auto& c : cases) {
        const PrintSettingsReading reading = readPrintSettingsFile(dir.filePath(c.file));
        if (*c.problem)
            EXPECT_TRUE(reading.problem.contains(QLatin1String(c.problem))) << c.file << ": " << reading.problem.toStdString();
        else
            EXPECT_TRUE(reading.problem.isEmpty()) << c.file << ": " << reading.problem.toStdString();
        EXPECT_EQ(reading.settings.orientation.value_or(0), c.orientation) << c.file;
    }
}

// A folder's ".pv" belongs to the report beside it as its ".json" does;
// where both are there, the ".json" wins what both give. "Case.bas" and
// "case.bas" are one report. Exports of forms, queries and modules are
// listed apart from files that are no export; settings of a folder's name
// are paired with their report, to be named.
TEST(PrintSettings, AFoldersPvBelongsToTheReportBesideIt)
{
    QTemporaryDir dir;
    const QString reports = dir.filePath("Db/");
    ASSERT_TRUE(QDir().mkpath(reports));
    ASSERT_TRUE(write(reports + "Quer.bas", kExport));
    ASSERT_TRUE(write(reports + "Quer.pv", "2\r\n9\r\n2970\r\n2100\r\n100\r\n"));
    ASSERT_TRUE(write(reports + "Beide.bas", kExport));
    ASSERT_TRUE(write(reports + "Beide.pv", "2\n1\n2794\n2159\n100\n"));
    ASSERT_TRUE(write(reports + "Beide.json", R"({"Items": {"Printer": {"Orientation": "Portrait"}, "Margins": {"LeftMargin": 0.5}}})"));
    ASSERT_TRUE(write(reports + "Case.bas", kExport));
    ASSERT_TRUE(write(reports + "case.bas", kExport));
    ASSERT_TRUE(write(reports + "Ordner.bas", kExport));
    ASSERT_TRUE(QDir(reports).mkdir("Ordner.json"));
    ASSERT_TRUE(write(reports + "Allein.pv", "1\n9\n2970\n2100\n100\n"));
    ASSERT_TRUE(write(reports + "quer.pv", "1\n9\n2970\n2100\n100\n"));
    ASSERT_TRUE(write(reports + "Klasse.cls", "Attribute VB_Name = \"Klasse\"\r\n"));
    ASSERT_TRUE(write(reports + "Ohne.cls", "' nur ein Kommentar\r\n"));
    ASSERT_TRUE(write(reports + "frmStart.bas", "Version =20\r\nVersionRequired =20\r\nBegin Form\r\nEnd\r\n"));
    ASSERT_TRUE(write(reports + "qryAlle.bas", "dbMemo \"SQL\" =\"SELECT 1;\"\r\n"));
    ASSERT_TRUE(write(reports + "qryTeil.txt", "Operation =1\r\nOption =0\r\nBegin InputTables\r\nEnd\r\n"));
    ASSERT_TRUE(write(reports + "modHilfe.bas", "Option Compare Database\r\nOption Explicit\r\n"));
    ASSERT_TRUE(write(reports + "Notizen.md", "# Notizen\n"));

    const std::shared_ptr<ReportSource> source = ReportSource::open(reports);
    QStringList names;
    for (const ReportEntry& r : source->reports())
        names << r.name;
    EXPECT_EQ(names, (QStringList{"Beide", "Case", "Ordner", "Quer"}));
    // Settings no report reads (none of their name, a second of one kind
    // for one report) are listed apart from files that are no export.
    EXPECT_EQ(source->otherFiles(), (QStringList{reports + "Notizen.md"}));
    EXPECT_EQ(source->unreadSettings(), (QStringList{reports + "Allein.pv", reports + "quer.pv"}));
    QStringList objects = source->otherObjects();
    objects.sort();
    EXPECT_EQ(objects, (QStringList{reports + "Klasse.cls", reports + "Ohne.cls", reports + "frmStart.bas",
                                    reports + "modHilfe.bas", reports + "qryAlle.bas", reports + "qryTeil.txt"}));
    const ReportEntry* both = source->find("Beide");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->pageSettings, reports + "Beide.pv");
    EXPECT_EQ(both->printSettings, reports + "Beide.json");
    const ReportEntry* oneName = source->find("case");
    ASSERT_TRUE(oneName);
    EXPECT_EQ(oneName->path, reports + "Case.bas");
    EXPECT_EQ(oneName->leftOut, QStringList{reports + "case.bas"});
    ASSERT_TRUE(source->find("Ordner"));
    EXPECT_EQ(source->find("Ordner")->printSettings, reports + "Ordner.json");

    dao::DBEngine engine;
    AccessApplication app(engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(reports));
    app.DoCmd().OpenReport("Quer", acViewDesign);
    const std::shared_ptr<Report> wide = app.Reports("Quer");
    EXPECT_EQ(devItem(wide->PrtDevMode().toByteArray(), 44), 2);
    EXPECT_EQ(devItem(wide->PrtDevMode().toByteArray(), 46), 9);
    EXPECT_TRUE(wide->MarginsSettingsPath().isEmpty());
    app.DoCmd().OpenReport("Beide", acViewDesign);
    const std::shared_ptr<Report> twice = app.Reports("Beide");
    EXPECT_EQ(devItem(twice->PrtDevMode().toByteArray(), 44), 1); // the ".json"'s
    EXPECT_EQ(devItem(twice->PrtDevMode().toByteArray(), 46), 1); // the ".pv"'s: the ".json" gives none
    EXPECT_EQ(mipItem(twice->PrtMip().toByteArray(), 0), 720);
    EXPECT_EQ(twice->MarginsSettingsPath(), reports + "Beide.json");
    EXPECT_EQ(twice->ExportMargins(), (std::array<qint32, 4>{1440, 1440, 1440, 1440}));
    ASSERT_EQ(twice->PrintSettingsFiles().size(), 2u);
    EXPECT_EQ(twice->PrintSettingsFiles()[0].path, reports + "Beide.pv");
    EXPECT_EQ(twice->PrintSettingsFiles()[1].path, reports + "Beide.json");
    app.DoCmd().OpenReport("Ordner", acViewDesign);
    ASSERT_EQ(app.Reports("Ordner")->PrintSettingsFiles().size(), 1u);
    EXPECT_FALSE(app.Reports("Ordner")->PrintSettingsFiles().front().problem.isEmpty());

    // A single export takes the ".pv" beside it.
    const std::shared_ptr<ReportSource> single = ReportSource::open(reports + "Quer.bas");
    ASSERT_EQ(single->reports().size(), 1);
    EXPECT_EQ(single->reports().first().pageSettings, reports + "Quer.pv");
    EXPECT_TRUE(single->reports().first().printSettings.isEmpty());
}

// The margins an export gives are kept apart from those a settings file
// puts in their place.
TEST(PrintSettings, TheExportsOwnMarginsStayKnown)
{
    QTemporaryDir dir;
    const QByteArray withMip = "Version =20\r\nBegin Report\r\n    Width =5000\r\n    PrtMip = Begin\r\n"
                               "        0x38040000d00200001c020000680100000000000028230000ff00000001000000 ,\r\n"
                               "        0x010000000000000000000000a10700000000000000000000\r\n    End\r\nEnd\r\n";
    ASSERT_TRUE(write(dir.filePath("Eigen.bas"), withMip));
    ASSERT_TRUE(write(dir.filePath("Eigen.json"), R"({"Items": {"Margins": {"LeftMargin": 100, "TopMargin": 0.25}}})"));
    dao::DBEngine engine;
    AccessApplication app(engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(dir.path()));
    app.DoCmd().OpenReport("Eigen", acViewDesign);
    const std::shared_ptr<Report> report = app.Reports("Eigen");
    EXPECT_EQ(mipItem(report->PrtMip().toByteArray(), 0), 144000);
    EXPECT_EQ(mipItem(report->PrtMip().toByteArray(), 1), 360);
    EXPECT_EQ(mipItem(report->PrtMip().toByteArray(), 2), 540);
    EXPECT_EQ(report->ExportMargins(), (std::array<qint32, 4>{1080, 720, 540, 360}));
    EXPECT_EQ(report->MarginsSettingsPath(), dir.filePath("Eigen.json"));
}
