// The export dialog: it starts from the settings of Report::Export and
// hands back what the user chose.

#include "common/engine/ReportExport.h"
#include "common/engine/ui/ReportExportDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;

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
    EXPECT_EQ(dialog.fileEdit()->text(), dir.filePath("report.png"));
    EXPECT_TRUE(dialog.resolutionSpin()->isEnabled());
    dialog.fileEdit()->setText(dir.filePath("plain"));
    dialog.formatBox()->setCurrentIndex(dialog.formatBox()->findData("PDF"));
    EXPECT_EQ(dialog.fileEdit()->text(), dir.filePath("plain.pdf"));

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

    given.format = "PNG";
    given.range = ExportSettings::FromPage;
    given.page = 0;
    ReportExportDialog fromDialog(given);
    EXPECT_EQ(fromDialog.formatBox()->currentData().toString(), "PNG");
    EXPECT_EQ(fromDialog.pageSpin()->value(), 1) << "from the first page";
}
