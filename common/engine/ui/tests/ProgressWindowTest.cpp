// The front end's progress window: it shows when a long output has run a
// moment, and its Cancel button stops the output.

#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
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

} // namespace
