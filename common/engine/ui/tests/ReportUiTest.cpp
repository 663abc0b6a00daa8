// The engine UI as the engine's front end: installed for the program, its
// preview inside a host widget or in a window of its own, and the paper bins
// of a report's printer in a list control.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/ReportEngine.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ui/PaperBins.h"
#include "common/engine/ui/ReportPreviewWidget.h"
#include "common/engine/ui/ReportExportDialog.h"
#include "common/engine/ui/ReportUi.h"
#include "common/engine/ui/UiLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

TEST(ReportUi, IsTheEnginesFrontEnd)
{
    ReportFrontEnd* installed = ReportEngine::frontEnd();
    ASSERT_NE(dynamic_cast<ReportUi*>(installed), nullptr);
    ReportUi::install();
    EXPECT_EQ(ReportEngine::frontEnd(), installed) << "one front end a process";
}

TEST(ReportUi, ThePreviewSitsInItsHostWidgetOrInAWindowOfItsOwn)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    QWidget host;
    host.resize(640, 480);
    report->ShowPreview(&host, true);
    auto* embedded = host.findChild<ReportPreviewWidget*>("EnginePreview");
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(report->previewView(), embedded);
    EXPECT_EQ(embedded->geometry(), host.rect());
    report->ClosePreview(false);
    EXPECT_TRUE(embedded->isHidden()) << "hidden at once, deleted later";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.findChild<ReportPreviewWidget*>(), nullptr);

    report->ShowPreview(&host, false);
    auto* window = dynamic_cast<ReportPreviewWidget*>(report->previewView());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->size(), QSize(900, 1000));
    report->ClosePreview(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Only a widget holds an embedded preview.
    QObject notAWidget;
    report->ShowPreview(&notAWidget, true);
    EXPECT_FALSE(report->PreviewVisible());
}

// The export dialog starts with "open the file afterwards" as the user
// last left it when confirming; a cancelled dialog leaves that choice.
TEST(ReportUi, TheExportDialogKeepsTheChoiceToOpenTheFile)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    QTemporaryDir dir;
    const struct {
        const char* what;
        bool shown; // the box as the dialog starts
        bool click; // the user clicks the box
        bool confirm;
    } steps[] = {
        {"first: the caller's wish", true, true, true},
        {"unticked by the user", false, false, true},
        {"still unticked; ticked again", false, true, true},
        {"ticked; unticked but cancelled", true, true, false},
        {"the cancel left the choice", true, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        bool seen = false;
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<ReportExportDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            seen = true;
            shown = dialog->openAfterBox()->isChecked();
            if (step.click)
                QTest::mouseClick(dialog->openAfterBox(), Qt::LeftButton, {}, QPoint(4, dialog->openAfterBox()->height() / 2));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QTest::mouseClick(buttons->button(step.confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        poll.start(10);
        ExportSettings settings;
        settings.fileName = dir.filePath("out.pdf");
        settings.pageCount = 1;
        settings.openAfter = true;
        const bool chosen = ReportEngine::frontEnd()->chooseExport(*report.report, settings);
        ASSERT_TRUE(seen);
        EXPECT_EQ(shown, step.shown);
        EXPECT_EQ(chosen, step.confirm);
        if (chosen)
            EXPECT_EQ(settings.openAfter, step.shown != step.click);
    }
}

TEST(PaperBinList, HoldsTheBinsOfTheReportsPrinter)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    report->SetProperty("PrinterName", "Office");
    QStringList askedFor;
    Report::setPaperBinProvider([&](const QString& printer) {
        askedFor << printer;
        return QStringList{"Upper", "Lower", "Manual"};
    });
    QComboBox combo;
    combo.addItem("old");
    FillPaperBins(*report.report, &combo, QString(), 1, true);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Upper");
    EXPECT_EQ(combo.currentIndex(), 1);
    // Kept items stay, another printer's bins follow; an index beyond the
    // list selects nothing new.
    FillPaperBins(*report.report, &combo, "Hall", 9, false);
    EXPECT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(askedFor, QStringList({"Office", "Hall"}));
    FillPaperBins(*report.report, nullptr);
    Report::setPaperBinProvider({});

    // A printer that is not installed has no bins.
    EXPECT_TRUE(installedPaperBins("No printer of this name").isEmpty());
    report->SetProperty("PrinterName", "No printer of this name");
    FillPaperBins(*report.report, &combo);
    EXPECT_EQ(combo.count(), 0);
}

// The engine's errors about hostile reports read in the language chosen: a
// page header and footer that leave less than a line, pictures that unpack
// beyond the bound of a report.
TEST(ReportUi, ErrorsAboutHostileReportsReadInGerman)
{
    QTemporaryDir dir;
    ScopedReport report(salesReport(makeSalesDatabase(dir.filePath("s.sqlite"), 3)));
    setSection(*report.report, SectionPageHeader, {{"Height", 7000}});
    setSection(*report.report, SectionPageFooter, {{"Height", 7569}});
    ASSERT_TRUE(SetUiLanguage("de") || UiLanguage() == "de");
    ReportRenderer renderer(*report.report);
    QString error;
    EXPECT_FALSE(renderer.layout(error));
    const QString archive = QCoreApplication::translate("engine::ReportFile", "The compressed report \"%1\" unpacks to more than %2 MB; it is not opened.");
    const QString entries = QCoreApplication::translate("engine::ReportArchive", "the entries unpack to more than %1 MB together");
    SetUiLanguage("en");
    EXPECT_TRUE(error.startsWith("Seitenkopf und Seitenfuß (zusammen 14569 Twips)")) << error.toStdString();
    EXPECT_TRUE(archive.startsWith("Der komprimierte Bericht")) << archive.toStdString();
    EXPECT_TRUE(entries.startsWith("die Einträge")) << entries.toStdString();
}
