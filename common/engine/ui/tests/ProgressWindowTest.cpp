// The front end's progress window: it shows when a long output has run a
// moment, and its Cancel button stops the output.

#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportFrontEnd.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ui/UiLanguage.h"
#include "common/testsupport/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QGuiApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>

using namespace engine;
using namespace enginetest;

namespace {

using Progress = LongReportTest;

QWidget* progressWindow()
{
    return testsupport::shownTopLevel<QProgressDialog>("ReportProgress");
}

// Esc reaches the window's Cancel once the window is active, as it does
// for a user: a key pressed before is the previous window's.
QWidget* activeProgressWindow()
{
    return testsupport::shownTopLevel<QProgressDialog>("ReportProgress", true);
}

TEST_F(Progress, TheProgressWindowShowsAfterAMomentAndCancels)
{
    ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    // Enough pages that writing them all lasts well past the window's delay on
    // any machine: the run ends with the cancel, so the size costs nothing.
    // The window may show while the pages are laid out already; it is
    // cancelled once it tells of the pages written.
    ScopedReport longer(longerReport(40000));
    QString label;
    bool shown = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                dialog && dialog->objectName() == "ReportProgress" && dialog->isVisible()
                && dialog->labelText().startsWith("Writing page")) {
                shown = true;
                label = dialog->labelText();
                look.stop();
                dialog->cancel();
            }
        }
    });
    look.start(50);
    const QString target = dir.filePath("out.pdf");
    EXPECT_FALSE(longer->Export("PDF", target, "", false));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(label.startsWith("Writing page")) << label.toStdString();
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_EQ(failures().front().first, errCancelled);
    EXPECT_FALSE(QFile::exists(target));
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(widget)) << "the window is gone with the run";
}


// The window keeps its width while its texts grow longer, in either
// language: its Cancel button stays where the user's pointer found it.
TEST_F(Progress, TheWindowKeepsItsWidthWhileItsTextsChange)
{
    using Stage = RenderProgress::Stage;
    struct Step {
        Stage stage;
        int pages;
        int total;
        int records;
        int shown; // a count the text shows whole
    } steps[] = {
        {Stage::Output, 0, 3, -1, 3},
        {Stage::Layout, 0, 0, 12, 12},
        {Stage::Layout, 0, 0, 1234567, 1234567},
        {Stage::Layout, 98765, 0, -1, 98765},
        {Stage::Output, 99998, 99999, -1, 99999},
        {Stage::Open, 1000000, 0, -1, 1000000},
    };
    ReportFrontEnd* ui = ReportEngine::frontEnd();
    ASSERT_TRUE(ui);
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(SetUiLanguage(QLatin1String(language)) || UiLanguage() == QLatin1String(language));
        QProgressDialog* dialog = nullptr;
        int width = 0;
        QRect cancel;
        for (const Step& step : steps) {
            RenderProgress progress;
            progress.stage = step.stage;
            progress.pages = step.pages;
            progress.total = step.total;
            progress.records = step.records;
            ui->showProgress(*report.report, progress);
            EXPECT_FALSE(progress.cancel);
            if (!dialog) {
                dialog = testsupport::shownTopLevel<QProgressDialog>("ReportProgress");
                ASSERT_TRUE(dialog);
                width = dialog->width();
                ASSERT_TRUE(dialog->findChild<QPushButton*>());
                cancel = dialog->findChild<QPushButton*>()->geometry();
            }
            const QString label = dialog->labelText();
            EXPECT_TRUE(label.contains(QString::number(step.shown))) << label.toStdString();
            EXPECT_EQ(dialog->width(), width) << label.toStdString();
            EXPECT_EQ(dialog->findChild<QPushButton*>()->geometry(), cancel) << label.toStdString();
            // The text fits the window it is shown in.
            EXPECT_LE(dialog->fontMetrics().horizontalAdvance(label), width) << label.toStdString();
        }
        ui->endProgress(*report.report);
    }
    SetUiLanguage(QStringLiteral("en"));
}

// An endless record source: the window shows while the records are read,
// with the busy pointer, and Esc stops the read with one Error.
TEST_F(StatementReport, EscInTheProgressWindowStopsAnEndlessRead)
{
    // A hang guard: the read is endless unless Esc reaches it.
    const testsupport::Deadline deadline(240, "a report of an endless statement");
    open(EndlessStatement);
    QString label;
    bool busyPointer = false;
    const testsupport::WhenShown escape(activeProgressWindow, [&](QWidget* window) {
        busyPointer = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
        label = static_cast<QProgressDialog*>(window)->labelText();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(report->renderer(true).pageCount(), 0);
    ASSERT_TRUE(escape.seen()) << "the progress window never showed";
    EXPECT_TRUE(label.startsWith("Reading the records")) << label.toStdString();
    EXPECT_TRUE(busyPointer);
    const auto told = failures();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().first, errCancelled);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer goes with the read";
}

// One long evaluation (each record sums, over all records, a sum over all
// records) shows the progress window like any long layout, and its Cancel
// stops the layout at once, not when the evaluation is done.
TEST_F(StatementReport, CancelStopsALongEvaluation)
{
    const testsupport::Deadline deadline(120, "a long evaluation");
    open(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                        "SELECT i AS total, i AS highest FROM n"));
    addControl(*report.report, SectionDetail, ControlTypeTextBox, "Inner", QRect(4000, 0, 1000, 300), {{"ValueSource", "=Sum([total])"}});
    // A sum is worked out once for its records; this one takes long for each
    // of them.
    addControl(*report.report, SectionDetail, ControlTypeTextBox, "Outer", QRect(5000, 0, 1000, 300),
               {{"ValueSource", "=Sum([Inner] + Len(Space(200000)))"}, {"CanGrow", true}});
    // The thread's own time: the evaluation and the cancel run on this
    // thread, and a busy machine does not stretch it.
    // The window shows once the delay has passed on the clock; by then the
    // thread has worked that long at most, less on a busy machine.
    qint64 started = 0;
    qint64 cancelledAt = -1;
    const testsupport::WhenShown cancel(progressWindow, [&](QWidget* window) {
        cancelledAt = testsupport::threadCpuMilliseconds() - started;
        QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton);
    });
    started = testsupport::threadCpuMilliseconds();
    EXPECT_EQ(report->renderer(true).pageCount(), 0);
    const qint64 ended = testsupport::threadCpuMilliseconds() - started;
    ASSERT_TRUE(cancel.seen()) << "the progress window never showed";
    EXPECT_LT(cancelledAt, Report::ProgressDelayMs + 1300) << "the window showed only after the evaluation";
    EXPECT_LT(ended - cancelledAt, 1000) << "the layout went on after the cancel";
    const auto told = failures();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().first, errCancelled);
    EXPECT_TRUE(errors.errors().size() == 1u) << "no expression errors from the cancel";
}

// The same sums worked out while the first page is drawn, not while the
// bands are measured (nothing grows): the progress window shows there too,
// for the preview as for an export, and its Cancel stops the work at once.
TEST_F(StatementReport, TheProgressWindowShowsAndCancelsWhileAPageIsDrawn)
{
    constexpr int SumsByPage = 2000;
    const testsupport::Deadline deadline(300, "a long first page");
    const char* const cases[] = {"preview", "export"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const bool preview = QByteArray(c) == "preview";
        if (report) {
            ReportEngine::instance()->CloseReport(report.report);
            report.report = nullptr;
            QFile::remove(dir.filePath("sample.sqlite")); // copied afresh for the next
        }
        errors.clear();
        open(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "SELECT i AS total, i AS highest FROM n"));
        addControl(*report.report, SectionDetail, ControlTypeTextBox, "Inner", QRect(4000, 0, 1000, 300), {{"ValueSource", "=Sum([total])"}});
        addControl(*report.report, SectionDetail, ControlTypeTextBox, "Outer", QRect(5000, 0, 1000, 300), {{"ValueSource", "=Sum([Inner])"}});
        // A sum over every record is worked out once for all of them, but a
        // sum that reads the page once for each page: these make the first
        // page long to draw.
        for (int i = 0; i < SumsByPage; ++i)
            addControl(*report.report, SectionDetail, ControlTypeTextBox, QStringLiteral("ByPage%1").arg(i),
                       QRect(6000 + i % 400 * 10, i / 400 * 60, 10, 50), {{"ValueSource", QStringLiteral("=Sum([total] * [Page] + %1)").arg(i)}});
        QString label;
        qint64 cancelledAt = -1;
        const qint64 start = testsupport::threadCpuMilliseconds();
        const testsupport::WhenShown cancel(progressWindow, [&](QWidget* window) {
            label = static_cast<QProgressDialog*>(window)->labelText();
            cancelledAt = testsupport::threadCpuMilliseconds();
            QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton);
        });
        const QString target = dir.filePath("out.pdf");
        if (preview) {
            EXPECT_EQ(report->renderer(true).pageCount(), 0);
        } else {
            EXPECT_FALSE(report->Export("PDF", target, "", false));
        }
        const qint64 ended = testsupport::threadCpuMilliseconds();
        ASSERT_GE(cancelledAt, 0) << "the progress window never showed";
        std::cout << "[ info ] " << c << ": cancelled after " << cancelledAt - start << " ms CPU, ended " << ended - cancelledAt
                  << " ms CPU later\n";
        EXPECT_TRUE(label.startsWith("Laying out the report")) << label.toStdString();
        EXPECT_LT(cancelledAt - start, 3000) << "the window showed only after the page was drawn";
        EXPECT_LT(ended - cancelledAt, 1000) << "the page went on being drawn after the cancel";
        EXPECT_FALSE(QFile::exists(target));
        const auto told = failures();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().first, errCancelled);
        EXPECT_EQ(errors.errors().size(), 1u) << "no expression errors from the cancel";
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QProgressDialog*>(widget)) << "the window is gone with the run";
    }
}

} // namespace
