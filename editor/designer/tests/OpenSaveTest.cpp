/*
 * Tests for opening, saving, previewing and closing report files in the editor window. Most tests
 * build an EditorFixture that owns a temporary folder, a recording host and a recording dialog
 * provider. A test writes a report file (by hand, through the engine's own Save, or as a copy of
 * the sample), opens it through the fixture, and then checks the window's state, the engine's
 * report list and the calls the host and the dialogs recorded. Most table tests give each case a
 * fresh fixture, so nothing carries over between cases. Tests that time engine errors replace the
 * editor's error clock with a local counter, which puts the pause between repeated errors under
 * their control.
 */
#include "DesignerTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportXml.h"
#include "common/engine/tests/EngineTestSupport.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/TablControl.h"
#include "editor/document/SubReportProps.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/UiTexts.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A file holding only the start of a tag cannot be read. The open must return no window, unload
// the editor, leave no report in the document or in the engine, and show no dialog.
TEST(OpenReportFile, AFailedOpenUnloadsTheWindowAndShowsNothing)
{
    EditorFixture f;
    const QString broken = f.dir.filePath("broken.tlp");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<report");
    file.close();
    // The engine's report count before the open. An equal count afterwards shows that the failed
    // open left no report registered.
    const int before = engine::ReportEngine::instance()->Reports().Count();
    EXPECT_EQ(f.open(broken), nullptr);
    EXPECT_TRUE(f.editor->IsUnloaded());
    EXPECT_EQ(f.editor->Document().Report(), nullptr);
    EXPECT_EQ(engine::ReportEngine::instance()->Reports().Count(), before);
    EXPECT_TRUE(f.dialogs.calls.empty());
}

// Pictures beyond the memory set aside for them show placeholders: the
// window opens without a word and answers how many they are.
TEST(OpenReportFile, PicturesBeyondTheBudgetOpenQuietlyAndAreCounted)
{
    EditorFixture f;
    engine::PictureDecoder::setPixelBudget(25000); // one 150 x 150 picture, not two
    const QString path = f.dir.filePath("pictures.tlp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each picture is 150 x 150 = 22500 pixels, so the 25000 budget holds one of them. Of the
    // three pictures written, two are expected as placeholders.
    file.write(enginetest::pictureReportXml(3, 150));
    file.close();
    frmReportEditor* e = f.open(path);
    // The budget is reset right after the open and before any ASSERT. A failed assertion returns
    // early, and this order keeps it from leaving the reduced budget in place for later tests.
    engine::PictureDecoder::setPixelBudget(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ReportPicturesNotShown(), 2);
    EXPECT_TRUE(f.dialogs.calls.empty());
}

TEST(OpenReportFile, PassToSubPropsNames)
{
    // Each case splits a ';' list into names. The table shows the rule: when "Connect", spelled
    // exactly so, is one of two or more names, "SystemDB", "User" and "Password" come first.
    // "Connect" alone, or spelled "connect", adds nothing. An empty list gives no names, and a
    // trailing ';' keeps an empty last name.
    const struct {
        const char* list;
        QStringList names;
    } cases[] = {
        {"", {}},
        {"Connect", {"Connect"}},
        {"Connect;RecordSource", {"SystemDB", "User", "Password", "Connect", "RecordSource"}},
        {"Filter;Connect;X", {"SystemDB", "User", "Password", "Filter", "Connect", "X"}},
        {"Filter;Connect", {"SystemDB", "User", "Password", "Filter", "Connect"}},
        {"connect;Filter", {"connect", "Filter"}},
        {"Filter;", {"Filter", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(document::SubReportPropertyNames(c.list), c.names) << c.list;
}

TEST(OpenReportFile, ATemplateIsNewAndChangedAndAsksForANameOnSave)
{
    EditorFixture f;
    // The second argument opens the copy as a template. The window then treats it as a new,
    // changed report whose Description is the localized new-report text.
    ASSERT_NE(f.open(f.copyExample("sample.tlp"), true), nullptr);
    EXPECT_TRUE(f.editor->Document().IsNewReport());
    EXPECT_TRUE(f.editor->Document().Report()->Changed());
    EXPECT_EQ(f.editor->Document().Report()->GetProperty("Description").toString(), foundation::ResText("idNewReport"));
    // This guards the comparison above. If the text were missing, both sides would be empty and
    // the check would pass for the wrong reason.
    EXPECT_FALSE(foundation::ResText("idNewReport").isEmpty());
    // An empty save answer stands for the user cancelling the file dialog. SaveReport("") must
    // then return false and leave the report new and changed.
    f.host.saveAnswer.clear();
    EXPECT_FALSE(f.editor->SaveReport(""));
    EXPECT_TRUE(f.host.called("AskSaveFileName"));
    EXPECT_TRUE(f.editor->Document().IsNewReport());
    EXPECT_TRUE(f.editor->Document().Report()->Changed());
}

TEST(OpenReportFile, EveryControlInTheLayoutBandOpensTheLayoutView)
{
    EditorFixture f;
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    // Band 25 is the page layout band. A report whose only controls sit there opens in the layout
    // view; the sample, checked below as the contrast case, opens in the report view.
    report->AddControl(25, 100, "Label1");
    report->AddControl(25, 101, "Box1");
    const QString path = f.dir.filePath("layout.tlp");
    ASSERT_TRUE(report->Save(path));
    engine::ReportEngine::instance()->CloseReport(report);
    ASSERT_NE(f.open(path), nullptr);
    EXPECT_TRUE(f.editor->IsLayoutView());

    EditorFixture g;
    ASSERT_NE(g.openSample(), nullptr);
    EXPECT_FALSE(g.editor->IsLayoutView());
}

// An object frame linked to a document (OLE type 0) hands the document to
// its design control when the open took the frames' pictures from the
// converter's side file; the report then counts as changed. A document
// named relative to the report is looked for in the report's folder. No open
// logs an error.
TEST(OpenReportFile, LinkedObjectFramesHandTheirDocumentToTheDesignView)
{
    const struct {
        const char* name;
        bool sideFile;
        int oleType;
        bool documentExists;
        bool takesDocument;
        bool relative = false; // the document named relative to the report's folder
    } cases[] = {
        {"side-file picture of a linked frame", true, 0, true, true},
        {"no side file", false, 0, true, false},
        {"embedded object", true, 1, true, false},
        {"missing document", true, 0, false, false},
        {"document beside the report, named relative to it", true, 0, true, true, true},
        {"missing document named relative to the report", true, 0, false, false, true},
    };
    // Each case gets its own fixture, log folder and files, so the names "frames.tlp",
    // "frames.tlx" and "plan.png" can be reused without one case seeing another's files.
    for (const auto& c : cases) {
        EditorFixture f;
        QTemporaryDir logDir;
        // Logging goes to a fresh temporary folder so that the ERR check below reads only this
        // case's log. The folder setting is cleared at the end of the iteration, before the
        // temporary folder is removed.
        EditorLog::instance().SetFolder(logDir.path());
        const QString document = f.dir.filePath("plan.png");
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        // In the missing-document cases the picture is still made, because it feeds the side file,
        // but it is not saved as the document.
        if (c.documentExists) {
            ASSERT_TRUE(picture.save(document)) << c.name;
        }
        const QString path = f.dir.filePath("frames.tlp");
        {
            engine::Report* made = engine::ReportEngine::instance()->OpenReport();
            engine::ReportControl* frame = made->AddControl(12, 114, "Objekt");
            frame->SetProperty("OLEType", c.oleType);
            // Relative cases store only the file name. The expected SourceDoc is still the full
            // path, so the open must resolve the name against the report's folder.
            frame->SetProperty("SourceDocument", c.relative ? QStringLiteral("plan.png") : document);
            ASSERT_TRUE(made->Save(path)) << c.name;
            engine::ReportEngine::instance()->CloseReport(made);
        }
        if (c.sideFile) {
            // One record: name length, name, data length (most significant byte first), data.
            const QByteArray png = engine::imageToPng(picture);
            // The name length 6 matches "Objekt", the frame's control name, so the record
            // addresses this frame.
            QByteArray record = QByteArray(1, char(6)) + "Objekt";
            // Each step appends one byte of the size, taking the low 8 bits after the shift. For
            // example, a PNG of 291 bytes appends 0, 0, 1, 35.
            for (int shift : {24, 16, 8, 0})
                record.append(char(quint32(png.size()) >> shift));
            // The side file sits beside the report with the same base name and the .tlx suffix.
            QFile side(f.dir.filePath("frames.tlx"));
            ASSERT_TRUE(side.open(QIODevice::WriteOnly)) << c.name;
            side.write(record + png);
        }
        ASSERT_NE(f.open(path), nullptr) << c.name;
        engine::ReportControl* frame = f.editor->Document().Report()->Controls()->Item("Objekt");
        // The design control is reached through the document's link from the engine control. A
        // missing design control ends the case here.
        TablControl* design = f.editor->TablCtl(f.editor->Document().DesignLink(*frame));
        ASSERT_NE(design, nullptr) << c.name;
        EXPECT_EQ(design->SourceDoc(), c.takesDocument ? document : QString()) << c.name;
        // Taking the document counts as a change. Every case that does not take it must open with
        // the report unchanged.
        EXPECT_EQ(f.editor->Document().Report()->Changed(), c.takesDocument) << c.name;
        QFile log(EditorLog::instance().Path());
        const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        // The whole log is printed on failure so that the error line can be read.
        EXPECT_FALSE(logged.contains("ERR")) << c.name << "\n" << logged.toStdString();
        EditorLog::instance().SetFolder(QString());
    }
}

// Many image controls linking one large picture file: the design view
// shows one image of it decoded for the box they share, not a whole
// picture per control. A file changed on disk is read again.
TEST(OpenReportFile, ControlsLinkingOnePictureShareOneImageOfTheirBox)
{
    EditorFixture f;
    const QString picturePath = f.dir.filePath("large.png");
    QImage large(2000, 2000, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    ASSERT_TRUE(large.save(picturePath));
    const QString path = f.dir.filePath("linked.tlp");
    constexpr int Controls = 10;
    {
        engine::Report* made = engine::ReportEngine::instance()->OpenReport();
        for (int i = 0; i < Controls; ++i) {
            // Ten controls of 900 twips square are placed 1000 twips apart. All of them link the
            // same 2000 x 2000 file.
            engine::ReportControl* image = made->AddControl(12, engine::ControlTypeImage, QStringLiteral("Bild%1").arg(i));
            for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
                     {"Left", i * 1000}, {"Top", 0}, {"Width", 900}, {"Height", 900}, {"SizeMode", 3}, {"PictureType", 1},
                     {"Picture", picturePath}})
                ASSERT_TRUE(image->SetProperty(name, value)) << name;
        }
        ASSERT_TRUE(made->Save(path));
        engine::ReportEngine::instance()->CloseReport(made);
    }
    ASSERT_NE(f.open(path), nullptr);
    engine::Report* report = f.editor->Document().Report();
    // Every image held for the controls, each counted once however many share it.
    const auto held = [&] {
        QHash<qint64, qsizetype> bytes;
        for (engine::ReportControl* control : *report->Controls()) {
            TablControl* design = f.editor->TablCtl(f.editor->Document().DesignLink(*control));
            EXPECT_NE(design, nullptr) << control->name().toStdString();
            if (!design)
                continue;
            EXPECT_FALSE(design->Image().isNull()) << control->name().toStdString();
            // The engine control's image and the design control's copy are both keyed by
            // QImage::cacheKey. Images that share their data therefore count once.
            for (const QImage& image : {control->Image(), design->Image()})
                bytes.insert(image.cacheKey(), image.sizeInBytes());
        }
        return bytes;
    };
    const QHash<qint64, qsizetype> bytes = held();
    engine::ReportControl* first = report->Controls()->Item("Bild0");
    // Image sizes and the process's resident memory are printed for a person to read; they do not
    // affect the result.
    std::cout << "[ info ] engine image " << first->Image().width() << "x" << first->Image().height() << ", design copy "
              << f.editor->TablCtl(f.editor->Document().DesignLink(*first))->Image().width() << "\n";
    qsizetype total = 0;
    for (const qsizetype b : bytes)
        total += b;
    // /proc/self/status exists on Linux. Elsewhere the read fails and the line prints no memory
    // figure.
    QFile status(QStringLiteral("/proc/self/status"));
    const QByteArray rss = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
    const qsizetype at = rss.indexOf("VmRSS:");
    std::cout << "[ info ] " << bytes.size() << " images, " << total / 1024 << " KB held for " << Controls << " controls; "
              << (at < 0 ? QByteArray() : rss.mid(at, rss.indexOf('\n', at) - at).simplified()).toStdString() << "\n";
    // One image of the box (900 twips at the finest output) and the design
    // view's copy of it.
    EXPECT_LE(bytes.size(), 2);
    // The box side in output pixels is 900 twips scaled from 1440 per inch to PictureShownDpi,
    // plus 1 for rounding. For example, at 600 dpi it is 900 * 600 / 1440 + 1 = 376. Two 32-bit
    // images then allow 2 * 376 * 376 * 4 = 1,131,008 bytes, far below the 16,000,000 bytes of one
    // decoded 2000 x 2000 picture.
    const qsizetype boxSide = 900 * engine::PictureShownDpi / 1440 + 1;
    EXPECT_LE(total, 2 * boxSide * boxSide * 4);

    // Changed on disk, the picture is read again.
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(picturePath));
    QFile changed(picturePath);
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    // The modification time is moved a minute ahead. The change is then seen even when the rewrite
    // lands within the timestamp granularity of the first save. setFileTime needs the open file.
    ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    changed.close();
    // Reading Image() from the engine control after the change must decode the file again. The
    // centre pixel then shows red, not the old dark green.
    const QImage again = report->Controls()->Item("Bild0")->Image();
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again.pixel(again.width() / 2, again.height() / 2), qRgb(255, 0, 0));
}

TEST(SaveReport, Matrix)
{
    struct Case {
        const char* name;
        bool isNew;
        const char* saveAs;      // "@" stands for a path in the folder
        const char* dialog;      // what the save dialog answers ("" cancel, "@" a path)
        bool makeReadOnlyTarget; // the save fails
        bool expected;
        bool asked;
    } cases[] = {
        {"current file", false, "", "", false, true, false},
        {"always ask, cancelled", false, "!", "", false, false, true},
        {"always ask, chosen", false, "!", "@", false, true, true},
        {"given path", false, "@", "", false, true, false},
        {"new report asks", true, "", "@", false, true, true},
        {"new report, cancelled", true, "", "", false, false, true},
        {"failing save", false, "@", "", true, false, false},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        ASSERT_NE(f.open(f.copyExample("sample.tlp"), c.isNew), nullptr) << c.name;
        // The report is marked changed so that a successful save shows as Changed() turning false.
        f.editor->Document().Report()->SetChanged(true);
        QString target = f.dir.filePath("out.tlp");
        if (c.makeReadOnlyTarget) {
            // A folder that does not exist makes the save fail without any change to file
            // permissions.
            target = f.dir.filePath("missing-folder/out.tlp");
        }
        f.host.saveAnswer = QString(c.dialog) == "@" ? target : QString();
        const QString saveAs = QString(c.saveAs) == "@" ? target : QString(c.saveAs);
        EXPECT_EQ(f.editor->SaveReport(saveAs), c.expected) << c.name;
        EXPECT_EQ(f.host.called("AskSaveFileName"), c.asked) << c.name;
        // A successful save clears the change mark and the new state, and tells the host both
        // AddRecentFile and ReportSaved. A failed or cancelled save does none of these.
        EXPECT_EQ(f.editor->Document().Report()->Changed(), !c.expected) << c.name;
        EXPECT_EQ(f.editor->Document().IsNewReport(), c.isNew && !c.expected) << c.name;
        EXPECT_EQ(f.host.called("AddRecentFile"), c.expected) << c.name;
        EXPECT_EQ(f.host.called("ReportSaved"), c.expected) << c.name;
        // No busy cursor may be left behind, after success or failure.
        EXPECT_FALSE(QApplication::overrideCursor()) << c.name;
        // Cleared so that the fixture can close the window without a save question.
        f.editor->Document().Report()->SetChanged(false);
    }
}

// A failed save is shown every time the user saves, also right after the
// first failure: the pause between repeated engine errors only merges the
// errors of one action.
TEST(SaveReport, EveryFailedSaveIsShown)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    qint64 now = 1000;
    // The clock is a local counter. Each save advances it only 100 ms, well inside the pause that
    // merges repeated engine errors, so a message shown for every save proves the merging does not
    // reach across user actions.
    f.editor->SetEngineErrorClock([&] { return now; });
    const QString target = f.dir.filePath("missing-folder/out.tlp");
    const auto failures = [&] {
        size_t shown = 0;
        for (const auto& call : f.dialogs.callsOf("ShowMessage"))
            shown += call.args[1].toString().contains("missing-folder");
        return shown;
    };
    for (size_t save = 1; save <= 3; ++save) {
        f.editor->Document().Report()->SetChanged(true);
        EXPECT_FALSE(f.editor->SaveReport(target));
        EXPECT_EQ(failures(), save) << "save " << save;
        EXPECT_TRUE(f.editor->Document().Report()->Changed());
        now += 100;
    }
    // Errors of one action are still merged: the engine's same error again
    // within the pause, raised by no new action, shows nothing.
    Q_EMIT f.editor->Document().Report()->Error(engine::errSaveFailed, "again");
    // Still three: one message per save, and none for the repeated error.
    EXPECT_EQ(f.dialogs.callsOf("ShowMessage").size(), 3u);
}

// A record source that cannot be opened is told with its reason: a database
// that is no file, or a journal beside it that is a pipe, names that file.
TEST(PreviewReport, AFailedRecordSourceNamesItsReason)
{
    struct Case {
        const char* name;
        const char* pipe;
    } cases[] = {
        {"the database is a pipe", "sample.sqlite"},
        {"the journal is a pipe", "sample.sqlite-journal"},
        {"the write-ahead log is a pipe", "sample.sqlite-wal"},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        const QString report = f.copyExample(QStringLiteral("sample.tlp"));
        const QString pipe = f.dir.filePath(QString::fromLatin1(c.pipe));
        // Any earlier file of that name is removed first, because mkfifo fails when the name
        // exists.
        QFile::remove(pipe);
        // mkfifo makes a named pipe under the name of the database, or of a file SQLite keeps
        // beside it. The expected message must name that file.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << c.name;
        ASSERT_NE(f.open(report), nullptr) << c.name;
        f.editor->SetPreviewVisible(true);
        bool named = false;
        for (const auto& call : f.dialogs.callsOf("ShowMessage"))
            named = named || call.args[1].toString().contains(QString::fromLatin1(c.pipe));
        EXPECT_TRUE(named) << c.name;
        f.editor->SetPreviewVisible(false);
    }
}

// A converted report names Access's "no picture" for itself and its image
// controls: its preview, a save and the preview of the saved file show no
// error, also with a file of that name beside it; a linked file that is
// missing is still named.
TEST(PreviewReport, AccessesNoPictureShowsNoError)
{
    const struct Case {
        const char* picture;
        bool named;
    } cases[] = {{"(none)", false}, {"#NULL#", false}, {"", false}, {"fehlt.png", true}};
    for (const Case& c : cases) {
        EditorFixture f;
        QImage blue(4, 3, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        // A real file named "(none)" is put beside the report. That name must then be treated as
        // no picture even though a file of that name could be loaded.
        ASSERT_TRUE(blue.save(f.dir.filePath(QStringLiteral("(none)")), "PNG"));
        const QString file = f.dir.filePath(QStringLiteral("konvertiert.tlp"));
        // %1 fills both the report's picture and the control's picture with the case's name.
        const QString xml =
            QStringLiteral(R"(<report name="konvertiert" picture="%1" picturetype="0" picturepages="0">)"
                           R"(<section sectiontype="12" height="1000"/>)"
                           R"(<control name="imgBild" sectiontype="12" controltype="103" left="0" top="0" width="600" )"
                           R"(height="450" picture="%1" picturetype="0"/></report>)")
                .arg(QLatin1String(c.picture));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml.toUtf8());
        out.close();
        // Each case first opens the hand-written file and saves it as gespeichert.tlz, then opens
        // that saved file. This order matters, because the second path exists only after the first
        // pass.
        for (const QString& path : {file, f.dir.filePath(QStringLiteral("gespeichert.tlz"))}) {
            SCOPED_TRACE(std::string(c.picture) + " " + path.toStdString());
            f.dialogs.calls.clear();
            ASSERT_NE(f.open(path), nullptr);
            f.editor->SetPreviewVisible(true);
            // Both kinds of dialog are counted, so a message shown either way is caught.
            const size_t shown = f.dialogs.callsOf("ShowMessage").size() + f.dialogs.callsOf("MessageBox").size();
            EXPECT_EQ(shown, c.named ? 1u : 0u);
            EXPECT_EQ(f.editor->LastEngineErrorNumber(), c.named ? engine::errPicturesNotShown : 0);
            f.editor->SetPreviewVisible(false);
            engine::Report* report = f.editor->Document().Report();
            EXPECT_TRUE(report->Controls()->Item(QStringLiteral("imgBild"))->Image().isNull());
            if (path == file) {
                ASSERT_TRUE(report->Save(f.dir.filePath(QStringLiteral("gespeichert.tlz"))));
            }
            // The report is marked unchanged and closed, and the window is deleted, so the next
            // path opens in a new window. f.editor is set to null so the fixture holds no pointer
            // to the deleted window.
            report->SetChanged(false);
            f.editor->CloseReport(false);
            delete f.editor;
            f.editor = nullptr;
        }
    }
}

// A failed print or export is told as such, with the engine's reason, and a
// failed save as a save: each under its own heading.
TEST(OutputReport, AFailureIsHeadedByWhatFailed)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    qint64 now = 1000;
    // The clock moves 10 s after each case, past the pause, so each failure is shown and not
    // merged with the previous one.
    f.editor->SetEngineErrorClock([&] { return now; });
    engine::Report* report = f.editor->Document().Report();
    const struct Case {
        const char* name;
        std::function<bool()> act;
        const char* heading;
        const char* reason;
    } cases[] = {
        {"an export in an unknown format", [&] { return report->Export("DOCX", f.dir.filePath("x.docx"), "", false, 1, false); },
         "Ausgabe fehlgeschlagen", "DOCX"},
        {"an export into a missing folder",
         [&] { return report->Export("PDF", f.dir.filePath("missing-folder/x.pdf"), "", false, 1, false); }, "Ausgabe fehlgeschlagen",
         "missing-folder"},
        {"a print of no pages", [&] { return report->PrintOut(7, false, 9, 1, true, 1); }, "Ausgabe fehlgeschlagen", "7"},
        {"a save into a missing folder", [&] { return f.editor->SaveReport(f.dir.filePath("missing-folder/out.tlp")); },
         "Speichern fehlgeschlagen", "missing-folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = f.dialogs.callsOf("ShowMessage").size();
        EXPECT_FALSE(c.act());
        const auto shown = f.dialogs.callsOf("ShowMessage");
        // Exactly one new message per failed action.
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().args[0].toString().toStdString(), c.heading);
        EXPECT_TRUE(shown.back().args[1].toString().contains(QLatin1String(c.reason))) << shown.back().args[1].toString().toStdString();
        now += 10000;
    }
}

TEST(CheckForSave, Answers)
{
    struct Case {
        const char* name;
        bool changed;
        int answer;
        bool expected;
        bool changedAfter;
        size_t questions;
    } cases[] = {
        {"unchanged asks nothing", false, 0, true, false, 0},
        {"Yes saves", true, 6, true, false, 1},
        {"No discards", true, 7, true, false, 1},
        {"Cancel keeps", true, 2, false, true, 1},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        ASSERT_NE(f.openSample(), nullptr);
        f.editor->Document().Report()->SetChanged(c.changed);
        // An answer of 0 queues nothing, because an unchanged report must ask no question.
        if (c.answer)
            f.dialogs.answer(c.answer);
        EXPECT_EQ(f.editor->CheckForSave(), c.expected) << c.name;
        EXPECT_EQ(f.editor->Document().Report()->Changed(), c.changedAfter) << c.name;
        EXPECT_EQ(f.dialogs.callsOf("MessageBox").size(), c.questions) << c.name;
        if (c.questions) {
            EXPECT_EQ(f.dialogs.callsOf("MessageBox")[0].args[1].toInt(), 67) << c.name;
        }
    }
}

TEST(CloseReport, ACancelledQuestionKeepsTheWindow)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    f.editor->Document().Report()->SetChanged(true);
    // Answer 2 is Cancel, as in CheckForSave's cases, so the window stays with its report.
    f.dialogs.answer(2);
    EXPECT_FALSE(f.editor->QueryUnload());
    EXPECT_FALSE(f.editor->IsUnloaded());
    EXPECT_NE(f.editor->Document().Report(), nullptr);
    // Answer 7 is No, so the change is discarded. The window unloads, drops its report and asks
    // the host to remove its tab.
    f.dialogs.answer(7);
    EXPECT_TRUE(f.editor->QueryUnload());
    EXPECT_TRUE(f.editor->IsUnloaded());
    EXPECT_EQ(f.editor->Document().Report(), nullptr);
    EXPECT_TRUE(f.host.called("RemoveReportTab"));
}

// A main window member that fails while the window closes or takes the
// focus: the error is logged once under the handler and goes no further, and
// the handler's other steps still run.
TEST(WindowHandlers, AFailingMainWindowStepIsLoggedOnceAndGoesNoFurther)
{
    const struct {
        const char* failing;
        const char* source;
        void (*run)(frmReportEditor*);
        bool unloaded;
    } cases[] = {
        {"SetActiveEditor", "ReportEditor.picTabStop_GotFocus",
         [](frmReportEditor* e) {
             QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
             QCoreApplication::sendEvent(e->findChild<QWidget*>(QStringLiteral("picTabStop")), &focusIn);
         },
         false},
    };
    for (const auto& c : cases) {
        EditorFixture f;
        ASSERT_NE(f.openSample(), nullptr) << c.failing;
        // Names the host method that the recording host is to make fail.
        f.host.failing = QLatin1String(c.failing);
        f.host.calls.clear();
        QStringList logged;
        // The error sink is replaced to collect each report as "source number description". The
        // previous sink is restored right after the run.
        const vb::ErrorSink sink = vb::setErrorSink([&](int number, const QString& description, const QString& source) {
            logged << QStringLiteral("%1 %2 %3").arg(source).arg(number).arg(description);
        });
        EXPECT_NO_THROW(c.run(f.editor)) << c.failing;
        vb::setErrorSink(sink);
        // Exactly one entry, with error number 5 and the handler named as the source, shows the
        // error was logged once, at the handler.
        EXPECT_EQ(logged, QStringList{QStringLiteral("%1 5 %2 failed").arg(c.source, c.failing)}) << c.failing;
        EXPECT_EQ(f.editor->IsUnloaded(), c.unloaded) << c.failing;
        // The step before the failing one ran.
        EXPECT_TRUE(f.host.called(c.unloaded ? "RemoveReportTab" : "SetActiveEditor")) << c.failing;
    }
}

} // namespace
