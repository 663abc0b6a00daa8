// Reports survive open -> save -> open in every file kind with every property,
// band, control and picture intact; "XMLStream" carries a control completely.

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportArchive.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/testsupport/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

// Parameterised by the file extension; each test gets its own temporary folder, and path() appends
// the extension, so "first" becomes, for example, "first.tlz" in that folder.
class RoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    QTemporaryDir dir;
    QString path(const QString& base) const { return dir.filePath(base + GetParam()); }
};

TEST_P(RoundTrip, FullReportKeepsEverythingAndSavesIdentically)
{
    // Collects every error raised during the test; the last check demands none at all across both
    // saves and all three opens.
    ErrorRecorder errors;
    ScopedReport original(ReportEngine::instance()->OpenReport());
    ASSERT_TRUE(original);
    fillFullReport(*original.report);
    // Both checks confirm that fillFullReport populated every section and every group level before
    // anything is saved, so the comparison below covers them all.
    ASSERT_EQ(original->Sections()->Count(), SectionCount);
    ASSERT_EQ(original->GroupLevelCount(), MaxGroupLevels);

    ASSERT_TRUE(original->Save(path("first")));
    // A successful save clears the changed flag, and a freshly opened report starts unchanged too.
    EXPECT_FALSE(original->Changed());
    ScopedReport reopened(ReportEngine::instance()->OpenReport(path("first")));
    ASSERT_TRUE(reopened);
    expectSameReport(*original.report, *reopened.report);
    // Only the .tlz kind is opened as a zipped file; the other two kinds must report false.
    EXPECT_EQ(reopened->GetProperty("ZippedFile").toBool(), QString(GetParam()) == ".tlz");
    EXPECT_FALSE(reopened->Changed());

    // A second save of what was read writes the same bytes: nothing was
    // lost or reinterpreted on the way.
    ASSERT_TRUE(reopened->Save(path("second")));
    const QByteArray first = testsupport::readFile(path("first"));
    const QByteArray second = testsupport::readFile(path("second"));
    if (QString(GetParam()) == ".tlz") {
        // Entry times in a zip have two-second steps, so two saves may differ
        // in them alone: the archive's size and its document must not.
        EXPECT_EQ(first.size(), second.size());
        // The document entry is pulled out of each archive and compared, since entry times may
        // differ between the two zips.
        ZipReader a, b;
        QString error;
        QByteArray documentA, documentB;
        ASSERT_TRUE(a.open(first, error) && a.read(ArchiveDocumentEntry, documentA, error)) << error.toStdString();
        ASSERT_TRUE(b.open(second, error) && b.read(ArchiveDocumentEntry, documentB, error)) << error.toStdString();
        EXPECT_EQ(documentA, documentB);
    } else {
        EXPECT_EQ(first, second);
    }
    // Opening the second save checks that the re-saved file is as faithful as the first, not
    // merely byte-equal to it.
    ScopedReport third(ReportEngine::instance()->OpenReport(path("second")));
    ASSERT_TRUE(third);
    expectSameReport(*original.report, *third.report);
    EXPECT_TRUE(errors.errors().empty());
}

TEST_P(RoundTrip, SampleReportOpensAndKeepsItsContent)
{
    ScopedReport sample(ReportEngine::instance()->OpenReport(examplesDir() + "/sample.tlp"));
    ASSERT_TRUE(sample);
    ASSERT_TRUE(sample->Save(path("sample")));
    ScopedReport copy(ReportEngine::instance()->OpenReport(path("sample")));
    ASSERT_TRUE(copy);
    expectSameReport(*sample.report, *copy.report);
    EXPECT_FALSE(copy->Controls()->Item("Logo")->Image().isNull());
}

// The name generator drops the leading dot, so ".tlp" yields the test suffix "tlp".
INSTANTIATE_TEST_SUITE_P(FileKinds, RoundTrip, ::testing::Values(".tlp", ".tlt", ".tlz"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(XmlStream, CarriesEachControlTypeCompletely)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    int seed = 0;
    // The seed rises with each type, so no two sources share property values and a stale copy from
    // an earlier control would show.
    for (int type : allControlTypes()) {
        SCOPED_TRACE(type);
        ReportControl* source = report->AddControl(SectionDetail, type);
        ASSERT_NE(source, nullptr);
        setDistinctProperties(*source, ++seed);
        // The source and target get different EditControlIndex values, so the check below shows
        // the stream does not carry it.
        source->SetProperty("EditControlIndex", 7);

        // The target starts with no type; the pasted stream must give it the source's type while
        // it keeps its own name and band.
        ReportControl* target = report->AddControl(SectionPageFooter, ControlTypeNone, QStringLiteral("Paste%1").arg(type));
        ASSERT_NE(target, nullptr);
        target->SetProperty("EditControlIndex", 3);
        ASSERT_TRUE(target->SetProperty("XMLStream", source->GetProperty("XMLStream")));

        expectSameControl(*source, *target, false);
        EXPECT_EQ(target->name(), QStringLiteral("Paste%1").arg(type)); // keeps its name
        EXPECT_EQ(target->sectionType(), SectionPageFooter);            // and its band
        EXPECT_EQ(target->GetProperty("EditControlIndex").toInt(), 3);  // and the designer link
        // XMLImage is compared too, so the picture travels inside the stream as well.
        EXPECT_EQ(target->GetProperty("XMLImage"), source->GetProperty("XMLImage"));
    }
}

TEST(XmlStream, IsOneControlElementWithIdentityFirst)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    ReportControl* label = report->AddControl(SectionDetail, ControlTypeLabel, "Title");
    label->SetProperty("Caption", "A & B");
    const QString stream = label->GetProperty("XMLStream").toString();
    // The name, section and type attributes must open the element, in that order.
    EXPECT_TRUE(stream.startsWith(R"(<control name="Title" sectiontype="12" controltype="100")")) << stream.toStdString();
    // The ampersand in the caption must be written as an XML entity.
    EXPECT_TRUE(stream.contains(R"(caption="A &amp; B")"));
    // The whole control has to fit on a single line.
    EXPECT_FALSE(stream.contains('\n'));
}

TEST(XmlStream, RejectsWhatIsNoControlAndKeepsTheControl)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    ErrorRecorder errors;
    errors.watch(report.report);
    ReportControl* label = report->AddControl(SectionDetail, ControlTypeLabel, "Title");
    label->SetProperty("Caption", "kept");
    // The four inputs are empty text, an unterminated tag, the wrong element, and a control with
    // only a type; each must fail and leave the label untouched.
    for (const char* bad : {"", "<control", "<section/>", R"(<control controltype="7"/>)"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(label->SetProperty("XMLStream", QString::fromUtf8(bad)));
        EXPECT_EQ(label->GetProperty("Caption").toString(), "kept");
        EXPECT_EQ(label->controlType(), ControlTypeLabel);
    }
    // One error is reported per rejected input, so four in all.
    EXPECT_EQ(errors.errors().size(), 4u);
}

TEST(XmlImage, RoundTripsAPictureAsText)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    ReportControl* image = report->AddControl(SectionDetail, ControlTypeImage);
    image->SetImage(samplePicture(3));
    const QString text = image->GetProperty("XMLImage").toString();
    ASSERT_FALSE(text.isEmpty());
    ReportControl* other = report->AddControl(SectionDetail, ControlTypeImage);
    // Setting another control's XMLImage from the text must rebuild an equal picture.
    ASSERT_TRUE(other->SetProperty("XMLImage", text));
    EXPECT_EQ(other->Image(), image->Image());
    // Text that is no picture is refused; empty text is accepted and clears the image.
    EXPECT_FALSE(other->SetProperty("XMLImage", "not a picture"));
    ASSERT_TRUE(other->SetProperty("XMLImage", ""));
    EXPECT_TRUE(other->Image().isNull());
}

} // namespace
