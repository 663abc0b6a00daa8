// Conversion of whole fixture reports: the documents against their
// goldens, the hand-over to the engine, the files left behind, and the
// extraction's rows and state.

#include "converter/tests/ConversionFixture.h"
#include "converter/tests/ServingGaps.h"

#include "common/access/ReportSource.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/PropertyTable.h"
#include "common/engine/ReportXml.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityInput.h"
#include "common/vb/Variant.h"
#include "converter/Run.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtEndian>

#include <iostream>
#include <functional>

#include <sys/stat.h>
#include <map>
#include <optional>

using namespace convtest;

namespace {

QString golden(const QString& file)
{
    return QStringLiteral(CONVERTER_GOLDEN "/") + file;
}

std::string names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).join(' ').toStdString();
}

int countOf(const QStringList& lines, const QString& part)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(part) ? 1 : 0;
    return n;
}

// A target folder "Ziel" and a database "Daten/Sales.accdb" beside it, so
// that the documents' relative connection does not depend on where the
// temporary folder lies.
class Conversion : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        ASSERT_TRUE(QDir(target.path()).mkpath("Ziel"));
        folder = target.filePath("Ziel");
    }
    void convertInto(const QString& name)
    {
        Start::ConvertReport(owner, run, *access, open(name), *workDb, target.filePath("Daten/Sales.accdb"), QString(),
                             QStringLiteral("Admin"), QStringLiteral("geheim"), folder);
    }
    QString in(const QString& file) const { return folder + QLatin1Char('/') + file; }
    QString folder;
};

// Every fixture report and its subreports give their checked-in documents.
// The engine cannot save over a folder of the report file's name, so the
// ".tlp" stays to be compared.
TEST_F(Conversion, DocumentsMatchTheirGoldens)
{
    struct Case {
        const char* report;
        std::vector<const char*> files;
    };
    const Case cases[] = {
        {"Umsatz", {"Umsatz.tlp", "Umsatz.tlx", "X.tlp"}},
        {"Preise", {"Preise.tlp"}},
        {"O'Brien", {"O'Brien.tlp"}},
        {"NurBreit", {"NurBreit.tlp"}},
        {"Loop1", {"Loop1.tlp", "Loop2.tlp"}},
        {"A/B", {"A_B.tlp"}},
    };
    for (const char* blocked : {"Umsatz", "X", "Preise", "O'Brien", "NurBreit", "Loop1", "Loop2", "A_B"})
        ASSERT_TRUE(QDir(folder).mkdir(QString::fromUtf8(blocked) + ".tlz"));
    const bool update = qEnvironmentVariableIsSet("TLCONV_WRITE_GOLDEN");
    for (const Case& c : cases) {
        convertInto(QString::fromUtf8(c.report));
        for (const char* file : c.files) {
            const QByteArray written = testsupport::readFile(in(QString::fromUtf8(file)));
            ASSERT_FALSE(written.isEmpty()) << file;
            if (update)
                testsupport::writeFile(golden(QString::fromUtf8(file)), written);
            EXPECT_EQ(written, testsupport::readFile(golden(QString::fromUtf8(file)))) << file;
        }
    }
}

// Each golden opens in the engine unchanged, saves as ".tlz" and reopens
// with the same sections, controls and attributes.
TEST(Goldens, OpenInTheEngineAndSurviveTheirSave)
{
    for (const char* name : {"Umsatz", "X", "Preise", "O'Brien", "NurBreit", "Loop1", "Loop2", "A_B"}) {
        QTemporaryDir dir;
        const QString base = QString::fromUtf8(name);
        ASSERT_TRUE(QFile::copy(golden(base + ".tlp"), dir.filePath(base + ".tlp"))) << name;
        QFile::copy(golden(base + ".tlx"), dir.filePath(base + ".tlx"));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(golden(base + ".tlp").toUtf8().constData())) << name;
        int controls = 0;
        for (const pugi::xml_node& e : doc.document_element().children("control"))
            controls += (e.attribute("controltype") && e.attribute("sectiontype")) ? 1 : 0;

        engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
        engine::Report* first = reportEngine->OpenReport(dir.filePath(base + ".tlp"));
        ASSERT_NE(first, nullptr) << name;
        EXPECT_EQ(first->Controls()->Count(), controls) << name;
        ASSERT_TRUE(first->Save(dir.filePath("a.tlp"))) << name;
        ASSERT_TRUE(first->Save(dir.filePath(base + ".tlz"))) << name;
        reportEngine->CloseReport(first);
        engine::Report* again = reportEngine->OpenReport(dir.filePath(base + ".tlz"));
        ASSERT_NE(again, nullptr) << name;
        ASSERT_TRUE(again->Save(dir.filePath("b.tlp"))) << name;
        reportEngine->CloseReport(again);
        EXPECT_EQ(testsupport::readFile(dir.filePath("a.tlp")), testsupport::readFile(dir.filePath("b.tlp"))) << name;
    }
}

// Every attribute of every document is written in the type the report
// format gives it: numbers as numbers (ForceNewPage and NewRowOrCol count
// 0 to 3), Booleans as True or False. A "#NULL#" cell passes as Access gave it.
TEST(Goldens, EveryAttributeIsWrittenInItsType)
{
    const auto typed = [](engine::ValueKind kind, const QString& text) {
        bool ok = false;
        switch (kind) {
        case engine::ValueKind::Text: return true;
        case engine::ValueKind::Boolean: return text == QLatin1String("True") || text == QLatin1String("False");
        case engine::ValueKind::Integer:
        case engine::ValueKind::Long: text.toLongLong(&ok); return ok;
        case engine::ValueKind::Single:
        case engine::ValueKind::Double: text.toDouble(&ok); return ok;
        }
        return false;
    };
    for (const char* name : {"Umsatz", "X", "Preise", "O'Brien", "NurBreit", "Loop1", "Loop2", "A_B"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(golden(QString::fromUtf8(name) + ".tlp").toUtf8().constData())) << name;
        const pugi::xml_node root = doc.document_element();
        std::vector<std::pair<pugi::xml_node, engine::ObjectKind>> elements{{root, engine::ObjectKind::Report}};
        for (const pugi::xml_node& e : root.children("section"))
            elements.emplace_back(e, engine::ObjectKind::Section);
        for (const pugi::xml_node& e : root.children("control"))
            elements.emplace_back(e, engine::ObjectKind::Control);
        for (const auto& [element, kind] : elements) {
            for (const pugi::xml_attribute& a : element.attributes()) {
                const engine::PropertyDef* def = engine::findAttribute(kind, a.name());
                const QString text = QString::fromUtf8(a.value());
                if (def && text != QLatin1String("#NULL#")) {
                    EXPECT_TRUE(typed(def->kind, text))
                        << name << ": " << element.name() << " " << element.attribute("name").value() << " " << a.name()
                        << "=\"" << a.value() << "\"";
                }
            }
        }
    }
}

// Texts in single quotes become the engine's double-quoted texts (quotes
// of the other kind inside them kept), and a caption keeps its line break.
TEST_F(Conversion, QuotesAndLineBreaksReachTheDocument)
{
    const QString source = fixtures() + "/unattended";
    OtherDatabase other(source);
    ASSERT_TRUE(QDir(folder).mkdir("rptStatement.tlz")); // the document stays to be read
    Start::ConvertReport(owner, run, other.access, *other.open("rptStatement"), *workDb, source, QString(),
                         QStringLiteral("Admin"), QString(), folder);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(in("rptStatement.tlp").toUtf8().constData()));
    std::map<std::string, std::pair<std::string, std::string>> controls; // name -> valuesource, caption
    for (const pugi::xml_node& e : doc.document_element().children("control"))
        controls[e.attribute("name").value()] = {e.attribute("valuesource").value(), e.attribute("caption").value()};
    EXPECT_EQ(controls["txtBezahlt"].first, "=IIf([Paid],\"yes\",\"no\")");
    EXPECT_EQ(controls["txtZitat"].first, "=\"Er sagte \"\"ja\"\"\" & \" und 'nein'\"");
    EXPECT_EQ(controls["lblAnschrift"].second, "Zeile 1\r\nZeile 2");
    for (const pugi::xml_node& e : doc.document_element().children("section")) {
        EXPECT_STREQ(e.attribute("forcenewpage").value(), "0") << e.attribute("sectiontype").value();
        EXPECT_STREQ(e.attribute("newroworcol").value(), "0") << e.attribute("sectiontype").value();
    }
}

// Expressions as a converted report holds them: single-quoted texts in
// the engine's form, and what stays as it is.
TEST(EngineQuotes, TextsInSingleQuotes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"=IIf([Paid],'yes','no')", "=IIf([Paid],\"yes\",\"no\")"},
        {"='abc'", "=\"abc\""},
        {"='It''s'", "=\"It's\""},
        {"='say \"hi\"'", "=\"say \"\"hi\"\"\""},
        {"=\"it's\" & 'x'", "=\"it's\" & \"x\""},
        {"=\"a \"\"'b'\"\" c\"", "=\"a \"\"'b'\"\" c\""},
        {"=[O'Brien] & 'x'", "=[O'Brien] & \"x\""},
        {"=[Betrag] & ' EUR'", "=[Betrag] & \" EUR\""},
        {"=''", "=\"\""},
        {"='open", "='open"},            // no closing quote: left as written
        {"O'Brien", "O'Brien"},          // a field name, not an expression
        {"=[A]", "=[A]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Start::EngineQuotes(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST_F(Conversion, SuccessLeavesTheReportFileAndPicturesOnly)
{
    QGuiApplication::clipboard()->setText("was der Benutzer kopiert hat");
    convertInto("Umsatz");
    EXPECT_EQ(names(folder), "Umsatz.tlx Umsatz.tlz X.tlz");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "was der Benutzer kopiert hat");
    EXPECT_EQ(countOf(owner.lines, " -> Konvertiere Unterbericht 'X' ..."), 1);
    // The controls of kinds that are not converted (command button, bound
    // object frame, list, combo) are named once each; the duplex marker,
    // which only marks its section, gives none.
    EXPECT_EQ(countOf(owner.lines, "Bericht 'Umsatz': Steuerelement '"), 4);
    EXPECT_EQ(countOf(owner.lines, "Invalid use of Null"), 0);
    EXPECT_TRUE(dialogs.calls.empty());

    // A second conversion replaces its own files, an old ".tlx" goes when
    // the report no longer has pictures.
    testsupport::writeFile(in("X.tlx"), "alt");
    convertInto("X");
    EXPECT_EQ(names(folder), "Umsatz.tlx Umsatz.tlz X.tlz");
}

TEST_F(Conversion, PreviousFilesStayWhenTheDocumentCannotBeSaved)
{
    ASSERT_TRUE(QDir(folder).mkdir("X.tlp"));
    testsupport::writeFile(in("X.tlx"), "alt");
    testsupport::writeFile(in("X.tlz"), "alt");
    convertInto("X");
    EXPECT_EQ(testsupport::readFile(in("X.tlx")), "alt");
    EXPECT_EQ(testsupport::readFile(in("X.tlz")), "alt");
    EXPECT_TRUE(QFileInfo(in("X.tlp")).isDir());
    EXPECT_EQ(countOf(owner.lines, "X.tlp"), 1);
}

TEST_F(Conversion, PreviousReportFileStaysWhenTheEngineRefusesTheDocument)
{
    dao::DBEngine engine;
    auto refused = engine.CreateWorkspace("#R#", "Admin", "")->OpenDatabase(fixtures() + "/refused");
    msaccess::AccessApplication other(refused);
    other.DoCmd().OpenReport("Namenlos");
    testsupport::writeFile(in("Namenlos.tlz"), "alt");
    Start::ConvertReport(owner, run, other, *other.Reports("Namenlos"), *workDb, "db", "", "", "", folder);
    EXPECT_EQ(testsupport::readFile(in("Namenlos.tlz")), "alt");
    EXPECT_TRUE(QFileInfo::exists(in("Namenlos.tlp"))); // kept for a look
}

TEST_F(Conversion, ReportsOfOneFileNameDoNotOverwriteEachOther)
{
    convertInto("A/B");
    const QByteArray first = testsupport::readFile(in("A_B.tlz"));
    ASSERT_FALSE(first.isEmpty());
    convertInto("A:B");
    EXPECT_EQ(testsupport::readFile(in("A_B.tlz")), first);
    // "A/B" says where it went, "A:B" why it was not converted.
    ASSERT_EQ(countOf(owner.lines, "A_B"), 2);
    EXPECT_EQ(countOf(owner.lines, "Der Bericht 'A/B' wird unter dem Dateinamen 'A_B.tlz' geschrieben."), 1);
    EXPECT_EQ(countOf(owner.lines, "'A:B'"), 1);
    EXPECT_EQ(countOf(owner.lines, "'A/B'"), 2);
    EXPECT_EQ(run.Failures().size(), 1);
    const int messages = int(owner.lines.size());
    convertInto("A/B"); // the same report again replaces its own files
    EXPECT_EQ(countOf(owner.lines.mid(messages), "nicht konvertiert"), 0);
    EXPECT_EQ(run.Failures().size(), 1);
}

TEST_F(Conversion, ANameWithAnApostropheConvertsAndKeepsItsRowsApart)
{
    convertInto("O'Brien");
    convertInto("O'Brien");
    EXPECT_TRUE(QFileInfo::exists(in("O'Brien.tlz")));
    auto controls = workDb->OpenCrosstab(4, "O'Brien");
    EXPECT_EQ(controls->RecordCount(), 1);
    EXPECT_EQ(countOf(owner.lines, "O'Brien"), 0);
}

TEST_F(Conversion, AReportThatContainsItselfIsNotConvertedAgainOnTheWay)
{
    testsupport::Deadline deadline(60, "a cycle of subreports");
    convertInto("Loop1");
    EXPECT_EQ(names(folder), "Loop1.tlz Loop2.tlz");
    ASSERT_EQ(countOf(owner.lines, "enthält sich selbst"), 1);
    EXPECT_EQ(countOf(owner.lines, "LOOP1 -> LOOP2 -> LOOP1"), 1);
}

TEST_F(ConversionTest, ExtractionRowsAndStateOfOneReport)
{
    const msaccess::Report& report = open("Umsatz");
    Start::ReportConversion state;
    state.run = &run;
    state.oleObjects.resize(40);
    state.duplexPageBreakFound = false;
    Start::ExtractReportDefinition(owner, state, *access, *workDb, report, "db", "", "", "", target.path());

    // The subreport's conversion left the parent's state alone.
    EXPECT_TRUE(state.duplexPageBreakFound);
    EXPECT_EQ(state.oleObjectCount, 2);
    EXPECT_EQ(state.oleObjects[1].ControlName.toStdString(), "oleBild");
    EXPECT_EQ(state.oleObjects[2].ControlName.toStdString(), "oleVerknuepft");

    auto cell = [&](int type, const QString& object, const QString& property) -> std::string {
        auto rows = workDb->OpenCrosstab(type, "Umsatz");
        rows->FindFirst("ObjectName='" + object + "'");
        if (rows->NoMatch())
            return "<no row>";
        try {
            const QVariant v = rows->Fields(property).Value();
            return vb::isNull(v) ? "<null>" : v.toString().toStdString();
        } catch (const vb::Error&) {
            return "<no column>";
        }
    };
    EXPECT_TRUE(QString::fromStdString(cell(1, "Umsatz", "PrtDevMode")).startsWith(";1025;")); // byte 12 not 0
    EXPECT_EQ(cell(1, "Umsatz", "PrtMip"), "1440;1440;1440;1440;0;9000;255;1;1;0;0;1953;0;0");
    EXPECT_EQ(cell(1, "Umsatz", "PictureSizeMode"), "3");
    EXPECT_EQ(cell(1, "Umsatz", "Caption"), "<no column>"); // not a chosen report property
    EXPECT_EQ(cell(2, "GruppenkopfRegion", "KeepSectionTogether"), "True");
    EXPECT_EQ(cell(2, "GruppenkopfRegion", "KeepTogether"), "<no column>");
    EXPECT_EQ(cell(2, "Berichtsfuss", "Visible"), "False");
    EXPECT_EQ(cell(2, "Detailbereich", "Index"), "0");
    EXPECT_EQ(cell(3, "GroupLevel1", "SortOrder"), "True");
    EXPECT_EQ(cell(3, "GroupLevel0", "KeepTogether"), "0");
    EXPECT_EQ(cell(3, "GroupLevel0", "ControlSource"), "Region");
    EXPECT_EQ(cell(3, "GroupLevel0", "GroupHeader"), "True");
    EXPECT_EQ(cell(3, "GroupLevel0", "GroupFooter"), "True");
    EXPECT_EQ(cell(3, "GroupLevel1", "GroupHeader"), "True");
    EXPECT_EQ(cell(3, "GroupLevel1", "GroupFooter"), "False");
    EXPECT_EQ(cell(4, "oleLeer", "ZORDER"), "<no row>");
    EXPECT_EQ(cell(4, "oleVerknuepft", "ZORDER"), "16");
    EXPECT_EQ(cell(4, "oleFeld", "ZORDER"), "17"); // the empty frame takes no number
    EXPECT_NE(cell(4, "oleBild", "OLEData"), "<null>");
    EXPECT_EQ(cell(4, "SeiteFuerDuplex", "ZORDER"), "21");
    EXPECT_EQ(cell(4, "SeiteFuerDuplex", "Top"), "<null>");
    EXPECT_EQ(cell(4, "Umbruch", "Top"), "595");
    EXPECT_EQ(cell(4, "cmdDrucken", "Caption"), "Drucken");
    EXPECT_EQ(cell(4, "cmdDrucken", "Section"), "<null>");
    EXPECT_EQ(cell(4, "cmdDrucken", "AutoRepeat"), "<no column>"); // not among the listed names
    EXPECT_EQ(cell(4, "subDetails", "SourceObject"), "X.TLP");
    EXPECT_EQ(cell(4, "linSchraeg", "LineSlant"), "True");
    EXPECT_EQ(cell(4, "chkBezahlt", "HideDuplicates"), "False");
    EXPECT_EQ(cell(4, "imgLogo", "SizeMode"), "0");
    EXPECT_EQ(cell(4, "txtMonat", "Format"), "mmmm yyyy");
}

TEST_F(ConversionTest, AFatalErrorEndsTheExtractionWithOneLine)
{
    const msaccess::Report& report = open("X");
    Start::ReportConversion state;
    state.run = &run;
    workDb->Close();
    Start::ExtractReportDefinition(owner, state, *access, *workDb, report, "db", "", "", "", target.path());
    ASSERT_EQ(owner.lines.size(), 1);
    EXPECT_TRUE(owner.lines[0].startsWith("Fehler 3420 ")) << owner.lines[0].toStdString();
    EXPECT_TRUE(owner.lines[0].contains("'X'"));
    EXPECT_TRUE(owner.lines[0].contains("unvollständig"));
    workDb.reset();
}

// One report of a source database of its own, converted into "Ziel"; the
// engine cannot save over a folder of its report file's name, so the
// document stays to be read.
class SingleReport : public ConversionTest {
protected:
    bool convertSingle(const QString& name, const QString& properties, const QString& controls = QString())
    {
        const QString path = writeSingleReport(target.path(), name, properties, controls);
        const QString folder = target.filePath("Ziel");
        if (path.isEmpty() || !QDir(target.path()).mkpath("Ziel/" + name + ".tlz"))
            return false;
        OtherDatabase other(path);
        Start::ConvertReport(owner, run, other.access, *other.open(name), *workDb, path, QString(),
                             QStringLiteral("Admin"), QStringLiteral("geheim"), folder);
        // The folder in the report file's way keeps the document to be read;
        // the line that says the report file was not written is its doing.
        const QString blocked = QStringLiteral("Der Bericht '%1' konnte nicht geschrieben werden: ").arg(name);
        const auto line = std::find_if(owner.lines.begin(), owner.lines.end(),
                                       [&](const QString& l) { return l.startsWith(blocked); });
        if (line == owner.lines.end())
            return false;
        owner.lines.erase(line);
        return document.load_file((folder + "/" + name + ".tlp").toUtf8().constData());
    }
    QString ziel(const QString& file) const { return target.filePath("Ziel/" + file); }
    pugi::xml_document document;
};

QByteArray mipWithDataOnly(qint32 dataOnly)
{
    QByteArray mip(56, '\0');
    const qint32 values[14] = {1440, 1440, 1440, 1440, dataOnly, 9000, 0, 1, 1, 0, 0, 1953, 0, 0};
    for (int i = 0; i < 14; ++i)
        qToLittleEndian<qint32>(values[i], mip.data() + i * 4);
    return mip;
}

// "pagedataonly" is True only for item 4 of the print layout exactly "1".
TEST_F(SingleReport, PageDataOnlyFromTheLayoutsFifthItem)
{
    struct Case {
        const char* report;
        QString properties;
        const char* expected;
    };
    const Case cases[] = {
        {"Eins", hexBlock("PrtMip", mipWithDataOnly(1)), "True"},
        {"Null", hexBlock("PrtMip", mipWithDataOnly(0)), "False"},
        {"MinusEins", hexBlock("PrtMip", mipWithDataOnly(-1)), "False"},
        {"Zwei", hexBlock("PrtMip", mipWithDataOnly(2)), "False"},
        {"OhneMip", QString(), "False"}, // Access's page setup of a new report
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        ASSERT_TRUE(convertSingle(c.report, c.properties));
        EXPECT_STREQ(document.document_element().attribute("pagedataonly").value(), c.expected);
    }
}

// A report without printer settings of its own prints on the default
// printer and one without a print layout has Access's default page setup:
// neither is a failure. The attributes of the printer settings are left to
// the engine's defaults.
TEST_F(SingleReport, AReportOnTheDefaultPrinterConvertsWithoutMessages)
{
    struct Case {
        const char* report;
        QString controls;
    };
    const Case cases[] = {
        {"Leer", QString()},
        {"Feld", "Begin TextBox\nName =\"txtA\"\nControlSource =\"A\"\nEnd\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        owner.lines.clear();
        ASSERT_TRUE(convertSingle(c.report, QString(), c.controls));
        EXPECT_TRUE(owner.lines.isEmpty()) << owner.lines.join('\n').toStdString();
        const pugi::xml_node root = document.document_element();
        for (const char* absent : {"pageorientation", "pagesize", "printername", "duplex", "papersource"})
            EXPECT_FALSE(root.attribute(absent)) << absent;
        std::map<std::string, std::string> written;
        for (const char* name : {"paperwidth", "paperheight", "leftmargin", "topmargin", "pagecolumns", "columnlayout"})
            written[name] = root.attribute(name).value();
        EXPECT_EQ(written, (std::map<std::string, std::string>{{"paperwidth", "0"}, {"paperheight", "0"},
                                                               {"leftmargin", "1440"}, {"topmargin", "1440"},
                                                               {"pagecolumns", "1"}, {"columnlayout", "1953"}}));
    }
}

// Controls of a kind that gets no "Section" row are named in the log as
// left out, each once, and the document holds none of them.
TEST_F(SingleReport, ControlsWithoutASectionAreLeftOutOfTheDocument)
{
    const QString controls = "Begin CommandButton\nName =\"cmdA\"\nEnd\n"
                             "Begin CommandButton\nName =\"cmdB\"\nEnd\n";
    ASSERT_TRUE(convertSingle("Knoepfe", QString(), controls));
    QStringList names;
    for (const pugi::xml_node& e : document.document_element().children("control"))
        names << e.attribute("name").value();
    EXPECT_EQ(names, QStringList());
    ASSERT_EQ(owner.lines.size(), 2) << owner.lines.join('\n').toStdString(); // no section column at all
    EXPECT_TRUE(owner.lines[0].contains("'cmdA' (CommandButton) wird ausgelassen")) << owner.lines[0].toStdString();
    EXPECT_TRUE(owner.lines[1].contains("'cmdB' (CommandButton) wird ausgelassen")) << owner.lines[1].toStdString();
}

struct SideRecord {
    QString name;
    QByteArray data;
};

// The records of a side file; an empty list when it does not read whole.
std::vector<SideRecord> sideRecords(const QByteArray& file)
{
    std::vector<SideRecord> records;
    qsizetype at = 0;
    while (at < file.size()) {
        const int nameLength = quint8(file.at(at));
        if (at + 1 + nameLength + 4 > file.size())
            return {};
        const QString name = QString::fromLatin1(file.mid(at + 1, nameLength));
        const qint32 length = qFromBigEndian<qint32>(file.constData() + at + 1 + nameLength);
        at += 1 + nameLength + 4;
        if (length < 0 || at + length > file.size())
            return {};
        records.push_back({name, file.mid(at, length)});
        at += length;
    }
    return records;
}

// The temporary picture file is read only when it is a regular file and
// up to the picture bound, and removed; what is not read says why, a
// missing file nothing. Sparse files stand for large ones.
TEST(SideFile, ATemporaryPictureIsReadWithinThePictureBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("TLWMF1.tmp"));
    const QByteArray name = QFile::encodeName(path);
    const auto sparse = [&](qint64 size) {
        return [&, size] {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.resize(size);
        };
    };
    const struct {
        const char* what;
        std::function<bool()> make;
        qint64 read;  // bytes
        const char* why; // in the reason, "" for none
    } cases[] = {
        {"a picture", [&] { return testsupport::writeFile(path, "\x89PNG"); }, 4, ""},
        {"as large as the bound", sparse(engine::MaxPictureBytes), engine::MaxPictureBytes, ""},
        {"larger than the bound", sparse(engine::MaxPictureBytes + 1), 0, "64 MB"},
        {"missing", [] { return true; }, 0, ""},
        {"a named pipe", [&] { return ::mkfifo(name.constData(), 0600) == 0; }, 0, "TLWMF1.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        QString why;
        const QByteArray bytes = Start::TakePictureFile(path, why);
        EXPECT_EQ(bytes.size(), c.read);
        if (*c.why)
            EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(SideFile, RecordBytes)
{
    QByteArray side;
    const QByteArray picture(1234, '\x5A');
    ASSERT_TRUE(Start::AppendSideFileRecord(side, "#REPORT#", picture));
    EXPECT_EQ(side, QByteArray("\x08#REPORT#\x00\x00\x04\xD2", 13) + picture);
    // The name goes in Windows-1252, one byte a character.
    ASSERT_TRUE(Start::AppendSideFileRecord(side, QString::fromUtf8("Bild\u00e4"), "ab"));
    EXPECT_EQ(side.mid(13 + 1234), QByteArray("\x05" "Bild\xE4\x00\x00\x00\x02" "ab", 12));
    // A name of more than 255 bytes is not written at all.
    EXPECT_FALSE(Start::AppendSideFileRecord(side, QString(256, 'n'), "ab"));
    EXPECT_EQ(side.size(), 13 + 1234 + 12);
}

// Four unbound object frames: one whose object cannot be shown, a bitmap
// object, one linked to a missing file and one linked to a picture. Each
// keeps its id in order; only the two shown get a record. The one the log
// names as left out is not in the document.
TEST_F(SingleReport, PictureIdsGoOnAfterAFailedObjectAndAMissingFile)
{
    ASSERT_TRUE(QFile::copy(fixtures() + "/logo.png", target.filePath("logo.png")));
    const auto frame = [](const char* name, const QString& lines) {
        return QStringLiteral("Begin UnboundObjectFrame\nName =\"%1\"\n%2End\n").arg(QString::fromUtf8(name), lines);
    };
    const QString controls =
        frame("oleKaputt", "Class =\"Fremd.Dokument\"\n" + hexBlock("OleData", QByteArray("kein Bild, kein Verbund")))
        + frame("oleBild", hexBlock("OleData", testsupport::readFile(fixtures() + "/ole.cfb")))
        + frame("oleFehlt", "OLEType =0\nSourceDoc =\"fehlt.png\"\n")
        + frame("oleDa", "OLEType =0\nSourceDoc =\"logo.png\"\n");
    ASSERT_TRUE(convertSingle("Bilder", QString(), controls));

    std::map<std::string, std::string> ids;
    for (const pugi::xml_node& e : document.document_element().children("control"))
        ids[e.attribute("name").value()] = e.attribute("olefileid").value();
    EXPECT_EQ(ids, (std::map<std::string, std::string>{{"oleBild", "2"}, {"oleFehlt", "3"}, {"oleDa", "4"}}));

    const std::vector<SideRecord> records = sideRecords(testsupport::readFile(ziel("Bilder.tlx")));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "oleBild");
    EXPECT_EQ(records[1].name, "oleDa");
    for (const SideRecord& r : records) {
        const QImage image = QImage::fromData(r.data, "PNG");
        EXPECT_FALSE(image.isNull()) << r.name.toStdString();
    }
    EXPECT_EQ(QImage::fromData(records[1].data, "PNG").size(), QSize(3, 3)); // the linked logo

    // The object that cannot be shown gives the server message, naming its class.
    const auto shown = dialogs.callsOf("ShowMessage");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].args.value(0).toString(), "Ein OLE-Objekt konnte nicht konvertiert werden");
    EXPECT_TRUE(shown[0].args.value(1).toString().contains("\"Fremd.Dokument\""));
}

// Nobody watches an automation run: the object whose server cannot run is
// a line naming the report and the control, and no window waits.
TEST_F(SingleReport, AnUnattendedConversionLogsTheObjectItCannotShow)
{
    owner.attended = false;
    const QString controls = "Begin UnboundObjectFrame\nName =\"oleKaputt\"\nClass =\"Fremd.Dokument\"\n"
                           + hexBlock("OleData", QByteArray("kein Bild, kein Verbund")) + "End\n";
    ASSERT_TRUE(convertSingle("Unbeobachtet", QString(), controls));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(owner.lines.contains(
        "Bericht 'Unbeobachtet', Steuerelement 'oleKaputt': Ein OLE-Objekt konnte nicht konvertiert werden, da die "
        "Serveranwendung nicht gestartet werden konnte (Typ \"Fremd.Dokument\"); der Bericht wird ohne dieses "
        "OLE-Objekt erzeugt."))
        << owner.lines.join('\n').toStdString();
}

// Wide printer blocks only: the single-byte forms made from them read as
// the blocks Access writes itself.
TEST_F(SingleReport, PrinterTextFromTheWideBlocksOnly)
{
    QByteArray wide(220, '\0');
    const QString name = QString::fromUtf8("Drucker S\u00fcd");
    for (int i = 0; i < name.size(); ++i)
        qToLittleEndian<quint16>(name.at(i).unicode(), wide.data() + 2 * i);
    const auto put16 = [&](int at, qint16 v) { qToLittleEndian<qint16>(v, wide.data() + at); };
    const auto put32 = [&](int at, qint32 v) { qToLittleEndian<qint32>(v, wide.data() + at); };
    // The numbers of the single-byte form from its byte 32 lie 32 bytes
    // further on; those after the form name 64 bytes further on.
    put16(64, 0x401);
    put16(66, 0x600);
    put16(68, 220);
    put16(70, 0);
    put32(72, 0x0001FF13);
    const qint16 shorts[13] = {2, 256, 2794, 2159, 100, 1, 7, -3, 2, 3, 600, 2, 1};
    for (int i = 0; i < 13; ++i)
        put16(76 + 2 * i, shorts[i]);
    const QString form = QStringLiteral("Letter");
    for (int i = 0; i < form.size(); ++i)
        qToLittleEndian<quint16>(form.at(i).unicode(), wide.data() + 102 + 2 * i);
    put16(166, 96); // dmLogPixels: not an item
    const qint32 longs[6] = {32, 1024, 768, 0, 60, -1};
    for (int i = 0; i < 6; ++i)
        put32(168 + 4 * i, longs[i]);

    QByteArray names(8, '\0');
    qToLittleEndian<quint16>(4, names.data());
    qToLittleEndian<quint16>(13, names.data() + 2);
    qToLittleEndian<quint16>(25, names.data() + 4);
    for (const QString& text : {QStringLiteral("winspool"), name, QStringLiteral("LPT1:")}) {
        for (QChar c : text + QChar(0)) {
            char unit[2];
            qToLittleEndian<quint16>(c.unicode(), unit);
            names.append(unit, 2);
        }
    }

    const QString numbers = "1025;1536;156;0;130835;2;256;2794;2159;100;1;7;-3;2;3;600;2;1;Letter;32;1024;768;0;60;-1";
    struct Case {
        const char* report;
        QString properties;
        QString expected;
    };
    const Case cases[] = {
        {"OhneNamen", hexBlock("PrtDevModeW", wide), name + ";" + numbers},
        // Byte 12 of the single-byte names is a character of "winspool".
        {"MitNamen", hexBlock("PrtDevModeW", wide) + hexBlock("PrtDevNamesW", names), ";" + numbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        const QString path = writeSingleReport(target.path(), c.report, c.properties);
        OtherDatabase other(path);
        const auto report = other.open(c.report);
        EXPECT_EQ(Start::PrtDevModeText(report->PrtDevMode().toByteArray(), report->PrtDevNames()), c.expected);
    }
}

} // namespace

namespace {

// The converter's poll of the source's reading while it lives, as the
// program installs it.
struct SourceReadingPoll {
    explicit SourceReadingPoll(std::function<void()> poll) { msaccess::SetFolderReadingPoll(std::move(poll)); }
    ~SourceReadingPoll() { msaccess::SetFolderReadingPoll({}); }
};

// Esc held down on a widget of its own while it lives.
struct HeldEscape {
    HeldEscape()
    {
        UtilityGlobal::InstallKeyTracker();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&target, &press);
    }
    ~HeldEscape()
    {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&target, &release);
    }
    QLineEdit target;
};

} // namespace

// A large export is read with the converter's poll of the source's reading:
// other callers are let in at short intervals of work while it is read (the
// thread CPU between two calls), and Esc held down ends its reading at its
// first piece with the user's stop, a subreport's as the report's own: the
// run ends there, the subreport is not taken as missing.
TEST_F(ConversionTest, ALargeExportLetsOtherCallersInAndEscEndsItsReading)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr qsizetype kMegabytes = 32;
    ASSERT_FALSE(writeSingleReport(folder.path(), QStringLiteral("Gross"),
                                   QStringLiteral("Caption =\"") + QString(kMegabytes << 20, QLatin1Char('x'))
                                       + QStringLiteral("\"\n"))
                     .isEmpty());
    ASSERT_FALSE(writeSingleReport(folder.path(), QStringLiteral("Haupt"), QStringLiteral("Caption =\"h\"\n"),
                                   QStringLiteral("Begin Subform\nName =\"subGross\"\nSourceObject =\"Report.Gross\"\nEnd\n"))
                     .isEmpty());
    OtherDatabase other(folder.path());
    UtilityGlobal::ResetKeyTracker();
    {
        const SourceReadingPoll poll(converter::PollSourceReading);
        const converter::RunGuard going;
        std::optional<convtest::ServingGaps> gaps(std::in_place);
        const qint64 before = gaps->last;
        const std::shared_ptr<msaccess::Report> read = other.open(QStringLiteral("Gross"));
        const qint64 end = testsupport::threadCpuMilliseconds();
        const qint64 longest = std::max(gaps->longest, end - gaps->last);
        quint64 calls = gaps->calls;
        gaps.reset();
        std::cout << "[ info ] " << kMegabytes << " MB read in " << end - before << " ms, " << calls
                  << " calls, longest silence " << longest << " ms" << std::endl;
        const msaccess::Property* caption = read->Properties().find(QStringLiteral("Caption"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->Value.toString().size(), kMegabytes << 20);
        EXPECT_GE(calls, quint64(kMegabytes) * (1 << 20) / msaccess::kExportWorkBetweenPolls);
        EXPECT_LT(longest, 150);
        other.access.DoCmd().Close(msaccess::acReport, QStringLiteral("Gross"), msaccess::acSaveNo);

        // Held from the start: stopped at the first call.
        const HeldEscape esc;
        calls = 0;
        converter::WatchCallerServing([&] { ++calls; });
        int number = 0;
        QString description;
        try {
            other.open(QStringLiteral("Gross"));
        } catch (const vb::Error& error) {
            number = error.number();
            description = error.description();
        }
        converter::WatchCallerServing({});
        EXPECT_EQ(number, 18);
        EXPECT_EQ(description, QStringLiteral("Benutzerabbruch"));
        EXPECT_LE(calls, 1u);
    }
    UtilityGlobal::ResetKeyTracker();

    // Pressed once the report is open, while its subreport is read.
    const std::shared_ptr<msaccess::Report> main = other.open(QStringLiteral("Haupt"));
    std::optional<HeldEscape> esc;
    const SourceReadingPoll poll([&] {
        if (!esc)
            esc.emplace();
        converter::PollSourceReading();
    });
    int number = 0;
    try {
        Start::ConvertReport(owner, run, other.access, *main, *workDb, folder.path(), QString(),
                             QStringLiteral("Admin"), QString(), target.path());
    } catch (const vb::Error& error) {
        number = error.number();
    }
    esc.reset();
    EXPECT_EQ(number, 18) << owner.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(owner.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Gross"))) << owner.lines.join(QLatin1Char('\n')).toStdString();
    UtilityGlobal::ResetKeyTracker();
}
