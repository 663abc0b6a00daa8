// The pieces of a conversion on their own: printer texts, value texts,
// typed attributes, the section map and sequence, the control writer with
// its null-test rewrite, and the paper rule.

#include "converter/Start.h"
#include "converter/tests/ServingGaps.h"

#include "common/access/AccessErrors.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "converter/Globals.h"
#include "converter/Run.h"
#include "common/testsupport/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

class Messages : public converter::ConversionOwner {
public:
    void AddMsg(const QString& message) override { lines << message; }
    bool Attended() const override { return true; }
    QStringList lines;
};

QString attributesOf(const pugi::xml_node& element)
{
    QStringList parts;
    for (const pugi::xml_attribute& a : element.attributes())
        parts << QString::fromUtf8(a.name()) + QLatin1Char('=') + QString::fromUtf8(a.value());
    return parts.join(QLatin1Char(' '));
}

void put16(QByteArray& bytes, int offset, qint16 value)
{
    qToLittleEndian<qint16>(value, bytes.data() + offset);
}

void put32(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

TEST(PrinterTexts, DevModeItemsInOrderWithTheNameRule)
{
    QByteArray devMode(128, '\0');
    devMode.replace(0, 8, "HP Laser");
    devMode[8] = '\0';
    devMode.replace(9, 3, "xyz"); // after the zero byte: not part of the name
    put16(devMode, 32, 0x401);
    put16(devMode, 36, 156);
    put32(devMode, 40, -237);        // negative 32-bit
    put16(devMode, 44, 2);           // orientation
    put16(devMode, 46, 256);         // paper size
    put16(devMode, 48, 2794);
    put16(devMode, 50, 2159);
    put16(devMode, 56, 7);           // default source
    put16(devMode, 58, -3);          // negative 16-bit print quality
    put16(devMode, 62, 2);           // duplex
    devMode.replace(70, 2, "A4");
    devMode.replace(102, 2, "\x11\x22"); // bytes 102 and 103 are not read
    put32(devMode, 124, 1);

    const QString all = Start::PrtDevModeText(devMode, QVariant());
    const QStringList items = all.split(';');
    ASSERT_EQ(items.size(), 26);
    EXPECT_EQ(items[0], "HP Laser");
    EXPECT_EQ(items[1], "1025");
    EXPECT_EQ(items[3], "156");
    EXPECT_EQ(items[5], "-237");
    EXPECT_EQ(items[6], "2");
    EXPECT_EQ(items[7], "256");
    EXPECT_EQ(items[8], "2794");
    EXPECT_EQ(items[9], "2159");
    EXPECT_EQ(items[12], "7");
    EXPECT_EQ(items[13], "-3");
    EXPECT_EQ(items[15], "2");
    EXPECT_EQ(items[19], "A4");
    EXPECT_EQ(items[20], "0");
    EXPECT_EQ(items[25], "1");

    // DEVNAMES whose byte 12 is not 0 leaves the printer name out.
    QByteArray devNames = QByteArray::fromHex("080011001a00000077696e73706f6f6c00");
    ASSERT_NE(devNames.at(12), '\0');
    EXPECT_TRUE(Start::PrtDevModeText(devMode, devNames).startsWith(";1025;"));
    devNames[12] = '\0';
    EXPECT_TRUE(Start::PrtDevModeText(devMode, devNames).startsWith("HP Laser;"));
}

TEST(PrinterTexts, MipGivesFourteenSignedNumbers)
{
    QByteArray mip(56, '\0');
    const qint32 values[14] = {1440, 1000, -5, 720, 1, 9000, 255, 1, 3, 100, 50, 1953, 0, 0};
    for (int i = 0; i < 14; ++i)
        put32(mip, i * 4, values[i]);
    EXPECT_EQ(Start::PrtMipText(mip), "1440;1000;-5;720;1;9000;255;1;3;100;50;1953;0;0");
}

TEST(ValueTexts, EncodingOfPropertyValues)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Start::EncodeValue(QVariant()), "#NULL#");
    EXPECT_EQ(Start::EncodeValue(QVariant::fromValue(nullptr)), "#NULL#");
    EXPECT_EQ(Start::EncodeValue(true), "True");
    EXPECT_EQ(Start::EncodeValue(false), "False");
    EXPECT_EQ(Start::EncodeValue(QVariant::fromValue(qint16(-5))), "-5");
    EXPECT_EQ(Start::EncodeValue(QVariant::fromValue(qint32(16777215))), "16777215");
    EXPECT_EQ(Start::EncodeValue(8.25), "8.25"); // a full stop in a German locale too
    EXPECT_EQ(Start::EncodeValue(QStringLiteral("Süd \"x\"")), "Süd \"x\"");
    QLocale::setDefault(saved);
}

TEST(TypedAttributes, OrderKeptAndShortestNumbers)
{
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("report");
    Start::SetAttribute(e, "a", "1");
    Start::SetBoolean(e, "b", true);
    Start::SetInteger(e, "c", -1);
    Start::SetAttribute(e, "a", "2"); // replaced in its place
    Start::SetSingle(e, "f", float(21 * 1440 / 2.54));
    Start::SetDouble(e, "d", 0.1);
    Start::SetDouble(e, "n", 9);
    Start::SetBoolean(e, "g", false);
    EXPECT_EQ(attributesOf(e), "a=2 b=True c=-1 f=11905.512 d=0.1 n=9 g=False");
}

TEST(PaperRule, SizesByPaperNumber)
{
    struct Case {
        QStringList dev;
        const char* expected;
        bool fails;
    };
    const auto dev = [](const QString& paper, const QString& length = "0", const QString& width = "0") {
        QStringList items(26, "0");
        items[7] = paper;
        items[8] = length;
        items[9] = width;
        return items;
    };
    const Case cases[] = {
        {dev("9"), "paperwidth=0 paperheight=0 pagesize=9", false},
        {dev("41"), "paperwidth=0 paperheight=0 pagesize=41", false},
        // Papers above 41 the engine knows keep their code (A6, A2).
        {dev("70"), "paperwidth=0 paperheight=0 pagesize=70", false},
        {dev("66", "5940", "4200"), "paperwidth=0 paperheight=0 pagesize=66", false},
        // A paper of its own size is that size to the tenth of a millimetre.
        {dev("256", "2794", "2159"), "pagesize=256 paperwidth=12240 paperheight=15840", false},
        {dev("256", "1480", "1050"), "pagesize=256 paperwidth=5952.756 paperheight=8390.551", false},
        // A printer's own paper is the size its settings give it; without
        // one its code stands, which the engine prints on A4 and names.
        {dev("300", "1480", "1050"), "pagesize=256 paperwidth=5952.756 paperheight=8390.551", false},
        {dev("300"), "paperwidth=0 paperheight=0 pagesize=300", false},
        {dev("256"), "pagesize=256 paperwidth=0 paperheight=0", false},
        // Code 0 is the paper of the size the settings give, else no paper
        // chosen: the default one, never a code of no size.
        {dev("0", "1480", "1050"), "pagesize=256 paperwidth=5952.756 paperheight=8390.551", false},
        {dev("0"), "paperwidth=0 paperheight=0 pagesize=9", false},
        {dev("0", "2970", "0"), "paperwidth=0 paperheight=0 pagesize=9", false},
        {dev("x"), "paperwidth=0 paperheight=0 pagesize=9", false},
        {QStringList{"#NULL#"}, "paperwidth=0 paperheight=0", true},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        pugi::xml_node e = doc.append_child("report");
        bool failed = false;
        try {
            Start::SetPaperAttributes(e, c.dev);
        } catch (const vb::Error& error) {
            failed = true;
            EXPECT_EQ(error.number(), 9);
        }
        EXPECT_EQ(failed, c.fails) << c.dev.value(7).toStdString();
        EXPECT_EQ(attributesOf(e), c.expected) << c.dev.value(7).toStdString();
    }
}

TEST(NamesOfOneConversion, TargetFolderAndRecordSource)
{
    EXPECT_EQ(Start::TargetFolder("/daten/ziel"), "/daten/ziel/");
    EXPECT_EQ(Start::TargetFolder("/daten/ziel/"), "/daten/ziel/");
    EXPECT_EQ(Start::TargetFolder("/daten//ziel//"), "/daten/ziel/");
    EXPECT_EQ(Start::TargetFolder(""), Start::TargetFolder(QDir::tempPath()));
    EXPECT_NE(Start::TargetFolder(""), converter::PrivateTempFolder());
    EXPECT_EQ(Start::RecordSourceText("  Kunden ; "), "Kunden ");
    EXPECT_EQ(Start::RecordSourceText("SELECT * FROM A;;"), "SELECT * FROM A;");
    EXPECT_EQ(Start::RecordSourceText("Kunden"), "Kunden");
}

TEST(SectionMap, AccessNumbersToSectionTypes)
{
    const int expected[25] = {12, 0, 24, 1, 23, 2, 22, 3, 21, 4, 20, 5, 19, 6, 18, 7, 17, 8, 16, 9, 15, 10, 14, 11, 13};
    for (int n = 0; n <= 24; ++n)
        EXPECT_EQ(Start::MapSectionNumber(qint16(n)), expected[n]) << n;
    for (int n : {25, 100, -1, -32768, 32767})
        EXPECT_EQ(Start::MapSectionNumber(qint16(n)), 0) << n;
}

TEST(NullTests, RewrittenAsFunctionCalls)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"=[A] Is Null", "=IsNull([A])"},
        {"=IIf([A] Is Not Null,[A],0)", "=IIf(Not IsNull([A]),[A],0)"},
        {"=[A] Is Null Or [B] Is Empty", "=IsNull([A]) Or IsEmpty([B])"},
        {"=[A] is not empty", "=Not IsEmpty([A])"},
        {"=\"[A] Is Null\" & [B]", "=\"[A] Is Null\" & [B]"},             // inside quotes
        {"=[Is Null] Is Null", "=IsNull([Is Null])"},                     // a bracketed name
        {"Is Null", "Is Null"},                                           // token at the start
        {"   Is Null Or [A] Is Null", "   Is Null Or IsNull([A])"},       // only blanks before it
        {"=x) Is Null", "=x) Is Null"},                                   // unbalanced: stays, search goes on
        {"=x) Is Null And [B] Is Null", "=x) Is Null And IsNull([B])"},
        {"=Nz([A],0) Is Null", "=IsNull(Nz([A],0))"},                     // a function call
        {"=Nz(([A]),(0)) Is Null", "=IsNull(Nz(([A]),(0)))"},             // nested brackets
        {"Nz([A]) Is Null", "IsNull(Nz([A]))"},                           // extension reaches the start
        {"=[X]=1 And Nz([A]) Is Null", "=[X]=1 And IsNull(Nz([A]))"},     // after a logical word
        {"=[X] Or  Format([A]) Is Not Null", "=[X] Or  Not IsNull(Format([A]))"},
        {"=Forms![A] Is Null", "=IsNull(Forms![A])"},                     // a member access
        {"='a' & [A] Is Null", "=\"a\" & IsNull([A])"},                   // "='" turns quotes
        {"=[A] & 'a' Is Null", "=[A] & IsNull('a')"},                     // quotes kept otherwise
        {"=Name Is Null", "=IsNull(Name)"},                               // a bare name
        {"=[A]+Len(\"a)\") Is Null", "=[A]+IsNull(Len(\"a)\"))"},
        {"=((([A] Is Null", "=(((IsNull([A])"},
        // No blank before the test: nothing of the operand is dropped.
        {"=[A]Is Null Or [B]Is Not Null", "=IsNull([A]) Or Not IsNull([B])"},
        {"=\"x\"Is Null", "=IsNull(\"x\")"},
        // A quote at the very start is no pair of a later one (this looped for ever).
        {"'a)'Is Null", "IsNull('a)')"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Start::RewriteNullTests(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

// The rewrite reads a text once: thousands of tests, a long name running
// into an operand and many brackets never closed cost about their length,
// where each used to cost the whole text again (17.7 s, 34.9 s and 3.9 s
// of CPU for the first three at the sizes below). Each input is built
// before the clock starts; the bound is far above the quiet figure.
TEST(NullTests, TheRewriteCostsTheLengthOfTheText)
{
    struct Case {
        const char* what;
        QString in;
        QString out;
    };
    std::vector<Case> cases;
    {
        QString in = QStringLiteral("=[a] Is Null"), out = QStringLiteral("=IsNull([a])");
        for (int i = 1; i < 4000; ++i) {
            in += QStringLiteral(" Or [a] Is Null");
            out += QStringLiteral(" Or IsNull([a])");
        }
        cases.push_back({"4,000 tests", in, out});
    }
    const QString letters(80000, QLatin1Char('f'));
    cases.push_back({"a long name runs into the operand", QStringLiteral("=f") + letters + QStringLiteral("[x] Is Null"),
                     QStringLiteral("=IsNull(f") + letters + QStringLiteral("[x])")});
    const QString open(400000, QLatin1Char('['));
    cases.push_back({"brackets never closed", QStringLiteral("=") + open + QStringLiteral(" x Is Null"),
                     QStringLiteral("=") + open + QStringLiteral(" IsNull(x)")});
    for (const Case& c : cases) {
        const qint64 before = testsupport::threadCpuMilliseconds();
        const QString rewritten = Start::RewriteNullTests(c.in);
        const qint64 spent = testsupport::threadCpuMilliseconds() - before;
        EXPECT_LT(spent, 1500) << c.what;
        EXPECT_TRUE(rewritten == c.out) << c.what << ": " << rewritten.left(200).toStdString();
    }
}

// A crosstab of control rows made in a work database of its own.
class ControlRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dao::createWorkTemplate(dir.filePath("w.wrk")));
        dao::DBEngine engine;
        db = engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(dir.filePath("w.wrk"));
        rows = db->OpenRecordset(dao::kWorkTable);
        root = doc.append_child("report");
    }
    void add(const QString& object, const QString& name, const QVariant& value, int type = 4)
    {
        rows->AddNew();
        rows->Fields("ReportName").setValue("R");
        rows->Fields("ObjectName").setValue(object);
        rows->Fields("PropertyType").setValue(type);
        rows->Fields("PropertyName").setValue(name);
        rows->Fields("PropertyValue").setValue(value);
        rows->Update();
    }
    std::unique_ptr<dao::Recordset> controls()
    {
        rows->Close();
        auto unsorted = db->OpenCrosstab(4, "R");
        unsorted->Sort = "Section, CInt(ZORDER)";
        return unsorted->OpenRecordset();
    }
    void write(const std::vector<Start::OleObjectEntry>& ole = {}, qint16 count = 0)
    {
        auto result = controls();
        Start::WriteControlElements(owner, *result, root, ole, count, "/ziel/", "/quelle", {});
    }
    std::string elements() const
    {
        QStringList out;
        for (const pugi::xml_node& e : root.children())
            out << attributesOf(e);
        return out.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir dir;
    std::shared_ptr<dao::Database> db;
    std::unique_ptr<dao::Recordset> rows;
    pugi::xml_document doc;
    pugi::xml_node root;
    Messages owner;
};

// A linked picture or document is found where Access finds it: a relative
// path from the source database's folder; the report keeps it relative to
// the target folder, so that the engine reads the same file.
TEST(LinkedFiles, AreResolvedFromTheSourceFolderAndKeptRelativeToTheTarget)
{
    const struct {
        const char* target;
        const char* source;
        const char* path;
        const char* written;
    } cases[] = {
        {"/ziel/", "/quelle", "logo.png", "../quelle/logo.png"},
        {"/ziel/", "/quelle", "Bilder\\logo.png", "../quelle/Bilder/logo.png"},
        {"/ziel/", "/quelle", "./Bilder/../logo.png", "../quelle/logo.png"},
        {"/ziel/", "/quelle", "../andere/b.png", "../andere/b.png"},
        {"/daten/ziel/", "/daten", "logo.png", "../logo.png"},
        {"/daten/", "/daten", "Bilder/logo.png", "Bilder/logo.png"},
        {"/ziel/", "/quelle", "/ziel/bilder/a.png", "bilder/a.png"},
        {"/ziel/", "/quelle", "C:\\Bilder\\logo.png", "C:\\Bilder\\logo.png"},
        {"/ziel/", "/quelle", "\\\\server\\share\\logo.png", "\\\\server\\share\\logo.png"},
        {"/ziel/", "/quelle", "(none)", ""},
        {"/ziel/", "/quelle", " (None) ", ""},
        {"/ziel/", "/quelle", "#NULL#", ""},
        {"/ziel/", "/quelle", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Start::LinkedFileText(c.target, c.source, c.path), QString::fromUtf8(c.written)) << c.path;
}

// A linked file whose folder or name the file system spells with the
// letters in another form ("Ü" as "U" and a mark, as some zips leave it)
// than the export is the file on disk; the report keeps the disk's
// spelling, so that the engine opens it. A name not on disk stays.
TEST(LinkedFiles, LettersComposedOrDecomposedNameTheFileOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString composed = QStringLiteral("\u00DCbersicht");
    const QString decomposed = QStringLiteral("U\u0308bersicht");
    const QString source = dir.filePath(QStringLiteral("quelle"));
    ASSERT_TRUE(QDir().mkpath(source + QLatin1Char('/') + decomposed));
    ASSERT_TRUE(testsupport::writeFile(source + QLatin1Char('/') + decomposed + QLatin1Char('/') + composed + QStringLiteral(".png"), "x"));
    ASSERT_TRUE(testsupport::writeFile(source + QLatin1Char('/') + decomposed + QStringLiteral(".png"), "x"));
    const struct {
        QString path;
        QString written;
    } cases[] = {
        {composed + QStringLiteral(".png"), decomposed + QStringLiteral(".png")},
        {decomposed + QStringLiteral(".png"), decomposed + QStringLiteral(".png")},
        {composed + QLatin1Char('\\') + decomposed + QStringLiteral(".png"), decomposed + QLatin1Char('/') + composed + QStringLiteral(".png")},
        {composed + QStringLiteral("/fehlt.png"), composed + QStringLiteral("/fehlt.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Start::LinkedFileText(source + QLatin1Char('/'), source, c.path), c.written) << c.path.toStdString();
}

TEST_F(ControlRows, AttributeMapping)
{
    add("txtA", "ZORDER", "2");
    add("txtA", "Section", "0");
    add("txtA", "TextAlign", "3");
    add("txtA", "Alignment", "1");
    add("txtA", "DecimalPlaces", "255");
    add("txtA", "ControlSource", "=[A] Is Null");
    add("txtA", "BackColor", "255");
    add("txtA", "BackStyle", "1");
    add("txtA", "LineSlant", "True");
    add("txtA", "AutoResize", "False");
    add("txtA", "Name", "txtA");
    add("txtA", "Caption", "#NULL#");
    add("optB", "ZORDER", "1");
    add("optB", "Section", "0");
    add("optB", "ControlSource", "");
    add("optB", "OptionValue", "3");
    add("optB", "DecimalPlaces", "2");
    add("optB", "Picture", "/ziel/bilder/a.png");
    add("optB", "SourceDoc", "/andere/b.png");
    add("ole", "ZORDER", "1");
    add("ole", "Section", "2");
    add("ole", "OLEData", "#BINARY DATA#");
    add("chk", "ZORDER", "3");
    add("chk", "Section", "0");
    add("chk", "ControlSource", "Bezahlt");
    add("chk", "OptionValue", "1");
    add("olf", "ZORDER", "2");
    add("olf", "Section", "2");
    add("olf", "OLEData", "#BINARY DATA#");
    write({{}, {1, "x"}, {2, "olf"}, {3, "ole"}}, 3);
    // Detail rows by ZORDER, then section 2 (text order of "Section");
    // TEXTALIGN wins over ALIGNMENT in its place, OPTIONVALUE replaces
    // only an empty control source.
    EXPECT_EQ(elements(),
              "name=optB sectiontype=12 valuesource==3 decimalplaces=2 picture=bilder/a.png "
              "sourcedocument=../andere/b.png backcolor=16777215 backstyle=0\n"
              "name=txtA sectiontype=12 alignment=3 autosize=False caption=#NULL# valuesource==IsNull([A]) "
              "decimalplaces=-1 slantup=True backcolor=255 backstyle=1\n"
              "name=chk sectiontype=12 valuesource=Bezahlt backcolor=16777215 backstyle=0\n"
              "name=ole sectiontype=24 olefileid=3 backcolor=16777215 backstyle=0\n"
              "name=olf sectiontype=24 olefileid=2 backcolor=16777215 backstyle=0");
    EXPECT_TRUE(owner.lines.isEmpty()) << owner.lines.join('\n').toStdString();
}

TEST_F(ControlRows, BackStyleStartsAtZeroForEachRow)
{
    add("a", "ZORDER", "1");
    add("a", "Section", "0");
    add("a", "BackStyle", "1");
    add("b", "ZORDER", "2");
    add("b", "Section", "0");
    add("b", "BackColor", "#NULL#"); // unreadable: the kept value stays
    write();
    EXPECT_EQ(elements(), "name=a sectiontype=12 backcolor=16777215 backstyle=1\n"
                          "name=b sectiontype=12 backcolor=16777215 backstyle=0");
    EXPECT_EQ(owner.lines.size(), 1);
}

TEST_F(ControlRows, UnbalancedSourceAndMissingSection)
{
    add("txt", "ZORDER", "1");
    add("txt", "Section", "0");
    add("txt", "ControlSource", "=Sum(([A])");
    add("SeiteFuerDuplex", "ZORDER", "2");
    write();
    // A control without a section was named by the extraction already, as
    // left out: it is not written.
    EXPECT_EQ(elements(), "name=txt sectiontype=12 valuesource==Sum(([A]) backcolor=16777215 backstyle=0");
    ASSERT_EQ(owner.lines.size(), 1);
    EXPECT_EQ(owner.lines[0].toStdString(), "Ungültiger Steuerelementinhalt bei Feld 'txt': =Sum(([A])");
}

TEST_F(ControlRows, NoRowsNoElements)
{
    add("x", "Index", "0", 2);
    rows->Close();
    auto none = db->OpenCrosstab(4, "R");
    Start::WriteControlElements(owner, *none, root, {}, 0, "/ziel/", "/quelle", {});
    EXPECT_EQ(elements(), "");
    EXPECT_TRUE(owner.lines.isEmpty());
}

TEST_F(ControlRows, EscHeldAtAFailingStepEndsTheWriter)
{
    for (const char* name : {"a", "b", "c"}) {
        add(name, "ZORDER", "1");
        add(name, "Section", "x"); // cannot be read as a number
    }
    UtilityGlobal::InstallKeyTracker();
    UtilityGlobal::ResetKeyTracker();
    QLineEdit target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    write();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
    EXPECT_EQ(elements(), "name=a");
    ASSERT_EQ(owner.lines.size(), 2);
    EXPECT_EQ(owner.lines[1].toStdString(), "Benutzerabbruch");
}

// Long control sources: every step of their writing (the quotes, the
// rewrite, its setup, the count of parentheses) lets other callers in at
// short intervals of work, so a second caller hears "busy" at once. The
// thread CPU between two calls is taken as the work between them.
TEST_F(ControlRows, LongControlSourcesLetOtherCallersInAsTheyAreWritten)
{
    const qsizetype n = Start::kMaxControlSourceLength - 64;
    const auto filled = [&](const QString& head, const QString& piece) {
        QString text = head;
        while (text.size() + piece.size() <= n)
            text += piece;
        return text;
    };
    const struct {
        const char* what;
        QString source;
    } cases[] = {
        {"tests joined by Or", filled(QStringLiteral("=[a] Is Null"), QStringLiteral(" Or [a] Is Null"))},
        {"a quote in apostrophes never closed", filled(QStringLiteral("='"), QStringLiteral("x"))},
        {"a text in apostrophes", filled(QStringLiteral("='"), QStringLiteral("x")) + QLatin1Char('\'')},
        {"a bracket never closed", filled(QStringLiteral("=["), QStringLiteral("("))},
        {"parentheses in quotes", filled(QStringLiteral("=\""), QStringLiteral("(")) + QLatin1Char('"')},
        {"plain parentheses", filled(QStringLiteral("="), QStringLiteral("(x)"))},
    };
    int row = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("c%1").arg(++row);
        add(name, "ZORDER", QString::number(row));
        add(name, "Section", "0");
        add(name, "ControlSource", c.source);
    }
    auto result = controls();
    converter::RunGuard run;
    std::optional<convtest::ServingGaps> gaps(std::in_place);
    const qint64 before = gaps->last;
    Start::WriteControlElements(owner, *result, root, {}, 0, "/ziel/", "/quelle", {});
    const qint64 spent = testsupport::threadCpuMilliseconds() - before;
    const qint64 longest = gaps->longest;
    const quint64 calls = gaps->calls;
    gaps.reset();
    std::cout << "[ info ] " << spent << " ms for " << std::size(cases) << " sources, " << calls
              << " calls, longest silence " << longest << " ms" << std::endl;
    EXPECT_LT(longest, 150);
    int written = 0;
    for (const pugi::xml_node& e : root.children())
        written += e.attribute("valuesource").empty() ? 0 : 1;
    EXPECT_EQ(written, int(std::size(cases)));
}

// A control source longer than any report needs is kept as written, with
// the reason in the user's language; one just under the bound is rewritten.
TEST_F(ControlRows, AControlSourceLongerThanTheBoundIsKeptAsWritten)
{
    const QString longest = QStringLiteral("=[a] Is Null Or ")
        + QString(Start::kMaxControlSourceLength - 16 - 11, QLatin1Char(' ')) + QStringLiteral("[b] Is Null");
    ASSERT_EQ(longest.size(), Start::kMaxControlSourceLength);
    const QString tooLong = longest + QLatin1Char(' ');
    add("ok", "ZORDER", "1");
    add("ok", "Section", "0");
    add("ok", "ControlSource", longest);
    add("long", "ZORDER", "2");
    add("long", "Section", "0");
    add("long", "ControlSource", tooLong);
    const QVariant language = UtilityGlobal::ReadRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, UtilityGlobal::ProductVersionKey(),
                                                               QStringLiteral("Language"), QVariant());
    for (const int lang : {1, 2}) {
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, UtilityGlobal::ProductVersionKey(), QStringLiteral("Language"),
                                          qint16(lang));
        converter::ForgetLanguage();
        root.parent().remove_child(root);
        root = doc.append_child("report");
        owner.lines.clear();
        auto result = controls();
        Start::WriteControlElements(owner, *result, root, {}, 0, "/ziel/", "/quelle", {});
        const pugi::xml_node ok = root.find_child_by_attribute("control", "name", "ok");
        const pugi::xml_node kept = root.find_child_by_attribute("control", "name", "long");
        EXPECT_TRUE(QString::fromUtf8(ok.attribute("valuesource").value()).startsWith(QLatin1String("=IsNull([a]) Or ")));
        EXPECT_TRUE(QString::fromUtf8(kept.attribute("valuesource").value()) == tooLong);
        ASSERT_EQ(owner.lines.size(), 1) << owner.lines.join('\n').left(300).toStdString();
        const QString message = owner.lines[0];
        EXPECT_TRUE(message.contains(QLatin1String("'long'"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::number(tooLong.size()))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::number(Start::kMaxControlSourceLength))) << message.toStdString();
        EXPECT_TRUE(message.contains(lang == 1 ? QLatin1String("Zeichen") : QLatin1String("characters")))
            << message.toStdString();
        rows = db->OpenRecordset(dao::kWorkTable);
    }
    if (language.isValid())
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, UtilityGlobal::ProductVersionKey(), QStringLiteral("Language"),
                                          language);
    converter::ForgetLanguage();
}

// Sections from section and group-level rows of a work database.
class SectionRows : public ControlRows {
protected:
    void section(const QString& name, int index, const QString& backColor = "16777215")
    {
        add(name, "Index", QString::number(index), 2);
        add(name, "BackColor", backColor, 2);
        add(name, "Visible", "True", 2);
        add(name, "Height", "300", 2);
        add(name, "SpecialEffect", "0", 2);
        add(name, "Tag", "", 2);
        if (index != 3) // a page header has no CanGrow
            add(name, "CanGrow", "True", 2);
        add(name, "CanShrink", "False", 2);
        add(name, "ForceNewPage", "0", 2);
        add(name, "NewRowOrCol", "0", 2);
        add(name, "KeepSectionTogether", "True", 2);
    }
    void level(int index, const QString& header)
    {
        const QString name = QStringLiteral("GroupLevel%1").arg(index);
        add(name, "Index", QString::number(index), 3);
        for (const char* column : {"GroupFooter", "GroupOn", "GroupInterval", "ControlSource", "SortOrder",
                                   "KeepTogether"})
            add(name, column, "0", 3);
        add(name, "GroupHeader", header, 3);
    }
    std::vector<QStringList> writeAll(bool duplex)
    {
        rows->Close();
        auto sections = db->OpenCrosstab(2, "R");
        auto levels = db->OpenCrosstab(3, "R");
        Start::WriteSections(owner, levels.get(), *sections, root, duplex);
        std::vector<QStringList> out;
        for (const pugi::xml_node& e : root.children())
            out.push_back(attributesOf(e).split(' '));
        return out;
    }
};

TEST_F(SectionRows, SequenceWithoutGroupLevels)
{
    section("Detail", 0);
    section("Kopf", 3, "255");
    const auto written = writeAll(true);
    QStringList types;
    for (const QStringList& e : written)
        types << e.first();
    EXPECT_EQ(types.join(' ').toStdString(), "sectiontype=0 sectiontype=1 sectiontype=12 sectiontype=23 sectiontype=24");
    // Absent, present with a Null CanGrow and a colour, present.
    EXPECT_EQ(written[0].join(' ').toStdString(), "sectiontype=0 specialeffect=0 visible=False backcolor=16777215 backstyle=0 "
                                    "height=0 tag= cangrow=False canshrink=False forcenewpage=0 "
                                    "keepsectiontogether=False newroworcol=0 repeatsection=False");
    EXPECT_EQ(written[1].join(' ').toStdString(), "sectiontype=1 name=Kopf specialeffect=0 visible=True backcolor=255 backstyle=1 "
                                    "height=300 tag= cangrow=False canshrink=False forcenewpage=0 "
                                    "newroworcol=0 keepsectiontogether=True repeatsection=False");
    EXPECT_EQ(written[2].join(' ').toStdString(), "sectiontype=12 name=Detail specialeffect=0 visible=True backcolor=16777215 "
                                    "backstyle=0 height=300 tag= cangrow=True canshrink=False forcenewpage=0 "
                                    "newroworcol=0 keepsectiontogether=True repeatsection=False");
    for (const QStringList& e : written)
        EXPECT_FALSE(e.join(' ').contains("bigsection"));
}

TEST_F(SectionRows, SequenceWithTwoGroupLevels)
{
    section("Detail", 0);
    section("KopfA", 5);
    level(0, "True");
    level(1, "False");
    const auto written = writeAll(true);
    QStringList types;
    for (const QStringList& e : written)
        types << e.first();
    EXPECT_EQ(types.join(' ').toStdString(), "sectiontype=0 sectiontype=1 sectiontype=2 sectiontype=3 sectiontype=12 "
                                             "sectiontype=21 sectiontype=22 sectiontype=23 sectiontype=24");
    // An absent report header is named after level 0; an absent footer
    // after its level; the absent report footer has no name.
    EXPECT_TRUE(written[0].contains("name=GroupLevel0"));
    EXPECT_TRUE(written[3].contains("name=GroupLevel1"));
    EXPECT_TRUE(written[5].contains("name=GroupLevel1"));
    EXPECT_FALSE(written[8].join(' ').contains("name="));
    // The group header of level 0 is present and shown; only type 2 gets bigsection.
    EXPECT_EQ(written[2].mid(0, 11).join(' ').toStdString(), "sectiontype=2 groupheader=True groupfooter=0 groupby=0 "
                                               "groupinterval=0 valuesource=0 sortingdesc=0 keeptogether=0 "
                                               "bigsection=True startatpage=1 name=KopfA");
    EXPECT_TRUE(written[2].contains("visible=True"));
    for (size_t i = 3; i < written.size(); ++i)
        EXPECT_FALSE(written[i].join(' ').contains("bigsection")) << i;
}

} // namespace
