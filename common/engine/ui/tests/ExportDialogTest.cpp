// The export dialog: it starts from the settings of Report::Export and
// hands back what the user chose.

#include "common/engine/ReportExport.h"
#include "common/engine/ui/ReportExportDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace engine;

// The settings have no format, so the dialog takes PDF from the .pdf extension. The range, the
// preview page as the page spin's value, the page count as its maximum and openAfter are shown as
// given.
TEST(ExportDialog, ShowsAndHandsBackTheSettings)
{
    QTemporaryDir dir;
    ExportSettings given;
    given.fileName = dir.filePath("report.pdf");
    given.range = ExportSettings::OnePage;
    given.previewPage = 2;
    given.pageCount = 3;
    given.resolution = 5000; // out of range: shown at the limit
    given.openAfter = true;
    ReportExportDialog dialog(given);
    EXPECT_EQ(dialog.formatBox()->currentData().toString(), "PDF") << "from the extension";
    EXPECT_EQ(dialog.rangeGroup()->checkedId(), ExportSettings::OnePage);
    EXPECT_EQ(dialog.pageSpin()->value(), 2) << "the preview's page";
    EXPECT_EQ(dialog.pageSpin()->maximum(), 3);
    EXPECT_TRUE(dialog.pageSpin()->isEnabled());
    EXPECT_FALSE(dialog.resolutionSpin()->isEnabled()) << "a PDF has no resolution";
    EXPECT_EQ(dialog.resolutionSpin()->value(), MaxExportResolution);
    EXPECT_TRUE(dialog.openAfterBox()->isChecked());

    // The file's extension follows the format.
    dialog.formatBox()->setCurrentIndex(dialog.formatBox()->findData("PNG"));
    // Switching to PNG swaps the .pdf extension for .png and enables the resolution, which
    // pictures have.
    EXPECT_EQ(dialog.fileEdit()->text(), dir.filePath("report.png"));
    EXPECT_TRUE(dialog.resolutionSpin()->isEnabled());
    // A name without an extension gets the format's own appended: plain becomes plain.pdf.
    dialog.fileEdit()->setText(dir.filePath("plain"));
    dialog.formatBox()->setCurrentIndex(dialog.formatBox()->findData("PDF"));
    EXPECT_EQ(dialog.fileEdit()->text(), dir.filePath("plain.pdf"));

    // All pages disables the page spin, and settings() then hands back page 0 although the spin
    // still shows 2.
    dialog.rangeGroup()->button(ExportSettings::AllPages)->click();
    EXPECT_FALSE(dialog.pageSpin()->isEnabled());
    dialog.openAfterBox()->setChecked(false);
    const ExportSettings chosen = dialog.settings();
    EXPECT_EQ(chosen.fileName, dir.filePath("plain.pdf"));
    EXPECT_EQ(chosen.format, "PDF");
    EXPECT_EQ(chosen.range, ExportSettings::AllPages);
    EXPECT_EQ(chosen.page, 0);
    EXPECT_FALSE(chosen.openAfter);
    EXPECT_EQ(chosen.pageCount, 3) << "facts pass through";

    // A format that is given wins over the file name: PNG is shown though the name still ends in
    // .pdf. A FromPage range with page 0 starts the spin at 1.
    given.format = "PNG";
    given.range = ExportSettings::FromPage;
    given.page = 0;
    ReportExportDialog fromDialog(given);
    EXPECT_EQ(fromDialog.formatBox()->currentData().toString(), "PNG");
    EXPECT_EQ(fromDialog.pageSpin()->value(), 1) << "from the first page";
}

// The question before replacing speaks of one file or of several, as many
// as exist; and the dialog is wide enough for its whole title in a title
// bar as the style draws one.
TEST(ExportDialog, TheReplaceQuestionCountsTheFilesAndTheTitleFits)
{
    QTemporaryDir dir;
    // The files that already exist: report.pdf for the PDF case, and report-1.png and
    // report-2.png, the pictures of the two pages that a PNG export to report.png writes.
    for (const char* name : {"report.pdf", "report-1.png", "report-2.png"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* what;
        const char* file;
        const char* format;
        const char* asked;
    } cases[] = {
        {"one file", "report.pdf", "PDF", "Replace this file?"},
        {"two pictures", "report.png", "PNG", "Replace these files?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportSettings given;
        given.fileName = dir.filePath(QLatin1String(c.file));
        given.format = QLatin1String(c.format);
        given.pageCount = 2;
        // With overwrite set, the existing files lead to the replace question checked below.
        given.overwrite = true;
        ReportExportDialog dialog(given);
        dialog.show();
        QString asked;
        // accept() blocks in the modal question, so the zero timer fires inside its event loop,
        // reads the text and answers No; without a box, asked stays empty and the check below
        // fails.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        dialog.accept();
        EXPECT_TRUE(asked.startsWith(QLatin1String(c.asked))) << asked.toStdString();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << "No keeps the files";

        // The title bar shows the program's name after the title.
        const QString title = dialog.windowTitle() + QStringLiteral(" \u2014 Tabulon Berichtsdesigner");
        const QString shownBefore = QGuiApplication::applicationDisplayName();
        // The display name is in force only while the second dialog is built and shown, then
        // restored for the other tests.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tabulon Berichtsdesigner"));
        ReportExportDialog named(given);
        named.show();
        QGuiApplication::setApplicationDisplayName(shownBefore);
        // A title bar laid out as the style lays one out for this dialog, as wide as the dialog
        // and with its usual buttons; the style then gives the room left for the label.
        QStyleOptionTitleBar bar;
        bar.initFrom(&named);
        bar.text = title;
        bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        bar.rect = QRect(0, 0, named.width(), named.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &named));
        const QRect label = named.style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &named);
        // The title is measured in the application's font for subwindow title bars, made bold.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        EXPECT_GE(label.width(), QFontMetrics(bold).horizontalAdvance(title)) << named.width();
    }
}
