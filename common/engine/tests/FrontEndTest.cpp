// The engine's side of its front end: what a report asks of the user
// interface (dialogs, printer, preview, progress, paper bins, messages),
// with a recording front end in place of the engine UI, and what happens
// without any front end.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportData.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportFrontEnd.h"
#include "common/engine/ReportRenderer.h"
#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using namespace enginetest;

namespace {

// A preview view that writes down what the report asks of it.
class RecordingView : public QObject, public ReportPreviewView {
public:
    // Keeps a reference to the front end's call list, so its entries interleave with the front
    // end's own in one order, and the list must outlive the view.
    explicit RecordingView(QStringList& calls) : m_calls(calls) {}
    QObject* viewObject() override { return this; }
    // Each answer appends one line to the shared list; a test then compares the whole list, so
    // both the order and the count of these calls matter.
    void showPage(int page) override { m_calls << QStringLiteral("showPage %1").arg(page); }
    void pagesChanged() override { m_calls << "pagesChanged"; }
    void repaintPage() override { m_calls << "repaintPage"; }
    void fitToHost() override { m_calls << "fitToHost"; }
    void reveal() override { m_calls << "reveal"; }
    // Records first, then schedules its own deletion through deleteLater, so the front end's
    // QPointer to it goes null only once the event loop deletes it.
    void discard() override
    {
        m_calls << "discard";
        deleteLater();
    }

private:
    QStringList& m_calls;
};

// Stands in for the engine UI: each override writes what it was asked into `calls` or a field of
// its own, and answers from fields a test sets beforehand. Left as they start, it cancels the
// connection, export and page setup dialogs and reports a print as printed.
class RecordingFrontEnd : public ReportFrontEnd {
public:
    // An empty `connection` answers as a cancelled dialog.
    std::optional<ConnectionChoice> chooseConnection(Report&) override
    {
        calls << "chooseConnection";
        return connection;
    }
    // `atDialog` runs before the answer, so a test can see what was told before the user
    // confirmed; an empty `exportName` cancels and leaves `settings` as it was.
    bool chooseExport(Report&, ExportSettings& settings) override
    {
        calls << "chooseExport";
        if (atDialog)
            atDialog();
        if (exportName.isEmpty())
            return false;
        settings.fileName = exportName;
        return true;
    }
    // `shownLayout` keeps the layout the report offered before it is replaced, so a test can check
    // the starting page even when the dialog is cancelled.
    bool choosePageLayout(Report&, QPageLayout& layout) override
    {
        calls << "choosePageLayout";
        shownLayout = layout;
        if (!chosenLayout)
            return false;
        layout = *chosenLayout;
        return true;
    }
    // Takes a copy of the job and the renderer's page count, and hands back `printError` whatever
    // the result. It runs the job's `outputStarts` whenever one is set, and `atDialog` only when
    // the job asks for a dialog.
    PrintResult print(Report&, ReportRenderer& pages, PrintJob& job, QString& error) override
    {
        calls << "print";
        if (atDialog && job.showDialog)
            atDialog();
        printed = job;
        printedPages = pages.pageCount();
        error = printError;
        if (job.outputStarts)
            job.outputStarts();
        return printResult;
    }
    // Records the page count each time it is told, and answers every report of progress by setting
    // `cancel` from `cancelProgress`.
    void showProgress(Report&, RenderProgress& progress) override
    {
        progressHeard.push_back(progress.pages);
        progress.cancel = cancelProgress;
    }
    void endProgress(Report&) override { ++progressEnded; }
    // Appends instead of keeping a flag, so a test sees the whole order of on and off, e.g. {true,
    // false} for one lasting read.
    void setBusy(bool on) override { busy.push_back(on); }
    // Records the host's object name, or "none" without a host, and `embedded` as 1 or 0, e.g.
    // "createPreview host 1". Each call makes a new view without a parent; `discard` or whoever
    // deletes it ends it.
    ReportPreviewView* createPreview(Report&, QObject* host, bool embedded) override
    {
        calls << QStringLiteral("createPreview %1 %2").arg(host ? host->objectName() : QStringLiteral("none")).arg(embedded);
        view = new RecordingView(calls);
        return view;
    }
    // Each request is recorded and answered with two bins named after the printer: "Office" gives
    // "Upper Office" and "Lower Office".
    QStringList paperBins(const QString& printerName) override
    {
        binsAskedFor << printerName;
        return {"Upper " + printerName, "Lower " + printerName};
    }
    // Keeps only the number; the text is not checked.
    void showMessage(qint32 number, const QString&) override { messages.push_back(number); }

    QStringList calls;
    std::optional<ConnectionChoice> connection;
    QString exportName;
    QPageLayout shownLayout;
    std::optional<QPageLayout> chosenLayout;
    PrintJob printed;
    // Stays -1 until a print reaches this front end.
    int printedPages = -1;
    PrintResult printResult = PrintResult::Printed;
    QString printError;
    std::vector<int> progressHeard;
    bool cancelProgress = false;
    int progressEnded = 0;
    // Goes null once the view is deleted, whether through `discard` or by a test.
    QPointer<RecordingView> view;
    QStringList binsAskedFor;
    std::vector<qint32> messages;
    std::vector<bool> busy;
    // Run where the print or export dialog shows.
    std::function<void()> atDialog;
};

// The sample report with the recording front end installed.
class FrontEnd : public SampleReportTest {
protected:
    // The front end is installed only after the base set-up, so whatever that set-up does runs
    // without it.
    void SetUp() override
    {
        SampleReportTest::SetUp();
        ReportEngine::setFrontEnd(&ui);
    }
    // Removed before the base tear-down, so nothing that tear-down does reaches `ui`, which is
    // destroyed with the fixture.
    void TearDown() override
    {
        ReportEngine::setFrontEnd(nullptr);
        SampleReportTest::TearDown();
    }
    RecordingFrontEnd ui;
};

} // namespace

// A preview shown once follows the report's later calls, closes once, and is let go when its view
// is deleted from outside.
TEST_F(FrontEnd, ThePreviewIsTheFrontEndsViewAndFollowsTheReport)
{
    QObject host;
    host.setObjectName("host");
    report->SetProperty("PreviewPage", 2);
    report->ShowPreview(&host, true);
    ASSERT_TRUE(report->PreviewVisible());
    EXPECT_EQ(report->previewView(), ui.view.data());
    EXPECT_EQ(ui.calls, QStringList({"createPreview host 1", "pagesChanged", "showPage 2", "fitToHost", "reveal"}))
        << "the view follows the first layout";

    // A second show of the same report adds no view and tells the shown one nothing.
    ui.calls.clear();
    report->ShowPreview(&host, true);
    EXPECT_TRUE(ui.calls.isEmpty()) << "one preview a report";
    // The rebuild tells of the new pages, shows page 1 as set here, and tells of the pages again:
    // three calls in that order.
    report->SetProperty("PageAfterRefresh", 1);
    report->RebuildPreview();
    EXPECT_EQ(ui.calls, QStringList({"pagesChanged", "showPage 1", "pagesChanged"})) << "the new layout, then the page after the refresh";
    ui.calls.clear();
    report->RepaintPreview();
    report->ResizePreview();
    EXPECT_EQ(ui.calls, QStringList({"showPage 1", "repaintPage", "fitToHost"}));

    ui.calls.clear();
    // Closing discards the view; the second close finds no preview and adds nothing to the list.
    report->ClosePreview(false);
    EXPECT_FALSE(report->PreviewVisible());
    EXPECT_EQ(ui.calls, QStringList({"discard"}));
    report->ClosePreview(false);
    EXPECT_EQ(ui.calls, QStringList({"discard"})) << "closed once";

    // A view its host deleted is no longer the report's.
    report->ShowPreview(nullptr, false);
    ASSERT_TRUE(ui.view);
    EXPECT_TRUE(ui.calls.contains("createPreview none 0"));
    // The view is deleted directly, as its host would delete it, not through `discard`; the report
    // must no longer see it as shown.
    delete ui.view.data();
    EXPECT_FALSE(report->PreviewVisible());
    EXPECT_EQ(report->previewView(), nullptr);
    ui.calls.clear();
    report->RebuildPreview();
    report->ClosePreview(false);
    EXPECT_TRUE(ui.calls.isEmpty());
}

// A preview shown on pages an export or a print laid out before tells what
// they lack, as a preview that lays them out itself does; a repaint of the
// shown preview does not tell it again.
TEST_F(FrontEnd, APreviewOfKeptPagesTellsWhatTheyLack)
{
    // A sub-report whose source file does not exist, so each layout has one thing to tell about
    // missing.tlp.
    addControl(*report.report, SectionDetail, ControlTypeSubReport, "Missing", {0, 0, 3000, 300}, {{"SourceObject", "missing.tlp"}});
    // Counts the told errors whose text names missing.tlp; each show should give exactly one.
    const auto toldMissing = [&] {
        int told = 0;
        for (const auto& [number, text] : errors.errors())
            told += text.contains(QStringLiteral("missing.tlp")) ? 1 : 0;
        return told;
    };
    QObject host;
    // The first round lets the preview lay the pages out; the second lays them out through
    // `renderer(true)` before the preview shows them.
    for (const bool laidOutBefore : {false, true}) {
        SCOPED_TRACE(laidOutBefore ? "pages kept from an earlier layout" : "pages laid out by the preview");
        report->SetProperty("NeedRefresh", true);
        if (laidOutBefore)
            report->renderer(true);
        errors.clear();
        report->ShowPreview(&host, true);
        ASSERT_TRUE(report->PreviewVisible());
        EXPECT_EQ(toldMissing(), 1);
        report->RepaintPreview();
        EXPECT_EQ(toldMissing(), 1) << "told once a show";
        report->ClosePreview(false);
    }
}

// The rows a layout shows are those in the database when it is made, also
// while the report stays open: an export lays out again when the rows its
// preview shows have changed since, a preview opened anew reads them again.
TEST_F(FrontEnd, ANewLayoutReadsTheRowsAsTheyAreNow)
{
    // Writes through a connection of its own to the same file, as another program would while the
    // report stays open.
    const QString database = dir.filePath("sample.sqlite");
    const auto change = [&](const QString& item) {
        const QString name = QStringLiteral("writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QSqlQuery update(db);
            ASSERT_TRUE(update.exec(QStringLiteral("UPDATE orders SET item = '%1' WHERE id = 1").arg(item)));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    };
    // True when any row read by the current layout has `item` in the item column; a missing column
    // fails the EXPECT_GE and matches no row.
    const auto shows = [&](const QString& item) {
        const RecordSet& records = report->renderer().records();
        const int column = records.column(QStringLiteral("item"));
        EXPECT_GE(column, 0);
        for (const auto& row : records.rows) {
            if (column >= 0 && row[size_t(column)].toString() == item)
                return true;
        }
        return false;
    };
    QObject host;
    report->ShowPreview(&host, true);
    ASSERT_TRUE(report->PreviewVisible());
    ASSERT_FALSE(shows("GEAENDERT"));
    ASSERT_TRUE(report->renderer().readsCurrentSource());

    // After the change, the preview's rows are older than the file, so the renderer no longer
    // reads the current source until something lays out again.
    change("GEAENDERT");
    EXPECT_FALSE(report->renderer().readsCurrentSource()) << "the preview shows the rows before the change";
    ASSERT_TRUE(report->Export("PDF", dir.filePath("changed.pdf"), "", false, 1, false));
    EXPECT_TRUE(shows("GEAENDERT")) << "the export with the preview open";
    EXPECT_TRUE(report->renderer().readsCurrentSource());

    report->ClosePreview(false);
    // Each further change uses a new value, so a layout that kept the earlier rows cannot pass by
    // chance.
    change("ZWEITE");
    report->ShowPreview(&host, true);
    EXPECT_TRUE(shows("ZWEITE")) << "a preview opened anew";

    report->ClosePreview(false);
    change("DRITTE");
    ASSERT_TRUE(report->Export("PDF", dir.filePath("closed.pdf"), "", false, 1, false));
    EXPECT_TRUE(shows("DRITTE")) << "the export without a preview";
}

// A database that could not be opened is tried again by the next layout:
// once the file is back, the preview shows its rows without the report
// being opened anew.
TEST_F(FrontEnd, ADatabaseMissingAtOneLayoutIsReadByTheNextOnceItIsBack)
{
    // The database is moved away, not deleted, so the same file can be put back under its old
    // name.
    const QString database = dir.filePath("sample.sqlite");
    const QString away = dir.filePath("away.sqlite");
    ASSERT_TRUE(QFile::rename(database, away));
    report->SetProperty("Connection", report->GetProperty("Connection")); // read anew from here on
    QObject host;
    // With the file gone, the layout has no rows and the failure is told as an error, not thrown.
    report->ShowPreview(&host, true);
    EXPECT_TRUE(report->renderer().records().rows.empty());
    report->ClosePreview(false);
    ASSERT_FALSE(errors.errors().empty()) << "the missing database is told";

    ASSERT_TRUE(QFile::rename(away, database));
    errors.clear();
    report->ShowPreview(&host, true);
    EXPECT_FALSE(report->renderer().records().rows.empty()) << "the database is back";
    EXPECT_TRUE(errors.errors().empty());
    report->ClosePreview(false);
}

// However the database went missing - before the report ever read it,
// after a good layout, at two layouts in a row - the next layout once the
// file is back reads its rows: the preview, a print and an export alike.
TEST_F(FrontEnd, ADatabaseBackIsReadByTheNextLayoutWhateverWentBefore)
{
    const QString database = dir.filePath("sample.sqlite");
    const QString away = dir.filePath("away.sqlite");
    QObject host;
    // The three ways a layout can happen; each closes what it opens, so the next case starts
    // without a preview.
    const struct {
        const char* name;
        std::function<void()> layout;
    } layouts[] = {
        {"preview", [&] { report->ShowPreview(&host, true); report->ClosePreview(false); }},
        {"print", [&] { report->PrintOut(0, false, 0, 1, false, 1); }},
        {"export", [&] { report->Export("PDF", dir.filePath("out.pdf"), "", false, 1, false); }},
    };
    // Per case: whether the fields are read first, how many good layouts come before, and how many
    // layouts run with the file away. E.g. the last one runs one good layout, then two with the
    // file moved, then one more once it is back.
    const struct {
        const char* name;
        bool fieldsBefore;
        int goodBefore;
        int missing;
    } orders[] = {
        {"missing at the first layout", false, 0, 1},
        {"missing at the first layout after the fields were read", true, 0, 1},
        {"missing after a good layout", false, 1, 1},
        {"missing at two layouts after a good one", false, 1, 2},
    };
    for (const auto& kind : layouts) {
        for (const auto& order : orders) {
            SCOPED_TRACE(std::string(kind.name) + ", " + order.name);
            // Done for every case, so each starts with a source not read yet; the file is always
            // put back at the end of the previous case.
            report->SetProperty("Connection", report->GetProperty("Connection")); // not read yet
            if (order.fieldsBefore)
                ASSERT_FALSE(report->GetProperty("Fields").toString().isEmpty());
            for (int i = 0; i < order.goodBefore; ++i) {
                kind.layout();
                ASSERT_FALSE(report->renderer().records().rows.empty());
            }
            ASSERT_TRUE(QFile::rename(database, away));
            for (int i = 0; i < order.missing; ++i)
                kind.layout();
            ASSERT_TRUE(QFile::rename(away, database));
            errors.clear();
            kind.layout();
            EXPECT_FALSE(report->renderer().records().rows.empty()) << "the database is back";
            EXPECT_TRUE(errors.errors().empty());
        }
    }
}

// PrintOut(2, true, 0, 3, false, 1) reaches the printer as fromPage 2, toPage 0, three copies
// without collating, and a dialog; the sample report lays out to two pages, which the job and the
// renderer both show.
TEST_F(FrontEnd, PrintOutHandsThePrinterAJobOfTheReportsSettings)
{
    report->SetProperty("PrinterName", "Office");
    report->SetProperty("Duplex", 2);
    ASSERT_TRUE(report->PrintOut(2, true, 0, 3, false, 1));
    EXPECT_EQ(ui.printed.printerName, "Office");
    EXPECT_EQ(ui.printed.duplex, 2);
    EXPECT_EQ(ui.printed.documentName, report->GetProperty("Name").toString());
    EXPECT_EQ(ui.printed.copies, 3);
    EXPECT_FALSE(ui.printed.collate);
    EXPECT_EQ(ui.printed.fromPage, 2);
    EXPECT_EQ(ui.printed.toPage, 0);
    EXPECT_EQ(ui.printed.pageCount, 2);
    EXPECT_EQ(ui.printedPages, 2);
    EXPECT_TRUE(ui.printed.showDialog);
    EXPECT_TRUE(errors.errors().empty());

    // Mode 2 prints the preview's page; below one copy is one.
    report->SetProperty("PreviewPage", 2);
    // With PreviewPage 2, mode 2 prints from page 2 to page 2 whatever the first argument says;
    // zero copies become one, and no dialog is asked for.
    ASSERT_TRUE(report->PrintOut(0, false, 0, 0, true, 2));
    EXPECT_EQ(ui.printed.fromPage, 2);
    EXPECT_EQ(ui.printed.toPage, 2);
    EXPECT_EQ(ui.printed.copies, 1);
    EXPECT_FALSE(ui.printed.showDialog);

    // A cancelled dialog is no error; a failed print is one.
    ui.printResult = ReportFrontEnd::PrintResult::Cancelled;
    EXPECT_FALSE(report->PrintOut(0, true, 0, 1, true, 1));
    EXPECT_TRUE(errors.errors().empty());
    ui.printResult = ReportFrontEnd::PrintResult::Failed;
    ui.printError = "The printer is out of paper.";
    EXPECT_FALSE(report->PrintOut(0, true, 0, 1, true, 1));
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors().front(), std::make_pair(qint32(errOutputFailed), QString("The printer is out of paper.")));
}

// What the pages of a print or an export lack (a picture file that is
// gone, a sub-report that cannot be opened) is told after the user confirmed
// the dialog, as one warning for the pictures; a dialog cancelled tells
// nothing of an output that never happened.
TEST_F(FrontEnd, WhatThePagesLackIsToldAfterTheDialogIsConfirmed)
{
    // A directory of its own, in which gone.png is never created, so the picture control always
    // lacks its file.
    QTemporaryDir dir;
    addControl(*report.report, SectionDetail, ControlTypeSubReport, "Missing", {0, 0, 3000, 300}, {{"SourceObject", "missing.tlp"}});
    addControl(*report.report, SectionDetail, ControlTypeImage, "BildA", {3000, 0, 600, 300},
               {{"PictureType", 1}, {"Picture", dir.filePath("gone.png")}});
    std::vector<std::pair<qint32, QString>> toldAtDialog;
    bool dialogShown = false;
    // A snapshot of the errors at the moment the dialog shows; it must be empty, because the lacks
    // are to be told only after confirming.
    ui.atDialog = [&] {
        dialogShown = true;
        toldAtDialog = errors.errors();
    };
    ui.exportName = dir.filePath("out.pdf");
    const struct {
        const char* what;
        std::function<bool()> output;
        bool confirmed;
    } cases[] = {
        {"print cancelled", [&] {
             ui.printResult = ReportFrontEnd::PrintResult::Cancelled;
             return report->PrintOut(0, true, 0, 1, true, 1);
         }, false},
        {"print confirmed", [&] {
             ui.printResult = ReportFrontEnd::PrintResult::Printed;
             return report->PrintOut(0, true, 0, 1, true, 1);
         }, true},
        {"export cancelled", [&] {
             // An empty name makes the front end's export dialog cancel.
             ui.exportName.clear();
             return report->Export("PDF", QString(), QString(), true, 1, false, 0, true, true);
         }, false},
        {"export confirmed", [&] {
             ui.exportName = dir.filePath("out.pdf");
             return report->Export("PDF", QString(), QString(), true, 1, false, 0, true, true);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report->SetProperty("NeedRefresh", true);
        errors.clear();
        dialogShown = false;
        toldAtDialog.clear();
        // Each case resets the errors and the snapshot, so what is counted belongs to this output
        // alone.
        EXPECT_EQ(c.output(), c.confirmed);
        // Work posted to the event loop, if any, runs before the errors are counted.
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialogShown);
        // gtest builds the message only when the check fails, so front() is read only when the
        // list is not empty.
        EXPECT_TRUE(toldAtDialog.empty()) << toldAtDialog.front().second.toStdString();
        // A cancelled output must tell nothing at all, not even after the dialog.
        if (!c.confirmed) {
            EXPECT_TRUE(errors.errors().empty()) << errors.errors().front().second.toStdString();
            continue;
        }
        int pictures = 0;
        int subReports = 0;
        // Exactly one picture warning and one error naming the missing sub-report, not one per
        // page or per control.
        for (const auto& [number, text] : errors.errors()) {
            pictures += number == errPicturesNotShown ? 1 : 0;
            subReports += text.contains("missing.tlp") ? 1 : 0;
        }
        EXPECT_EQ(pictures, 1);
        EXPECT_EQ(subReports, 1);
    }
}

// Every picture a layout or an output cannot show is named in one warning
// for that run, not in a warning each: a picture file that is gone and one
// that holds no picture, on an image and on an object frame.
TEST_F(FrontEnd, ThePicturesARunCannotShowAreOneWarning)
{
    QTemporaryDir dir;
    // A file that exists but holds plain text, so it cannot be read as a picture.
    QFile corrupt(dir.filePath("pic2.png"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("no picture at all");
    corrupt.close();
    addControl(*report.report, SectionDetail, ControlTypeImage, "BildA", {3000, 0, 600, 300},
               {{"PictureType", 1}, {"Picture", dir.filePath("gone.png")}});
    addControl(*report.report, SectionDetail, ControlTypeObjectFrame, "RahmenB", {4000, 0, 600, 300},
               {{"SourceDocument", dir.filePath("pic2.png")}});
    ui.exportName = dir.filePath("out.pdf");
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"layout", [&] { report->renderer(true); }},
        {"print", [&] { EXPECT_TRUE(report->PrintOut(0, false, 0, 1, true, 1)); }},
        {"export", [&] { EXPECT_TRUE(report->Export("PDF", dir.filePath("out.pdf"), QString(), false, 1, false, 0, true, true)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report->SetProperty("NeedRefresh", true);
        errors.clear();
        c.run();
        QCoreApplication::processEvents();
        std::vector<QString> pictures;
        for (const auto& [number, text] : errors.errors()) {
            if (number == errPicturesNotShown)
                pictures.push_back(text);
        }
        // Both controls and the missing file's name must appear in that one warning.
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_TRUE(pictures.front().contains("BildA") && pictures.front().contains("gone.png")) << pictures.front().toStdString();
        EXPECT_TRUE(pictures.front().contains("RahmenB")) << pictures.front().toStdString();
    }
}

TEST_F(FrontEnd, PageSetupStartsFromTheReportsPageAndKeepsTheChoice)
{
    bool ok = true;
    // The default front end has no chosen layout, so this setup is cancelled.
    report->PageSetup(ok);
    EXPECT_FALSE(ok) << "cancelled";
    EXPECT_EQ(ui.shownLayout.orientation(), QPageLayout::Portrait);
    // The report's left margin of 1134 is in twentieths of a point, so the dialog is offered 56.7
    // points.
    EXPECT_NEAR(ui.shownLayout.margins(QPageLayout::Point).left(), 1134 / 20.0, 0.1);
    EXPECT_EQ(ui.shownLayout.pageSize().id(), QPageSize::A4);
    // A cancelled setup leaves the report unchanged.
    EXPECT_FALSE(report->Changed());

    // Margins of 18 and 36 points come back as 360 and 720, twenty times the points, as the checks
    // below show.
    ui.chosenLayout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(18, 36, 18, 36), QPageLayout::Point);
    report->PageSetup(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(report->GetProperty("PageOrientation").toInt(), 2);
    EXPECT_EQ(report->GetProperty("PageSize").toInt(), 11);
    EXPECT_EQ(report->GetProperty("LeftMargin").toInt(), 360);
    EXPECT_EQ(report->GetProperty("TopMargin").toInt(), 720);
    EXPECT_TRUE(report->Changed());
}

// A hook a test installs comes before the front end's dialog, and an empty
// hook gives the front end's dialog back.
TEST_F(FrontEnd, DialogHooksComeBeforeTheFrontEnd)
{
    const QString database = QDir(dir.path()).filePath("sample.sqlite");
    ui.connection = ConnectionChoice{database, "customers"};
    // A connect hook that answers with no choice cancels before the front end is asked at all.
    Report::setConnectDialogProvider([](Report&) { return std::nullopt; });
    bool connected = true;
    report->Connect(true, connected);
    EXPECT_FALSE(connected);
    EXPECT_FALSE(ui.calls.contains("chooseConnection"));
    // An empty hook hands the dialog back to the front end, whose choice sets the record source.
    Report::setConnectDialogProvider({});
    report->Connect(true, connected);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(ui.calls.contains("chooseConnection"));
    EXPECT_EQ(report->GetProperty("RecordSource").toString(), "customers");

    ui.exportName = dir.filePath("chosen.pdf");
    // The export hook's file name wins over the front end's, and the front end's dialog is never
    // shown.
    Report::setExportDialogProvider([&](Report&, const QString&) { return dir.filePath("hooked.pdf"); });
    ASSERT_TRUE(report->Export("PDF", "", "", true, 1, false));
    EXPECT_TRUE(QFile::exists(dir.filePath("hooked.pdf")));
    EXPECT_FALSE(ui.calls.contains("chooseExport"));
    // Clearing with nullptr works as the empty hook above does; the front end's name is used
    // again.
    Report::setExportDialogProvider(nullptr);
    ASSERT_TRUE(report->Export("PDF", "", "", true, 1, false));
    EXPECT_TRUE(ui.calls.contains("chooseExport"));
    EXPECT_TRUE(QFile::exists(dir.filePath("chosen.pdf")));
}

// Bins come from the front end for the report's printer unless a name is given; out-of-range
// indexes such as 2 and -1 give an empty name.
TEST_F(FrontEnd, PaperBinsAreTheFrontEndsForTheReportsPrinter)
{
    report->SetProperty("PrinterName", "Office");
    EXPECT_EQ(report->PaperBins(), QStringList({"Upper Office", "Lower Office"}));
    EXPECT_EQ(report->PaperBins("Hall"), QStringList({"Upper Hall", "Lower Hall"}));
    EXPECT_EQ(report->PaperBinName(1), "Lower Office");
    EXPECT_EQ(report->PaperBinName(2), "");
    EXPECT_EQ(report->PaperBinName(-1), "");
    // Every call asks anew, PaperBinName included, so five calls make five requests and nothing is
    // cached.
    EXPECT_EQ(ui.binsAskedFor, QStringList({"Office", "Hall", "Office", "Office", "Office"}));

    // A provider replaces the front end's answer while set; the empty one gives the front end
    // back.
    Report::setPaperBinProvider([](const QString&) { return QStringList{"Only"}; });
    EXPECT_EQ(report->PaperBins(), QStringList({"Only"}));
    Report::setPaperBinProvider({});
    EXPECT_EQ(report->PaperBinName(0), "Upper Office");
}

// Not a fixture test, so it installs the front end itself and removes it at the end; the engine is
// one shared instance.
TEST(FrontEndMessages, AnUnhandledErrorGoesToTheHookElseTheFrontEnd)
{
    RecordingFrontEnd ui;
    ReportEngine::setFrontEnd(&ui);
    ReportEngine* engine = ReportEngine::instance();
    // Error messages are switched on, so an unhandled error reaches the front end as a message
    // number.
    engine->SetSetting("ShowErrorMessages", true);
    EXPECT_EQ(engine->OpenReport("/no/such/file.tlp"), nullptr);
    EXPECT_EQ(ui.messages, std::vector<qint32>({errFileNotFound}));

    std::vector<qint32> hooked;
    // With a hook set, the same error goes only to the hook: the front end still holds its one
    // earlier message.
    ReportEngine::setMessageHook([&](qint32 number, const QString&) { hooked.push_back(number); });
    EXPECT_EQ(engine->OpenReport("/no/such/file.tlp"), nullptr);
    ReportEngine::setMessageHook({});
    EXPECT_EQ(hooked, std::vector<qint32>({errFileNotFound}));
    EXPECT_EQ(ui.messages.size(), 1u);

    // Restores the shared engine for the tests that follow.
    engine->SetSetting("ShowErrorMessages", false);
    ReportEngine::setFrontEnd(nullptr);
}

// The front end hears the progress of work that lasts, not of every short
// layout, and is told once when the work has ended.
class FrontEndProgress : public LongReportTest {
protected:
    void SetUp() override
    {
        LongReportTest::SetUp();
        ReportEngine::setFrontEnd(&ui);
    }
    void TearDown() override { ReportEngine::setFrontEnd(nullptr); }
    RecordingFrontEnd ui;
};

// The front end cancels at its first progress report, so the export fails with one errCancelled
// and leaves no file.
TEST_F(FrontEndProgress, ShowsAfterTheDelayAndMayCancel)
{
    ui.cancelProgress = true;
    ScopedReport longer(longerReport(40000));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(longer->Export("PDF", dir.filePath("out.pdf"), "", false));
    ASSERT_FALSE(ui.progressHeard.empty());
    // No progress was heard before the delay had passed, so the clock shows at least that delay.
    EXPECT_GE(clock.elapsed(), Report::ProgressDelayMs);
    EXPECT_EQ(ui.progressEnded, 1);
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_EQ(failures().front().first, errCancelled);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));

    // A short layout shows nothing.
    ui.progressHeard.clear();
    // A new report's layout ends before the delay, so no progress is heard, and the end count
    // stays at one from the export.
    Report* small = ReportEngine::instance()->OpenReport();
    ScopedReport closing(small);
    small->renderer(true);
    EXPECT_TRUE(ui.progressHeard.empty());
    EXPECT_EQ(ui.progressEnded, 1);
}

// Without a front end the engine runs unattended: a dialog counts as
// cancelled, no preview shows, no printer and no paper bin is known.
using Unattended = SampleReportTest;

// With no front end installed, every dialog counts as cancelled, and nothing of the report
// changes.
TEST_F(Unattended, NothingWaitsOnAUser)
{
    ASSERT_EQ(ReportEngine::frontEnd(), nullptr);
    const QString connection = report->GetProperty("Connection").toString();
    bool connected = true;
    report->Connect(true, connected);
    EXPECT_FALSE(connected);
    EXPECT_EQ(report->GetProperty("Connection").toString(), connection);
    EXPECT_FALSE(report->Export("PDF", "", "", true, 1, false));
    bool ok = true;
    report->PageSetup(ok);
    EXPECT_FALSE(ok);
    QObject host;
    report->ShowPreview(&host, true);
    EXPECT_FALSE(report->PreviewVisible());
    EXPECT_TRUE(report->PaperBins().isEmpty());
    EXPECT_EQ(report->PaperBinName(0), "");
    EXPECT_TRUE(errors.errors().empty()) << "cancelled dialogs are no errors";

    // A print is the one request that fails without a front end, with an error saying there is no
    // printer.
    EXPECT_FALSE(report->PrintOut(0, false, 0, 1, true, 1));
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors().front().first, errOutputFailed);
    EXPECT_TRUE(errors.errors().front().second.contains("no printer")) << errors.errors().front().second.toStdString();

    // What needs no user works as ever.
    EXPECT_TRUE(report->Export("PDF", dir.filePath("out.pdf"), "", false, 1, false));
}

namespace {

// A read of records that lasts shows the busy pointer through the front end
// until it ends, however it ends; a short read shows none.
class FrontEndBusy : public ::testing::Test {
protected:
    // A copy of the sample database in a temporary directory, so a case can close it without
    // touching the shared file.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(examplesDir() + "/sample.sqlite", database()));
        open();
        ReportEngine::setFrontEnd(&ui);
    }
    void TearDown() override { ReportEngine::setFrontEnd(nullptr); }
    QString database() const { return dir.filePath("sample.sqlite"); }
    // The ASSERT returns only from this helper, so callers go on after a failed open.
    void open()
    {
        QString error;
        ASSERT_TRUE(data.open(database(), error)) << error.toStdString();
    }
    // Runs statement under a Read whose stop answers `stop`; whether it
    // gave its first record.
    bool read(const QString& statement, const std::function<bool()>& stop)
    {
        const ReportData::Read reading(data, stop);
        QSqlQuery query(QSqlDatabase::database(data.connectionName(), false));
        return query.exec(statement) && query.next();
    }

    QTemporaryDir dir;
    ReportData data;
    RecordingFrontEnd ui;
};

// Counts to a number large enough for many polls after the delay.
constexpr const char* CountingStatement =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) SELECT count(*) FROM n";

TEST_F(FrontEndBusy, ALastingReadIsBusyUntilItEnds)
{
    const testsupport::Deadline deadline(60, "reads that last");
    enum class End { Succeeds, IsStopped, LosesItsConnection };
    const struct {
        const char* name;
        const char* statement;
        End end;
    } cases[] = {
        {"a statement that ends after the delay", CountingStatement, End::Succeeds},
        {"an endless statement that is stopped", EndlessStatement, End::IsStopped},
        {"an endless statement whose connection closes", EndlessStatement, End::LosesItsConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.busy.clear();
        if (!data.isOpen())
            open();
        QElapsedTimer clock;
        clock.start();
        std::vector<bool> busyWhileReading;
        // The poll returns whether to stop the statement; each call takes a copy of the busy calls
        // heard so far.
        const bool gotRecords = read(QString::fromUtf8(c.statement), [&] {
            if (c.end == End::Succeeds) {
                // The statement itself ends; its first poll outlasts the delay.
                while (clock.elapsed() < ReportData::BusyPointerDelayMs + ReportData::PollIntervalMs) {
                }
                busyWhileReading = ui.busy;
                return false;
            }
            // The endless cases wait for the busy pointer, then stop the statement or close its
            // connection from inside the poll.
            if (ui.busy.empty())
                return false;
            busyWhileReading = ui.busy;
            if (c.end == End::LosesItsConnection)
                data.close();
            return c.end == End::IsStopped;
        });
        EXPECT_EQ(gotRecords, c.end == End::Succeeds);
        EXPECT_EQ(busyWhileReading, std::vector<bool>({true})) << "shown once while the statement runs";
        // However it ends, the pointer was turned on once and off once.
        EXPECT_EQ(ui.busy, std::vector<bool>({true, false}));
    }
    // The last case closed the connection, and nothing reopens it after the loop.
    EXPECT_FALSE(data.isOpen()) << "closed once its read ended";
}

TEST_F(FrontEndBusy, AShortReadShowsNone)
{
    // The read ends before the delay, so the front end is never told busy.
    EXPECT_TRUE(read("SELECT 1", [] { return false; }));
    EXPECT_TRUE(ui.busy.empty());
}

// Without a front end nothing shows the busy pointer: the engine sets none
// itself.
TEST_F(FrontEndBusy, UnattendedReadsShowNoBusyPointer)
{
    const testsupport::Deadline deadline(60, "an unattended endless read");
    // Removing the front end here means the busy pointer could only come from the engine setting
    // one itself.
    ReportEngine::setFrontEnd(nullptr);
    QElapsedTimer clock;
    clock.start();
    bool pointerSeen = false;
    // Polls until three poll intervals past the delay, long enough that a front end would have
    // been told busy; overrideCursor returns null while no cursor is set.
    EXPECT_FALSE(read(QString::fromUtf8(EndlessStatement), [&] {
        pointerSeen = pointerSeen || QGuiApplication::overrideCursor();
        return clock.elapsed() > ReportData::BusyPointerDelayMs + 3 * ReportData::PollIntervalMs;
    }));
    EXPECT_FALSE(pointerSeen);
    EXPECT_TRUE(ui.busy.empty());
}

} // namespace
