// The embedded preview as a user meets it in the running main window: shown
// with the toolbar button, closed again, a property changed through the
// grid, shown again, and undo and redo in between. Each time it is shown it
// prints the report as it is now, for controls, bands and the report.

#include "DesignWindowFixture.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/TablProperties.h"

#include <QImage>

#include <functional>

namespace {

class PreviewFollowsChangesTest : public DesignWindowFixture {
protected:
    void togglePreview()
    {
        clickButton(m_main->tlbMain(0), QStringLiteral("PREVIEW"));
        // The deferred refresh of the window runs.
        QTest::qWait(300);
    }

    // What the shown preview prints of a control on all its pages: each
    // text, and of each picture its size, its middle pixel and alignment.
    QStringList printedOf(const QString& name)
    {
        QStringList shown;
        engine::ReportRenderer& pages = m_editor->Document().Report()->renderer();
        for (int p = 1; p <= pages.pageCount(); ++p)
            for (const engine::DrawItem& item : pages.page(p).items) {
                if (!item.control || item.control->name() != name)
                    continue;
                if (item.kind == engine::DrawItem::Kind::Text)
                    shown << item.text;
                else if (item.kind == engine::DrawItem::Kind::Picture)
                    shown << QStringLiteral("%1x%2 %3 %4")
                                 .arg(item.image.width())
                                 .arg(item.image.height())
                                 .arg(item.image.isNull() ? 0u : item.image.pixel(item.image.width() / 2, item.image.height() / 2), 0, 16)
                                 .arg(item.pictureAlignment);
            }
        return shown;
    }

    // The preview shown: what it prints of the control; then closed again.
    QStringList previewOf(const QString& name)
    {
        togglePreview();
        EXPECT_TRUE(m_editor->PreviewVisible());
        const QStringList shown = printedOf(name);
        togglePreview();
        EXPECT_FALSE(m_editor->PreviewVisible());
        return shown;
    }

    // A value typed into the grid's row of the property, committed with
    // Return.
    void typeIntoGrid(const QString& row, const QString& value)
    {
        ASSERT_TRUE(clickGridValue(row)) << row.toStdString();
        QWidget* typing = QApplication::focusWidget();
        ASSERT_TRUE(typing);
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(typing, Qt::Key_Delete);
        QTest::keyClicks(typing, value);
        QTest::keyClick(typing, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // A user takes longer than the window's deferred refresh between a
    // change and the next command: the grid's edit is committed and the
    // refresh has found the preview hidden.
    void userPause()
    {
        QCoreApplication::processEvents();
        QTest::qWait(300);
    }

    // A click of a toolbar button of the main window, then a pause.
    void command(const QString& key)
    {
        for (int i = 0; i < 3; ++i)
            if (m_main->tlbMain(i)->Buttons().Find(key)) {
                clickButton(m_main->tlbMain(i), key);
                userPause();
                return;
            }
        ADD_FAILURE() << "no button " << key.toStdString();
    }

    void selectBand(int band)
    {
        m_editor->Tools().Selection().SelectControls(false, -1);
        m_editor->Tools().Selection().SelectSectionBand(false, band);
        TheProperties().RefreshProperties(false, -1);
        settle();
    }
};

// A property changed through the grid while the preview is closed shows in
// the preview opened next, and so do its undo and redo.
TEST_F(PreviewFollowsChangesTest, ThePreviewShownAgainPrintsEveryChange)
{
    const auto pictureFile = [&](const char* name, Qt::GlobalColor colour) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path));
        return path;
    };
    const QString redPicture = pictureFile("rot.png", Qt::red);
    const QString bluePicture = pictureFile("blau.png", Qt::blue);
    const auto selectControl = [&](const char* name) {
        return [this, name] {
            const int index = indexOf(*m_editor, QLatin1String(name));
            ASSERT_GT(index, 0);
            clickInWindow(middleOf(*m_editor, index));
            ASSERT_TRUE(m_editor->TablCtl(index)->Selected());
            settle();
        };
    };
    const auto typed = [this](const char* row, const char* value) {
        return [this, row, value] { typeIntoGrid(QLatin1String(row), QLatin1String(value)); };
    };
    // The grid chooses a picture file through a dialog; its model takes
    // the path the dialog gives.
    const auto chosen = [](const char* row, QString value) {
        return [row, value] { TheProperties().SetProperties(QLatin1String(row), value); };
    };
    // Five of the seven order lines are above 100.
    const auto fiveLines = [](const QStringList& shown) { return shown.size() == 5; };
    const auto none = [](const QStringList& shown) { return shown.isEmpty(); };
    const auto differs = [](const QStringList&) { return true; };

    const struct {
        const char* what;
        std::function<void()> select;
        std::function<void()> change;
        const char* control; // whose print shows the change
        std::function<bool(const QStringList&)> expected;
    } cases[] = {
        {"print condition of a text box", selectControl("Betrag"), typed("PRINTCONDITION", "False"), "Betrag", none},
        {"print condition of the detail band", [this] { selectBand(engine::SectionDetail); },
         typed("PRINTCONDITION", "=[amount]>100"), "Betrag", fiveLines},
        {"filter of the report", [this] { selectBand(-1); }, typed("FILTER", "[amount]>100"), "Betrag", fiveLines},
        {"alignment of an image's picture", selectControl("Logo"), chosen("PictureAlignment", QStringLiteral("0")), "Logo",
         differs},
        // From one chosen file to another (the undo of the first choice
        // does not bring back the picture the sample embeds).
        {"picture of an image",
         [&] {
             selectControl("Logo")();
             chosen("Picture", redPicture)();
         },
         chosen("Picture", bluePicture), "Logo", differs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString control = QLatin1String(c.control);
        c.select();
        const QStringList before = previewOf(control);
        ASSERT_FALSE(before.isEmpty());

        c.select();
        const UndoStore& undo = m_editor->Document().Undo();
        const int group = undo.CurrentGroup();
        const int records = undo.RecordCount(group);
        c.change();
        userPause();
        ASSERT_TRUE(undo.CurrentGroup() != group || undo.RecordCount(group) != records) << "written before the preview is shown";
        const QStringList changed = previewOf(control);
        EXPECT_NE(changed, before) << "the change shows";
        EXPECT_TRUE(c.expected(changed)) << changed.join(QLatin1Char('|')).toStdString();

        command(QStringLiteral("UNDO"));
        EXPECT_EQ(previewOf(control), before) << "the undo shows";
        command(QStringLiteral("REDO"));
        EXPECT_EQ(previewOf(control), changed) << "the redo shows";
        command(QStringLiteral("UNDO"));
        EXPECT_EQ(previewOf(control), before);
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

} // namespace
