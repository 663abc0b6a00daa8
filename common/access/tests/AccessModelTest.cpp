// The Access object model over the fixture report: section numbers, group
// levels, control kinds, derived members, defaults and the application's
// open reports.

#include "common/access/AccessApplication.h"
#include "common/access/AccessErrors.h"
#include "common/access/ReportSource.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include "common/vb/tests/VbTestUtil.h"

using namespace msaccess;
using vbtest::errorOf;

namespace {

// The fixture database's source tree. Every test that opens it builds its own engine and workspace
// first, so no test shares an open database with another.
const QString kTree = QStringLiteral(ACCESS_FIXTURES "/Sales.accdb.src");

// Builds a new engine, workspace and application on each call, opens the named report in design
// view and hands it back through Reports. The engine and application are locals that end with the
// call, so only the returned shared_ptr outlives it.
std::shared_ptr<Report> openReport(const QString& name)
{
    dao::DBEngine engine;
    auto app = std::make_unique<AccessApplication>(
        engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(kTree));
    app->DoCmd().OpenReport(name, acViewDesign);
    return app->Reports(name);
}

// Searches in export order by exact name; QString's == compares case-sensitively. A name that is
// not in the report throws std::runtime_error with that name, which fails the test instead of
// handing back a reference to nothing.
const Control& control(const Report& r, const QString& name)
{
    for (const Control& c : r.Controls())
        if (c.Name() == name)
            return c;
    throw std::runtime_error(("no control " + name).toStdString());
}

} // namespace

// Section numbers 0 to 7 each name one section of the fixture report. 5 and 6 are the header and
// footer of group level 0, and 7 is the header of level 1.
TEST(AccessModel, SectionsAndGroupLevels)
{
    const auto r = openReport("Umsatz");
    const struct {
        int number;
        const char* name;
    } sections[] = {{0, "Detailbereich"},     {1, "Berichtskopf"},       {2, "Berichtsfuss"},
                    {3, "Seitenkopf"},        {4, "Seitenfuss"},         {5, "GruppenkopfRegion"},
                    {6, "GruppenfussRegion"}, {7, "GruppenkopfMonat"}};
    for (const auto& s : sections) {
        SCOPED_TRACE(s.number);
        EXPECT_EQ(r->Section(s.number).Name(), s.name);
    }
    // BreakLevel absent is level 0 (5 and 6); level 1 has a header only.
    EXPECT_FALSE(r->HasSection(8));
    // Asking for an absent section raises an error rather than returning an empty section; errorOf
    // hands back the number it raised.
    const int missing = errorOf([&] { r->Section(8); });
    EXPECT_EQ(missing, errSectionMissing);
    // Pins that errSectionMissing is its own number and coincides with none of these others.
    for (int fatal : {91, 429, 432, 2451, 2486, 3265, 3420, 7952})
        EXPECT_NE(missing, fatal);
    EXPECT_EQ(r->Section(2).Properties().Item("Visible").Value, QVariant(false)); // NotDefault of True
    EXPECT_EQ(r->Section(5).Properties().Item("KeepTogether").Value, QVariant(true));

    // The group levels are counted apart from the sections: two levels, one for each BreakLevel
    // seen, even though level 1 has no footer section.
    ASSERT_EQ(r->GroupLevelCount(), 2);
    EXPECT_EQ(r->GroupLevel(0).Properties().Item("ControlSource").Value.toString(), "Region");
    EXPECT_EQ(r->GroupLevel(1).Properties().Item("SortOrder").Value, QVariant(true)); // NotDefault of False
    EXPECT_EQ(r->GroupLevel(0).Properties().Item("SortOrder").Value, QVariant(false));
    // The export leaves GroupHeader and GroupFooter out; the sections say them.
    EXPECT_EQ(r->GroupLevel(0).Properties().Item("GroupHeader").Value, QVariant(true));
    EXPECT_EQ(r->GroupLevel(0).Properties().Item("GroupFooter").Value, QVariant(true));
    EXPECT_EQ(r->GroupLevel(1).Properties().Item("GroupHeader").Value, QVariant(true));
    EXPECT_EQ(r->GroupLevel(1).Properties().Item("GroupFooter").Value, QVariant(false));
    // Index 2 is one past GroupLevelCount and raises errGroupLevelMissing, just as a missing
    // section raises its own error.
    EXPECT_EQ(errorOf([&] { r->GroupLevel(2); }), errGroupLevelMissing);
}

// Each case gives a control's expected ControlType, its section number and, for object frames
// only, its OLEType.
TEST(AccessModel, ControlsKindsAndDerivedMembers)
{
    const auto r = openReport("Umsatz");
    const struct {
        const char* name;
        int type;
        int section;
        int oleType; // -1: not asked
    } cases[] = {
        {"lblTitel", 100, 1, -1},      {"imgLogo", 103, 1, -1},        {"linOben", 102, 3, -1},
        {"rctRahmen", 101, 3, -1},     {"txtRegion", 109, 5, -1},      {"txtMonat", 109, 7, -1},
        {"chkBezahlt", 106, 0, -1},    {"grpArt", 107, 0, -1},         {"optKarte", 105, 0, -1},
        {"cmdDrucken", 104, 0, -1},    {"oleBild", 114, 0, 1},         {"oleVerknuepft", 114, 0, 0},
        {"oleLeer", 114, 0, 3},        {"oleFeld", 108, 0, -1},        {"lstArt", 110, 0, -1},
        {"cboArt", 111, 0, -1},        {"subDetails", 112, 0, -1},     {"SeiteFuerDuplex", 118, 0, -1},
        {"txtSumme", 109, 6, -1},      {"txtSeite", 109, 4, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Control& ctl = control(*r, c.name);
        EXPECT_EQ(ctl.ControlType(), c.type);
        EXPECT_EQ(ctl.Section(), c.section);
        // ControlType and Section are both members and items of the property list, and the two
        // must agree for every control kind.
        EXPECT_EQ(ctl.Properties().Item("ControlType").Value.toInt(), c.type);
        EXPECT_EQ(ctl.Properties().Item("Section").Value.toInt(), c.section);
        if (c.oleType >= 0) {
            EXPECT_EQ(ctl.OLEType(), c.oleType);
        }
    }
    // Export order, nested option buttons after their group.
    QStringList order;
    for (const Control& c : r->Controls())
        order << c.Name();
    // An option button that the export nests inside the group grpArt comes straight after the
    // group in the flat Controls list.
    EXPECT_EQ(order.indexOf("grpArt") + 1, order.indexOf("optBar"));
    EXPECT_EQ(order.first(), "lblTitel");
    EXPECT_EQ(order.last(), "txtSeite");

    EXPECT_EQ(control(*r, "oleBild").OLEClass(), "Paint.Picture");
    // oleBild carries OLE bytes, while oleLeer's OleData reads as Null rather than as an empty
    // array.
    EXPECT_FALSE(vb::isNull(control(*r, "oleBild").OleData()));
    EXPECT_TRUE(vb::isNull(control(*r, "oleLeer").OleData()));
    EXPECT_EQ(control(*r, "oleBild").Width(), 300);
    // SourceObject and SourceDoc come back as the written text.
    EXPECT_EQ(control(*r, "subDetails").SourceObject(), "Report.X");
    EXPECT_EQ(control(*r, "oleVerknuepft").SourceDoc(), "logo.png");
    // linSchraeg writes LineSlant and reads true; linOben writes nothing and gets the default
    // false.
    EXPECT_EQ(control(*r, "linSchraeg").Properties().Item("LineSlant").Value, QVariant(true));
    EXPECT_EQ(control(*r, "linOben").Properties().Item("LineSlant").Value, QVariant(false));
    EXPECT_EQ(control(*r, "txtRegion").Properties().Item("ControlSource").Value.toString(),
              "=IIf([Region] Is Null,\"(ohne)\",[Region])");
}

// A property's value is taken from the first of these that has it: the control's own lines, then
// the report's default block for that control kind, then the built-in default.
TEST(AccessModel, DefaultsInTheirOrderOfPrecedence)
{
    const auto r = openReport("Umsatz");
    const Control& title = control(*r, "lblTitel");
    const PropertyList& p = title.Properties();
    // FontSize is written on the control, so it wins over any block default.
    EXPECT_EQ(p.Item("FontSize").Value, QVariant::fromValue(qint16(14))); // written
    EXPECT_EQ(p.Item("FontName").Value.toString(), "Tahoma");            // the report's Label block
    EXPECT_EQ(p.Item("FontWeight").Value, QVariant::fromValue(qint16(400))); // built in
    EXPECT_EQ(p.Item("Visible").Value, QVariant(true));
    // txtBetrag writes no BorderStyle, so the value 1 comes from the report's TextBox default
    // block.
    EXPECT_EQ(control(*r, "txtBetrag").Properties().Item("BorderStyle").Value.toInt(), 1); // TextBox block
    EXPECT_EQ(control(*r, "txtBetrag").Properties().Item("DecimalPlaces").Value.toInt(), 2);
    // Two text boxes in the same report read different DecimalPlaces, 2 and 255, so a value one
    // control writes does not leak into another through the shared block.
    EXPECT_EQ(control(*r, "txtMonat").Properties().Item("DecimalPlaces").Value.toInt(), 255);

    // Written properties in their order, then derived, then the defaults.
    QStringList names;
    for (const Property& prop : p)
        names << prop.Name;
    // The first nine names are the seven written ones in export order, followed by the derived
    // ControlType and Section.
    EXPECT_EQ(names.mid(0, 9), QStringList({"Left", "Top", "Width", "Height", "FontSize", "Name", "Caption",
                                            "ControlType", "Section"}));
    EXPECT_LT(names.indexOf("FontName"), names.indexOf("FontWeight"));
    // A property that is written and also defaulted appears only once; the written entry is the
    // one kept.
    EXPECT_EQ(names.count("FontSize"), 1);
    // An unknown name raises errItemNotFound rather than returning an empty property.
    EXPECT_EQ(errorOf([&] { p.Item("NoSuchProperty"); }), errItemNotFound);

    // RecordSource is read from the export as UTF-8 text, with its inner quotes kept.
    EXPECT_EQ(r->RecordSource(), QString::fromUtf8("SELECT * FROM Umsatz WHERE Region = \"S\xC3\xBC" "d\""));
    EXPECT_EQ(r->Properties().Item("PictureSizeMode").Value.toInt(), 3);
    EXPECT_EQ(r->Properties().Item("PicturePages").Value.toInt(), 0);
    EXPECT_FALSE(vb::isNull(r->PictureData()));
}

TEST(AccessModel, PrinterBlocks)
{
    const auto r = openReport("Umsatz");
    // PrtMip is 56 bytes, which is 14 little-endian 32-bit numbers.
    EXPECT_EQ(r->PrtMip().toByteArray().size(), 56);
    EXPECT_EQ(r->PrtDevMode().toByteArray().left(8), QByteArray("HP Laser"));
    EXPECT_EQ(r->PrtDevNames().toByteArray().mid(8, 8), QByteArray("winspool"));

    // NurBreit writes printer settings but no print layout, so its blocks are filled in by the
    // model.
    const auto wide = openReport("NurBreit");
    const QByteArray mode = wide->PrtDevMode().toByteArray();
    ASSERT_GE(mode.size(), 156);
    EXPECT_EQ(mode.left(9), QByteArray("HP Laser\0", 9));
    // 156 is the DEVMODE size that the model writes, which is why the check above needs at least
    // 156 bytes.
    EXPECT_EQ(qFromLittleEndian<quint16>(mode.constData() + 36), 156); // dmSize
    EXPECT_EQ(qFromLittleEndian<qint16>(mode.constData() + 44), 2);    // dmOrientation
    EXPECT_EQ(qFromLittleEndian<qint16>(mode.constData() + 46), 9);    // dmPaperSize
    EXPECT_EQ(mode.mid(70, 3), QByteArray("A4\0", 3));                  // dmFormName
    const QByteArray names = wide->PrtDevNames().toByteArray();
    // DEVNAMES begins with four 16-bit offsets (8 bytes), followed by the driver, device and port
    // strings, each ending in a zero byte.
    EXPECT_EQ(names.mid(8), QByteArray("winspool\0HP Laser\0LPT1:\0", 24));
    // The device offset is 17: the 8 header bytes plus the 9 bytes of "winspool" and its
    // terminator.
    EXPECT_EQ(qFromLittleEndian<quint16>(names.constData() + 2), 17);
    // No print layout written: Access's page setup of a new report, margins
    // of one inch, one column, across then down.
    const QByteArray mip = wide->PrtMip().toByteArray();
    ASSERT_EQ(mip.size(), 56);
    QList<qint32> numbers;
    // Number i is read as a little-endian 32-bit value at byte 4*i.
    for (int i = 0; i < 14; ++i)
        numbers << qFromLittleEndian<qint32>(mip.constData() + 4 * i);
    // Each 1440 is one inch in twips.
    EXPECT_EQ(numbers, (QList<qint32>{1440, 1440, 1440, 1440, 0, 7200, 4320, 1, 1, 360, 0, 1953, 1, 1}));
    // The PrtMip property holds the same bytes as the PrtMip member.
    EXPECT_EQ(wide->Properties().Item("PrtMip").Value.toByteArray(), mip);
}

TEST(AccessModel, ApplicationOpenReports)
{
    dao::DBEngine engine;
    AccessApplication app(engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(kTree));
    // No window stands behind the application, so its handle reads 0.
    EXPECT_EQ(app.hWndAccessApp(), 0);
    // Reports only knows reports that DoCmd has opened; naming any other one raises
    // errReportNotOpen.
    EXPECT_EQ(errorOf([&] { app.Reports("X"); }), errReportNotOpen);
    app.DoCmd().OpenReport("x", acViewDesign);
    // The report is opened as "x" and then found as "X". Its Name is taken from the report itself,
    // not from the spelling the caller used.
    EXPECT_EQ(app.Reports("X")->Name(), "X");
    app.DoCmd().Close(acReport, "X", acSaveNo);
    // Close removes the report from Reports, and acSaveNo leaves the source as it was.
    EXPECT_EQ(errorOf([&] { app.Reports("X"); }), errReportNotOpen);
    // A name with no export behind it raises a different error from one that is merely not open.
    EXPECT_EQ(errorOf([&] { app.DoCmd().OpenReport("Nope", acViewDesign); }), errReportNameUnknown);

    // Two exports whose names differ only in case are one report, as
    // Access knows names: the first by file name.
    dao::DBEngine clash;
    // The unattended fixture holds two exports whose names differ only in case.
    AccessApplication both(clash.CreateWorkspace("w", "Admin", "")->OpenDatabase(ACCESS_FIXTURES "/unattended"));
    both.DoCmd().OpenReport("rptStatement", acViewDesign);
    both.DoCmd().OpenReport("RPTSTATEMENT", acViewDesign);
    EXPECT_EQ(both.Reports("rptStatement")->Name(), "rptStatement");
    EXPECT_EQ(both.Reports("RPTSTATEMENT")->Name(), "rptStatement");
    EXPECT_EQ(both.ReportsCount(), 1);
    both.DoCmd().Close(acReport, "RPTSTATEMENT", acSaveNo);
    // Closing the report under either spelling empties the collection.
    EXPECT_EQ(both.ReportsCount(), 0);

    dao::DBEngine other;
    AccessApplication broken(other.CreateWorkspace("w", "Admin", "")->OpenDatabase(ACCESS_FIXTURES "/broken"));
    try {
        broken.DoCmd().OpenReport("BadHex", acViewDesign);
        FAIL() << "a broken export opened";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), errBrokenExport);
        // The error describes the exporting file together with the line that failed.
        EXPECT_TRUE(e.description().contains("BadHex.bas, line 3")) << e.description().toStdString();
    }
    app.Quit();
    // After Quit the application holds no database, so CurrentDb raises errObjectNotSet.
    EXPECT_EQ(errorOf([&] { app.CurrentDb(); }), errObjectNotSet);
}

TEST(AccessModel, ReportNamesFromFileNames)
{
    const struct {
        const char* file;
        const char* name;
    } cases[] = {{"A%2FB", "A/B"}, {"A%3aB", "A:B"}, {"%C3%A4", "\xC3\xA4"}, {"100%", "100%"}, {"%zz", "%zz"},
                 {"%E4", "\xC3\xA4"}};
    // Percent escapes with two hex digits are decoded as bytes. A lone % or one followed by
    // non-hex characters stays as written. A single escaped byte that is not valid UTF-8 gives the
    // same text as the two-byte escape.
    for (const auto& c : cases)
        EXPECT_EQ(decodeReportFileName(c.file), QString::fromUtf8(c.name)) << c.file;
}

namespace {

// A report with the TextBox default block and the given controls, each in
// its section block ("PageHeader" or "Section").
std::shared_ptr<Report> reportOf(const std::vector<std::pair<const char*, QByteArray>>& controls)
{
    // Every report built here has a TextBox default block with FontSize 10, so a text box in it
    // reads that size without writing it.
    QByteArray text = "Begin Report\n    Begin\n        Begin TextBox\n            FontSize =10\n        End\n";
    // PageHeader is written before Section, so controls placed in the page header come first in
    // Controls. A section name other than these two drops its control.
    for (const char* section : {"PageHeader", "Section"}) {
        text += QByteArray("        Begin ") + section + "\n            Begin\n";
        for (const auto& [in, control] : controls)
            if (qstrcmp(in, section) == 0)
                text += control;
        text += "            End\n        End\n";
    }
    text += "    End\nEnd\n";
    // The report is parsed as if from t.bas and named T, so any error would point at that file.
    return Report::fromExport(parseExport(text, "t.bas"), "T");
}

QString describe(const PropertyList& list)
{
    QStringList parts;
    for (const Property& p : list)
        parts << p.Name + "=" + QString::fromLatin1(p.Value.typeName()) + ":" + vb::DisplayText(p.Value);
    return parts.join(", ");
}

} // namespace

TEST(AccessModel, ControlsOfOneLayoutKeepTheirOwnValues)
{
    // Controls writing the same names share their layout while the model is
    // built; each must read as if it stood alone.
    const std::vector<std::pair<const char*, QByteArray>> controls = {
        {"PageHeader", "Begin TextBox\nLeft =100\nName =\"a\"\nControlSource =\"x\"\nEnd\n"},
        {"Section", "Begin TextBox\nLeft =200\nName =\"b\"\nControlSource =\"y\"\nEnd\n"},
        {"Section", "Begin TextBox\nLeft =300\nName =\"c\"\nControlSource =\"z\"\nSection =7\nEnd\n"},
        {"Section", "Begin TextBox\nLeft =400\nName =\"d\"\nControlSource =\"w\"\nSection =8\nEnd\n"},
        {"Section", "Begin UnboundObjectFrame\nName =\"f1\"\nSourceDoc =\"\"\nEnd\n"},
        {"Section", "Begin UnboundObjectFrame\nName =\"f2\"\nSourceDoc =\"x.bmp\"\nEnd\n"},
        {"Section", "Begin UnboundObjectFrame\nName =\"f3\"\nOleData = Begin\n0x01\nEnd\nEnd\n"},
        {"Section", "Begin UnboundObjectFrame\nName =\"f4\"\nOleData = Begin\n0x0203\nEnd\nEnd\n"},
        {"Section", "Begin UnboundObjectFrame\nName =\"f5\"\nOLEType =2\nEnd\n"},
    };
    // All nine controls go into one report, where controls that write the same names can share
    // their layout while the model is built.
    const auto all = reportOf(controls);
    ASSERT_EQ(all->Controls().size(), controls.size());
    // Index i in the combined report matches controls[i], because only the first entry is in the
    // page header and the rest keep their order.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Builds a report holding only that one control, for comparison.
        const auto alone = reportOf({controls[i]});
        ASSERT_EQ(alone->Controls().size(), 1u);
        SCOPED_TRACE(all->Controls()[i].Name().toStdString());
        EXPECT_EQ(describe(all->Controls()[i].Properties()), describe(alone->Controls()[0].Properties()));
    }
    const struct {
        const char* name;
        int section;   // the Section property
        int left;
        int oleType;   // -1: not a frame
    } expected[] = {{"a", 3, 100, -1}, {"b", 0, 200, -1}, {"c", 7, 300, -1}, {"d", 8, 400, -1},
                    {"f1", 0, 0, 3},   {"f2", 0, 0, 0},   {"f3", 0, 0, 1},   {"f4", 0, 0, 1}, {"f5", 0, 0, 2}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const Control& c = control(*all, e.name);
        EXPECT_EQ(c.Properties().Item("Section").Value.toInt(), e.section);
        // Looked up as "left" in lower case, because property names are matched without regard to
        // case. A frame that writes no Left reads 0.
        EXPECT_EQ(c.Properties().Item("left").Value.toInt(), e.left);
        // find returns nullptr where Item would raise an error. Only text boxes (type 109) take
        // FontSize from the TextBox block.
        const Property* fontSize = c.Properties().find("FontSize"); // the report's default for text boxes
        if (c.ControlType() == 109)
            EXPECT_EQ(fontSize->Value, QVariant::fromValue(qint16(10)));
        else
            EXPECT_EQ(fontSize, nullptr);
        if (e.oleType >= 0) {
            EXPECT_EQ(c.OLEType(), e.oleType);
            EXPECT_EQ(c.Properties().Item("OLEType").Value.toInt(), e.oleType);
        }
    }
    EXPECT_EQ(control(*all, "f4").OleData().toByteArray(), QByteArray("\x02\x03", 2));
}

TEST(AccessModel, PropertyNamesFoundIgnoringCase)
{
    PropertyList list;
    list.set("Caption", 1);
    list.set(QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e"), 2);
    // The existing entry already matches this name regardless of case, so appendMissing adds
    // nothing here.
    list.appendMissing("CAPTION", 3);
    list.set("caption", 4);
    // Two entries: set and appendMissing found Caption under each of its spellings, so no second
    // entry was made.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item("cAPTION").Value, QVariant(4));
    // set changes the value but keeps the name as it was first written.
    EXPECT_EQ(list.Item("Caption").Name, "Caption");
    // The stored name is found through its upper-case spelling as well as its lower-case one.
    // Grosse and a prefix of Caption find nothing, so matching folds case but treats no other
    // letters as equal and needs the whole name.
    EXPECT_EQ(list.Item(QString::fromUtf8("GR\xC3\x96SSE")).Value, QVariant(2));
    EXPECT_EQ(list.Item(QString::fromUtf8("gr\xC3\xB6\xC3\x9F" "e")).Value, QVariant(2));
    EXPECT_EQ(list.find("Grosse"), nullptr);
    EXPECT_EQ(list.find("Captio"), nullptr);
    EXPECT_EQ(errorOf([&] { list.Item("Width"); }), errItemNotFound);
}
