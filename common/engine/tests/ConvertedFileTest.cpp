// Reading is tolerant of what it does not know and of the converter's
// spellings: unknown attributes and elements are kept and written back, and a
// converted report opens and survives its save as ".tlz".

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/engine/ReportSideFile.h"
#include "common/engine/ReportXml.h"
#include "common/testsupport/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

TEST(TolerantReading, KeepsUnknownAttributesAndElements)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.tlp");
    ASSERT_TRUE(testsupport::writeFile(in, R"(<report name="r" future="1" bigsection="True"><extension kind="x"><item/></extension>)"
                                           R"(<section sectiontype="12" newthing="a" startatpage="1"><note/></section>)"
                                           R"(<control name="Button" controltype="104" caption="#NULL#" visible="-1"/>)"
                                           R"(<control name="Knopf" sectiontype="12" controltype="104" caption="#NULL#" visible="" fontsize="#NULL#" left="100"/>)"
                                           R"(<control name="SeiteFuerDuplex" backcolor="16777215" backstyle="0"/></report>)"));
    ScopedReport report(ReportEngine::instance()->OpenReport(in));
    ASSERT_TRUE(report);
    // A kind without band and the typeless marker are no controls; a Null
    // cell or an empty typed value reads as the default.
    EXPECT_EQ(report->Controls()->Item("Button"), nullptr);
    ReportControl* knopf = report->Controls()->Item("Knopf");
    ASSERT_NE(knopf, nullptr);
    EXPECT_EQ(knopf->controlType(), 104);
    EXPECT_EQ(knopf->GetProperty("Caption").toString(), "");
    EXPECT_EQ(knopf->GetProperty("Visible"), QVariant(true));
    EXPECT_EQ(knopf->GetProperty("Left").toInt(), 100);
    EXPECT_EQ(report->Controls()->Count(), 1);
    EXPECT_EQ(report->GetProperty("future").toString(), "1");

    const QString out = dir.filePath("out.tlp");
    ASSERT_TRUE(report->Save(out));
    const QByteArray written = testsupport::readFile(out);
    for (const char* kept : {R"(future="1")", R"(bigsection="True")", R"(<extension kind="x"><item/></extension>)",
                             R"(startatpage="1")", R"(newthing="a")", R"(<note/></section>)",
                             R"(<control name="Button" controltype="104" caption="#NULL#" visible="-1"/>)",
                             R"(caption="#NULL#" visible="" fontsize="#NULL#" left="100")",
                             R"(<control name="SeiteFuerDuplex" backcolor="16777215" backstyle="0"/>)"})
        EXPECT_TRUE(written.contains(kept)) << kept << "\n" << written.toStdString();
}

TEST(TolerantReading, ConvertedTypedValuesAreRead)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("conv.tlp");
    ASSERT_TRUE(testsupport::writeFile(in, R"(<report pagesize="256" paperwidth="11905.51" paperheight="15307.09" aligntogrid="true">)"
                                           R"(<section sectiontype="12" backcolor="4294967295" cangrow="True"/>)"
                                           R"(<control name="T" sectiontype="12" controltype="109" left="1440.5" top="-0" fontsize="8.25" sortingdesc="0"/></report>)"));
    ScopedReport report(ReportEngine::instance()->OpenReport(in));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->PageWidth(), 11906);
    EXPECT_EQ(report->PageHeight(), 15307);
    EXPECT_EQ(report->GetProperty("AlignToGrid"), QVariant(true));
    EXPECT_EQ(report->Sections()->Item(12)->GetProperty("BackColor").toInt(), -1);
    EXPECT_EQ(report->Sections()->Item(12)->GetProperty("CanGrow"), QVariant(true));
    ReportControl* t = report->Controls()->Item("T");
    EXPECT_EQ(t->GetProperty("Left").toInt(), 1440); // halves to even
    EXPECT_FLOAT_EQ(t->GetProperty("FontSize").toFloat(), 8.25f);
}

// A definition shaped as the Access converter writes it must open, and
// survive a save as ".tlz" unchanged.
TEST(ConvertedReport, OpensAndSurvivesTheHandOver)
{
    const QByteArray converted = convertedInvoiceReport();
    QTemporaryDir dir;
    const QString tlp = dir.filePath("Rechnung.tlp");
    ASSERT_TRUE(testsupport::writeFile(tlp, converted));
    ErrorRecorder errors;
    ScopedReport report(ReportEngine::instance()->OpenReport(tlp));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Controls()->Count(), 5);
    EXPECT_EQ(report->GroupLevelCount(), 1);
    EXPECT_NE(report->Sections()->Item(SectionPageLayout), nullptr); // every report has its layout band
    EXPECT_EQ(report->Sections()->Item(2)->GetProperty("GroupFooter", false), QVariant(false));
    EXPECT_EQ(report->Sections()->Item(2)->GetProperty("ForceNewPage", false).toInt(), 0);
    EXPECT_EQ(report->Sections()->Item(0)->GetProperty("ForceNewPage", false).toInt(), 0);
    EXPECT_EQ(report->Controls()->Item("Titel")->GetProperty("FontSize").toFloat(), 14.0f);
    EXPECT_EQ(report->Controls()->Item("Titel")->GetProperty("Tag").toString(), "");
    EXPECT_EQ(report->Controls()->Item("Optionen")->controlType(), 107);

    const QString tlz = dir.filePath("Rechnung.tlz");
    ASSERT_TRUE(report->Save(tlz));
    ScopedReport reopened(ReportEngine::instance()->OpenReport(tlz));
    ASSERT_TRUE(reopened);
    expectSameReport(*report.report, *reopened.report);
    EXPECT_TRUE(errors.errors().empty());
}

// The converter's picture side file (".tlx") brings the pictures of object
// frames and of the report itself; they are embedded by the next save.
TEST(ConvertedReport, TakesOverThePicturesOfTheSideFile)
{
    QTemporaryDir dir;
    const QString tlp = dir.filePath("Bilder.tlp");
    ASSERT_TRUE(testsupport::writeFile(tlp, R"(<report name="Bilder"><section sectiontype="12"/>)"
                                            R"(<control name="Objekt 1" sectiontype="12" controltype="114" olefileid="1"/>)"
                                            R"(<control name="Objekt 2" sectiontype="12" controltype="114" olefileid="2"/></report>)"));
    const QImage reportPicture = samplePicture(1);
    const QImage objectPicture = samplePicture(2);
    QByteArray side = sideFileRecord("#REPORT#", imageToPng(reportPicture)) + sideFileRecord("Objekt 1", imageToPng(objectPicture))
        + sideFileRecord("Objekt 2", QByteArray())             // a picture the converter could not save
        + sideFileRecord("Unbekannt", imageToPng(objectPicture)) // no such control
        + sideFileRecord("Objekt 2", "not a picture");
    side += sideFileRecord("Objekt 2", imageToPng(objectPicture)).left(12); // damaged tail
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("Bilder.tlx"), side));

    ScopedReport report(ReportEngine::instance()->OpenReport(tlp));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Image(), reportPicture.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(report->Controls()->Item("Objekt 1")->Image(), objectPicture.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(report->Controls()->Item("Objekt 2")->Image().isNull());
    EXPECT_FALSE(report->Changed());

    const QString tlz = dir.filePath("Bilder.tlz");
    ASSERT_TRUE(report->Save(tlz));
    ScopedReport reopened(ReportEngine::instance()->OpenReport(tlz));
    ASSERT_TRUE(reopened);
    expectSameReport(*report.report, *reopened.report);
}

// "OLEImagesLoaded": the open took pictures of object frames from the side
// file, so the report holds pictures its file does not; a save puts them in.
TEST(ConvertedReport, TellsWhetherObjectFramePicturesCameFromTheSideFile)
{
    const struct {
        const char* name;
        QList<QByteArray> records; // names of the side file's records; none: no side file
        bool frameHoldsPicture;    // the report file already holds the frame's picture
        bool loaded;
    } cases[] = {
        {"no side file", {}, false, false},
        {"an object frame's picture", {"Objekt"}, false, true},
        {"the report's own picture", {"#REPORT#"}, false, false},
        {"an image control's picture", {"Bild"}, false, false},
        {"a frame whose picture the file holds", {"Objekt"}, true, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString tlp = dir.filePath("Bericht.tlp");
        {
            ScopedReport made(ReportEngine::instance()->OpenReport());
            made->AddControl(SectionDetail, ControlTypeObjectFrame, "Objekt");
            made->AddControl(SectionDetail, ControlTypeImage, "Bild");
            if (c.frameHoldsPicture)
                made->Controls()->Item("Objekt")->SetImage(samplePicture(3));
            ASSERT_TRUE(made->Save(tlp)) << c.name;
        }
        if (!c.records.isEmpty()) {
            QByteArray side;
            for (const QByteArray& name : c.records)
                side += sideFileRecord(name, imageToPng(samplePicture(4)));
            ASSERT_TRUE(testsupport::writeFile(dir.filePath("Bericht.tlx"), side)) << c.name;
        }
        ScopedReport report(ReportEngine::instance()->OpenReport(tlp));
        ASSERT_TRUE(report) << c.name;
        EXPECT_EQ(report->GetProperty("OLEImagesLoaded"), QVariant(c.loaded)) << c.name;
        EXPECT_FALSE(report->SetProperty("OLEImagesLoaded", !c.loaded)) << c.name;
        EXPECT_EQ(report->GetProperty("OLEImagesLoaded"), QVariant(c.loaded)) << c.name;
        ASSERT_TRUE(report->Save(dir.filePath("Gespeichert.tlp"))) << c.name;
        EXPECT_EQ(report->GetProperty("OLEImagesLoaded"), QVariant(false)) << c.name;
    }
}

// Record names in any script reach their controls: those written now (UTF-8
// behind a byte-order mark) and those older converters wrote (Windows-1252,
// whose euro sign and the like are no Latin-1).
TEST(ConvertedReport, SideFileRecordNamesInAnyScriptReachTheirControls)
{
    const QByteArray mark = "\xEF\xBB\xBF";
    const struct {
        const char* control; // UTF-8
        QByteArray written;  // the record's name bytes
    } cases[] = {
        {"Bild_ä", mark + "Bild_\xC3\xA4"},
        {"Obraz_ą", mark + "Obraz_\xC4\x85"},
        {"图片", mark + "\xE5\x9B\xBE\xE7\x89\x87"},
        {"Снимок", mark + "\xD0\xA1\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBE\xD0\xBA"},
        {"Logo_€", mark + "Logo_\xE2\x82\xAC"},
        {"Plain 1", "Plain 1"},
        // As older converters wrote them.
        {"Alt_ä", "Alt_\xE4"},
        {"Alt_€", "Alt_\x80"},
        {"Alt_Œ", "Alt_\x8C"},
        {"Ã©", "\xC3\xA9"},
    };
    QTemporaryDir dir;
    const QString tlp = dir.filePath("Namen.tlp");
    QByteArray side;
    {
        ScopedReport made(ReportEngine::instance()->OpenReport());
        int seed = 10;
        for (const auto& c : cases) {
            made->AddControl(SectionDetail, ControlTypeImage, QString::fromUtf8(c.control));
            side += sideFileRecord(c.written, imageToPng(samplePicture(seed++)));
        }
        ASSERT_TRUE(made->Save(tlp));
    }
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("Namen.tlx"), side));
    ScopedReport report(ReportEngine::instance()->OpenReport(tlp));
    ASSERT_TRUE(report);
    int seed = 10;
    for (const auto& c : cases) {
        const ReportControl* control = report->Controls()->Item(QString::fromUtf8(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_EQ(control->Image(), samplePicture(seed++).convertToFormat(QImage::Format_ARGB32)) << c.control;
    }
}

// The writer's bytes read back as the name written, in every script; a
// name Windows-1252 holds stays one byte a character, as older readers
// know it.
TEST(ConvertedReport, SideFileRecordNamesReadAsWritten)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"#REPORT#", "#REPORT#"},
        {"Objekt 1", "Objekt 1"},
        {"Bild_ä", "Bild_\xE4"},
        {"Logo_€", "Logo_\x80"},
        {"Obraz_ą", "\xEF\xBB\xBFObraz_\xC4\x85"},
        {"图片", "\xEF\xBB\xBF\xE5\x9B\xBE\xE7\x89\x87"},
        {"Снимок", "\xEF\xBB\xBF\xD0\xA1\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBE\xD0\xBA"},
        {"ä😀", "\xEF\xBB\xBF\xC3\xA4\xF0\x9F\x98\x80"},
        {"?", "?"},
        {"Ελληνικά", "\xEF\xBB\xBF\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
        {"صورة", "\xEF\xBB\xBF\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9"},
        // Windows-1252 holds these three, but their bytes are the mark: the
        // name is written behind a mark of its own so it reads as written.
        {"\xC3\xAF\xC2\xBB\xC2\xBFLogo", "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBFLogo"},
        {"\xC3\xAF\xC2\xBB\xC2\xBF", "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF"},
        {"\xC3\xAF\xC2\xBBLogo", "\xEF\xBBLogo"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.name);
        EXPECT_EQ(sideFileNameBytes(text), c.bytes) << c.name;
        EXPECT_EQ(sideFileName(sideFileNameBytes(text)), text) << c.name;
    }
}

} // namespace
