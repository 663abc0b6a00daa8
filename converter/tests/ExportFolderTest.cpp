// The converter program over folders shaped as version-control tools for
// Access write them ("<name>.accdb.src/reports/<report>.bas", UTF-8 with a
// byte-order mark, and "<report>.json" with the print settings beside it,
// forms and queries in folders of their own), served on the session bus.

#include "converter/tests/RunTestSupport.h"
#include "converter/tests/ServiceTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportPages.h"
#include "common/engine/EngineTypes.h"
#include "common/testsupport/TestSupport.h"
#include "converter/ConverterRegistration.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

#include <sys/stat.h>

namespace {

using namespace runtest;
using namespace servicetest;

// ---- the folder of a database as a version-control tool writes it ----

const QByteArray kBom = "\xEF\xBB\xBF";

// A control block of an export, its lines indented as Access writes them.
struct Control {
    QString kind;
    QStringList lines;
};

QByteArray hexLines(const QString& name, const QByteArray& bytes)
{
    QByteArray text = "                    " + name.toUtf8() + " = Begin\r\n";
    for (qsizetype at = 0; at < bytes.size(); at += 32)
        text += "                        0x" + bytes.mid(at, 32).toHex()
              + (at + 32 < bytes.size() ? " ,\r\n" : "\r\n");
    return text + "                    End\r\n";
}

Control label(const QString& name, const QString& caption, int left, int width)
{
    return {QStringLiteral("Label"),
            {QStringLiteral("Left =%1").arg(left), QStringLiteral("Top =0"), QStringLiteral("Width =%1").arg(width),
             QStringLiteral("Height =300"), QStringLiteral("Name =\"%1\"").arg(name),
             QStringLiteral("Caption =\"%1\"").arg(caption)}};
}

Control subreport(const QString& name, const QString& source)
{
    return {QStringLiteral("Subform"),
            {QStringLiteral("Left =0"), QStringLiteral("Top =400"), QStringLiteral("Width =3000"),
             QStringLiteral("Height =600"), QStringLiteral("Name =\"%1\"").arg(name),
             QStringLiteral("SourceObject =\"Report.%1\"").arg(source)}};
}

// An export of a report with one detail section holding the controls;
// binary blocks are appended to a control as (name, bytes).
// The report's own lines and blocks (an owner "") follow its width.
QByteArray reportExport(const std::vector<Control>& controls,
                        const std::vector<std::pair<QString, std::pair<QString, QByteArray>>>& blocks = {},
                        const QStringList& reportLines = {})
{
    QByteArray text = kBom + "Version =20\r\nVersionRequired =20\r\nBegin Report\r\n    LayoutForPrint = NotDefault\r\n"
                             "    Width =14000\r\n";
    for (const QString& line : reportLines)
        text += "    " + line.toUtf8() + "\r\n";
    for (const auto& [owner, block] : blocks)
        if (owner.isEmpty())
            text += hexLines(block.first, block.second);
    text += "    Begin\r\n        Begin Section\r\n            Height =2000\r\n"
            "            Name =\"Detail\"\r\n            Begin\r\n";
    for (const Control& c : controls) {
        text += "                Begin " + c.kind.toUtf8() + "\r\n";
        QString name;
        for (const QString& line : c.lines) {
            text += "                    " + line.toUtf8() + "\r\n";
            if (line.startsWith(QLatin1String("Name =")))
                name = line.mid(7).chopped(1);
        }
        for (const auto& [owner, block] : blocks)
            if (owner == name)
                text += hexLines(block.first, block.second);
        text += "                End\r\n";
    }
    return text + "            End\r\n        End\r\n    End\r\nEnd\r\nCodeBehindForm\r\n";
}

QByteArray printSettings(const QString& report, const QString& printer, const QString& margins)
{
    return kBom
         + QStringLiteral("{\r\n  \"Info\": {\r\n    \"Class\": \"clsDbReport\",\r\n    \"Description\": \"%1 Print "
                          "Settings\"\r\n  },\r\n  \"Items\": {\r\n    \"Printer\": {%2},\r\n    \"Margins\": {%3},\r\n"
                          "    \"Device\": {\"DriverName\": \"winspool\", \"DeviceName\": \"Microsoft Print to PDF\", "
                          "\"Port\": \"PORTPROMPT:\"}\r\n  }\r\n}\r\n")
               .arg(report, printer, margins)
               .toUtf8();
}

// A ".pv" as the other layout keeps it: orientation, paper code, paper
// length and width (tenths of a millimetre), scale; lines ending in eol.
QByteArray printLines(const QStringList& lines, const char* eol = "\r\n")
{
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + eol;
    return text;
}

// The names of the controls a layout of the report leaves out; "!" and the
// reason when it lays out no page.
QStringList leftOutAtPrint(engine::Report& report)
{
    engine::ReportRenderer renderer(report);
    QString error;
    if (!renderer.layout(error))
        return {QStringLiteral("!") + error};
    QStringList names;
    for (qsizetype i = 0; i < renderer.errors().size(); ++i)
        if (renderer.errorNumber(i) == engine::errNoRoomOnPage)
            names << renderer.errors().at(i).section(QLatin1Char(':'), 0, 0);
    return names;
}

// "<root>/<name>.accdb.src" with a form and a query beside its reports.
class SourceFolder {
public:
    explicit SourceFolder(const QString& name = QStringLiteral("Projekt"))
    {
        path = dir.filePath(name + QStringLiteral(".accdb.src"));
        testsupport::writeFile(path + QStringLiteral("/forms/frmStart.bas"), kBom + "Version =20\r\nBegin Form\r\nEnd\r\n");
        testsupport::writeFile(path + QStringLiteral("/forms/frmStart.json"), kBom + "{\"Items\": {}}\r\n");
        testsupport::writeFile(path + QStringLiteral("/queries/qryAlle.bas"), kBom + "dbMemo \"SQL\" =\"SELECT 1;\"\r\n");
        testsupport::writeFile(path + QStringLiteral("/vcs-options.json"), kBom + "{\"Info\": {}}\r\n");
    }
    bool add(const QString& file, const QByteArray& bytes) { return testsupport::writeFile(reports() + file, bytes); }
    QString reports() const { return path + QStringLiteral("/reports/"); }

    QTemporaryDir dir;
    QString path;
};

// A small picture file of one colour.
QByteArray pictureFile(const QColor& color, const char* format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    return testsupport::imageFile(image, format);
}

// The right edge of the report's widest control.
qint32 rightEdge(engine::Report& report)
{
    qint32 edge = 0;
    for (const engine::ReportControl* c : *report.Controls())
        edge = std::max(edge, c->GetProperty(QStringLiteral("Left")).toInt() + c->GetProperty(QStringLiteral("Width")).toInt());
    return edge;
}

class ExportFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
        ASSERT_TRUE(target.isValid());
        installTlAccess();
    }
    void TearDown() override
    {
        installAccess(QStringLiteral("8"), QString());
        chooseLanguage(1);
        if (client.isConnected()) {
            const QString name = client.name();
            client = QDBusConnection(QString());
            QDBusConnection::disconnectFromBus(name);
        }
        if (program.state() != QProcess::NotRunning && !program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished();
        }
    }
    // The program serves, in the language and the working folder given; one
    // that served before ends first (its client leaves).
    bool serve(int language = 1, const QString& folder = QString())
    {
        if (program.state() != QProcess::NotRunning) {
            client = QDBusConnection(QString());
            QDBusConnection::disconnectFromBus(QStringLiteral("folder-client"));
            client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("folder-client"));
            if (!program.waitForFinished(20000))
                return false;
        }
        chooseLanguage(language);
        program.setWorkingDirectory(folder);
        return serveFromTheProgram(program, client);
    }
    QDBusError start(const QString& source, const QString& filter = QStringLiteral("*"))
    {
        if (program.state() == QProcess::NotRunning && !serve())
            return QDBusError(QDBusError::Failed, QStringLiteral("the converter does not serve"));
        return answerOf(client, call(QStringLiteral("Start"), {source, QString(), QStringLiteral("Admin"), QString(),
                                                               target.path(), filter, QStringLiteral("8")}));
    }
    QStringList log() const { return logMessages(target.filePath(QStringLiteral("TLCnv.LOG"))); }
    bool logHas(const QString& start) const
    {
        const QStringList lines = log();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
    }
    QString out(const QString& file) const { return target.filePath(file); }

    QTemporaryDir target;
    QProcess program;
    QDBusConnection client{QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("folder-client"))};
};

// Paper, orientation, margins and columns come from the ".json" beside an
// export: the page of the converted report is the one of the settings and
// holds the report's width; without a ".json" the report keeps Access's
// page setup; fields the file leaves out keep theirs too.
TEST_F(ExportFolderTest, PrintSettingsBesideTheExportMakeThePage)
{
    struct Case {
        const char* report;
        int width;            // of the widest control
        const char* printer;  // "" without a ".json"
        const char* margins;
        int orientation;      // as written
        int pageWidth;        // of the page as printed, twips
        int left, top, right, bottom;
        int columns;
    } cases[] = {
        {"rptLetterSchmal", 11339, R"("Orientation": "Portrait", "PaperSize": "Letter")",
         R"("LeftMargin": 0.25, "TopMargin": 0.25, "RightMargin": 0.25, "BotMargin": 0.25, "DataOnly": false,
            "Width": 7.875, "Height": 0.2361, "DefaultSize": true, "Columns": 1, "ColumnSpacing": 0.25,
            "RowSpacing": 0, "ItemLayout": "Horizontal Columns")",
         1, 12240, 360, 360, 360, 360, 1},
        {"rptA4Quer", 13950, R"("Orientation": "Landscape", "PaperSize": "A4", "PaperLength": 2970, "PaperWidth": 2100)",
         R"("LeftMargin": 0.2535, "TopMargin": 0.3937, "RightMargin": 0.2535, "BotMargin": 0.3937, "Columns": 1)",
         2, 16838, 365, 567, 365, 567, 1},
        {"rptEtiketten", 3000, R"("Orientation": "Portrait", "PaperSize": "A4")",
         R"("LeftMargin": 0.5, "TopMargin": 0.5, "RightMargin": 0.5, "BotMargin": 0.5, "Columns": 3,
            "ColumnSpacing": 0.1, "ItemLayout": "Vertical Columns")",
         1, 11906, 720, 720, 720, 720, 3},
        // Only the orientation: the margins stay Access's.
        {"rptNurQuer", 9000, R"("Orientation": "Landscape")", "", 2, 16838, 1440, 1440, 1440, 1440, 1},
        // No ".json": Access's page setup of a new report.
        {"rptOhne", 9000, "", "", 1, 11906, 1440, 1440, 1440, 1440, 1},
    };
    SourceFolder source;
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.report);
        ASSERT_TRUE(source.add(name + QStringLiteral(".bas"),
                               reportExport({label(QStringLiteral("lblRand"), QStringLiteral("ENDE"), c.width - 1000, 1000)})));
        if (*c.printer) {
            ASSERT_TRUE(source.add(name + QStringLiteral(".json"),
                                   printSettings(name, QLatin1String(c.printer), QString::fromUtf8(c.margins))));
        }
    }
    const QDBusError answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    // The ".json" files are the reports', not files the converter skips.
    EXPECT_FALSE(logHas(QStringLiteral("Die Datei '"))) << log().join('\n').toStdString();

    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    for (const Case& c : cases) {
        const std::string label = c.report;
        engine::Report* report = reportEngine->OpenReport(out(QLatin1String(c.report) + QStringLiteral(".tlz")));
        ASSERT_TRUE(report) << label;
        const auto value = [&](const char* name) { return report->GetProperty(QLatin1String(name)).toInt(); };
        EXPECT_EQ(value("PageOrientation"), c.orientation) << label;
        EXPECT_EQ(report->PageWidth(), c.pageWidth) << label;
        EXPECT_EQ(value("LeftMargin"), c.left) << label;
        EXPECT_EQ(value("TopMargin"), c.top) << label;
        EXPECT_EQ(value("RightMargin"), c.right) << label;
        EXPECT_EQ(value("BottomMargin"), c.bottom) << label;
        EXPECT_EQ(value("PageColumns"), c.columns) << label;
        // What the page holds between its margins and what the report is wide agree.
        EXPECT_GE(report->PageWidth() - c.left - c.right, rightEdge(*report)) << label;
        reportEngine->CloseReport(report);
    }
}

// A ".json" that cannot be read, or a field of it, is named in the log;
// the report is converted with the defaults in its place.
TEST_F(ExportFolderTest, PrintSettingsThatCannotBeReadAreNamed)
{
    SourceFolder source;
    const QByteArray report = reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 2000)});
    const struct {
        const char* name;
        QByteArray json;
        const char* says;   // in the log line's reason
        int left;           // the margin written
        int orientation;
    } cases[] = {
        {"rptKaputt", kBom + "{\"Items\": {\"Printer\": {\"Orientation\": \"Landscape\",", "kein JSON-Text", 1440, 1},
        {"rptLeer", kBom + "[]", "keine \"Items\"", 1440, 1},
        {"rptPapier", printSettings("rptPapier", R"("Orientation": "Landscape", "PaperSize": "Elefantenpapier")",
                                    R"("LeftMargin": 0.5)"),
         "\"PaperSize\" hat den Wert \"Elefantenpapier\"", 720, 2},
        {"rptRand", printSettings("rptRand", R"("Orientation": "Portrait")", R"("LeftMargin": -3, "TopMargin": 0.5)"),
         "\"LeftMargin\" hat den Wert -3", 1440, 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(source.add(QLatin1String(c.name) + QStringLiteral(".bas"), report));
        ASSERT_TRUE(source.add(QLatin1String(c.name) + QStringLiteral(".json"), c.json));
    }
    const QDBusError answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    for (const auto& c : cases) {
        const QString name = QLatin1String(c.name);
        const QString start = QStringLiteral("Die Druckeinstellungen '%1' des Berichts '%2' können nicht (ganz) gelesen "
                                             "werden: ")
                                  .arg(source.reports() + name + QStringLiteral(".json"), name);
        const QStringList lines = log();
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        ASSERT_NE(line, lines.end()) << c.name << "\n" << lines.join('\n').toStdString();
        EXPECT_TRUE(line->contains(QString::fromUtf8(c.says))) << line->toStdString();
        engine::Report* converted = reportEngine->OpenReport(out(name + QStringLiteral(".tlz")));
        ASSERT_TRUE(converted) << c.name;
        EXPECT_EQ(converted->GetProperty(QStringLiteral("LeftMargin")).toInt(), c.left) << c.name;
        EXPECT_EQ(converted->GetProperty(QStringLiteral("PageOrientation")).toInt(), c.orientation) << c.name;
        reportEngine->CloseReport(converted);
    }
}

// Print settings that are no regular file are named by their kind and
// never waited for: a pipe (or a link to one, beside a single export or in a
// folder) would keep the service from answering for ever; a folder and a
// loop of links were passed over without a word.
TEST_F(ExportFolderTest, PrintSettingsThatAreNoFileAreNamedByTheirKind)
{
    SourceFolder source;
    const QByteArray report = reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 2000)});
    const QString pipe = source.dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        const char* name;
        std::function<bool(const QString&)> make; // makes the ".json"
        const char* says;
    } cases[] = {
        {"rptPipe", [](const QString& json) { return ::mkfifo(QFile::encodeName(json).constData(), 0600) == 0; },
         "sie ist eine benannte Pipe"},
        {"rptLink", [&](const QString& json) { return QFile::link(pipe, json); }, "sie ist eine benannte Pipe"},
        {"rptOrdner", [](const QString& json) { return QDir().mkpath(json); }, "sie ist ein Ordner"},
        {"rptSchleife", [](const QString& json) { return QFile::link(json, json); },
         "Zu viele Ebenen symbolischer Verknüpfungen"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(source.add(QLatin1String(c.name) + QStringLiteral(".bas"), report));
        ASSERT_TRUE(c.make(source.reports() + QLatin1String(c.name) + QStringLiteral(".json"))) << c.name;
    }
    const auto named = [&](const QString& name, const char* says) {
        const QString start = QStringLiteral("Die Druckeinstellungen '%1' des Berichts '%2' können nicht (ganz) gelesen "
                                             "werden: ")
                                  .arg(source.reports() + name + QStringLiteral(".json"), name);
        const QStringList lines = log();
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        if (line == lines.end())
            return ::testing::AssertionFailure() << name.toStdString() << " not named:\n" << lines.join('\n').toStdString();
        if (!line->contains(QString::fromUtf8(says)))
            return ::testing::AssertionFailure() << line->toStdString();
        return ::testing::AssertionSuccess();
    };
    // The whole folder, then each export as a single file.
    QDBusError answer = start(source.path);
    EXPECT_NE(answer.type(), QDBusError::Timeout);
    for (const auto& c : cases)
        EXPECT_TRUE(named(QLatin1String(c.name), c.says));
    for (const auto& c : cases) {
        answer = start(source.reports() + QLatin1String(c.name) + QStringLiteral(".bas"));
        ASSERT_NE(answer.type(), QDBusError::Timeout) << c.name;
        EXPECT_TRUE(named(QLatin1String(c.name), c.says));
        EXPECT_TRUE(QFile::exists(out(QLatin1String(c.name) + QStringLiteral(".tlz")))) << c.name;
    }
}

// "Übersicht" composed and decomposed is one name: a subreport is found
// whichever form its export's file name (as some zips leave it) and the
// export that names it use, in a folder and beside a single export; its
// print settings are its own in either form; the report file is named
// composed, as the report that uses it names it; a filter finds it.
TEST_F(ExportFolderTest, ComposedAndDecomposedLettersNameOneReport)
{
    const QString composed = QStringLiteral("\u00DCbersicht");
    const QString decomposed = QStringLiteral("U\u0308bersicht");
    ASSERT_EQ(composed.normalized(QString::NormalizationForm_D), decomposed);
    const struct {
        const char* what;
        QString inExport;
        QString file;
        QString settings;
    } cases[] = {
        {"composed in the export, decomposed file", composed, decomposed, composed},
        {"decomposed in the export, composed file", decomposed, composed, decomposed},
        {"both decomposed", decomposed, decomposed, composed},
    };
    for (const auto& c : cases) {
        SourceFolder source;
        ASSERT_TRUE(source.add(QStringLiteral("rptHaupt.bas"),
                               reportExport({subreport(QStringLiteral("subU"), c.inExport)})));
        ASSERT_TRUE(source.add(c.file + QStringLiteral(".bas"),
                               reportExport({label(QStringLiteral("lblU"), QStringLiteral("U"), 0, 2000)})));
        ASSERT_TRUE(source.add(c.settings + QStringLiteral(".pv"), printLines({"2", "9", "2970", "2100", "100"})));
        for (const QString& from : {source.path, source.reports() + QStringLiteral("rptHaupt.bas")}) {
            SCOPED_TRACE(std::string(c.what) + " from " + from.toStdString());
            for (const QString& name : QDir(target.path()).entryList(QDir::Files))
                QFile::remove(out(name));
            const QDBusError answer = start(from, QStringLiteral("rpt*"));
            EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
            const QString lines = log().join('\n');
            EXPECT_FALSE(lines.contains(QStringLiteral("nicht gefunden"))) << lines.toStdString();
            EXPECT_EQ(QDir(target.path()).entryList({QStringLiteral("*.tlz")}, QDir::Files, QDir::Name),
                      QStringList({QStringLiteral("rptHaupt.tlz"), composed + QStringLiteral(".tlz")}));
            engine::Report* sub = engine::ReportEngine::instance()->OpenReport(out(composed + QStringLiteral(".tlz")));
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->GetProperty(QStringLiteral("PageOrientation")).toInt(), 2) << "its print settings are read";
            engine::ReportEngine::instance()->CloseReport(sub);
            engine::Report* main = engine::ReportEngine::instance()->OpenReport(out(QStringLiteral("rptHaupt.tlz")));
            ASSERT_NE(main, nullptr);
            const engine::ReportControl* control = main->Controls()->Item(QStringLiteral("subU"));
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->GetProperty(QStringLiteral("SourceObject")).toString(), composed + QStringLiteral(".TLP"));
            engine::ReportEngine::instance()->CloseReport(main);
        }
        // A filter typed either way finds the report.
        for (const QString& filter : {composed, decomposed}) {
            QFile::remove(out(composed + QStringLiteral(".tlz")));
            EXPECT_FALSE(start(source.path, filter).isValid());
            EXPECT_TRUE(QFile::exists(out(composed + QStringLiteral(".tlz"))));
        }
    }
}

// A subreport whose export is a pipe or a folder is named by its kind, in
// a folder and beside a single export; it was "not found" before.
TEST_F(ExportFolderTest, ASubreportThatIsNoFileIsNamedByItsKind)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("rptHaupt.bas"),
                           reportExport({subreport(QStringLiteral("subP"), QStringLiteral("rptPipe")),
                                         subreport(QStringLiteral("subO"), QStringLiteral("rptOrdner"))})));
    ASSERT_EQ(::mkfifo(QFile::encodeName(source.reports() + QStringLiteral("rptPipe.bas")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(source.reports() + QStringLiteral("rptOrdner.bas")));
    for (const QString& from : {source.path, source.reports() + QStringLiteral("rptHaupt.bas")}) {
        SCOPED_TRACE(from.toStdString());
        const QDBusError answer = start(from);
        ASSERT_NE(answer.type(), QDBusError::Timeout);
        const QString lines = log().join('\n');
        EXPECT_TRUE(lines.contains(QStringLiteral("'rptPipe' wurde nicht gefunden (Die Datei \"%1\" wird nicht verwendet: "
                                                  "sie ist eine benannte Pipe.)")
                                       .arg(source.reports() + QStringLiteral("rptPipe.bas"))))
            << lines.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("sie ist ein Ordner."))) << lines.toStdString();
    }
}

// A log, a report file or a picture file of the target that is a pipe, a
// folder or a device is never opened: the run is refused, or the report
// left unwritten, with the kind named; the service answers at once.
TEST_F(ExportFolderTest, TargetFilesThatAreNoFileAreNamedAndNeverWaitedFor)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("rptA.bas"),
                           reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 2000)})));
    const QString logFile = out(QStringLiteral("TLCnv.LOG"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(logFile).constData(), 0600), 0);
    QDBusError answer = start(source.path);
    EXPECT_EQ(answer.name(), QLatin1String(ConverterRegistration::RunFailedError)) << answer.message().toStdString();
    EXPECT_TRUE(answer.message().contains(QStringLiteral("sie ist eine benannte Pipe"))) << answer.message().toStdString();
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("rptA.tlz"))));
    QFile::remove(logFile);

    // Each file the report is written to, as a pipe, a link to a device and
    // a loop of links (the pictures' file too, which this report has none for).
    const struct {
        const char* kind;
        std::function<bool(const QString&)> make;
        const char* says;
    } kinds[] = {
        {"pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "\"%1\" wird nicht verwendet: sie ist eine benannte Pipe"},
        {"device", [](const QString& path) { return QFile::link(QStringLiteral("/dev/null"), path); },
         "\"%1\" wird nicht verwendet: sie ist ein Gerät"},
        {"loop", [](const QString& path) { return QFile::link(path, path); },
         "\"%1\" kann nicht verwendet werden: Zu viele Ebenen symbolischer Verknüpfungen"},
    };
    for (const auto& kind : kinds) {
        for (const char* file : {"rptA.tlz", "rptA.tlp", "rptA.tlx"}) {
            SCOPED_TRACE(std::string(kind.kind) + " " + file);
            const QString path = out(QLatin1String(file));
            ASSERT_TRUE(kind.make(path));
            answer = start(source.path);
            EXPECT_EQ(answer.name(), QLatin1String(ConverterRegistration::RunFailedError));
            EXPECT_TRUE(logHas(QString()));
            EXPECT_TRUE(log().join('\n').contains(QString::fromUtf8(kind.says).arg(path))) << log().join('\n').toStdString();
            const QFileInfo info(path);
            EXPECT_TRUE(info.isSymLink() || info.exists()) << "what was in the way is left";
            EXPECT_FALSE(info.isFile());
            EXPECT_FALSE(QFile::exists(out(QStringLiteral("rptA.tlz"))) && QFileInfo(out(QStringLiteral("rptA.tlz"))).isFile());
            QFile::remove(path);
        }
    }
}

// Orientation and paper come from the ".pv" beside an export, LF or CR LF,
// in a folder and beside a single export: a landscape report prints all
// its controls. Where a ".json" is there too, it wins what both give.
TEST_F(ExportFolderTest, PrintSettingLinesBesideTheExportMakeThePage)
{
    struct Case {
        const char* report;
        int width;          // of the widest control
        QByteArray pv;      // empty: none
        QByteArray json;    // empty: none
        int orientation;    // as written
        int pageWidth;      // of the page as printed, twips
        int pageSize;
    } cases[] = {
        {"rptQuerCrLf", 15649, printLines({"2", "9", "2970", "2100", "100"}), {}, 2, 16838, 9},
        {"rptQuerLf", 14631, printLines({"2", "9", "2970", "2100", "100"}, "\n"), {}, 2, 16838, 9},
        {"rptLetter", 9000, printLines({"1", "1", "2794", "2159", "100"}), {}, 1, 12240, 1},
        {"rptLetterQuer", 13000, printLines({"2", "1", "2794", "2159", "100"}, "\n"), {}, 2, 15840, 1},
        // Both beside one export: the ".json" turns the page back, the
        // paper is the ".pv"'s, as the ".json" names none.
        {"rptBeide", 9000, printLines({"2", "1", "2794", "2159", "100"}),
         printSettings("rptBeide", R"("Orientation": "Portrait")", ""), 1, 12240, 1},
    };
    SourceFolder source;
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.report);
        // Controls up to the report's width.
        ASSERT_TRUE(source.add(name + QStringLiteral(".bas"),
                               reportExport({label(QStringLiteral("lblLinks"), QStringLiteral("A"), 0, 1000),
                                             label(QStringLiteral("lblMitte"), QStringLiteral("B"), c.width / 2, 1000),
                                             label(QStringLiteral("lblRand"), QStringLiteral("ENDE"), c.width - 1000, 1000)})));
        if (!c.pv.isEmpty()) {
            ASSERT_TRUE(source.add(name + QStringLiteral(".pv"), c.pv));
        }
        if (!c.json.isEmpty()) {
            ASSERT_TRUE(source.add(name + QStringLiteral(".json"), c.json));
        }
    }
    const QDBusError answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    // The ".pv" files are the reports', not files the converter skips.
    EXPECT_FALSE(logHas(QStringLiteral("Die Datei '"))) << log().join('\n').toStdString();
    EXPECT_FALSE(logHas(QStringLiteral("Die Druckeinstellungen"))) << log().join('\n').toStdString();

    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    const auto check = [&](const Case& c) {
        const std::string label = c.report;
        engine::Report* report = reportEngine->OpenReport(out(QLatin1String(c.report) + QStringLiteral(".tlz")));
        ASSERT_TRUE(report) << label;
        EXPECT_EQ(report->GetProperty(QStringLiteral("PageOrientation")).toInt(), c.orientation) << label;
        EXPECT_EQ(report->GetProperty(QStringLiteral("PageSize")).toInt(), c.pageSize) << label;
        EXPECT_EQ(report->PageWidth(), c.pageWidth) << label;
        EXPECT_EQ(leftOutAtPrint(*report), QStringList()) << label;
        reportEngine->CloseReport(report);
    };
    for (const Case& c : cases)
        check(c);

    // A single export takes the ".pv" beside it.
    for (const QString& file : QDir(target.path()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(target.filePath(file)));
    const QDBusError one = start(source.reports() + QStringLiteral("rptQuerCrLf.bas"));
    EXPECT_FALSE(one.isValid()) << one.message().toStdString();
    check(cases[0]);
}

// A converted report has no scale: a scale other than 100 % that a ".pv"
// (LF or CR LF, beside a ".json" too) or the export's own printer settings
// ask for is named in the log, in the user's language, with the file it
// came from; the report prints whole at full size. Full scale, a DEVMODE
// whose fields do not name its scale, or a scale of 0 (a driver's "none"),
// says nothing.
TEST_F(ExportFolderTest, AScaleTheReportCannotKeepIsNamed)
{
    // The export's own printer settings: portrait A4 at the scale given;
    // fields 0x13 name orientation, paper and scale, 0x03 only the first two.
    const auto devMode = [](qint16 scale, qint32 fields) {
        QByteArray bytes(156, '\0');
        qToLittleEndian<qint16>(0x0401, bytes.data() + 32);
        qToLittleEndian<qint16>(156, bytes.data() + 36);
        qToLittleEndian<qint32>(fields, bytes.data() + 40);
        qToLittleEndian<qint16>(1, bytes.data() + 44);
        qToLittleEndian<qint16>(9, bytes.data() + 46);
        qToLittleEndian<qint16>(scale, bytes.data() + 52);
        return bytes;
    };
    const QByteArray plain = reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 1000),
                                           label(QStringLiteral("lblRand"), QStringLiteral("ENDE"), 13000, 1000)});
    const auto withDevMode = [&](const QByteArray& bytes) {
        QByteArray text = plain;
        text.replace("    LayoutForPrint = NotDefault\r\n",
                     "    LayoutForPrint = NotDefault\r\n" + hexLines(QStringLiteral("PrtDevMode"), bytes));
        return text;
    };
    const struct {
        const char* name;
        QByteArray report;
        QByteArray pv;      // empty: none
        QByteArray json;    // empty: none
        const char* from;   // the file named, "" when none is
        int scale;
    } cases[] = {
        {"rptHalb", plain, printLines({"2", "9", "2970", "2100", "50"}), {}, "rptHalb.pv", 50},
        {"rptGross", plain, printLines({"2", "9", "2970", "2100", "150"}, "\n"), {}, "rptGross.pv", 150},
        {"rptVoll", plain, printLines({"2", "9", "2970", "2100", "100"}), {}, "", 100},
        {"rptBeide", plain, printLines({"2", "9", "2970", "2100", "75"}),
         printSettings("rptBeide", R"("Orientation": "Landscape")", ""), "rptBeide.pv", 75},
        // The export's own scale, and a ".pv" that sets it back to full.
        {"rptExport", withDevMode(devMode(80, 0x13)), printLines({"2", "9", "2970", "2100"}), {}, "rptExport.bas", 80},
        {"rptZurueck", withDevMode(devMode(80, 0x13)), printLines({"2", "9", "2970", "2100", "100"}), {}, "", 100},
        {"rptUngenannt", withDevMode(devMode(80, 0x03)), printLines({"2", "9", "2970", "2100"}), {}, "", 100},
        {"rptNull", withDevMode(devMode(0, 0x13)), printLines({"2", "9", "2970", "2100"}), {}, "", 100},
    };
    SourceFolder source;
    for (const auto& c : cases) {
        const QString name = QLatin1String(c.name);
        ASSERT_TRUE(source.add(name + QStringLiteral(".bas"), c.report));
        if (!c.pv.isEmpty()) {
            ASSERT_TRUE(source.add(name + QStringLiteral(".pv"), c.pv));
        }
        if (!c.json.isEmpty()) {
            ASSERT_TRUE(source.add(name + QStringLiteral(".json"), c.json));
        }
    }
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(serve(language));
        const QDBusError answer = start(source.path);
        EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
        engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
        for (const auto& c : cases) {
            const QString name = QLatin1String(c.name);
            const QString line =
                (language == 1 ? QStringLiteral("Bericht '%1': die Skalierung von %3 % aus '%2' kann nicht übernommen "
                                                "werden, da der konvertierte Bericht keine kennt; er wird in voller "
                                                "Größe gedruckt.")
                               : QStringLiteral("Report '%1': the scale of %3 % from '%2' cannot be kept, as the "
                                                "converted report has none; it prints at full size."))
                    .arg(name, source.reports() + QLatin1String(c.from), QString::number(c.scale));
            const QString scaleWord = language == 1 ? QStringLiteral("Skalierung") : QStringLiteral("scale of");
            const QStringList lines = log();
            const qsizetype named = std::count_if(lines.begin(), lines.end(), [&](const QString& l) {
                return l.contains(QLatin1Char('\'') + name + QLatin1Char('\'')) && l.contains(scaleWord);
            });
            if (*c.from) {
                EXPECT_TRUE(lines.contains(line)) << c.name << "\n" << lines.join('\n').toStdString();
                EXPECT_EQ(named, 1) << c.name;
            } else {
                EXPECT_EQ(named, 0) << c.name << "\n" << lines.join('\n').toStdString();
            }
            // The rest of the settings is taken: landscape A4 holds every control.
            engine::Report* converted = reportEngine->OpenReport(out(name + QStringLiteral(".tlz")));
            ASSERT_TRUE(converted) << c.name;
            EXPECT_EQ(converted->GetProperty(QStringLiteral("PageOrientation")).toInt(), 2) << c.name;
            EXPECT_EQ(leftOutAtPrint(*converted), QStringList()) << c.name;
            reportEngine->CloseReport(converted);
        }
    }
}

// A ".pv" that cannot be read (lines missing or too many, values that are
// no setting, no file but a folder), or a ".json" whose "Printer" is a
// printer's name, or that is a folder or a link to one, is named in the
// log; the report is converted with what could be read and the defaults
// for the rest.
TEST_F(ExportFolderTest, PrintSettingsThatCannotBeReadAreNamedWhateverTheirKind)
{
    SourceFolder source;
    const QByteArray report = reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 2000)});
    ASSERT_TRUE(QDir().mkpath(source.reports() + QStringLiteral("Ziel")));
    const struct {
        const char* name;
        const char* settings; // file name
        QByteArray bytes;     // empty: a folder ("->": a link to the folder Ziel)
        const char* says;     // in German, then in English
        const char* saysEnglish;
        int orientation;
    } cases[] = {
        {"rptKurz", "rptKurz.pv", printLines({"2", "9"}), "sie hat nur 2 ihrer 5 Zeilen", "it has 2 of its 5 lines", 2},
        {"rptLang", "rptLang.pv", printLines({"2", "9", "2970", "2100", "100", "1", "1"}, "\n"),
         "sie hat 7 Zeilen; die nach Zeile 5 werden nicht gelesen", "it has 7 lines; those after line 5 are not read", 2},
        {"rptSchief", "rptSchief.pv", printLines({"Quer", "9", "2970", "2100", "100"}),
         "Zeile 1 (Ausrichtung) enthält \"Quer\"", "line 1 (orientation) holds \"Quer\"", 1},
        {"rptLeer", "rptLeer.pv", QByteArray("\r\n"), "sie ist leer", "it is empty", 1},
        {"rptOrdner", "rptOrdner.pv", QByteArray(), "sie ist ein Ordner; wo", "it is a folder; where", 1},
        {"rptDrucker", "rptDrucker.json", kBom + R"({"Items": {"Printer": "HP LaserJet 4"}})",
         "\"Printer\" ist keine Gruppe von Einstellungen", "\"Printer\" is no group of settings", 1},
        {"rptJsonOrdner", "rptJsonOrdner.json", QByteArray(), "sie ist ein Ordner; wo", "it is a folder; where", 1},
        {"rptVerweis", "rptVerweis.json", QByteArray("->"), "sie ist ein Ordner; wo", "it is a folder; where", 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(source.add(QLatin1String(c.name) + QStringLiteral(".bas"), report));
        const QString settings = source.reports() + QLatin1String(c.settings);
        if (c.bytes == "->")
            ASSERT_TRUE(QFile::link(source.reports() + QStringLiteral("Ziel"), settings));
        else if (c.bytes.isEmpty())
            ASSERT_TRUE(QDir().mkpath(settings));
        else
            ASSERT_TRUE(testsupport::writeFile(settings, c.bytes));
    }
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(serve(language));
        const QDBusError answer = start(source.path);
        EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
        engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
        for (const auto& c : cases) {
            const QString name = QLatin1String(c.name);
            const QString start =
                (language == 1 ? QStringLiteral("Die Druckeinstellungen '%1' des Berichts '%2' können nicht (ganz) gelesen "
                                                "werden: ")
                               : QStringLiteral("The print settings '%1' of the report '%2' cannot be read (in full): "))
                    .arg(source.reports() + QLatin1String(c.settings), name);
            const QStringList lines = log();
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
            ASSERT_NE(line, lines.end()) << c.name << "\n" << lines.join('\n').toStdString();
            EXPECT_TRUE(line->contains(QString::fromUtf8(language == 1 ? c.says : c.saysEnglish))) << line->toStdString();
            engine::Report* converted = reportEngine->OpenReport(out(name + QStringLiteral(".tlz")));
            ASSERT_TRUE(converted) << c.name;
            EXPECT_EQ(converted->GetProperty(QStringLiteral("PageOrientation")).toInt(), c.orientation) << c.name;
            reportEngine->CloseReport(converted);
        }
        // Only the settings are named, no file as one the converter skips.
        EXPECT_FALSE(logHas(language == 1 ? QStringLiteral("Die Datei '") : QStringLiteral("The file '")))
            << log().join('\n').toStdString();
    }
}

// Margins of a ".json" that leave no room on the page (100 inches, 4.2 and
// 4.2 inches across Letter, 6 and 6 inches down A4, a key given twice whose
// second value is 99.9) are named in the log and fall back to the export's
// own, or Access's where it has none: the report prints.
TEST_F(ExportFolderTest, MarginsThatLeaveNoRoomFallBackToTheExports)
{
    SourceFolder source;
    // An export with margins of its own: 1080, 720, 540 and 360 twips.
    QByteArray own = reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 2000)});
    own.replace("    LayoutForPrint = NotDefault\r\n",
                "    LayoutForPrint = NotDefault\r\n    PrtMip = Begin\r\n"
                "        0x38040000d00200001c020000680100000000000028230000ff00000001000000 ,\r\n"
                "        0x010000000000000000000000a10700000000000000000000\r\n    End\r\n");
    const QByteArray plain = reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 2000)});
    const struct {
        const char* name;
        const QByteArray* report;
        const char* printer;
        const char* margins;
        int left, top, right, bottom; // as written
    } cases[] = {
        {"rptHundert", &plain, "", R"("LeftMargin": 100, "TopMargin": 100, "RightMargin": 100, "BotMargin": 100)", 1440,
         1440, 1440, 1440},
        {"rptLetterBreit", &plain, R"("PaperSize": "Letter")", R"("LeftMargin": 4.2, "RightMargin": 4.2)", 1440, 1440,
         1440, 1440},
        {"rptHoch", &own, "", R"("TopMargin": 6, "BotMargin": 6)", 1080, 720, 540, 360},
        {"rptDoppelt", &own, "", R"("LeftMargin": 0.5, "LeftMargin": 99.9)", 1080, 720, 540, 360},
        // Margins that leave room stay.
        {"rptPasst", &own, "", R"("LeftMargin": 0.5, "TopMargin": 0.25)", 720, 360, 540, 360},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(source.add(QLatin1String(c.name) + QStringLiteral(".bas"), *c.report));
        ASSERT_TRUE(source.add(QLatin1String(c.name) + QStringLiteral(".json"),
                               printSettings(QLatin1String(c.name), QLatin1String(c.printer), QLatin1String(c.margins))));
    }
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(serve(language));
        const QDBusError answer = start(source.path);
        EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
        engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
        for (const auto& c : cases) {
            const QString name = QLatin1String(c.name);
            const QString start = (language == 1 ? QStringLiteral("Die Ränder aus '%1' lassen auf der Seite des Berichts "
                                                                  "'%2' keinen Platz (")
                                                  : QStringLiteral("The margins from '%1' leave no room on the page of the "
                                                                   "report '%2' ("))
                                      .arg(source.reports() + name + QStringLiteral(".json"), name);
            const bool fallsBack = c.left != 720;
            EXPECT_EQ(logHas(start), fallsBack) << c.name << "\n" << log().join('\n').toStdString();
            engine::Report* converted = reportEngine->OpenReport(out(name + QStringLiteral(".tlz")));
            ASSERT_TRUE(converted) << c.name;
            const auto value = [&](const char* property) { return converted->GetProperty(QLatin1String(property)).toInt(); };
            EXPECT_EQ(value("LeftMargin"), c.left) << c.name;
            EXPECT_EQ(value("TopMargin"), c.top) << c.name;
            EXPECT_EQ(value("RightMargin"), c.right) << c.name;
            EXPECT_EQ(value("BottomMargin"), c.bottom) << c.name;
            EXPECT_EQ(leftOutAtPrint(*converted), QStringList()) << c.name;
            reportEngine->CloseReport(converted);
        }
    }
}

// A converted report the engine cannot print whole (controls beyond its
// paper, a paper smaller than its margins) is named in the log and the
// answer with what it leaves out, in the user's language; one that fits
// is not.
TEST_F(ExportFolderTest, ReportsWhoseControlsDoNotFitTheirPageAreNamed)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("rptBreit.bas"),
                           reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 1000),
                                         label(QStringLiteral("lblWeit"), QStringLiteral("B"), 11000, 1000),
                                         label(QStringLiteral("lblFern"), QStringLiteral("C"), 13000, 1000)})));
    // A paper of one by one centimetre leaves no room between Access's margins.
    ASSERT_TRUE(source.add(QStringLiteral("rptZettel.bas"), reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 500)})));
    ASSERT_TRUE(source.add(QStringLiteral("rptZettel.pv"), printLines({"1", "256", "100", "100", "100"})));
    ASSERT_TRUE(source.add(QStringLiteral("rptSchmal.bas"), reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 9000)})));
    const struct {
        int language;
        const char* log;      // %1 the names
        const char* answer;
        const char* cannot;   // of rptZettel
        const char* cannotAnswer;
    } languages[] = {
        {1, "Bericht 'rptBreit': Steuerelemente, die nicht auf die Seite passen und beim Druck ausgelassen werden: 2 (%1)",
         "'rptBreit': Steuerelemente, die nicht auf die Seite passen: 2", "Der Bericht 'rptZettel' kann nicht gedruckt werden: ",
         "'rptZettel': "},
        {2, "Report 'rptBreit': controls that do not fit on the page and are left out at print: 2 (%1)",
         "'rptBreit': controls that do not fit on the page: 2", "The report 'rptZettel' cannot be printed: ", "'rptZettel': "},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        ASSERT_TRUE(serve(l.language));
        const QDBusError failed = start(source.path);
        EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError));
        EXPECT_TRUE(failed.message().contains(QString::fromUtf8(l.answer))) << failed.message().toStdString();
        EXPECT_TRUE(failed.message().contains(QString::fromUtf8(l.cannotAnswer))) << failed.message().toStdString();
        EXPECT_FALSE(failed.message().contains(QStringLiteral("rptSchmal"))) << failed.message().toStdString();
        EXPECT_TRUE(log().contains(QString::fromUtf8(l.log).arg(QStringLiteral("lblWeit, lblFern"))))
            << log().join('\n').toStdString();
        EXPECT_TRUE(logHas(QString::fromUtf8(l.cannot))) << log().join('\n').toStdString();
        EXPECT_FALSE(log().join('\n').contains(QStringLiteral("rptSchmal':"))) << log().join('\n').toStdString();
        // The engine leaves out what the log named, and the report is written.
        engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
        engine::Report* wide = reportEngine->OpenReport(out(QStringLiteral("rptBreit.tlz")));
        ASSERT_TRUE(wide);
        EXPECT_EQ(leftOutAtPrint(*wide), (QStringList{"lblWeit", "lblFern"}));
        reportEngine->CloseReport(wide);
        engine::Report* tiny = reportEngine->OpenReport(out(QStringLiteral("rptZettel.tlz")));
        ASSERT_TRUE(tiny);
        const QStringList refused = leftOutAtPrint(*tiny);
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused.front().startsWith(QLatin1Char('!')));
        // The engine's reason, in the language of this process (English).
        if (l.language == 2) {
            EXPECT_TRUE(log().contains(QString::fromUtf8(l.cannot) + refused.front().mid(1))) << log().join('\n').toStdString();
        }
        reportEngine->CloseReport(tiny);
    }
}

// "Case.bas" and "case.bas" are one report for Access: the first by file
// name is converted, the other named in the log and the answer as a
// further export of it.
TEST_F(ExportFolderTest, ExportsWhoseNamesDifferOnlyInCaseAreOneReport)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("Case.bas"), reportExport({label("lblA", "gross", 0, 2000)})));
    ASSERT_TRUE(source.add(QStringLiteral("case.bas"), reportExport({label("lblA", "klein", 0, 2000)})));
    ASSERT_TRUE(source.add(QStringLiteral("CASE.txt"), reportExport({label("lblA", "txt", 0, 2000)})));
    const QDBusError failed = start(source.path);
    EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError));
    const QString kept = source.reports() + QStringLiteral("CASE.txt");
    for (const char* other : {"Case.bas", "case.bas"}) {
        const QString path = source.reports() + QLatin1String(other);
        EXPECT_EQ(failed.message().count(QStringLiteral("'%1': ein weiterer Export des Berichts 'CASE'; konvertiert wurde '%2'")
                                             .arg(path, kept)),
                  1)
            << failed.message().toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("Die Datei '%1' ist ein weiterer Export des Berichts 'CASE' und wird "
                                                  "übergangen; konvertiert wird '%2'.")
                                       .arg(path, kept)))
            << log().join('\n').toStdString();
    }
    EXPECT_TRUE(log().contains(QStringLiteral("Berichte in der Quelle '%1': 1").arg(source.path))) << log().join('\n').toStdString();
    EXPECT_EQ(QDir(target.path()).entryList({QStringLiteral("*.tlz")}, QDir::Files), QStringList{"CASE.tlz"});
}

// Class modules, forms, queries and modules kept beside the reports are
// passed over in one line of the log (the first ten by name, then their
// number); a file that is no export at all is still named on its own.
TEST_F(ExportFolderTest, ExportsOfOtherObjectsAreNamedInOneLine)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("rptA.bas"), reportExport({label("lblA", "A", 0, 2000)})));
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(source.add(QStringLiteral("cls%1.cls").arg(i, 2, 10, QLatin1Char('0')),
                               "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\nAttribute VB_Name = \"x\"\r\n"));
    ASSERT_TRUE(source.add(QStringLiteral("Notizen.md"), "# Notizen\n"));
    const struct {
        int language;
        const char* line;
        const char* note;
    } languages[] = {
        {1, "Exporte anderer Access-Objekte (Formulare, Abfragen, Module, Makros) werden übergangen: 12 (%1 und 2 weitere)",
         "Die Datei '%1' ist kein Berichtsexport; sie wird übergangen."},
        {2, "Exports of other Access objects (forms, queries, modules, macros) are skipped: 12 (%1 and 2 more)",
         "The file '%1' is not a report export; it is skipped."},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        ASSERT_TRUE(serve(l.language));
        const QDBusError answer = start(source.path);
        EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
        QStringList first;
        for (int i = 1; i <= 10; ++i)
            first << QStringLiteral("cls%1.cls").arg(i, 2, 10, QLatin1Char('0'));
        const QStringList lines = log();
        EXPECT_EQ(lines.count(QString::fromUtf8(l.line).arg(first.join(QStringLiteral(", ")))), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral(".cls")).size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(l.note).arg(source.reports() + QStringLiteral("Notizen.md"))))
            << lines.join('\n').toStdString();
    }
}

// The picture an image control holds in its export is written with the
// report; one that cannot be read, and one the export only names, are
// named in the log.
TEST_F(ExportFolderTest, PicturesOfImageControlsAreWrittenOrNamed)
{
    SourceFolder source;
    const std::vector<Control> controls = {
        {QStringLiteral("Image"),
         {QStringLiteral("PictureType =0"), QStringLiteral("Left =0"), QStringLiteral("Top =0"),
          QStringLiteral("Width =600"), QStringLiteral("Height =450"), QStringLiteral("Name =\"imgLogo\""),
          QStringLiteral("Picture =\"logo.png\"")}},
        {QStringLiteral("Image"),
         {QStringLiteral("Left =1000"), QStringLiteral("Top =0"), QStringLiteral("Width =600"),
          QStringLiteral("Height =450"), QStringLiteral("Name =\"imgAlt\""), QStringLiteral("Picture =\"alt.bmp\"")}},
        {QStringLiteral("Image"),
         {QStringLiteral("Left =2000"), QStringLiteral("Top =0"), QStringLiteral("Width =600"),
          QStringLiteral("Height =450"), QStringLiteral("Name =\"imgMetafile\""), QStringLiteral("Picture =\"plan.wmf\"")}},
        {QStringLiteral("Image"),
         {QStringLiteral("PictureType =2"), QStringLiteral("Left =3000"), QStringLiteral("Top =0"),
          QStringLiteral("Width =600"), QStringLiteral("Height =450"), QStringLiteral("Name =\"imgGeteilt\""),
          QStringLiteral("Picture =\"Firmenlogo\"")}},
        label(QStringLiteral("lblText"), QStringLiteral("Text"), 4000, 1000),
    };
    // A bitmap as older versions keep it: the device-independent bitmap
    // without its file header.
    const QByteArray bmp = pictureFile(Qt::blue, "BMP");
    ASSERT_TRUE(source.add(QStringLiteral("rptBilder.bas"),
                           reportExport(controls, {{QStringLiteral("imgLogo"), {QStringLiteral("ImageData"), pictureFile(Qt::red, "PNG")}},
                                                   {QStringLiteral("imgAlt"), {QStringLiteral("PictureData"), bmp.mid(14)}},
                                                   {QStringLiteral("imgMetafile"),
                                                    {QStringLiteral("ImageData"), QByteArray::fromHex("d7cdc69a0000")}}})));

    const QDBusError answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("rptBilder.tlx"))));
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    engine::Report* report = reportEngine->OpenReport(out(QStringLiteral("rptBilder.tlz")));
    ASSERT_TRUE(report);
    const QImage logo = report->Controls()->Item(QStringLiteral("imgLogo"))->Image();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.pixelColor(logo.width() / 2, logo.height() / 2), QColor(Qt::red));
    const QImage old = report->Controls()->Item(QStringLiteral("imgAlt"))->Image();
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(old.pixelColor(old.width() / 2, old.height() / 2), QColor(Qt::blue));
    EXPECT_TRUE(report->Controls()->Item(QStringLiteral("imgMetafile"))->Image().isNull());
    reportEngine->CloseReport(report);

    EXPECT_TRUE(logHas(QStringLiteral("Bericht 'rptBilder', Steuerelement 'imgMetafile': Fehler 481")))
        << log().join('\n').toStdString();
    EXPECT_TRUE(logHas(QStringLiteral("Bericht 'rptBilder': das Bild 'Firmenlogo' des Steuerelements 'imgGeteilt' steht "
                                      "nicht im Export")))
        << log().join('\n').toStdString();
    for (const char* named : {"imgLogo", "imgAlt", "lblText"})
        EXPECT_FALSE(log().join('\n').contains(QLatin1String(named))) << named;
}

// The report's own picture and an image control's follow one rule, for
// every value the converter meets: none (Access's "(none)", given or by
// default), a linked file that is there or missing, an embedded picture, a
// shared image the layout keeps in "images" (named by its ".json") and one
// it lacks. Drawn as the editor previews and prints it: a picture where
// there is one, no "pictures not shown" where there is none, and the log
// names the report's picture as it names the control's.
TEST_F(ExportFolderTest, PicturesOfTheReportFollowTheRulesOfImageControls)
{
    SourceFolder source;
    ASSERT_TRUE(testsupport::writeFile(source.dir.filePath(QStringLiteral("logo.png")), pictureFile(Qt::red, "PNG")));
    ASSERT_TRUE(testsupport::writeFile(source.path + QStringLiteral("/images/Firmen-Logo.png"), pictureFile(Qt::green, "PNG")));
    ASSERT_TRUE(testsupport::writeFile(source.path + QStringLiteral("/images/Firmen-Logo.json"),
                                       kBom + "{\"Info\": {\"Class\": \"clsDbSharedImage\"}, \"Items\": {\"Name\": "
                                              "\"Firmenlogo\", \"FileName\": \"logo.png\", \"Extension\": \"png\"}}\r\n"));
    ASSERT_TRUE(testsupport::writeFile(source.path + QStringLiteral("/images/Stempel.png"), pictureFile(Qt::yellow, "PNG")));
    const struct {
        const char* report;
        QStringList lines;  // the report's and the image's picture lines
        bool embedded;      // with the picture's bytes in the export
        QColor drawn;       // invalid: no picture
        int notShown;       // "pictures not shown" at print (report and image)
        const char* german; // the start of the report's line in the log, "" for none
    } cases[] = {
        {"rptOhne", {}, false, QColor(), 0, ""},
        {"rptNone", {"Picture =\"(none)\"", "PictureType =0"}, false, QColor(), 0, ""},
        {"rptVerknuepft", {"PictureType =1", "Picture =\"logo.png\""}, false, QColor(Qt::red), 0, ""},
        {"rptFehlt", {"PictureType =1", "Picture =\"fehlt.png\""}, false, QColor(), 0,
         "Bericht 'rptFehlt': die verknüpfte Datei 'fehlt.png' des Berichtsbildes fehlt"},
        {"rptEingebettet", {"PictureType =0", "Picture =\"blau.png\""}, true, QColor(Qt::blue), 0, ""},
        {"rptGeteilt", {"PictureType =2", "Picture =\"Firmenlogo\""}, false, QColor(Qt::green), 0, ""},
        {"rptGeteiltName", {"PictureType =2", "Picture =\"stempel\""}, false, QColor(Qt::yellow), 0, ""},
        {"rptGeteiltFehlt", {"PictureType =2", "Picture =\"Unbekannt\""}, false, QColor(), 0,
         "Bericht 'rptGeteiltFehlt': das Bild 'Unbekannt' des Berichts steht nicht im Export"},
    };
    const QByteArray blue = pictureFile(Qt::blue, "PNG");
    for (const auto& c : cases) {
        QStringList imageLines{QStringLiteral("Left =0"), QStringLiteral("Top =0"), QStringLiteral("Width =600"),
                               QStringLiteral("Height =450"), QStringLiteral("Name =\"imgBild\"")};
        imageLines += c.lines;
        std::vector<std::pair<QString, std::pair<QString, QByteArray>>> blocks;
        if (c.embedded)
            blocks = {{QString(), {QStringLiteral("PictureData"), blue}}, {QStringLiteral("imgBild"), {QStringLiteral("ImageData"), blue}}};
        ASSERT_TRUE(source.add(QLatin1String(c.report) + QStringLiteral(".bas"),
                               reportExport({{QStringLiteral("Image"), imageLines}}, blocks,
                                            c.lines + QStringList{QStringLiteral("PicturePages =0"), QStringLiteral("PictureSizeMode =1")})));
    }
    const QDBusError answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    const QStringList lines = log();
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        QStringList naming = lines.filter(QStringLiteral("'%1'").arg(QLatin1String(c.report)));
        naming.removeIf([](const QString& l) { return l.startsWith(QLatin1String("Konvertiere ")); });
        const QString german = QString::fromUtf8(c.german);
        if (german.isEmpty()) {
            EXPECT_TRUE(naming.isEmpty()) << naming.join('\n').toStdString();
        } else {
            // The report's picture and the image's, each named once.
            ASSERT_EQ(naming.size(), 2) << lines.join('\n').toStdString();
            EXPECT_TRUE(naming.filter(QStringLiteral("'imgBild'")).size() == 1) << naming.join('\n').toStdString();
            EXPECT_TRUE(std::any_of(naming.begin(), naming.end(), [&](const QString& l) { return l.startsWith(german); }))
                << naming.join('\n').toStdString();
        }
        engine::Report* report = reportEngine->OpenReport(out(QLatin1String(c.report) + QStringLiteral(".tlz")));
        ASSERT_TRUE(report);
        // A picture type 2 is an expression to the engine and the editor.
        EXPECT_NE(report->GetProperty(QStringLiteral("PictureType")).toInt(), 2);
        EXPECT_NE(report->Controls()->Item(QStringLiteral("imgBild"))->GetProperty(QStringLiteral("PictureType")).toInt(), 2);
        {
            engine::ReportRenderer renderer(*report);
            QString error;
            ASSERT_TRUE(renderer.layout(error)) << error.toStdString();
            const engine::ReportPage& page = renderer.page(1);
            std::vector<QImage> pictures;
            for (const engine::DrawItem& item : page.items)
                if (item.kind == engine::DrawItem::Kind::Picture && !item.image.isNull())
                    pictures.push_back(item.image);
            int notShown = 0;
            for (qsizetype i = 0; i < renderer.errors().size(); ++i)
                notShown += renderer.errorNumber(i) == engine::errPicturesNotShown ? 1 : 0;
            EXPECT_EQ(notShown, c.notShown) << renderer.errors().join('\n').toStdString();
            if (c.drawn.isValid()) {
                ASSERT_EQ(pictures.size(), 2u);
                for (const QImage& picture : pictures)
                    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), c.drawn);
            } else {
                EXPECT_TRUE(pictures.empty());
            }
        }
        reportEngine->CloseReport(report);
    }
    // A file of Access's "no picture" beside the report is none of its.
    ASSERT_TRUE(testsupport::writeFile(out(QStringLiteral("(none)")), pictureFile(Qt::red, "PNG")));
    engine::Report* report = reportEngine->OpenReport(out(QStringLiteral("rptNone.tlz")));
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->Controls()->Item(QStringLiteral("imgBild"))->Image().isNull());
    engine::ReportRenderer renderer(*report);
    QString error;
    ASSERT_TRUE(renderer.layout(error)) << error.toStdString();
    for (const engine::DrawItem& item : renderer.page(1).items)
        EXPECT_NE(item.kind, engine::DrawItem::Kind::Picture);
    reportEngine->CloseReport(report);
}

// Through the bus a relative source is refused by name, as a relative
// target is: the service cannot know its caller's folder, and converts
// nothing of its own.
TEST_F(ExportFolderTest, ARelativeSourceIsRefusedByName)
{
    const struct {
        int language;
        const char* says;
    } languages[] = {{1, "ist ein relativer Pfad"}, {2, "is a relative path"}};
    QTemporaryDir serviceFolder;
    const QByteArray report = reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 2000)});
    ASSERT_TRUE(testsupport::writeFile(serviceFolder.filePath(QStringLiteral("exports/sales/reports/Umsatz.bas")), report));
    ASSERT_TRUE(testsupport::writeFile(serviceFolder.filePath(QStringLiteral("Sales/reports/Umsatz.bas")), report));
    for (const auto& l : languages) {
        ASSERT_TRUE(serve(l.language, serviceFolder.path()));
        for (const char* relative : {"exports/sales", "Sales", "./Sales/reports/Umsatz.bas"}) {
            const QDBusError failed = start(QLatin1String(relative));
            EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError)) << relative;
            EXPECT_TRUE(failed.message().contains(QStringLiteral("'%1' %2").arg(QLatin1String(relative), QLatin1String(l.says))))
                << failed.message().toStdString();
        }
        EXPECT_TRUE(QDir(target.path()).isEmpty()) << QDir(target.path()).entryList().join(' ').toStdString();
    }
}

// Two or three exports of one report ("Rpt.bas", "Rpt.report", "Rpt.txt"):
// the first is converted, each other is named in the log and the answer.
TEST_F(ExportFolderTest, FurtherExportsOfOneNameAreNamed)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("Rpt.bas"), reportExport({label("lblA", "aus bas", 0, 2000)})));
    ASSERT_TRUE(source.add(QStringLiteral("Rpt.report"), reportExport({label("lblA", "aus report", 0, 2000)})));
    ASSERT_TRUE(source.add(QStringLiteral("Rpt.txt"), reportExport({label("lblA", "aus txt", 0, 2000)})));
    ASSERT_TRUE(source.add(QStringLiteral("Rpt.json"), printSettings("Rpt", R"("Orientation": "Landscape")", "")));
    ASSERT_TRUE(source.add(QStringLiteral("Anderer.bas"), reportExport({label("lblB", "B", 0, 2000)})));

    const QDBusError failed = start(source.path);
    EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError));
    const QString kept = source.reports() + QStringLiteral("Rpt.bas");
    for (const char* other : {"Rpt.report", "Rpt.txt"}) {
        const QString path = source.reports() + QLatin1String(other);
        EXPECT_EQ(failed.message().count(QStringLiteral("'%1': ein weiterer Export des Berichts 'Rpt'; konvertiert wurde '%2'")
                                             .arg(path, kept)),
                  1)
            << failed.message().toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("Die Datei '%1' ist ein weiterer Export des Berichts 'Rpt' und wird "
                                                  "übergangen; konvertiert wird '%2'.")
                                       .arg(path, kept)))
            << log().join('\n').toStdString();
    }
    EXPECT_EQ(log().count(QStringLiteral("Konvertiere 'Rpt' ...")), 1);
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    engine::Report* report = reportEngine->OpenReport(out(QStringLiteral("Rpt.tlz")));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Controls()->Item(QStringLiteral("lblA"))->GetProperty(QStringLiteral("Caption")).toString(),
              QStringLiteral("aus bas"));
    EXPECT_EQ(report->GetProperty(QStringLiteral("PageOrientation")).toInt(), 2);
    reportEngine->CloseReport(report);
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("Anderer.tlz"))));

    // After the run, a client's new log keeps the run's lines.
    const QStringList runLines = log();
    EXPECT_FALSE(answerOf(client, call(QStringLiteral("AddMsg"), {QStringLiteral("Neues Protokoll"), true})).isValid());
    EXPECT_EQ(log(), runLines + QStringList{QStringLiteral("Neues Protokoll")});
}

// A report whose subreport is not written (a folder in the way of its
// file) is named with it; a report whose subreport is missing and whose
// own file cannot be written is named once, with that last reason.
TEST_F(ExportFolderTest, ReportsWithoutTheirSubreportAreNamedOnce)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("Main1.bas"),
                           reportExport({label("lblA", "A", 0, 2000), subreport(QStringLiteral("subTeil"), QStringLiteral("Teil"))})));
    ASSERT_TRUE(source.add(QStringLiteral("Teil.bas"), reportExport({label("lblT", "T", 0, 2000)})));
    ASSERT_TRUE(source.add(QStringLiteral("Main2.bas"),
                           reportExport({label("lblA", "A", 0, 2000), subreport(QStringLiteral("subFehlt"), QStringLiteral("Fehlt"))})));
    ASSERT_TRUE(QDir(target.path()).mkdir(QStringLiteral("Teil.tlz")));
    ASSERT_TRUE(QDir(target.path()).mkdir(QStringLiteral("Main2.tlz")));

    const QDBusError failed = start(source.path);
    EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError));
    const QString answer = failed.message();
    EXPECT_TRUE(answer.contains(QStringLiteral("'Main1': der Unterbericht 'Teil' fehlt"))) << answer.toStdString();
    EXPECT_EQ(answer.count(QStringLiteral("'Teil': ")), 1) << answer.toStdString();
    EXPECT_EQ(answer.count(QStringLiteral("'Main2': ")), 1) << answer.toStdString();
    EXPECT_FALSE(answer.contains(QStringLiteral("'Main2': der Unterbericht"))) << answer.toStdString();
    EXPECT_TRUE(QFileInfo(out(QStringLiteral("Main1.tlz"))).isFile());
    EXPECT_TRUE(log().contains(
        QStringLiteral("Bericht 'Main1': der Unterbericht 'Teil' wurde nicht geschrieben; der Bericht wird ohne ihn erzeugt.")))
        << log().join('\n').toStdString();
}

// The reasons of the export reader are in the chosen language too.
TEST_F(ExportFolderTest, TheExportReadersReasonsSpeakTheChosenLanguage)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("Kaputt.bas"), kBom + "Version =20\r\nBegin Report\r\n    Caption =\"offen\r\nEnd\r\n"));
    const struct {
        int language;
        const char* line;
        const char* foreign;
    } cases[] = {{1, "Kaputt.bas, Zeile 3: erwartet wurde das schließende Anführungszeichen des Textes", "expected"},
                 {2, "Kaputt.bas, line 3: expected the closing quote of the string", "erwartet"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(serve(c.language));
        const QDBusError failed = start(source.path);
        EXPECT_TRUE(failed.message().contains(QString::fromUtf8(c.line))) << failed.message().toStdString();
        EXPECT_FALSE(failed.message().contains(QLatin1String(c.foreign))) << failed.message().toStdString();
        EXPECT_TRUE(log().join('\n').contains(QString::fromUtf8(c.line))) << log().join('\n').toStdString();
    }
}

// Pictures of image controls and object frames named in any script are
// written to the side file and drawn from the converted report: each
// control shows its own picture.
TEST_F(ExportFolderTest, PicturesOfControlsNamedInAnyScriptAreDrawn)
{
    const struct {
        const char* name; // UTF-8
        const char* kind;
        QColor color;
    } cases[] = {
        {"Bild_ä", "Image", QColor(200, 0, 0)},     {"Obraz_ą", "Image", QColor(0, 200, 0)},
        {"图片", "Image", QColor(0, 0, 200)},        {"Снимок", "Image", QColor(200, 200, 0)},
        {"Logo_€", "Image", QColor(0, 200, 200)},   {"Plain", "Image", QColor(200, 0, 200)},
        {"Objekt_ł", "UnboundObjectFrame", QColor(100, 50, 0)},
        {"Объект", "UnboundObjectFrame", QColor(0, 50, 100)},
        {"Εικόνα", "Image", QColor(50, 100, 150)},  {"صورة", "Image", QColor(150, 100, 50)},
        {"📷Foto", "Image", QColor(20, 40, 60)},     {"Αντικείμενο_📎", "UnboundObjectFrame", QColor(60, 40, 20)},
        // Windows-1252 holds it, and its bytes begin as the mark of UTF-8.
        {"ï»¿Logo", "Image", QColor(90, 0, 90)},    {"ï»¿Objekt", "UnboundObjectFrame", QColor(0, 90, 90)},
    };
    SourceFolder source;
    std::vector<Control> controls;
    std::vector<std::pair<QString, std::pair<QString, QByteArray>>> blocks;
    int left = 0;
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        QStringList lines = {QStringLiteral("Left =%1").arg(left), QStringLiteral("Top =0"), QStringLiteral("Width =600"),
                             QStringLiteral("Height =450"), QStringLiteral("Name =\"%1\"").arg(name)};
        if (QLatin1String(c.kind) == QLatin1String("Image")) {
            lines.prepend(QStringLiteral("PictureType =0"));
            blocks.push_back({name, {QStringLiteral("ImageData"), pictureFile(c.color, "PNG")}});
        } else {
            // A linked object, its file beside the database.
            const QString file = name + QStringLiteral(".png");
            ASSERT_TRUE(testsupport::writeFile(source.dir.filePath(file), pictureFile(c.color, "PNG")));
            lines << QStringLiteral("OLEType =0") << QStringLiteral("SourceDoc =\"%1\"").arg(file);
        }
        controls.push_back({QLatin1String(c.kind), lines});
        left += 600;
    }
    // A name too long for a record (no name Access gives) loses its
    // picture, named in the user's language.
    const QString longName(90, QChar(0x56FE));
    controls.push_back({QStringLiteral("Image"),
                        {QStringLiteral("PictureType =0"), QStringLiteral("Left =0"), QStringLiteral("Top =1200"),
                         QStringLiteral("Width =600"), QStringLiteral("Height =450"),
                         QStringLiteral("Name =\"%1\"").arg(longName)}});
    blocks.push_back({longName, {QStringLiteral("ImageData"), pictureFile(Qt::red, "PNG")}});
    ASSERT_TRUE(source.add(QStringLiteral("rptNamen.bas"), reportExport(controls, blocks)));

    ASSERT_TRUE(serve(2));
    QDBusError answer = start(source.path);
    EXPECT_TRUE(log().join('\n').contains(QStringLiteral("The name '%1' is longer than 255 bytes; its picture cannot be kept.")
                                               .arg(longName)))
        << log().join('\n').toStdString();
    ASSERT_TRUE(serve(1));
    answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    EXPECT_TRUE(log().join('\n').contains(
        QStringLiteral("Der Name '%1' ist länger als 255 Bytes; sein Bild kann nicht abgelegt werden.").arg(longName)))
        << log().join('\n').toStdString();
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    engine::Report* report = reportEngine->OpenReport(out(QStringLiteral("rptNamen.tlz")));
    ASSERT_TRUE(report);
    for (const auto& c : cases) {
        const engine::ReportControl* control = report->Controls()->Item(QString::fromUtf8(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        const QImage drawn = control->Image();
        ASSERT_FALSE(drawn.isNull()) << c.name;
        EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), c.color) << c.name;
    }
    reportEngine->CloseReport(report);
}

// Access's reasons for the commonest mistakes (a missing source, a file
// that is no export, a pipe, no source at all) come in the chosen language,
// in the answer and in the log.
TEST_F(ExportFolderTest, AccessGivesItsReasonsInTheChosenLanguage)
{
    QTemporaryDir sources;
    const QString missing = sources.filePath(QStringLiteral("Fehlt.accdb"));
    const QString noExport = sources.filePath(QStringLiteral("Notizen.txt"));
    ASSERT_TRUE(testsupport::writeFile(noExport, "Nur ein paar Notizen.\r\n"));
    const QString pipe = sources.filePath(QStringLiteral("Rohr.bas"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // An export's name given to a pipe in a folder is named, not waited for.
    const QString pipeFolder = sources.filePath(QStringLiteral("Ordner"));
    ASSERT_TRUE(QDir().mkpath(pipeFolder));
    const QString pipeEntry = pipeFolder + QStringLiteral("/Report1.bas");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeEntry).constData(), 0600), 0);
    const struct {
        const char* what;
        QString source;
        const char* german;
        const char* english;
    } cases[] = {
        {"a missing source", missing, "Die Datei '%1' wurde nicht gefunden.", "Could not find file '%1'."},
        {"no export", noExport, "Nicht erkanntes Datenbankformat '%1'.", "Unrecognized database format '%1'."},
        {"a pipe", pipe, "Die Herkunftsdatenbank '%1' wird nicht gelesen: sie ist eine benannte Pipe oder ein Gerät.",
         "The source database '%1' is not read: it is a named pipe or a device."},
        {"a folder holding a pipe", pipeFolder, "Der Ordner '%1' enthält keine Berichtsexporte.",
         "The folder '%1' holds no report exports."},
        {"no source", QString(), "Keine Datenbank angegeben", "No database given"},
    };
    for (const int language : {1, 2}) {
        ASSERT_TRUE(serve(language));
        for (const auto& c : cases) {
            const auto text = [&](const char* t) {
                const QString s = QString::fromUtf8(t);
                return s.contains(QLatin1String("%1")) ? s.arg(c.source) : s;
            };
            const QString said = text(language == 1 ? c.german : c.english);
            const QString foreign = text(language == 1 ? c.english : c.german);
            const QDBusError failed = start(c.source);
            EXPECT_TRUE(failed.isValid()) << c.what;
            EXPECT_TRUE(failed.message().contains(said)) << c.what << ": " << failed.message().toStdString();
            EXPECT_FALSE(failed.message().contains(foreign)) << c.what << ": " << failed.message().toStdString();
            EXPECT_TRUE(log().join('\n').contains(said)) << c.what << ": " << log().join('\n').toStdString();
        }
        const QString entry = QString::fromUtf8(language == 1
                                                    ? "Die Datei '%1' wird nicht gelesen: sie ist eine benannte Pipe oder ein Gerät."
                                                    : "The file '%1' is not read: it is a named pipe or a device.")
                                  .arg(pipeEntry);
        ASSERT_TRUE(start(pipeFolder).isValid());
        EXPECT_EQ(log().count(entry), 1) << log().join('\n').toStdString();
    }
}

Control textBox(const QString& name, const QString& source, const QStringList& more = {})
{
    return {QStringLiteral("TextBox"),
            QStringList{QStringLiteral("Left =0"), QStringLiteral("Top =0"), QStringLiteral("Width =2000"),
                        QStringLiteral("Height =300"), QStringLiteral("Name =\"%1\"").arg(name),
                        QStringLiteral("ControlSource =\"%1\"").arg(QString(source).replace(QLatin1Char('"'), QStringLiteral("\\\"")))}
                + more};
}

// The log names what will show #Error over page numbers as over constants,
// and what may from page 2 on; an invisible control is named as one that
// is not printed, never as one that shows #Error.
TEST_F(ExportFolderTest, PredictionsKnowPageNumbersAndInvisibleControls)
{
    const struct {
        const char* control;
        const char* source;
        bool hidden;
        const char* german; // the line's start, "" for none
        const char* english;
    } cases[] = {
        {"txtSeite", "=\"Seite \" + [Page]", false, "Das Steuerelement 'txtSeite' im Bericht 'rptSeiten' wird #Error zeigen",
         "The control 'txtSeite' in the report 'rptSeiten' will show #Error"},
        {"txtVon", "=[Page] + \" von \" + [Pages]", false, "Das Steuerelement 'txtVon' im Bericht 'rptSeiten' wird #Error zeigen",
         "The control 'txtVon' in the report 'rptSeiten' will show #Error"},
        {"txtNull", "=[Page]/0", false, "Das Steuerelement 'txtNull' im Bericht 'rptSeiten' wird #Error zeigen",
         "The control 'txtNull' in the report 'rptSeiten' will show #Error"},
        {"txtGross", "=CLng([Page]*3000000000)", false, "Das Steuerelement 'txtGross' im Bericht 'rptSeiten' wird #Error zeigen",
         "The control 'txtGross' in the report 'rptSeiten' will show #Error"},
        {"txtUeberlauf", "=1E+308*10", false, "Das Steuerelement 'txtUeberlauf' im Bericht 'rptSeiten' wird #Error zeigen",
         "The control 'txtUeberlauf' in the report 'rptSeiten' will show #Error"},
        {"txtPotenz", "=2^1024", false, "Das Steuerelement 'txtPotenz' im Bericht 'rptSeiten' wird #Error zeigen",
         "The control 'txtPotenz' in the report 'rptSeiten' will show #Error"},
        {"txtAbZwei", "=IIf([Page]>1,1/0,\"z\")", false,
         "Das Steuerelement 'txtAbZwei' im Bericht 'rptSeiten' kann je nach Daten #Error zeigen",
         "The control 'txtAbZwei' in the report 'rptSeiten' may show #Error"},
        {"txtGut", "=\"Seite \" & [Page] & \" von \" & [Pages]", false, "", ""},
        {"txtVersteckt", "=1/0", true,
         "Das unsichtbare Steuerelement 'txtVersteckt' im Bericht 'rptSeiten' wird nicht gedruckt",
         "The invisible control 'txtVersteckt' in the report 'rptSeiten' is not printed"},
        {"txtVersteckt2", "=IIf([Page]>1,1/0,\"z\")", true,
         "Das unsichtbare Steuerelement 'txtVersteckt2' im Bericht 'rptSeiten' wird nicht gedruckt",
         "The invisible control 'txtVersteckt2' in the report 'rptSeiten' is not printed"},
    };
    SourceFolder source;
    std::vector<Control> controls;
    for (const auto& c : cases)
        controls.push_back(textBox(QLatin1String(c.control), QString::fromUtf8(c.source),
                                   c.hidden ? QStringList{QStringLiteral("Visible = NotDefault")} : QStringList{}));
    ASSERT_TRUE(source.add(QStringLiteral("rptSeiten.bas"), reportExport(controls)));
    for (const int language : {1, 2}) {
        ASSERT_TRUE(serve(language));
        const QDBusError answer = start(source.path);
        EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
        const QStringList lines = log();
        for (const auto& c : cases) {
            const QString name = QStringLiteral("'%1'").arg(QLatin1String(c.control));
            const QStringList naming = lines.filter(name);
            const QString expected = QString::fromUtf8(language == 1 ? c.german : c.english);
            if (expected.isEmpty()) {
                EXPECT_TRUE(naming.isEmpty()) << c.control << ": " << naming.join('\n').toStdString();
                continue;
            }
            ASSERT_EQ(naming.size(), 1) << c.control << ": " << lines.join('\n').toStdString();
            EXPECT_TRUE(naming.front().startsWith(expected)) << naming.front().toStdString();
            if (c.hidden) {
                EXPECT_FALSE(naming.front().contains(QLatin1String("#Error"))) << naming.front().toStdString();
            }
        }
    }
}

// An export whose report header holds text boxes (name, value source),
// forty to a column, so that one page shows them all.
QByteArray headerExport(const std::vector<std::pair<QString, QString>>& boxes)
{
    QByteArray text = kBom + "Version =20\r\nVersionRequired =20\r\nBegin Report\r\n    Width =14000\r\n    Begin\r\n"
                             "        Begin FormHeader\r\n            Height =12300\r\n            Name =\"Kopf\"\r\n"
                             "            Begin\r\n";
    for (size_t i = 0; i < boxes.size(); ++i) {
        QString source = boxes[i].second;
        source.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        text += "                Begin TextBox\r\n                    Left =" + QByteArray::number(int(i / 40) * 120)
            + "\r\n                    Top =" + QByteArray::number(int(i % 40) * 300)
            + "\r\n                    Width =3000\r\n                    Height =285\r\n                    Name =\""
            + boxes[i].first.toUtf8() + "\"\r\n                    ControlSource =\"" + source.toUtf8()
            + "\"\r\n                End\r\n";
    }
    return text + "            End\r\n        End\r\n        Begin Section\r\n            Height =300\r\n"
                  "            Name =\"Detail\"\r\n            Begin\r\n            End\r\n        End\r\n    End\r\nEnd\r\n";
}

// The log's prediction of #Error follows the references between text
// boxes as the engine's print does: over a table of reports, a control is
// named as one that will show #Error exactly when the converted report's
// first page shows #Error for it: circles, a control that needs one, a
// chain whose end fails otherwise (Null, no #Error), a chain of references
// at its bound and one past it, and a chain of 60 boxes whose nesting
// reaches the evaluation's depth exactly and one past it.
TEST_F(ExportFolderTest, PredictedErrorsFollowReferencesAsThePrintDoes)
{
    using Boxes = std::vector<std::pair<QString, QString>>;
    const auto chain = [](const QString& prefix, int links, const QString& open, const QString& close, const QString& last) {
        Boxes boxes;
        for (int i = 0; i < links; ++i)
            boxes.push_back({prefix + QString::number(i),
                             QStringLiteral("=") + open + QStringLiteral("[%1%2]").arg(prefix).arg(i + 1) + close});
        boxes.push_back({prefix + QString::number(links), last});
        return boxes;
    };
    // Each link of 28 nested calls costs 33 levels: 59 links 1,947; the
    // last box's own nesting brings the deepest level to 2,000 or 2,001.
    const QString nest = QStringLiteral("Trim(").repeated(28);
    const QString unnest = QStringLiteral(")").repeated(28);
    const auto lastAt = [](int levels) {
        return QStringLiteral("=") + QStringLiteral("Trim(").repeated(levels - 1) + QStringLiteral("1")
             + QStringLiteral(")").repeated(levels - 1);
    };
    const int atBound = engine::expr::MaxEvaluationDepth - 59 * 33;
    const struct {
        const char* report;
        Boxes boxes;
        std::vector<const char*> failing; // boxes the print shows #Error for
    } cases[] = {
        {"rptKreis",
         {{"A", "=[B]+1"}, {"B", "=[A]+1"}, {"C", "=[C]"}, {"Aussen", "=[A] & \"!\""}, {"G1", "=[G2]*2"}, {"G2", "=20+1"},
          {"N1", "=[N2]+1"}, {"N2", "=1/0"}, {"P", "=[Q] & \" von \" & [Pages]"}, {"Q", "=\"Seite \" & [Page]"}},
         {"A", "B", "C", "Aussen", "N2"}},
        {"rptKetteAn", chain(QStringLiteral("K"), engine::expr::MaxReferenceChain - 1, QString(), QStringLiteral("+1"), QStringLiteral("=1")), {}},
        {"rptKetteUeber", chain(QStringLiteral("K"), engine::expr::MaxReferenceChain, QString(), QStringLiteral("+1"), QStringLiteral("=1")),
         {"K0"}},
        {"rptTiefAn", chain(QStringLiteral("T"), 59, nest, unnest, lastAt(atBound)), {}},
        {"rptTiefUeber", chain(QStringLiteral("T"), 59, nest, unnest, lastAt(atBound + 1)), {"T0"}},
    };
    SourceFolder source;
    for (const auto& c : cases)
        ASSERT_TRUE(source.add(QLatin1String(c.report) + QStringLiteral(".bas"), headerExport(c.boxes)));
    const QDBusError answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    const QStringList lines = log();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        engine::Report* report = engine::ReportEngine::instance()->OpenReport(out(QLatin1String(c.report) + QStringLiteral(".tlz")));
        ASSERT_NE(report, nullptr);
        QHash<QString, QString> printed;
        for (const engine::DrawItem& item : report->renderer(true).page(1).items)
            if (item.kind == engine::DrawItem::Kind::Text && item.control)
                printed.insert(item.control->name(), item.text);
        QStringList shownAsError;
        QStringList predicted;
        EXPECT_GE(printed.size(), qsizetype(c.boxes.size()) - 1) << "the page shows the boxes";
        for (const auto& [name, box] : c.boxes) {
            if (printed.value(name) == QLatin1String("#Error"))
                shownAsError << name;
            if (!lines.filter(QStringLiteral("Das Steuerelement '%1' im Bericht '%2' wird #Error zeigen")
                                  .arg(name, QLatin1String(c.report)))
                     .isEmpty())
                predicted << name;
        }
        QStringList expected;
        for (const char* name : c.failing)
            expected << QLatin1String(name);
        EXPECT_EQ(shownAsError, expected) << "the print";
        EXPECT_EQ(predicted, shownAsError) << lines.filter(QLatin1String(c.report)).join('\n').left(2000).toStdString();
        engine::ReportEngine::instance()->CloseReport(report);
    }
    // The reason is told in the run's language.
    EXPECT_FALSE(lines.filter(QStringLiteral("Zirkelbezug: A -> B -> A")).isEmpty()) << lines.join('\n').left(3000).toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("Zirkelbezug: C -> C")).isEmpty());
}

// A linked picture and a linked object are found beside the source
// database, as Access finds them; one that is missing or no picture is
// named in the log, in the chosen language.
TEST_F(ExportFolderTest, LinkedPicturesAreTakenFromTheDatabaseFolderOrNamed)
{
    SourceFolder source;
    ASSERT_TRUE(testsupport::writeFile(source.dir.filePath(QStringLiteral("logo.png")), pictureFile(Qt::red, "PNG")));
    ASSERT_TRUE(testsupport::writeFile(source.dir.filePath(QStringLiteral("Bilder/blau.png")), pictureFile(Qt::blue, "PNG")));
    ASSERT_TRUE(testsupport::writeFile(source.dir.filePath(QStringLiteral("kaputt.png")), "kein Bild"));
    ASSERT_TRUE(QDir(source.dir.path()).mkdir(QStringLiteral("ordner.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(source.dir.filePath(QStringLiteral("rohr.png"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), source.dir.filePath(QStringLiteral("null.png"))));
    ASSERT_TRUE(QFile::link(source.dir.filePath(QStringLiteral("kreis.png")), source.dir.filePath(QStringLiteral("kreis.png"))));
    const auto image = [](const char* name, const char* picture, int left) {
        return Control{QStringLiteral("Image"),
                       {QStringLiteral("PictureType =1"), QStringLiteral("Left =%1").arg(left), QStringLiteral("Top =0"),
                        QStringLiteral("Width =600"), QStringLiteral("Height =450"),
                        QStringLiteral("Name =\"%1\"").arg(QLatin1String(name)),
                        QStringLiteral("Picture =\"%1\"").arg(QString::fromUtf8(picture))}};
    };
    const auto object = [](const char* name, const char* document, int left) {
        return Control{QStringLiteral("UnboundObjectFrame"),
                       {QStringLiteral("Left =%1").arg(left), QStringLiteral("Top =600"), QStringLiteral("Width =600"),
                        QStringLiteral("Height =450"), QStringLiteral("Name =\"%1\"").arg(QLatin1String(name)),
                        QStringLiteral("OLEType =0"), QStringLiteral("SourceDoc =\"%1\"").arg(QString::fromUtf8(document))}};
    };
    const struct {
        const char* control;
        const char* file;
        bool image;
        QColor drawn;    // invalid: nothing drawn, the control is named
        const char* why; // the German line's reason
    } cases[] = {
        {"imgDa", "logo.png", true, QColor(Qt::red), ""},
        {"imgUnter", "Bilder\\\\blau.png", true, QColor(Qt::blue), ""},
        {"imgFehlt", "fehlt.png", true, QColor(), "fehlt"},
        {"imgKaputt", "kaputt.png", true, QColor(), "ist kein lesbares Bild"},
        {"imgOrdner", "ordner.png", true, QColor(), "kann nicht gelesen werden (Die Datei"},
        {"imgOrdnerArt", "ordner.png", true, QColor(), "sie ist ein Ordner.); das Steuerelement bleibt leer."},
        {"imgRohr", "rohr.png", true, QColor(), "sie ist eine benannte Pipe."},
        {"imgGeraet", "null.png", true, QColor(), "sie ist ein Gerät."},
        {"imgKreis", "kreis.png", true, QColor(), "Zu viele Ebenen symbolischer Verknüpfungen"},
        {"imgWindows", "C:\\\\Bilder\\\\logo.png", true, QColor(), "fehlt"},
        {"oleDa", "logo.png", false, QColor(Qt::red), ""},
        {"oleUnter", "Bilder\\\\blau.png", false, QColor(Qt::blue), ""},
        {"oleFehlt", "fehlt.docx", false, QColor(), "fehlt"},
    };
    std::vector<Control> controls;
    int left = 0;
    for (const auto& c : cases) {
        controls.push_back(c.image ? image(c.control, c.file, left) : object(c.control, c.file, left));
        left += 700;
    }
    ASSERT_TRUE(source.add(QStringLiteral("rptLinks.bas"), reportExport(controls)));
    for (const int language : {1, 2}) {
        ASSERT_TRUE(serve(language));
        const QDBusError answer = start(source.path);
        EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
        const QStringList lines = log();
        engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
        engine::Report* report = reportEngine->OpenReport(out(QStringLiteral("rptLinks.tlz")));
        ASSERT_TRUE(report);
        for (const auto& c : cases) {
            const QString file = QString::fromUtf8(c.file).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            const QStringList naming = lines.filter(QStringLiteral("'%1'").arg(QLatin1String(c.control)));
            const engine::ReportControl* control = report->Controls()->Item(QLatin1String(c.control));
            ASSERT_NE(control, nullptr) << c.control;
            const QImage drawn = control->Image();
            if (c.drawn.isValid()) {
                EXPECT_TRUE(naming.isEmpty()) << c.control << ": " << naming.join('\n').toStdString();
                ASSERT_FALSE(drawn.isNull()) << c.control;
                EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), c.drawn) << c.control;
                continue;
            }
            EXPECT_TRUE(drawn.isNull()) << c.control;
            // Named as staying empty, and written as none: the print does
            // not fail on it again.
            if (c.image) {
                EXPECT_EQ(control->GetProperty(QStringLiteral("Picture")).toString(), QString()) << c.control;
            }
            ASSERT_EQ(naming.size(), 1) << c.control << ": " << lines.join('\n').toStdString();
            const QString start = language == 1 ? QStringLiteral("Bericht 'rptLinks': die verknüpfte Datei '%1' des Steuerelements '%2' ")
                                                : QStringLiteral("Report 'rptLinks': the linked file '%1' of the control '%2' ");
            EXPECT_TRUE(naming.front().startsWith(start.arg(file, QLatin1String(c.control)))) << naming.front().toStdString();
            if (language == 1) {
                EXPECT_TRUE(naming.front().contains(QString::fromUtf8(c.why))) << naming.front().toStdString();
            }
        }
        reportEngine->CloseReport(report);
    }
}

// Every paper the settings beside an export name is the paper the
// converted report prints on: the PDF's page has the paper's size.
TEST_F(ExportFolderTest, EveryPaperOfTheSettingsIsThePrintedPage)
{
    const struct {
        const char* paper;
        double width, height; // millimetres
    } cases[] = {
        {"Letter", 215.9, 279.4},    {"Tabloid", 279.4, 431.8},   {"Ledger", 431.8, 279.4},
        {"Legal", 215.9, 355.6},     {"Statement", 139.7, 215.9}, {"Executive", 184.15, 266.7},
        {"A3", 297, 420},            {"A4", 210, 297},            {"A4 Small", 210, 297},
        {"A5", 148, 210},            {"B4", 257, 364},            {"B5", 182, 257},
        {"Folio", 215.9, 330.2},     {"Quarto", 215, 275},        {"Envelope DL", 110, 220},
        {"Envelope C5", 162, 229},   {"Env Monarch", 98.425, 190.5}, {"Fanfold Std German", 215.9, 304.8},
    };
    SourceFolder source;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString name = QStringLiteral("rptPapier%1").arg(i);
        ASSERT_TRUE(source.add(name + QStringLiteral(".bas"),
                               reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 1000)})));
        ASSERT_TRUE(source.add(name + QStringLiteral(".json"),
                               printSettings(name, QStringLiteral(R"("Orientation": "Portrait", "PaperSize": "%1")")
                                                       .arg(QLatin1String(cases[i].paper)),
                                             R"("LeftMargin": 0.25, "TopMargin": 0.25, "RightMargin": 0.25, "BotMargin": 0.25)")));
    }
    const QDBusError answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string label = cases[i].paper;
        const QString name = QStringLiteral("rptPapier%1").arg(i);
        engine::Report* report = reportEngine->OpenReport(out(name + QStringLiteral(".tlz")));
        ASSERT_TRUE(report) << label;
        const QString pdf = out(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(report->Export(QStringLiteral("PDF"), pdf, QString(), false, 1, false)) << label;
        reportEngine->CloseReport(report);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << label;
        static const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
        const QRegularExpressionMatch page = box.match(QString::fromLatin1(file.readAll()));
        ASSERT_TRUE(page.hasMatch()) << label;
        EXPECT_NEAR(page.captured(1).toDouble(), cases[i].width * 72 / 25.4, 0.5) << label;
        EXPECT_NEAR(page.captured(2).toDouble(), cases[i].height * 72 / 25.4, 0.5) << label;
    }
}

// A ".pv" in any of the forms tools and editors leave (blank lines, a lone
// CR, a byte-order mark, UTF-16) gives its settings, and every paper it
// names is the page the report prints on, read back from the PDF: papers
// above 41 by their code, papers of their own size to the tenth of a
// millimetre; a paper of no known size prints on A4 and is named in the
// log in the user's language.
TEST_F(ExportFolderTest, EveryLayoutAndPaperOfPrintSettingLinesIsThePrintedPage)
{
    // As a Unicode-minded tool writes it: UTF-16 behind its mark.
    const QString text = QStringLiteral("2\r\n9\r\n2970\r\n2100\r\n100\r\n");
    const QByteArray utf16Lines =
        "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const struct {
        const char* report;
        QByteArray pv;
        double width, height; // millimetres of the PDF's page
        int unknownPaper;     // named as of no known size, 0 when none is
    } cases[] = {
        {"rptLeerzeile", QByteArray("2\n\n9\n2970\n2100\n100\n"), 297, 210, 0},
        {"rptErstLeer", QByteArray("\r\n2\r\n9\r\n2970\r\n2100\r\n100\r\n"), 297, 210, 0},
        {"rptNurCr", QByteArray("2\r9\r2970\r2100\r100\r"), 297, 210, 0},
        {"rptMarke", QByteArray("\xEF\xBB\xBF" "2\r\n9\r\n2970\r\n2100\r\n100\r\n"), 297, 210, 0},
        {"rptUtf16", utf16Lines, 297, 210, 0},
        {"rptA6", printLines({"1", "70", "1480", "1050", "100"}), 105, 148, 0},
        {"rptA2", printLines({"1", "66", "5940", "4200", "100"}), 420, 594, 0},
        {"rptEigenA6", printLines({"1", "256", "1480", "1050", "100"}), 105, 148, 0},
        {"rptEigenLetter", printLines({"2", "256", "2794", "2159", "100"}), 279.4, 215.9, 0},
        {"rptDrucker", printLines({"1", "300", "1480", "1050", "100"}), 105, 148, 0},
        {"rptDruckerOhne", printLines({"1", "300", "0", "0", "100"}), 210, 297, 300},
        {"rptEigenOhne", printLines({"1", "256", "0", "0", "100"}), 210, 297, 256},
    };
    SourceFolder source;
    for (const auto& c : cases) {
        const QString name = QLatin1String(c.report);
        ASSERT_TRUE(source.add(name + QStringLiteral(".bas"),
                               reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 1000)})));
        ASSERT_TRUE(source.add(name + QStringLiteral(".pv"), c.pv));
    }
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(serve(language));
        const QDBusError answer = start(source.path);
        EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
        const QStringList lines = log();
        // Every line of these files is read.
        EXPECT_FALSE(logHas(language == 1 ? QStringLiteral("Die Druckeinstellungen") : QStringLiteral("The print settings")))
            << lines.join('\n').toStdString();
        engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
        for (const auto& c : cases) {
            const std::string label = c.report;
            const QString name = QLatin1String(c.report);
            const QString unknown =
                (language == 1 ? QStringLiteral("Bericht '%1': für das Papier %2 seiner Druckeinstellungen ist keine Größe "
                                                "bekannt; er wird auf A4 gedruckt.")
                               : QStringLiteral("Report '%1': no size is known for the paper %2 of its printer settings; it "
                                                "prints on A4."))
                    .arg(name, QString::number(c.unknownPaper));
            EXPECT_EQ(lines.contains(unknown), c.unknownPaper != 0) << label << "\n" << lines.join('\n').toStdString();
            engine::Report* report = reportEngine->OpenReport(out(name + QStringLiteral(".tlz")));
            ASSERT_TRUE(report) << label;
            const QString pdf = out(name + QStringLiteral(".pdf"));
            ASSERT_TRUE(report->Export(QStringLiteral("PDF"), pdf, QString(), false, 1, false)) << label;
            reportEngine->CloseReport(report);
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << label;
            static const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
            const QRegularExpressionMatch page = box.match(QString::fromLatin1(file.readAll()));
            ASSERT_TRUE(page.hasMatch()) << label;
            EXPECT_NEAR(page.captured(1).toDouble(), c.width * 72 / 25.4, 0.5) << label;
            EXPECT_NEAR(page.captured(2).toDouble(), c.height * 72 / 25.4, 0.5) << label;
        }
    }
}

// Paper code 0 in the settings beside an export is, as in a printer's
// settings, the paper of the length and width they give; without a size it
// chooses no paper: one line names the setting and the report prints on the
// default paper, never on a paper of no size that every print names again.
TEST_F(ExportFolderTest, PaperCodeZeroIsThePaperOfItsSizeOrTheDefault)
{
    const struct {
        const char* report;
        const char* file; // ".pv" or ".json"
        QByteArray settings;
        double width, height; // millimetres of the PDF's page
        bool named;           // one line names the settings
    } cases[] = {
        {"rptNullOhne", ".pv", printLines({"1", "0", "0", "0", "100"}), 210, 297, true},
        {"rptNullQuer", ".pv", printLines({"2", "0", "0", "0", "100"}), 297, 210, true},
        {"rptNullHalb", ".pv", printLines({"1", "0", "2970", "0", "100"}), 210, 297, true},
        {"rptNullMitGroesse", ".pv", printLines({"1", "0", "1480", "1050", "100"}), 105, 148, false},
        {"rptA5OhneGroesse", ".pv", printLines({"1", "11", "0", "0", "100"}), 148, 210, false},
        {"rptJsonNull", ".json",
         printSettings("rptJsonNull", R"("Orientation": "Portrait", "PaperSize": 0, "PaperLength": 0, "PaperWidth": 0)", ""),
         210, 297, true},
        {"rptJsonNullMitGroesse", ".json",
         printSettings("rptJsonNullMitGroesse", R"("Orientation": "Portrait", "PaperSize": 0, "PaperLength": 2100, "PaperWidth": 1480)", ""),
         148, 210, false},
        {"rptJsonA5", ".json",
         printSettings("rptJsonA5", R"("Orientation": "Portrait", "PaperSize": "A5", "PaperLength": 0, "PaperWidth": 0)", ""),
         148, 210, false},
    };
    SourceFolder source;
    for (const auto& c : cases) {
        const QString name = QLatin1String(c.report);
        ASSERT_TRUE(source.add(name + QStringLiteral(".bas"),
                               reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 1000)})));
        ASSERT_TRUE(source.add(name + QLatin1String(c.file), c.settings));
    }
    const QDBusError answer = start(source.path);
    EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
    const QStringList lines = log();
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const QString name = QLatin1String(c.report);
        QStringList naming = lines.filter(QStringLiteral("'%1'").arg(name));
        naming.removeIf([](const QString& l) { return l.startsWith(QLatin1String("Konvertiere ")); });
        ASSERT_EQ(naming.size(), c.named ? 1 : 0) << lines.join('\n').toStdString();
        if (c.named) {
            EXPECT_TRUE(naming.front().startsWith(QStringLiteral("Die Druckeinstellungen '%1%2' des Berichts '%3'")
                                                      .arg(source.reports(), name + QLatin1String(c.file), name)))
                << naming.front().toStdString();
        }
        engine::Report* report = reportEngine->OpenReport(out(name + QStringLiteral(".tlz")));
        ASSERT_TRUE(report);
        EXPECT_FALSE(report->unknownPaperCode().has_value()) << *report->unknownPaperCode();
        {
            engine::ReportRenderer renderer(*report);
            QString error;
            ASSERT_TRUE(renderer.layout(error)) << error.toStdString();
            renderer.page(1);
            for (qsizetype i = 0; i < renderer.errors().size(); ++i)
                EXPECT_NE(renderer.errorNumber(i), engine::errUnknownPaper) << renderer.errors().at(i).toStdString();
        }
        const QString pdf = out(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(report->Export(QStringLiteral("PDF"), pdf, QString(), false, 1, false));
        reportEngine->CloseReport(report);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        static const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
        const QRegularExpressionMatch page = box.match(QString::fromLatin1(file.readAll()));
        ASSERT_TRUE(page.hasMatch());
        EXPECT_NEAR(page.captured(1).toDouble(), c.width * 72 / 25.4, 0.5);
        EXPECT_NEAR(page.captured(2).toDouble(), c.height * 72 / 25.4, 0.5);
    }
}

// Print settings no report reads (no export of their name, a second file
// of one kind for one report) are named as such in the user's language,
// not as files that are no export.
TEST_F(ExportFolderTest, PrintSettingsNoReportReadsAreNamedAsSuch)
{
    SourceFolder source;
    ASSERT_TRUE(source.add(QStringLiteral("rptQuer.bas"), reportExport({label(QStringLiteral("lblA"), QStringLiteral("A"), 0, 1000)})));
    ASSERT_TRUE(source.add(QStringLiteral("rptQuer.pv"), printLines({"2", "9", "2970", "2100", "100"})));
    ASSERT_TRUE(source.add(QStringLiteral("rptquer.pv"), printLines({"1", "9", "2970", "2100", "100"})));
    ASSERT_TRUE(source.add(QStringLiteral("rptWaise.pv"), printLines({"2", "9", "2970", "2100", "100"})));
    ASSERT_TRUE(source.add(QStringLiteral("rptWaise.json"), printSettings("rptWaise", R"("Orientation": "Landscape")", "")));
    const struct {
        int language;
        const char* line;
        const char* noExport;
    } languages[] = {
        {1, "Die Druckeinstellungen '%1' gehören zu keinem Bericht der Quelle; sie werden übergangen.", "Die Datei '"},
        {2, "The print settings '%1' belong to no report of the source; they are skipped.", "The file '"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        ASSERT_TRUE(serve(l.language));
        const QDBusError answer = start(source.path);
        EXPECT_FALSE(answer.isValid()) << answer.message().toStdString();
        const QStringList lines = log();
        for (const char* file : {"rptquer.pv", "rptWaise.json", "rptWaise.pv"})
            EXPECT_TRUE(lines.contains(QString::fromUtf8(l.line).arg(source.reports() + QLatin1String(file))))
                << file << "\n" << lines.join('\n').toStdString();
        EXPECT_FALSE(logHas(QLatin1String(l.noExport))) << lines.join('\n').toStdString();
        engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
        engine::Report* report = reportEngine->OpenReport(out(QStringLiteral("rptQuer.tlz")));
        ASSERT_TRUE(report);
        EXPECT_EQ(report->GetProperty(QStringLiteral("PageOrientation")).toInt(), 2);
        reportEngine->CloseReport(report);
    }
}

} // namespace
