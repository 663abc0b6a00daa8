// A picture of the sample report's window, for a person to look at:
// written to TABULON_PICTURE_DIR when that is set.

#include "DesignerTestSupport.h"

#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

TEST(Picture, SampleReportWindow)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    f.editor->resize(1000, 700);
    f.editor->show();
    f.editor->RelayoutEditor();
    f.editor->ApplyEditorOptions();
    const QPixmap picture = f.editor->grab();
    EXPECT_FALSE(picture.isNull());
    const QByteArray dir = qgetenv("TABULON_PICTURE_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(QString::fromLocal8Bit(dir)).filePath("report-window.png")));
    }
}

} // namespace
