// The files a report links to (its picture, an image's picture, an object
// frame's document, a sub-report) are kept so that the report finds them
// from wherever it is saved and opened again.

#include "DocumentFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using testsupport::imageFile;
using testsupport::readFile;
using testsupport::writeFile;

// A small picture of its own colour: each file tells which it is.
QByteArray pictureOf(QRgb color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    return imageFile(image, "PNG");
}

// The report's four linked files, read from a report as the file holds
// them: property -> value.
struct Linked {
    QString reportPicture, imagePicture, frameDocument, subReport;
};

Linked linkedOf(const engine::Report& report)
{
    Linked values;
    values.reportPicture = report.GetProperty(QStringLiteral("Picture")).toString();
    const auto of = [&](const char* control, const char* property) {
        const engine::ReportControl* found = report.Controls()->Item(QString::fromLatin1(control));
        return found ? found->GetProperty(QString::fromLatin1(property)).toString() : QStringLiteral("(no control)");
    };
    values.imagePicture = of("Bild", "Picture");
    values.frameDocument = of("Rahmen", "SourceDocument");
    values.subReport = of("Unterbericht", "SourceObject");
    return values;
}

// Makes the image, the object frame and the sub-report in the detail band.
void addLinkingControls(ReportDocument& doc)
{
    doc.InitNewUndoGroup();
    const std::vector<engine::ReportControl*> made = doc.InsertControls(
        12, {{103, QStringLiteral("Bild"), {{QStringLiteral("PictureType"), 1}}},
             {114, QStringLiteral("Rahmen"), {{QStringLiteral("OLEType"), 0}}},
             {112, QStringLiteral("Unterbericht"), {}}});
    ASSERT_EQ(made.size(), 3u);
}

// Picks `file` for each of the four properties, each its own step.
void pickEverywhere(ReportDocument& doc, const QString& file)
{
    engine::Report* report = doc.Report();
    doc.InitNewUndoGroup();
    doc.SetProperties(QStringLiteral("Picture"), file);
    const struct {
        const char* control;
        const char* property;
    } writes[] = {{"Bild", "Picture"}, {"Rahmen", "SourceDocument"}, {"Unterbericht", "SourceObject"}};
    for (const auto& write : writes) {
        doc.InitNewUndoGroup();
        ASSERT_EQ(doc.SetControlProperty(report->Controls()->Item(QString::fromLatin1(write.control)),
                                         QString::fromLatin1(write.property), file),
                  ReportDocument::ControlWrite::Written)
            << write.control;
    }
}

struct Place {
    const char* name;
    QString file;      // where the picked file lies
    bool inReportFolder; // in the report's folder or below it
};

enum class Saving { SavedThenPicked, PickedBeforeTheFirstSave, SavedAsIntoAnotherFolder };

} // namespace

// Written, then opened again from the file's (moved) place, every linked
// file is found: one inside the report's folder is kept relative to it, any
// other by its full path.
TEST(LinkedFiles, ThePickedFileIsFoundFromWhereTheReportIsOpened)
{
    QTemporaryDir elsewhere; // a tree of its own
    ASSERT_TRUE(elsewhere.isValid());
    const struct {
        const char* name;
        Saving saving;
    } savings[] = {
        {"saved, then picked", Saving::SavedThenPicked},
        {"picked before the first save", Saving::PickedBeforeTheFirstSave},
        {"saved as into another folder", Saving::SavedAsIntoAnotherFolder},
    };
    int color = 0;
    for (const auto& saving : savings) {
        DocumentFixture f;
        const QString root = f.dir.path();
        const QString folder = root + QStringLiteral("/Berichte Ä ü");
        const Place places[] = {
            {"same folder", folder + QStringLiteral("/Logo 1 ß.png"), true},
            {"sub folder", folder + QStringLiteral("/Bilder é/tief/b.png"), true},
            {"parent folder", root + QStringLiteral("/p.png"), false},
            {"folder beside with the same start", folder + QStringLiteral("2/s.png"), false},
            {"other tree", elsewhere.filePath(QStringLiteral("o %1.png").arg(color)), false},
        };
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(saving.name) + ", " + place.name);
            const QByteArray picture = pictureOf(qRgb(10 * ++color, 0, 0));
            ASSERT_TRUE(writeFile(place.file, picture));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString saved = folder + QStringLiteral("/r.tlp");

            ASSERT_TRUE(f.doc.CreateReport());
            f.doc.PrepareNewReport();
            addLinkingControls(f.doc);
            if (saving.saving != Saving::PickedBeforeTheFirstSave)
                ASSERT_TRUE(f.doc.SaveTo(saved, true));
            pickEverywhere(f.doc, place.file);
            f.view.edits.clear();
            ASSERT_TRUE(f.doc.SaveTo(saved, false));
            // A path the save wrote anew is told: the views show it.
            if (saving.saving == Saving::PickedBeforeTheFirstSave && place.inReportFolder) {
                ReportChange told;
                for (const ReportChange& change : f.view.edits)
                    told.merge(change);
                EXPECT_TRUE(told.reportProperties.contains(QStringLiteral("PICTURE")));
                for (const char* control : {"Bild", "Rahmen", "Unterbericht"})
                    EXPECT_TRUE(told.controls.contains(QLatin1String(control))) << control;
                EXPECT_TRUE(told.properties.contains(QStringLiteral("SOURCEDOCUMENT")));
            }
            QString opened = saved;
            QString expected = place.inReportFolder ? QDir(folder).relativeFilePath(place.file) : place.file;
            if (saving.saving == Saving::SavedAsIntoAnotherFolder) {
                const QString other = root + QStringLiteral("/anderer Ordner");
                ASSERT_TRUE(QDir().mkpath(other));
                opened = other + QStringLiteral("/r.tlp");
                ASSERT_TRUE(f.doc.SaveTo(opened, true));
                // A path kept relative stays relative from the new folder.
                if (place.inReportFolder)
                    expected = QDir(other).relativeFilePath(place.file);
            }
            // What the document shows is what the file holds.
            const Linked shown = linkedOf(*f.doc.Report());
            f.doc.ReleaseReport();

            // A folder saved with its files in it moves with them.
            QString found = place.file;
            if (saving.saving != Saving::SavedAsIntoAnotherFolder) {
                const QString moved = root + QStringLiteral("/verschoben/Berichte Ä ü");
                ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/verschoben")));
                ASSERT_TRUE(QDir().rename(folder, moved));
                opened = moved + QStringLiteral("/r.tlp");
                if (place.inReportFolder)
                    found = moved + QLatin1Char('/') + QDir(folder).relativeFilePath(place.file);
            }
            engine::Report* reopened = engine::ReportEngine::instance()->OpenReport(opened);
            ASSERT_TRUE(reopened);
            const Linked read = linkedOf(*reopened);
            const std::pair<const char*, std::pair<QString, QString>> values[] = {
                {"report picture", {shown.reportPicture, read.reportPicture}},
                {"image picture", {shown.imagePicture, read.imagePicture}},
                {"object frame document", {shown.frameDocument, read.frameDocument}},
                {"sub-report", {shown.subReport, read.subReport}},
            };
            for (const auto& [property, value] : values) {
                SCOPED_TRACE(property);
                EXPECT_EQ(value.first, value.second) << "the document shows what the file holds";
                EXPECT_EQ(value.second, expected);
                const QString resolved = reopened->ResolvePath(value.second);
                EXPECT_EQ(QFileInfo(resolved).absoluteFilePath(), QFileInfo(found).absoluteFilePath());
                EXPECT_EQ(readFile(resolved), picture);
            }
            engine::ReportEngine::instance()->CloseReport(reopened);
            // The next case starts from an empty folder.
            QDir(root + QStringLiteral("/verschoben")).removeRecursively();
            QDir(folder).removeRecursively();
            QDir(folder + QStringLiteral("2")).removeRecursively();
            QDir(root + QStringLiteral("/anderer Ordner")).removeRecursively();
            QFile::remove(root + QStringLiteral("/p.png"));
        }
    }
}

// After the report moved to another folder, what an undo or a redo puts
// back names the same file as before the move.
TEST(LinkedFiles, UndoAfterSaveAsPutsBackTheSameFiles)
{
    DocumentFixture f;
    const QString folder = f.dir.filePath(QStringLiteral("alt"));
    const QString first = folder + QStringLiteral("/Bilder/erstes.png");
    const QString second = folder + QStringLiteral("/Bilder/zweites.png");
    ASSERT_TRUE(writeFile(first, pictureOf(qRgb(1, 2, 3))));
    ASSERT_TRUE(writeFile(second, pictureOf(qRgb(3, 2, 1))));
    ASSERT_TRUE(f.doc.CreateReport());
    f.doc.PrepareNewReport();
    addLinkingControls(f.doc);
    ASSERT_TRUE(f.doc.SaveTo(folder + QStringLiteral("/r.tlp"), true));
    // A relative path as typed, then a picked one.
    engine::ReportControl* image = f.report()->Controls()->Item(QStringLiteral("Bild"));
    f.doc.InitNewUndoGroup();
    f.doc.SetControlProperty(image, QStringLiteral("Picture"), QStringLiteral("Bilder/erstes.png"));
    f.doc.InitNewUndoGroup();
    f.doc.SetControlProperty(image, QStringLiteral("Picture"), second);
    f.doc.InitNewUndoGroup();
    f.doc.SetProperties(QStringLiteral("Picture"), first);

    ASSERT_TRUE(QDir().mkpath(f.dir.filePath(QStringLiteral("neu/tiefer"))));
    ASSERT_TRUE(f.doc.SaveTo(f.dir.filePath(QStringLiteral("neu/tiefer/r.tlp")), true));
    const auto shows = [&](const engine::Report& report, const QString& value) {
        return QFileInfo(report.ResolvePath(value)).absoluteFilePath();
    };
    EXPECT_EQ(shows(*f.report(), image->GetProperty(QStringLiteral("Picture")).toString()), second);
    EXPECT_EQ(shows(*f.report(), f.report()->GetProperty(QStringLiteral("Picture")).toString()), first);
    f.doc.RunUndoAction(1); // the report's picture
    EXPECT_EQ(f.report()->GetProperty(QStringLiteral("Picture")).toString(), QString());
    f.doc.RunUndoAction(1); // the picked picture
    EXPECT_EQ(shows(*f.report(), image->GetProperty(QStringLiteral("Picture")).toString()), first);
    f.doc.RunUndoAction(2);
    EXPECT_EQ(shows(*f.report(), image->GetProperty(QStringLiteral("Picture")).toString()), second);
    f.doc.RunUndoAction(2);
    EXPECT_EQ(shows(*f.report(), f.report()->GetProperty(QStringLiteral("Picture")).toString()), first);
}
