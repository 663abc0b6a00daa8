/*
 * Builds the fixtures the engine tests share: sample pictures, report texts written out by hand or
 * generated, a report filled with every group level, band and control kind, and a deep comparison
 * of two reports. fillFullReport adds the groups first, then walks every section and gives it one
 * control per entry of allControlTypes, each set up by setDistinctProperties with a seed that
 * rises by one per control. expectSameReport compares report properties, picture, sections matched
 * by index and controls matched by position, each property set through expectSameBag, which drops
 * transient properties before comparing. ErrorRecorder connects to the engine when built, adds
 * report connections through watch and drops them all when destroyed; ScopedReport closes its
 * report through the engine.
 */
#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace enginetest {

QString examplesDir()
{
    // Expands a string macro that has to be defined when this file is compiled; no fallback path
    // exists here.
    return QStringLiteral(TABULON_EXAMPLES_DIR);
}

std::vector<int> allControlTypes()
{
    std::vector<int> types(std::begin(DesignerControlTypes), std::end(DesignerControlTypes));
    // 104 goes after the designer kinds, so in fillFullReport it is the last control added to each
    // band.
    types.push_back(104);
    return types;
}

QImage samplePicture(int seed)
{
    // The size depends on the seed: width 6 to 10, height 4 to 6, so seed 7 gives 8 x 5. Alpha is
    // 255 - x, at least 246 here, so the ARGB32 format has a real alpha channel to keep.
    QImage image(6 + seed % 5, 4 + seed % 3, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 40 + seed) % 256, (y * 60 + seed * 3) % 256, (seed * 17) % 256, 255 - x));
    return image;
}

QByteArray convertedInvoiceReport()
{
    // The string is joined from adjacent raw literals. The Betrag line uses the x delimiter
    // because its expression contains )" which would end a plain raw string early.
    return
        R"(<report name="Rechnung" description="Rechnung" leftmargin="1134" rightmargin="850" topmargin="1134" bottommargin="567" )"
        R"(pageorientation="1" paperwidth="0" paperheight="0" pagesize="9" pageheader="0" pagefooter="0" printername="HP LaserJet" )"
        R"(duplex="1" connect="..\daten\kunden.mdb" systemdb="" user="QWxp" password="" recordsource="qryRechnung" pagedataonly="False" )"
        R"(firstpagepapertray="0" papersource="7" aligntogrid="True" showgrid="True" alignment="0" fontname="Tahoma" fontsize="10" )"
        R"(fontbold="False" fontitalic="False" fontunderline="False" pagecolumns="1" columnspacing="0" columnheight="0" columnwidth="9638" )"
        R"(columnlayout="0" rowspacing="0" picture="#NULL#" picturetype="0" picturetiling="False" picturesizemode="2" picturealignment="2" )"
        R"(picturepages="0" ignoreerrors="True" ignoreemptypages="False">)"
        R"(<section sectiontype="0" name="GroupLevel0" specialeffect="0" visible="False" backcolor="16777215" backstyle="0" height="0" tag="" )"
        R"(cangrow="False" canshrink="False" forcenewpage="False" keepsectiontogether="False" newroworcol="False" repeatsection="False"/>)"
        R"(<section sectiontype="1" name="Seitenkopf" specialeffect="0" visible="True" backcolor="12632256" backstyle="1" height="567" tag="" )"
        R"(cangrow="False" canshrink="False" forcenewpage="False" newroworcol="False" keepsectiontogether="False" repeatsection="False"/>)"
        R"(<section sectiontype="2" groupheader="True" groupfooter="False" groupby="0" groupinterval="1" valuesource="KundeNr" )"
        R"(sortingdesc="False" keeptogether="0" bigsection="True" startatpage="1" name="Gruppenkopf0" specialeffect="0" visible="True" )"
        R"(backcolor="16777215" backstyle="0" height="400" tag="" cangrow="True" canshrink="False" forcenewpage="0" newroworcol="0" )"
        R"(keepsectiontogether="True" repeatsection="False"/>)"
        R"(<section sectiontype="12" name="Detailbereich" specialeffect="0" visible="True" backcolor="16777215" backstyle="0" height="300" )"
        R"(tag="" cangrow="True" canshrink="True" forcenewpage="0" newroworcol="0" keepsectiontogether="False" repeatsection="False"/>)"
        R"(<section sectiontype="22" groupheader="True" groupfooter="False" groupby="0" groupinterval="1" valuesource="KundeNr" )"
        R"(sortingdesc="False" keeptogether="0" name="GroupLevel0" specialeffect="0" visible="False" backcolor="16777215" backstyle="0" )"
        R"(height="0" tag="" cangrow="False" canshrink="False" forcenewpage="False" keepsectiontogether="False" newroworcol="False" repeatsection="False"/>)"
        R"(<section sectiontype="23" specialeffect="0" visible="False" backcolor="16777215" backstyle="0" height="0" tag="" cangrow="False" )"
        R"(canshrink="False" forcenewpage="False" keepsectiontogether="False" newroworcol="False" repeatsection="False"/>)"
        R"(<section sectiontype="24" specialeffect="0" visible="False" backcolor="16777215" backstyle="0" height="0" tag="" cangrow="False" )"
        R"(canshrink="False" forcenewpage="False" keepsectiontogether="False" newroworcol="False" repeatsection="False"/>)"
        R"(<control name="Schaltfläche" backcolor="16777215" backstyle="0"/>)"
        R"(<control name="Titel" sectiontype="1" borderstyle="0" caption="Rechnung" controltype="100" fontbold="True" fontname="Arial" )"
        R"(fontsize="14" fontweight="700" forecolor="0" height="400" left="0" specialeffect="0" tag="#NULL#" top="60" visible="True" )"
        R"(width="4000" backcolor="16777215" backstyle="0"/>)"
        R"(<control name="Optionen" sectiontype="2" controltype="107" height="600" left="0" top="0" width="2000" backcolor="16777215" backstyle="1"/>)"
        R"(<control name="Betrag" sectiontype="12" alignment="3" cangrow="False" controltype="109" decimalplaces="-1" format="Currency" )"
        R"x(height="285" left="6000" runningsum="0" top="0" valuesource="=IIf(IsNull([Betrag]),0,[Betrag])" width="1500" backcolor="16777215" backstyle="0"/>)x"
        R"(<control name="Unterbericht" sectiontype="12" controltype="112" height="500" left="0" linkchildfields="KundeNr" )"
        R"(linkmasterfields="KundeNr" sourceobject="Positionen.TLP" top="300" width="5000" backcolor="16777215" backstyle="0"/>)"
        R"(<control name="Knopf" sectiontype="12" controltype="104" caption="OK" height="300" left="7000" top="0" width="900" backcolor="16777215" backstyle="0"/>)"
        R"(</report>)";
}

QByteArray pictureReportXml(int pictures, int side, int noiseSide)
{
    QByteArray xml = R"(<report name="Pictures"><section sectiontype="12" height="3000"/>)";
    // One generator state runs across all pictures, so the noise square of each picture differs
    // from every other, on top of the fill colour that changes with i.
    quint32 noise = 12345;
    for (int i = 0; i < pictures; ++i) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(qRgb(10 * i, 100, 200));
        // Noise covers only the top-left min(noiseSide, side) square; with the default noiseSide
        // of 0 each picture is a single flat colour.
        for (int y = 0; y < std::min(noiseSide, side); ++y) {
            for (int x = 0; x < std::min(noiseSide, side); ++x) {
                // Linear congruential step; unsigned arithmetic wraps modulo 2^32, and the three
                // colour bytes come from the top 24 bits of the state.
                noise = noise * 1664525u + 1013904223u;
                image.setPixel(x, y, qRgb(int(noise >> 24), int(noise >> 16) & 0xff, int(noise >> 8) & 0xff));
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "PNG"));
        // A box that shows the picture whole, at 15 twips a pixel: it is decoded whole.
        const int box = side * 15;
        // QString::arg replaces every occurrence of the lowest-numbered placeholder left, so the
        // single arg(box) fills both width and height (%4).
        xml += QStringLiteral(R"(<control name="P%1" sectiontype="12" controltype="%2" left="%3" top="0" width="%4" height="%4" imagedata="%5"/>)")
                   .arg(i)
                   .arg(ControlTypeImage)
                   .arg(i * (box + 50))
                   .arg(box)
                   .arg(QString::fromLatin1(png.toBase64()))
                   .toUtf8();
    }
    return xml + "</report>";
}

QByteArray sideFileRecord(const QByteArray& name, const QByteArray& data)
{
    // A record is one length byte, the name, a four-byte big-endian data length, then the data.
    // For example, name "a.png" with 300 bytes of data gives 05, "a.png", 00 00 01 2C, then the
    // data. The one length byte can describe names of at most 255 bytes.
    QByteArray r;
    r.append(char(name.size())).append(name);
    const quint32 n = quint32(data.size());
    r.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return r + data;
}

void setDistinctProperties(ReportControl& control, int seed)
{
    // Every value comes from the seed so that neighbouring controls differ: seed 3 gives Left 121,
    // Top 59, Width 1003, Height 203.
    control.SetProperty("Left", 100 + seed * 7);
    control.SetProperty("Top", 50 + seed * 3);
    control.SetProperty("Width", 1000 + seed);
    control.SetProperty("Height", 200 + seed % 50);
    control.SetProperty("BackColor", 0x00112233 + seed);
    control.SetProperty("BackStyle", 1);
    control.SetProperty("ForeColor", 0x000000FF);
    control.SetProperty("BorderStyle", seed % 8);
    control.SetProperty("BorderWidth", seed % 4);
    control.SetProperty("FontName", "DejaVu Sans");
    control.SetProperty("FontSize", 9.5f);
    control.SetProperty("FontBold", seed % 2 == 0);
    // The tag holds <, &, > and double quotes, the characters XML writing has to escape.
    control.SetProperty("Tag", QStringLiteral("tag <%1> & \"quoted\"").arg(seed));
    control.SetProperty("Group", seed % 3);
    // Controls whose seed is a multiple of 5 are made invisible, so the reports hold visible and
    // invisible controls.
    control.SetProperty("Visible", seed % 5 != 0);
    control.SetProperty("CustomSetting", QStringLiteral("kept %1").arg(seed)); // not in the table
    switch (control.controlType()) {
    case ControlTypeLabel: control.SetProperty("Caption", QStringLiteral("Überschrift %1\nzweite Zeile").arg(seed)); break;
    case ControlTypeRectangle: control.SetProperty("Shape", 4); break;
    case ControlTypeLine: control.SetProperty("SlantUp", true); break;
    case ControlTypeImage:
        control.SetProperty("SizeMode", 2);
        control.SetProperty("PictureAlignment", 4);
        control.SetProperty("FlipHorizontal", true);
        // Image controls get a seeded picture; object frames below use seed + 1 so their picture
        // differs from an image control's with the same seed.
        control.SetImage(samplePicture(seed));
        break;
    case ControlTypeOptionButton:
    case ControlTypeCheckBox:
        control.SetProperty("CheckedChar", "X");
        control.SetProperty("Caption", "Ja");
        break;
    case ControlTypeTextBox:
        control.SetProperty("ValueSource", "=[amount] * 2");
        control.SetProperty("Format", "#,##0.00");
        control.SetProperty("DecimalPlaces", 2);
        control.SetProperty("CanGrow", true);
        break;
    case ControlTypeSubReport:
        control.SetProperty("SourceObject", "detail.tlp");
        control.SetProperty("LinkChildFields", "id");
        control.SetProperty("LinkMasterFields", "customer_id");
        break;
    case ControlTypeObjectFrame:
        control.SetProperty("SourceDocument", "docs/plan.pdf");
        control.SetProperty("OLEType", 1);
        control.SetImage(samplePicture(seed + 1));
        break;
    case ControlTypeBarcode:
        control.SetProperty("ValueSource", "=\"12345\"");
        control.SetProperty("BarcodeType", 13);
        break;
    case ControlTypeRichText: control.SetProperty("ValueSource", R"({\rtf1\ansi {\b fett} normal\par})"); break;
    default: break;
    }
}

void fillFullReport(Report& report)
{
    report.SetProperty("Name", "Vollständig");
    report.SetProperty("Description", "Round trip");
    report.SetProperty("LeftMargin", 1000);
    report.SetProperty("PaperWidth", 11905.51);
    report.SetProperty("PaperHeight", 16837.8);
    report.SetProperty("PrinterName", "Drucker \"A\"");
    report.SetProperty("RecordSource", "SELECT * FROM orders");
    report.SetProperty("AlignToGrid", false);
    report.SetProperty("FontSize", 8.25f);
    // This attribute has no table entry, so expectSameBag compares it as text after a round trip.
    report.SetProperty("Converted", "yes"); // unknown to the table
    report.SetReportWidth(10000);
    report.SetImage(samplePicture(99));
    // A failing ASSERT here returns from fillFullReport at once, leaving the report partly filled.
    for (int level = 0; level < MaxGroupLevels; ++level) {
        ReportSection* header = report.AddGroup(SectionFirstGroupHeader + level, QStringLiteral("[field%1]").arg(level));
        ASSERT_NE(header, nullptr);
        header->SetProperty("SortingDesc", false, level % 2 == 1);
        header->SetProperty("GroupBy", false, level % 3);
    }
    int seed = 0;
    // The groups are added before this walk, so the group bands they add get controls and
    // properties too.
    for (ReportSection* section : *report.Sections()) {
        section->SetProperty("Name", false, QStringLiteral("Band %1").arg(section->index()));
        section->SetProperty("Height", false, 500 + section->index() * 10);
        section->SetProperty("BackColor", false, 0xEEEEEE - section->index());
        section->SetProperty("CanGrow", false, section->index() % 2 == 0);
        section->SetProperty("Private", false, "band extra");
        // The seed is pre-incremented, so the first control gets seed 1 and no two controls in the
        // report share one.
        for (int type : allControlTypes()) {
            ReportControl* control = report.AddControl(section->index(), type, QString());
            ASSERT_NE(control, nullptr);
            setDistinctProperties(*control, ++seed);
        }
    }
}

namespace {

// Stored values without the session-only ones, typed as the engine holds them.
std::vector<PropertyBag::Entry> persistent(ObjectKind kind, const PropertyBag& bag)
{
    // Entry order is kept, and so are entries without a table definition; only those whose
    // definition carries PropTransient are dropped.
    std::vector<PropertyBag::Entry> out;
    for (const auto& e : bag.entries()) {
        const PropertyDef* def = findAttribute(kind, e.attribute);
        if (!(def && (def->flags & PropTransient)))
            out.push_back(e);
    }
    return out;
}

void expectSameBag(ObjectKind kind, const PropertyBag& expected, const PropertyBag& actual, const QString& where)
{
    const auto a = persistent(kind, expected);
    const auto b = persistent(kind, actual);
    // ASSERT on the sizes keeps the loop below from indexing past either vector; a failure returns
    // from this helper only, and the caller goes on.
    ASSERT_EQ(a.size(), b.size()) << where.toStdString();
    for (size_t i = 0; i < a.size(); ++i) {
        // Entries are compared by position, so the same properties stored in a different order
        // count as a difference.
        EXPECT_EQ(a[i].attribute, b[i].attribute) << where.toStdString();
        // Unknown properties come back as text; compare them as text.
        const bool typed = findAttribute(kind, a[i].attribute) != nullptr;
        if (typed) {
            EXPECT_EQ(a[i].value.typeId(), b[i].value.typeId()) << where.toStdString() << " " << a[i].attribute;
            EXPECT_EQ(a[i].value, b[i].value) << where.toStdString() << " " << a[i].attribute;
        } else {
            EXPECT_EQ(valueToText(a[i].value), valueToText(b[i].value)) << where.toStdString() << " " << a[i].attribute;
        }
    }
}

} // namespace

void expectSameControl(const ReportControl& expected, const ReportControl& actual, bool compareIdentity)
{
    // With compareIdentity false the name and section type are not compared, for a control
    // expected to match in content but not in place.
    const QString where = QStringLiteral("control %1").arg(expected.name());
    if (compareIdentity) {
        EXPECT_EQ(expected.name(), actual.name());
        EXPECT_EQ(expected.sectionType(), actual.sectionType()) << where.toStdString();
    }
    EXPECT_EQ(expected.controlType(), actual.controlType()) << where.toStdString();
    expectSameBag(ObjectKind::Control, expected.properties(), actual.properties(), where);
    EXPECT_EQ(expected.embeddedImage(), actual.embeddedImage()) << where.toStdString();
}

void expectSameReport(const Report& expected, const Report& actual)
{
    expectSameBag(ObjectKind::Report, expected.properties(), actual.properties(), QStringLiteral("report"));
    EXPECT_EQ(expected.Image(), actual.Image());
    // Sections are matched by their index rather than their order in the collection, while
    // controls below are matched by position.
    ASSERT_EQ(expected.Sections()->Count(), actual.Sections()->Count());
    for (const ReportSection* section : *expected.Sections()) {
        const ReportSection* other = actual.Sections()->Item(section->index());
        ASSERT_NE(other, nullptr) << "section " << section->index();
        expectSameBag(ObjectKind::Section, section->properties(), other->properties(), QStringLiteral("section %1").arg(section->index()));
    }
    ASSERT_EQ(expected.Controls()->Count(), actual.Controls()->Count());
    for (int i = 0; i < expected.Controls()->Count(); ++i)
        expectSameControl(*expected.Controls()->Item(i), *actual.Controls()->Item(i));
    EXPECT_EQ(expected.foreignChildren(), actual.foreignChildren());
}

ErrorRecorder::ErrorRecorder()
{
    // The lambda holds this, so the connection is stored and broken in the destructor; otherwise a
    // later Error would write into a destroyed vector. Errors are kept in the order they are
    // emitted.
    m_connections.push_back(QObject::connect(ReportEngine::instance(), &ReportEngine::Error,
                                             [this](qint32 number, const QString& text) { m_errors.emplace_back(number, text); }));
}

ErrorRecorder::~ErrorRecorder()
{
    for (const auto& c : m_connections)
        QObject::disconnect(c);
}

void ErrorRecorder::watch(Report* report)
{
    // A report's own Error events land in the same list as the engine's, interleaved in emission
    // order.
    m_connections.push_back(QObject::connect(report, &Report::Error,
                                             [this](qint32 number, const QString& text) { m_errors.emplace_back(number, text); }));
}

ScopedReport::~ScopedReport()
{
    // A failed open leaves report null, and nothing is closed then.
    if (report)
        ReportEngine::instance()->CloseReport(report);
}

} // namespace enginetest
