// The engine UI as the engine's front end: installed for the program, its
// preview inside a host widget or in a window of its own, and the paper bins
// of a report's printer in a list control.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/ReportEngine.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ui/PaperBins.h"
#include "common/engine/ui/ReportPreviewWidget.h"
#include "common/engine/ui/ReportUi.h"
#include "common/engine/ui/UiLanguage.h"

#include <QComboBox>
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
