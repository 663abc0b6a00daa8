// The front end's progress window: it shows when a long output has run a
// moment, and its Cancel button stops the output.

#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportRenderer.h"
#include "common/testsupport/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

using Progress = LongReportTest;

TEST_F(Progress, TheProgressWindowShowsAfterAMomentAndCancels)
{
    ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    QString label;
    bool shown = false;
    QTimer::singleShot(Report::ProgressDelayMs + 300, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->objectName() == "ReportProgress") {
                shown = dialog->isVisible();
                label = dialog->labelText();
                dialog->cancel();
            }
        }
    });
    const QString target = dir.filePath("out.pdf");
    EXPECT_FALSE(report->Export("PDF", target, "", false));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(label.startsWith("Writing page")) << label.toStdString();
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_EQ(failures().front().first, errCancelled);
    EXPECT_FALSE(QFile::exists(target));
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(widget)) << "the window is gone with the run";
}


// An endless record source: the window shows while the records are read,
// with the busy pointer, and Esc stops the read with one Error.
TEST_F(StatementReport, EscInTheProgressWindowStopsAnEndlessRead)
{
    const testsupport::Deadline deadline(60, "a report of an endless statement");
    open(EndlessStatement);
    QString label;
    bool busyPointer = false;
    QTimer::singleShot(Report::ProgressDelayMs + 300, [&] {
        busyPointer = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->objectName() == "ReportProgress") {
                label = dialog->labelText();
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        }
    });
    EXPECT_EQ(report->renderer(true).pageCount(), 0);
    EXPECT_TRUE(label.startsWith("Reading the records")) << label.toStdString();
    EXPECT_TRUE(busyPointer);
    const auto told = failures();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().first, errCancelled);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer goes with the read";
}

} // namespace
