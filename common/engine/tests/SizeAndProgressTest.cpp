// Positions and sizes beyond 22 inches are read as 22 inches, so an absurd
// band height gives a few pages, not hundreds of thousands. Long layouts and
// outputs tell their progress; the handler (by default the front end's
// progress window, ui/tests/ProgressWindowTest.cpp) may cancel them, and a
// cancelled run is an error that leaves no file.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/LongText.h"
#include "common/engine/ReportExpressionFunctions.h"
#include "common/engine/ReportGroupOrder.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace engine;
using namespace enginetest;

namespace {

QString oneBandReport(const QString& height, const QString& left, const QString& top, const QString& width, const QString& controlHeight)
{
    return QStringLiteral(R"(<report name="Big"><section sectiontype="12" height="%1"/>)"
                          R"(<control name="C" sectiontype="12" controltype="100" caption="x" left="%2" top="%3" width="%4" height="%5"/></report>)")
        .arg(height, left, top, width, controlHeight);
}

Report* openText(const QString& path, const QString& text)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    return ReportEngine::instance()->OpenReport(path);
}

TEST(SizeLimits, PositionsAndSizesBeyondTwentyTwoInchesAreReadAsTheLimit)
{
    ASSERT_EQ(MaxTwips, 31680);
    const struct {
        const char* stored;
        qint32 read;
    } cases[] = {
        {"1000", 1000},      {"0", 0},           {"31680", 31680},      {"31681", 31680},  {"2147483647", 31680},
        {"4294967295", 31680}, {"99999999999", 31680}, {"1e9", 31680}, {"-5", 0},          {"-2147483648", 0},
        {"True", 0}, // a Boolean text converts to -1 and is bound like any number
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString value = QString::fromLatin1(c.stored);
        // Each of the five in turn; the others stay reasonable.
        for (int which = 0; which < 5; ++which) {
            QString values[5] = {"500", "100", "100", "1000", "285"};
            values[which] = value;
            ScopedReport report(openText(dir.filePath("big.tlp"), oneBandReport(values[0], values[1], values[2], values[3], values[4])));
            ASSERT_TRUE(report);
            const ReportControl* control = report->Controls()->Item("C");
            const qint32 read[5] = {report->Sections()->Item(SectionDetail)->GetProperty("Height").toInt(),
                                    control->GetProperty("Left").toInt(), control->GetProperty("Top").toInt(),
                                    control->GetProperty("Width").toInt(), control->GetProperty("Height").toInt()};
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(read[i], i == which ? c.read : values[i].toInt()) << "property " << i << " with " << which << " changed";
        }
    }
    // A write beyond the limit is read back as the limit, too.
    ScopedReport report(ReportEngine::instance()->OpenReport());
    ReportControl* label = report->AddControl(SectionDetail, ControlTypeLabel);
    ASSERT_TRUE(label->SetProperty("Top", 2147483647.0));
    EXPECT_EQ(label->GetProperty("Top").toInt(), MaxTwips);
    ASSERT_TRUE(report->Sections()->Item(SectionDetail)->SetProperty("Height", false, 1e12));
    EXPECT_EQ(report->Sections()->Item(SectionDetail)->GetProperty("Height").toInt(), MaxTwips);
}

TEST(SizeLimits, AnAbsurdBandHeightGivesAFewPages)
{
    QTemporaryDir dir;
    ScopedReport report(openText(dir.filePath("tall.tlp"), oneBandReport("2147483647", "0", "0", "1000", "285")));
    ASSERT_TRUE(report);
    ReportRenderer& renderer = report->renderer(true);
    // 22 inches on A4 with 2 cm margins: three pages.
    EXPECT_EQ(renderer.pageCount(), 3);
    ASSERT_TRUE(report->Save(dir.filePath("saved.tlp")));
    EXPECT_TRUE(testsupport::readFile(dir.filePath("saved.tlp")).contains(R"(height="31680")"));
}

class Progress : public LongReportTest {
protected:
    void TearDown() override { Report::setRenderProgressHandler(nullptr); }
};

TEST_F(Progress, TheHandlerHearsTheLayoutAndMayCancelIt)
{
    ReportRenderer renderer(*report.report);
    std::vector<int> heard;
    renderer.setProgressHandler([&](RenderProgress& progress) {
        EXPECT_EQ(progress.stage, RenderProgress::Stage::Layout);
        heard.push_back(progress.pages);
        progress.cancel = progress.pages >= 40;
    });
    QString error;
    EXPECT_FALSE(renderer.layout(error));
    EXPECT_TRUE(renderer.cancelled());
    EXPECT_TRUE(error.contains("cancelled")) << error.toStdString();
    EXPECT_EQ(renderer.pageCount(), 0);
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    // A band taller than a page counts its pages at once: the layout stops
    // at the first count at or past the one the cancel came at.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_GE(heard.back(), 40) << "the layout stops when it is told";
    EXPECT_LE(heard.back(), 42) << "the layout stops when it is told";
    EXPECT_LT(heard[heard.size() - 2], 40) << "the layout stops when it is told";

    // Without a cancel the same layout completes.
    renderer.setProgressHandler([](RenderProgress&) {});
    ASSERT_TRUE(renderer.layout(error)) << error.toStdString();
    EXPECT_FALSE(renderer.cancelled());
    EXPECT_GT(renderer.pageCount(), 4000);
}

// The page counts a layout tells its handler, in the order told.
std::vector<int> pagesToldWhileLaidOut(ReportRenderer& renderer)
{
    std::vector<int> heard;
    renderer.setProgressHandler([&](RenderProgress& progress) {
        if (progress.records < 0)
            heard.push_back(progress.pages);
    });
    QString error;
    EXPECT_TRUE(renderer.layout(error)) << error.toStdString();
    renderer.setProgressHandler({});
    return heard;
}

// The count of pages told while the report is laid out grows with the
// bands measured, not only once the pages are placed: a long layout does
// not say "0 pages" for most of its run. The count never goes back and
// never passes the pages the layout comes to.
TEST_F(Progress, ThePagesCountGrowsWhileTheBandsAreMeasured)
{
    ReportRenderer renderer(*report.report);
    const std::vector<int> heard = pagesToldWhileLaidOut(renderer);
    const int pages = renderer.pageCount();
    ASSERT_GT(pages, 4000);
    ASSERT_GT(heard.size(), size_t(pages));
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_LE(heard.back(), pages);
    // Half way through the calls, a good part of the pages are told.
    EXPECT_GE(heard[heard.size() / 2], pages / 4) << heard.size() << " calls";
}

// A record of one short line is less work than a word to the handler: a
// layout of such records tells each page count as it is reached and asks
// the handler now and then between, not at every record and band. Counted,
// so a busy machine changes nothing of it.
TEST(LayoutProgress, ShortRecordsAskTheHandlerAtEachPageNotAtEachRecord)
{
    constexpr int Records = 3000;
    QTemporaryDir dir;
    ScopedReport report(salesReport(makeSalesDatabase(dir.filePath("short.sqlite"), Records)));
    ReportRenderer renderer(*report.report);
    const std::vector<int> heard = pagesToldWhileLaidOut(renderer);
    const int pages = renderer.pageCount();
    ASSERT_GT(pages, 40);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    for (int told = 1; told < pages; ++told)
        EXPECT_TRUE(std::binary_search(heard.begin(), heard.end(), told)) << "the count " << told << " was never told";
    // Each record is grouped, measured and placed: asked at each of those
    // steps, the handler would hear some four times a record.
    EXPECT_LT(heard.size(), size_t(Records / 2)) << pages << " pages";
}

TEST_F(Progress, ACancelledLayoutOrOutputIsAnErrorAndWritesNothing)
{
    const struct {
        const char* name;
        RenderProgress::Stage stage; // cancelled at the 20th page of it
        const char* format;
    } cases[] = {
        {"layout, PDF", RenderProgress::Stage::Layout, "PDF"},
        {"output, PDF", RenderProgress::Stage::Output, "PDF"},
        {"output, PNG", RenderProgress::Stage::Output, "PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        int outputTotal = 0;
        Report::setRenderProgressHandler([&](Report& r, RenderProgress& progress) {
            EXPECT_EQ(&r, report.report);
            if (progress.stage == RenderProgress::Stage::Output)
                outputTotal = progress.total;
            progress.cancel = progress.stage == c.stage && progress.pages >= 20;
        });
        const QString target = dir.filePath(QStringLiteral("out.") + QString::fromLatin1(c.format).toLower());
        EXPECT_FALSE(report->Export(c.format, target, "Resolution=36", false));
        const auto told = failures();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().first, errCancelled);
        EXPECT_TRUE(told.front().second.contains("cancelled")) << told.front().second.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList({"out*", ".out*"}, QDir::Files | QDir::Hidden), QStringList()) << "no file, no part of one";
        if (c.stage == RenderProgress::Stage::Output) {
            EXPECT_GT(outputTotal, 4000);
        }
    }
    // A layout cancelled for the preview leaves no pages.
    errors.clear();
    Report::setRenderProgressHandler([](Report&, RenderProgress& progress) { progress.cancel = true; });
    EXPECT_EQ(report->renderer(true).pageCount(), 0);
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_EQ(failures().front().first, errCancelled);
}

// The progress window lets events through: one of them may close the
// report. The run stops, and the report goes once the run has ended.
TEST_F(Progress, AReportClosedDuringItsRunGoesWhenTheRunEnds)
{
    QPointer<Report> closed = report.report;
    int heardAfterClose = 0;
    bool closeCalled = false;
    Report::setRenderProgressHandler([&](Report& r, RenderProgress&) {
        if (closeCalled) {
            ++heardAfterClose;
            return;
        }
        closeCalled = true;
        ReportEngine::instance()->CloseReport(&r);
        EXPECT_FALSE(ReportEngine::instance()->Reports().Item(r.ReportID())) << "no longer listed";
    });
    EXPECT_FALSE(report->Export("PDF", dir.filePath("out.pdf"), "", false));
    ASSERT_FALSE(closed.isNull()) << "still there while its export unwinds";
    EXPECT_LE(heardAfterClose, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "gone once the run ended";
    report.report = nullptr;
}

} // namespace

namespace {

// A report whose values are all worked out while its pages are drawn (no
// band grows, so the layout works out none): each detail sums over every
// record, once directly and once through a control that itself sums, and
// in many sums that read the page, which each page works out anew (a sum
// without the page is worked out once for all the records it covers).
constexpr int DrawHeavyRows = 700;
constexpr int DrawHeavySumsByPage = 200;

Report* drawHeavyReport(const QString& database)
{
    Report* r = ReportEngine::instance()->OpenReport();
    r->SetProperty("Connection", database);
    r->SetProperty("RecordSource", "sales");
    setSection(*r, SectionDetail, {{"Height", 300}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "Inner", {0, 0, 2000, 285}, {{"ValueSource", "=Sum([amount])"}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "Outer", {2000, 0, 3000, 285}, {{"ValueSource", "=Sum([Inner])"}});
    for (int i = 0; i < DrawHeavySumsByPage; ++i)
        addControl(*r, SectionDetail, ControlTypeTextBox, QStringLiteral("ByPage%1").arg(i), {5000 + i * 27, 0, 25, 285},
                   {{"ValueSource", QStringLiteral("=Sum([amount] * [Page] + %1)").arg(i)}});
    return r;
}

// The text the control shows first on the page.
QString shownBy(const ReportPage& page, const char* control)
{
    for (const DrawItem& item : page.items) {
        if (item.kind == DrawItem::Kind::Text && item.control && item.control->name() == QLatin1String(control))
            return item.text;
    }
    return QString();
}

struct CancelledRun {
    qint64 cancelledAt = -1; // thread CPU ms at the cancel; -1 when the handler never cancelled
    qint64 afterCancel = 0;  // thread CPU ms from the cancel to the end of the run
    int heardAfterCancel = 0;
};

// Runs an export of the report to `target` (format given) or the preview's
// layout (format null) with a handler that cancels at its first call while
// a page is drawn or painted. An export lays out and draws page 1 as the
// preview does, then the output asks before each page: a further call for
// page `outputPage` comes while it is drawn or painted. For the preview, a
// call beyond those a layout alone makes once it has all its pages comes
// while the first page is drawn.
CancelledRun cancelWhileAPageIsMade(Report& report, const char* format, const QString& target, int outputPage)
{
    int layoutCallsAtLastPage = 0;
    int pages = 0;
    if (!format) {
        ReportRenderer bare(report);
        QString error;
        EXPECT_TRUE(bare.layout(error)) << error.toStdString();
        pages = bare.pageCount();
        bare.setProgressHandler([&](RenderProgress& p) { layoutCallsAtLastPage += p.records < 0 && p.pages == pages; });
        EXPECT_TRUE(bare.layout(error)) << error.toStdString();
    }
    CancelledRun run;
    int calls = 0;
    Report::setRenderProgressHandler([&](Report&, RenderProgress& p) {
        if (run.cancelledAt >= 0) {
            ++run.heardAfterCancel;
            p.cancel = true;
            return;
        }
        const bool making = format ? p.stage == RenderProgress::Stage::Output && p.pages == outputPage - 1 && ++calls > 1
                                   : p.records < 0 && p.pages == pages && ++calls > layoutCallsAtLastPage;
        if (making) {
            run.cancelledAt = testsupport::threadCpuMilliseconds();
            p.cancel = true;
        }
    });
    if (format) {
        EXPECT_FALSE(report.Export(format, target, "Resolution=36", false));
    } else {
        EXPECT_EQ(report.renderer(true).pageCount(), 0) << "a cancelled preview has no pages";
    }
    run.afterCancel = testsupport::threadCpuMilliseconds() - run.cancelledAt;
    Report::setRenderProgressHandler(nullptr);
    return run;
}

const struct RunCase {
    const char* name;
    const char* format; // null: the preview's first page
} runCases[] = {{"PDF", "PDF"}, {"PNG", "PNG"}, {"preview", nullptr}};

// The handler hears a run while a page is drawn, and a cancel there ends the
// run at once, however long the page would take: an export while it draws a
// page, the preview while it draws the first one after the layout.
TEST(DrawingProgress, ACancelWhileAPageIsDrawnEndsTheRunAtOnce)
{
    QTemporaryDir dir;
    const QString database = makeSalesDatabase(dir.filePath("sums.sqlite"), DrawHeavyRows);
    // What the layout and the first page cost in full.
    qint64 fullPage = 0;
    {
        ScopedReport full(drawHeavyReport(database));
        const qint64 before = testsupport::threadCpuMilliseconds();
        ASSERT_GT(full->renderer(true).pageCount(), 3);
        fullPage = testsupport::threadCpuMilliseconds() - before;
    }
    std::cout << "[ info ] " << DrawHeavyRows << " records: layout and first page " << fullPage << " ms CPU\n";
    ASSERT_GT(fullPage, 100) << "the fixture no longer takes long to draw";

    for (const RunCase& c : runCases) {
        SCOPED_TRACE(c.name);
        ScopedReport report(drawHeavyReport(database));
        ErrorRecorder errors;
        errors.watch(report.report);
        const QString target = dir.filePath("out." + QString::fromLatin1(c.format ? c.format : "pdf").toLower());
        // Page 2 of an export: page 1 was drawn with the layout.
        const CancelledRun run = cancelWhileAPageIsMade(*report.report, c.format, target, 2);
        ASSERT_GE(run.cancelledAt, 0) << "the handler never heard of the page being drawn";
        std::cout << "[ info ] " << c.name << ": " << run.afterCancel << " ms CPU after the cancel\n";
        EXPECT_LT(run.afterCancel * 4, fullPage) << "the page went on being drawn after the cancel";
        EXPECT_EQ(run.heardAfterCancel, 0);
        EXPECT_EQ(QDir(dir.path()).entryList({"out*", ".out*"}, QDir::Files | QDir::Hidden), QStringList()) << "no file, no part of one";
        ASSERT_EQ(failuresOf(errors).size(), 1u);
        EXPECT_EQ(failuresOf(errors).front().first, errCancelled);
        EXPECT_EQ(errors.errors().size(), 1u) << "no expression errors from the cancel";

        // Nothing cut short is kept: the pages drawn afterwards show whole sums.
        ReportRenderer& after = report->renderer(!c.format);
        ASSERT_GT(after.pageCount(), 1);
        const QString whole = QString::number(DrawHeavyRows / 10 * 50 * DrawHeavyRows);
        EXPECT_EQ(shownBy(after.page(c.format ? 2 : 1), "Outer"), whole);
    }
}

} // namespace

namespace {

constexpr int ManyControls = 30000;

// A report of very many controls in its detail band: text boxes over a
// field and labels, spread over a band as tall as a band may be.
QString manyControlsReport(const QString& folder, const QString& database, int controls)
{
    QString xml = QStringLiteral(R"(<report name="Many" connection="%1" recordsource="sales"><section sectiontype="12" height="31680"/>)")
                      .arg(database);
    xml.reserve(controls * 140);
    for (int i = 0; i < controls; ++i) {
        const bool box = i % 2 == 0;
        xml += QStringLiteral(R"(<control name="C%1" sectiontype="12" controltype="%2" %3 left="%4" top="%5" width="600" height="200"/>)")
                   .arg(i)
                   .arg(box ? ControlTypeTextBox : ControlTypeLabel)
                   .arg(box ? QStringLiteral(R"(valuesource="=[amount] + %1")").arg(i) : QStringLiteral(R"(caption="L%1")").arg(i))
                   .arg(i % 15 * 600)
                   .arg(i / 15 % 158 * 200);
    }
    xml += "</report>";
    const QString file = folder + "/many.tlp";
    EXPECT_TRUE(testsupport::writeFile(file, xml.toUtf8()));
    return file;
}


// A page of very many controls (labels and text boxes, no sums) takes long
// to draw and to paint by itself: a cancel there, too, ends the run at once.
TEST(DrawingProgress, ACancelWhileAPageOfVeryManyControlsIsMadeEndsTheRunAtOnce)
{
    QTemporaryDir dir;
    const QString database = makeSalesDatabase(dir.filePath("few.sqlite"), 1);
    const QString file = manyControlsReport(dir.path(), database, ManyControls);
    qint64 whole = 0;
    {
        ScopedReport full(ReportEngine::instance()->OpenReport(file));
        ASSERT_TRUE(full);
        const qint64 before = testsupport::threadCpuMilliseconds();
        ASSERT_TRUE(full->Export("PDF", dir.filePath("whole.pdf"), "Resolution=36", false));
        whole = testsupport::threadCpuMilliseconds() - before;
        ASSERT_EQ(full->renderer().pageCount(), 3);
    }
    std::cout << "[ info ] " << ManyControls << " controls: exported in " << whole << " ms CPU\n";
    for (const RunCase& c : runCases) {
        SCOPED_TRACE(c.name);
        ScopedReport report(ReportEngine::instance()->OpenReport(file));
        ASSERT_TRUE(report);
        ErrorRecorder errors;
        errors.watch(report.report);
        // Page 1 of an export was drawn with the layout: the output only paints it.
        const CancelledRun run = cancelWhileAPageIsMade(*report.report, c.format, dir.filePath("out.pdf"), 1);
        ASSERT_GE(run.cancelledAt, 0) << "the handler never heard of the page being made";
        std::cout << "[ info ] " << c.name << ": " << run.afterCancel << " ms CPU after the cancel\n";
        EXPECT_LT(run.afterCancel * 4, whole) << "the page went on being made after the cancel";
        EXPECT_EQ(run.heardAfterCancel, 0);
        ASSERT_EQ(failuresOf(errors).size(), 1u);
        EXPECT_EQ(failuresOf(errors).front().first, errCancelled);
    }
}

} // namespace

namespace {

// A detail band of `controls` controls of one type over the field "body".
QString bodyReport(const QString& folder, const QString& database, int type, int controls, bool canGrow,
                   const QString& more = QString(), const QString& source = QStringLiteral("body"))
{
    QString xml = QStringLiteral(R"(<report name="Body" connection="%1" recordsource="docs"><section sectiontype="12" height="%2"/>)")
                      .arg(database)
                      .arg(controls * 600);
    for (int i = 0; i < controls; ++i)
        xml += QStringLiteral(R"(<control name="B%1" sectiontype="12" controltype="%2" valuesource="%6" cangrow="%3" )"
                              R"(left="0" top="%4" width="6000" height="500" %5/>)")
                   .arg(i)
                   .arg(type)
                   .arg(canGrow ? 1 : 0)
                   .arg(i * 600)
                   .arg(more)
                   .arg(source);
    xml += "</report>";
    const QString file = folder + "/body.tlp";
    EXPECT_TRUE(testsupport::writeFile(file, xml.toUtf8()));
    return file;
}

// What a layout (with the first page drawn) hears while it works: how
// often the handler is called, and how often before the first page is laid
// out, while the one control is worked out. Counted, not timed, so a busy
// machine changes nothing of it.
struct Heard {
    qint64 whole = 0; // the thread's CPU time
    int calls = 0;
    int whileMeasured = 0;
    qint64 beforeCancel = -1; // CPU time to the call that cancelled
    qint64 afterCancel = -1;  // and from there to the end
    qint64 longestSilence = 0; // CPU time between two calls, at most
    bool laidOut = false;
    QStringList errors;
};

// Lays the report out; the handler cancels at its call `cancelAtCall`
// (counted from 1), never when it is 0.
Heard layOut(Report& report, int cancelAtCall = 0)
{
    Heard heard;
    ReportRenderer renderer(report);
    qint64 cancelledAt = -1;
    qint64 lastCall = testsupport::threadCpuMilliseconds();
    renderer.setProgressHandler([&](RenderProgress& p) {
        ++heard.calls;
        const qint64 now = testsupport::threadCpuMilliseconds();
        heard.longestSilence = std::max(heard.longestSilence, now - lastCall);
        lastCall = now;
        if (p.stage == RenderProgress::Stage::Layout && p.pages == 0 && p.records < 0)
            ++heard.whileMeasured;
        if (heard.calls == cancelAtCall)
            cancelledAt = testsupport::threadCpuMilliseconds();
        p.cancel = cancelAtCall > 0 && heard.calls >= cancelAtCall;
    });
    const qint64 start = testsupport::threadCpuMilliseconds();
    QString error;
    heard.laidOut = renderer.layout(error);
    // The first page is drawn as the preview draws it, within the run.
    if (heard.laidOut) {
        renderer.beginDrawRun(RenderProgress::Stage::Layout);
        renderer.page(1);
        heard.laidOut = !renderer.drawCancelled();
        renderer.endDrawRun();
    }
    const qint64 end = testsupport::threadCpuMilliseconds();
    heard.whole = end - start;
    heard.longestSilence = std::max(heard.longestSilence, end - lastCall);
    if (cancelledAt >= 0) {
        heard.beforeCancel = cancelledAt - start;
        heard.afterCancel = end - cancelledAt;
    }
    heard.errors = renderer.errors();
    return heard;
}

// Exports the report to PDF with every page in one go; how often the
// handler was called meanwhile.
struct Exported {
    bool done = false;
    int pages = 0;
    int calls = 0;
    qint64 cpu = 0;
};

Exported exportAll(Report& report, const QString& target)
{
    Exported exported;
    Report::setRenderProgressHandler([&](Report&, RenderProgress&) { ++exported.calls; });
    const qint64 before = testsupport::threadCpuMilliseconds();
    exported.done = report.Export("PDF", target, "", false, 1, false);
    exported.cpu = testsupport::threadCpuMilliseconds() - before;
    Report::setRenderProgressHandler(nullptr);
    exported.pages = report.renderer().pageCount();
    return exported;
}

// Checks what a layout of the one long control hears, that a cancel half
// way through the control ends it soon, and that an export of its pages
// works out each page's part only: the handler, asked between the pieces
// of the text, is asked a few times a page, not again for the whole text
// on every page.
void checkTheLongControl(Report& report, const QString& folder, int pieces)
{
    const Heard full = layOut(report);
    ASSERT_TRUE(full.laidOut);
    std::cout << "[ info ] " << full.whole << " ms CPU; the handler heard " << full.calls << " times, "
              << full.whileMeasured << " while the control was worked out\n";
    EXPECT_GE(full.whileMeasured, pieces) << "the handler was not heard while the control was worked out";

    const int cancelAt = full.whileMeasured / 2;
    const Heard cancelled = layOut(report, cancelAt);
    EXPECT_FALSE(cancelled.laidOut);
    ASSERT_GE(cancelled.afterCancel, 0);
    EXPECT_EQ(cancelled.calls, cancelAt) << "the handler was asked on after the cancel";
    std::cout << "[ info ] cancelled after " << cancelled.beforeCancel << " ms CPU, ended " << cancelled.afterCancel
              << " ms CPU later\n";
    // Half of the control was left when the cancel came: what ends the
    // layout takes a small part of what the first half took, in the same run.
    EXPECT_LT(cancelled.afterCancel * 4, cancelled.beforeCancel) << "the work went on after the cancel";

    // Measured again for each of its pages, the text would keep an export
    // of them busy for many minutes.
    if (::testing::Test::HasFailure())
        return;
    const Exported exported = exportAll(report, folder + "/whole.pdf");
    ASSERT_TRUE(exported.done);
    std::cout << "[ info ] " << exported.pages << " pages exported in " << exported.cpu << " ms CPU, the handler heard "
              << exported.calls << " times\n";
    EXPECT_GT(exported.pages, 20);
    // The export lays out once more and draws each page's part of the text:
    // the handler hears of the layout, then a few times a page. Worked out
    // whole again for each page, the text would ask it as often as the
    // layout does, on every page.
    EXPECT_LT(exported.calls, full.calls + 8 * exported.pages) << "each page worked out the whole text again";
    // Drawn whole on each page, the text would cost its pages' count times
    // the layout; the export takes one and a half to five times the layout,
    // as busy as the machine may be.
    EXPECT_LT(exported.cpu, 25 * full.whole) << "each page drew the whole text again";
}

// Long work inside one control: a can-grow rich text of very many
// paragraphs (rich text or plain) is read and measured a piece at a time,
// the handler hearing of it between the pieces, so a cancel takes effect
// soon; barcodes of huge data are refused before the barcode library works
// through them.
TEST(ControlProgress, WorkInsideOneControlHearsTheHandlerAndStopsOnCancel)
{
    // Some hundreds of pages: enough that a text worked out whole per page
    // or read unasked shows in the counts, few enough for a busy machine.
    constexpr int Paragraphs = 20000;
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    QString plain;
    for (int i = 0; i < Paragraphs; ++i) {
        rtf += QStringLiteral("Paragraph %1 of a long text\\par ").arg(i);
        plain += QStringLiteral("Paragraph %1 of a long text\n").arg(i);
    }
    rtf += QLatin1Char('}');
    const struct {
        const char* name;
        QString body;
    } cases[] = {{"rich text", rtf}, {"plain text", plain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::cout << "[ info ] " << c.name << " of " << Paragraphs << " paragraphs\n";
        QTemporaryDir dir;
        const QString file = bodyReport(dir.path(), enginetest::oneBodyDatabase(dir.filePath("body.sqlite"), c.body), ControlTypeRichText, 1, true);
        ScopedReport report(ReportEngine::instance()->OpenReport(file));
        ASSERT_TRUE(report);
        // The text is measured 256 paragraphs at a time.
        checkTheLongControl(*report.report, dir.path(), Paragraphs / 256);
    }
}

// One paragraph of very many format runs and not a single break, a word
// longer than a hundred lines: read, measured and painted a few hundred runs
// at a time, the handler hearing of it between them (counted: at least once
// for every 256 runs while it is measured), and a cancel halfway ends the
// run at once. Laid out whole, each of its lines looked through the rest of
// the word: minutes, without a word to the handler.
TEST(ControlProgress, AParagraphOfManyRunsHearsTheHandlerAndStopsOnCancel)
{
    constexpr int Runs = 25000;
    const QString rtf = QStringLiteral("{\\rtf1\\ansi ") + QStringLiteral("\\b x\\b0 y").repeated(Runs) + QLatin1Char('}');
    QTemporaryDir dir;
    const QString file = bodyReport(dir.path(), enginetest::oneBodyDatabase(dir.filePath("body.sqlite"), rtf), ControlTypeRichText, 1, true);
    ScopedReport report(ReportEngine::instance()->OpenReport(file));
    ASSERT_TRUE(report);
    const Heard full = layOut(*report.report);
    ASSERT_TRUE(full.laidOut);
    std::cout << "[ info ] " << Runs << " runs: " << full.whole << " ms CPU; the handler heard " << full.calls << " times, "
              << full.whileMeasured << " while the control was worked out, at most " << full.longestSilence << " ms CPU between two\n";
    EXPECT_GE(full.whileMeasured, Runs / 256) << "the paragraph was laid out without a word to the handler";
    const int cancelAt = full.whileMeasured / 2;
    const Heard cancelled = layOut(*report.report, cancelAt);
    EXPECT_FALSE(cancelled.laidOut);
    EXPECT_EQ(cancelled.calls, cancelAt) << "the handler was asked on after the cancel";

    // Its pages exported: the output hears the handler while the text is laid out.
    bool exported = false;
    const int calls = exportCountingCalls(*report.report, "PDF", dir.filePath("whole.pdf"), QString(), 0, exported);
    ASSERT_TRUE(exported);
    EXPECT_GE(calls, Runs / 256) << "the paragraph was painted without a word to the handler";
}

// A can-grow text box or label of a very long plain text is measured a
// piece at a time, the handler hearing of it between the pieces, and once
// for all the pages its band spans; an export paints of it only what each
// page shows, so it no longer measures and draws the whole text per page.
TEST(ControlProgress, ALongPlainTextHearsTheHandlerAndIsMeasuredOnce)
{
    constexpr int Lines = 100000;
    QString body;
    for (int i = 0; i < Lines; ++i)
        body += QStringLiteral("Line %1 of a long text in a text box\n").arg(i);
    QString caption = body;
    caption.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    const struct {
        const char* name;
        int type;
        QString source;
        QString more;
    } cases[] = {{"text box", ControlTypeTextBox, QStringLiteral("body"), QString()},
                 {"label", ControlTypeLabel, QString(), QStringLiteral("caption=\"%1\"").arg(caption)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::cout << "[ info ] " << c.name << " of " << Lines << " lines\n";
        QTemporaryDir dir;
        const QString file = bodyReport(dir.path(), enginetest::oneBodyDatabase(dir.filePath("body.sqlite"), body), c.type, 1, true, c.more, c.source);
        ScopedReport report(ReportEngine::instance()->OpenReport(file));
        ASSERT_TRUE(report);
        // The text is measured some thousands of characters at a time.
        checkTheLongControl(*report.report, dir.path(), int(body.size() / (4 * LongTextLength)));
    }
}

TEST(ControlProgress, BarcodesOfHugeDataAreRefusedAtOnce)
{
    const QString huge(1 << 20, QLatin1Char('7'));
    QTemporaryDir dir;
    const QString database = enginetest::oneBodyDatabase(dir.filePath("body.sqlite"), huge);
    for (const int type : {0, 58, 55, 71, 92}) {
        SCOPED_TRACE(type);
        const QString file = bodyReport(dir.path(), database, ControlTypeBarcode, 17, false, QStringLiteral("barcodetype=\"%1\"").arg(type));
        ScopedReport report(ReportEngine::instance()->OpenReport(file));
        ASSERT_TRUE(report);
        const Heard heard = layOut(*report.report);
        ASSERT_TRUE(heard.laidOut);
        std::cout << "[ info ] 17 barcodes of type " << type << " with 1 MiB: " << heard.whole << " ms CPU\n";
        EXPECT_LT(heard.whole, 1500);
        const QStringList& errors = heard.errors;
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.first().contains("characters")) << errors.join("\n").left(300).toStdString();
    }
}

} // namespace

namespace {

// A long value without line breaks, one word or a line of words, is
// measured and painted a piece at a time: the handler hears of it as the
// text goes on (counted: at least once a million characters of one word,
// once a few thousand of words), and a cancel ends the run at once.
TEST(ControlProgress, ALongLineWithoutBreaksIsMeasuredAndPaintedInPieces)
{
    constexpr qsizetype Word = 15000000;
    const QString word(Word, QLatin1Char('x'));
    const QString words = QStringLiteral("word ").repeated(40000);
    const struct {
        const char* name;
        const QString& body;
        bool canGrow;
        int atLeast; // calls of the handler for the text, at least
    } cases[] = {
        {"one word, grown", word, true, int(Word / (1024 * 1024)) - 1},
        {"one word, fixed box", word, false, int(Word / (1024 * 1024)) - 1},
        {"words, grown", words, true, int(words.size() / 16384)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = bodyReport(dir.path(), enginetest::oneBodyDatabase(dir.filePath(QStringLiteral("%1.sqlite").arg(&c - cases)), c.body),
                                        ControlTypeTextBox, 1, c.canGrow);
        ScopedReport report(ReportEngine::instance()->OpenReport(file));
        ASSERT_TRUE(report);
        if (c.canGrow) {
            const Heard full = layOut(*report.report);
            ASSERT_TRUE(full.laidOut);
            std::cout << "[ info ] " << c.name << ": laid out in " << full.whole << " ms CPU, " << full.calls << " calls\n";
            EXPECT_GE(full.calls, c.atLeast) << "the text was measured without a word to the handler";
            const Heard cancelled = layOut(*report.report, full.calls / 2);
            EXPECT_FALSE(cancelled.laidOut);
            ASSERT_GE(cancelled.afterCancel, 0);
            EXPECT_LE(cancelled.afterCancel * 4, full.whole) << "the measure went on after the cancel";
        }
        bool exported = false;
        const qint64 before = testsupport::threadCpuMilliseconds();
        const int calls = exportCountingCalls(*report.report, "PDF", dir.filePath("whole.pdf"), QString(), 0, exported);
        ASSERT_TRUE(exported);
        std::cout << "[ info ] " << c.name << ": exported in " << testsupport::threadCpuMilliseconds() - before << " ms CPU, " << calls
                  << " calls of the output\n";
        EXPECT_GE(calls, c.atLeast) << "the text was painted without a word to the handler";
        // Cancelled while the text is painted: no file.
        QFile::remove(dir.filePath("whole.pdf"));
        EXPECT_EQ(exportCountingCalls(*report.report, "PDF", dir.filePath("whole.pdf"), QString(), calls - 1, exported), calls - 1);
        EXPECT_FALSE(exported);
        EXPECT_FALSE(QFile::exists(dir.filePath("whole.pdf")));
    }
}

// Text functions over long texts hear the handler while they work: 17
// barcodes of a text replaced in a million characters each ask at least
// once for every piece of the text, and a cancel ends the run at once.
TEST(ControlProgress, LongTextFunctionsHearTheHandler)
{
    constexpr int Barcodes = 17;
    QTemporaryDir dir;
    const QString database = enginetest::oneBodyDatabase(dir.filePath("body.sqlite"), QStringLiteral("x"));
    const QString file = bodyReport(dir.path(), database, ControlTypeBarcode, Barcodes, false, QStringLiteral("barcodetype=\"58\""),
                                    QStringLiteral("=Replace(Space(1048576),&quot; &quot;,&quot;7&quot;)"));
    ScopedReport report(ReportEngine::instance()->OpenReport(file));
    ASSERT_TRUE(report);
    const Heard full = layOut(*report.report);
    ASSERT_TRUE(full.laidOut);
    std::cout << "[ info ] " << Barcodes << " barcodes of Replace(Space(1048576)): " << full.whole << " ms CPU, " << full.calls << " calls\n";
    EXPECT_GE(full.calls, Barcodes * 8) << "the replacements were made without a word to the handler";
    const Heard cancelled = layOut(*report.report, full.calls / 4);
    EXPECT_FALSE(cancelled.laidOut);
    ASSERT_GE(cancelled.afterCancel, 0);
    EXPECT_LE(cancelled.afterCancel * 4, full.whole) << "the replacements went on after the cancel";
}

} // namespace

namespace {

// A band of controls that each work through a long text hears the handler
// within each control, whichever function works, and between the controls:
// 17 controls over a text of a million characters ask at least once for
// every piece of it each, and a cancel halfway ends the layout soon.
// Counted, not timed.
TEST(ControlProgress, ABandOfLongTextFunctionsHearsTheHandler)
{
    constexpr int Controls = 17;
    constexpr qsizetype Mega = 1024 * 1024;
    QTemporaryDir dir;
    const QString database = enginetest::oneBodyDatabase(dir.filePath("body.sqlite"), QString(Mega, QLatin1Char(' ')));
    const char* sources[] = {
        R"(=[body] & "x")",
        R"(=Len(LTrim([body])))",
        R"(=Len(Trim([body])))",
        R"(=[body] = [body] & "")",
        R"(=IsNumeric([body]))",
        R"(=IsDate([body]))",
        R"(=CDbl([body] & "1"))",
        R"(=CDate([body] & "2024-01-02"))",
        R"(=Val([body]))",
        R"(=Len(Mid([body], 2)))",
        // A long text made, not read: its blanks are work too.
        R"(=Len(Space(1048576)))",
        R"(=Len(Trim(Space(1048576) & "x")))",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const QString file = bodyReport(dir.path(), database, ControlTypeTextBox, Controls, false, QString(),
                                        QString::fromUtf8(source).toHtmlEscaped());
        ScopedReport report(ReportEngine::instance()->OpenReport(file));
        ASSERT_TRUE(report);
        const Heard full = layOut(*report.report);
        ASSERT_TRUE(full.laidOut);
        EXPECT_TRUE(full.errors.isEmpty()) << full.errors.join("\n").toStdString();
        std::cout << "[ info ] " << source << " in " << Controls << " controls: " << full.whole << " ms CPU, " << full.calls
                  << " calls, at most " << full.longestSilence << " ms CPU between two\n";
        EXPECT_GE(full.calls, Controls * (Mega / expr::TextPieceBetweenCancels - 1)) << "the controls worked without a word to the handler";
        const Heard cancelled = layOut(*report.report, full.calls / 2);
        EXPECT_FALSE(cancelled.laidOut);
        ASSERT_GE(cancelled.afterCancel, 0);
        EXPECT_EQ(cancelled.calls, full.calls / 2) << "the handler was asked on after the cancel";
        EXPECT_LE(cancelled.afterCancel * 4, full.whole) << "the work went on after the cancel";
    }
}

} // namespace

namespace {

// Sorting the records for a group level hears the handler between pieces
// of its work: the same records grouped by an expression whose values come
// in reverse order (a sort of all of them) ask more often than by one whose
// values come in order (no sort) by at least the comparisons a sort makes.
// Counted, not timed.
TEST(ControlProgress, SortingTheRecordsForAGroupHearsTheHandler)
{
    constexpr int Records = 100000;
    QTemporaryDir dir;
    const QString database = enginetest::makeSalesDatabase(dir.filePath("sales.sqlite"), Records);
    const auto grouped = [&](const char* value) {
        Report* r = ReportEngine::instance()->OpenReport();
        r->SetProperty("Connection", database);
        r->SetProperty("RecordSource", "sales");
        r->AddGroup(SectionFirstGroupHeader, QString::fromLatin1(value));
        enginetest::setSection(*r, SectionFirstGroupHeader, {{"GroupHeader", false}});
        enginetest::setSection(*r, SectionDetail, {{"Height", 15}});
        return r;
    };
    ScopedReport inOrder(grouped("=[n] + 1"));
    ScopedReport reversed(grouped("=-[n]"));
    const Heard unsorted = layOut(*inOrder.report);
    const Heard sorted = layOut(*reversed.report);
    ASSERT_TRUE(unsorted.laidOut);
    ASSERT_TRUE(sorted.laidOut);
    // Before the pages: the group values, the sort and the bands of the
    // records; the pages that follow may take a few calls more or less.
    std::cout << "[ info ] " << Records << " records: " << unsorted.whileMeasured << " calls before the pages in order, "
              << sorted.whileMeasured << " sorted\n";
    // A merge sort of a reversed run compares a quarter of it at least, 16
    // times over.
    EXPECT_GE(sorted.whileMeasured - unsorted.whileMeasured, Records / 4 * 16 / GroupSortPiece - 1)
        << "the sort worked without a word to the handler";
}

} // namespace

namespace {

// The report of bodyReport with its controls in another band: a group
// header or footer (grouped by the body, so one group), or the page header
// or footer; the detail band is a thin line.
QString bandReport(const QString& folder, const QString& database, int band, int controls, bool canGrow,
                   const QString& source)
{
    QString xml = QStringLiteral(R"(<report name="Band" connection="%1" recordsource="docs" pageheader="0" pagefooter="0">)")
                      .arg(database);
    const QString height = QString::number(controls * 600);
    const bool grouped = band == SectionFirstGroupHeader || band == SectionLastGroupFooter;
    xml += QStringLiteral(R"(<section sectiontype="1" visible="True" height="%1"/>)")
               .arg(band == SectionPageHeader ? height : QStringLiteral("0"));
    if (grouped)
        xml += QStringLiteral(R"(<section sectiontype="2" groupheader="True" groupfooter="True" groupby="0" groupinterval="1" )"
                              R"(valuesource="=1" visible="True" cangrow="True" height="%1"/>)")
                   .arg(band == SectionFirstGroupHeader ? height : QStringLiteral("0"));
    xml += QStringLiteral(R"(<section sectiontype="12" height="100"/>)");
    if (grouped)
        xml += QStringLiteral(R"(<section sectiontype="%1" visible="True" cangrow="True" height="%2"/>)")
                   .arg(SectionLastGroupFooter)
                   .arg(band == SectionLastGroupFooter ? height : QStringLiteral("0"));
    xml += QStringLiteral(R"(<section sectiontype="23" visible="True" height="%1"/>)")
               .arg(band == SectionPageFooter ? height : QStringLiteral("0"));
    for (int i = 0; i < controls; ++i)
        xml += QStringLiteral(R"(<control name="B%1" sectiontype="%2" controltype="%3" valuesource="%4" cangrow="%5" )"
                              R"(left="0" top="%6" width="6000" height="500"/>)")
                   .arg(i)
                   .arg(band)
                   .arg(ControlTypeTextBox)
                   .arg(source)
                   .arg(canGrow ? 1 : 0)
                   .arg(i * 600);
    xml += "</report>";
    const QString file = folder + QStringLiteral("/band%1.tlp").arg(band);
    EXPECT_TRUE(testsupport::writeFile(file, xml.toUtf8()));
    return file;
}

// Group headers and footers and the page header and footer lay out their
// controls as the detail band does: controls that work through a long text
// and can-grow boxes of long texts ask the handler at least once for every
// piece of the text each, and a cancel halfway ends the layout soon.
// Counted, not timed.
TEST(ControlProgress, EveryBandKindOfLongTextsHearsTheHandler)
{
    constexpr int Controls = 6;
    constexpr qsizetype Mega = 1024 * 1024;
    QTemporaryDir dir;
    const QString blanks = enginetest::oneBodyDatabase(dir.filePath("blanks.sqlite"), QString(Mega, QLatin1Char(' ')));
    const QString words = enginetest::oneBodyDatabase(dir.filePath("words.sqlite"), QStringLiteral("word ").repeated(Mega / 20));
    const struct {
        const char* what;
        const QString& database;
        bool canGrow;
        const char* source;
        int atLeast;
    } kinds[] = {
        {"a text function", blanks, false, R"(=Len([body] & "x"))", int(Controls * (Mega / expr::TextPieceBetweenCancels - 1))},
        {"grown words", words, true, "body", int(Controls * (Mega / 20 * 5 / 16384))},
    };
    const struct {
        const char* name;
        int band;
    } bands[] = {
        {"group header", SectionFirstGroupHeader},
        {"group footer", SectionLastGroupFooter}, // the footer of the first level
        {"page header", SectionPageHeader},
        {"page footer", SectionPageFooter},
    };
    for (const auto& kind : kinds) {
        for (const auto& band : bands) {
            SCOPED_TRACE(std::string(kind.what) + " in the " + band.name);
            const QString file = bandReport(dir.path(), kind.database, band.band, Controls, kind.canGrow,
                                            QString::fromUtf8(kind.source).toHtmlEscaped());
            ScopedReport report(ReportEngine::instance()->OpenReport(file));
            ASSERT_TRUE(report);
            const Heard full = layOut(*report.report);
            ASSERT_TRUE(full.laidOut);
            std::cout << "[ info ] " << kind.what << " in the " << band.name << ": " << full.whole << " ms CPU, "
                      << full.calls << " calls, at most " << full.longestSilence << " ms CPU between two\n";
            EXPECT_GE(full.calls, kind.atLeast) << "the band worked without a word to the handler";
            const Heard cancelled = layOut(*report.report, full.calls / 2);
            EXPECT_FALSE(cancelled.laidOut);
            ASSERT_GE(cancelled.afterCancel, 0);
            EXPECT_LE(cancelled.afterCancel * 4, full.whole) << "the work went on after the cancel";
        }
    }
}

} // namespace
