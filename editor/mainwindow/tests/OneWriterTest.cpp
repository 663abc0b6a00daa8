// One change made four ways in the running main window, with real mouse and
// key events: a drag, arrow keys, grid edits of Left and Top, and the undo
// of the opposite drag. Every way goes through the report's document, so the
// saved files are the same byte for byte, and the toolbar's read-out, the
// grid and the structure views show the new place after each. New controls
// from the toolbox, the field list and the clipboard are the selection the
// grid shows.

#include "MainWindowFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/sidepanel/StructureSelection.h"
#include "common/controls/zcToolbar.h"
#include "editor/interaction/SidePanelDrag.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QTreeWidget>

namespace {

// Where the control starts and where each way takes it (twips), below the
// band's other controls. The target is what the grid takes typed in
// centimetres exactly: 2.54 and 3.81.
constexpr qint32 TargetLeft = 1440, TargetTop = 2160;
constexpr int StepsRight = 20, StepsDown = 10; // pixels of 15 twips
constexpr qint32 StartLeft = TargetLeft - StepsRight * 15, StartTop = TargetTop - StepsDown * 15;

class OneWriterTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        frmReportEditor* editor = openSample();
        ASSERT_TRUE(editor);
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(2, add, force, replace);
        settle();
        const int label = firstControlOfType(*editor, engine::ControlTypeLabel);
        ASSERT_GT(label, 0);
        m_name = editor->TablCtl(label)->Tag();
        // The start: the label in a tall band, the grid's snapping off (so
        // a pixel is 15 twips everywhere), saved as the start file and, at
        // the target place, as the target file.
        ReportDocument& document = editor->Document();
        engine::ReportControl* control = editor->Document().Report()->Controls()->Item(m_name);
        document.SetEditorSetting(QStringLiteral("AlignToGrid"), false);
        document.SetSectionProps(control->sectionType(), QStringLiteral("Height"), 2880);
        document.SetControlsGeometry({{m_name, double(StartLeft), double(StartTop), 1200.0, 300.0}});
        ASSERT_TRUE(editor->SaveReport(m_dir.filePath(QStringLiteral("start.tlp"))));
        document.SetControlsGeometry({{m_name, double(TargetLeft), double(TargetTop)}});
        ASSERT_TRUE(editor->SaveReport(m_dir.filePath(QStringLiteral("target.tlp"))));
        editor->Unload();
        QApplication::processEvents();
    }

    frmReportEditor* openFile(const QString& name)
    {
        QString fileName = m_dir.filePath(name);
        if (!m_app->OpenReport(fileName, false, false))
            return nullptr;
        frmReportEditor* editor = m_main->ReportHost()->ReportWindows().value(0);
        settle();
        // The window the set-up closed was the last one: the side panel may
        // have turned to the program's page before this one opened (on a busy
        // machine it does). The tests read the report's properties page.
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(2, add, force, replace);
        settle();
        return editor;
    }

    // The label's design control, its middle on the main window.
    TablControl* design(frmReportEditor& editor) const
    {
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (TablControl* c = editor.TablCtl(i); c && c->Tag() == m_name)
                return c;
        return nullptr;
    }
    QPoint middle(frmReportEditor& editor) const
    {
        const TablControl* c = design(editor);
        const QPoint inSurface = c->pos() + QPoint(c->geometry().width() / 2, c->geometry().height() / 2);
        const DesignControlLayer* layer = DesignControlLayer::existing(c->Container());
        EXPECT_TRUE(layer && layer->controlAt(inSurface) == c) << "nothing lies on the label";
        return c->Container()->mapTo(m_main.get(), inSurface);
    }
    void moveTo(QPoint p)
    {
        QTest::mouseMove(m_main->windowHandle(), p + QPoint(0, 1));
        QTest::mouseMove(m_main->windowHandle(), p);
    }
    void click(QPoint p)
    {
        moveTo(p);
        QTest::mouseClick(m_main->windowHandle(), Qt::LeftButton, {}, p, 1000);
        QApplication::processEvents();
    }
    void drag(frmReportEditor& editor, QPoint by)
    {
        const QPoint from = middle(editor);
        moveTo(from);
        QTest::mousePress(m_main->windowHandle(), Qt::LeftButton, {}, from);
        QTest::mouseMove(m_main->windowHandle(), from + by / 2);
        QTest::mouseMove(m_main->windowHandle(), from + by);
        QTest::mouseRelease(m_main->windowHandle(), Qt::LeftButton, {}, from + by, 300);
        QApplication::processEvents();
    }
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);

        QTest::keyClick(focus, code, modifiers);
        QApplication::processEvents();
    }
    // Types text into the grid's value cell of a property and presses Enter.
    void typeIntoGrid(const QString& property, const QString& text)
    {
        FlexGrid* grid = m_main->flxProperties();
        const int row = gridRowOf(property);
        ASSERT_GE(row, 0) << property.toStdString();
        grid->SetRow(row);
        m_main->PropertyGrid()->ShowPropertyEditor(true, true);
        QApplication::processEvents();
        ASSERT_TRUE(m_main->PropertyGrid()->txtProperty()->isVisible());
        m_main->PropertyGrid()->txtProperty()->selectAll();
        QTest::keyClicks(m_main->PropertyGrid()->txtProperty(), text);
        QTest::keyClick(m_main->PropertyGrid()->txtProperty(), Qt::Key_Return);
        QApplication::processEvents();
    }
    static QString cm(double twips) { return QLocale().toString(vb::twipsToCentimetres(twips), 'f', 2); }
    QString gridText(const QString& property)
    {
        const int row = gridRowOf(property);
        return row < 0 ? QString() : m_main->flxProperties()->TextMatrix(row, 3);
    }

    // What each view shows once the way is done, and the saved file.
    QByteArray finish(frmReportEditor& editor, const char* way)
    {
        const engine::ReportControl* control = editor.Document().Report()->Controls()->Item(m_name);
        EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("Left"))), TargetLeft) << way;
        EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("Top"))), TargetTop) << way;
        EXPECT_EQ(m_main->labShowPos()->text(), cm(TargetLeft) + QStringLiteral(" x ") + cm(TargetTop)) << way;
        EXPECT_TRUE(gridText(QStringLiteral("LEFT")).startsWith(cm(TargetLeft))) << way << " grid shows "
                                                                                   << gridText(QStringLiteral("LEFT")).toStdString();
        EXPECT_TRUE(gridText(QStringLiteral("TOP")).startsWith(cm(TargetTop))) << way << " grid shows "
                                                                                 << gridText(QStringLiteral("TOP")).toStdString();
        EXPECT_EQ(m_main->ctlStruct()->Text(), m_name) << way << ": the structure selector names the selection";
        const TablControl* shown = design(editor);
        EXPECT_EQ(shown->ControlLeft(), TargetLeft) << way << ": the design control shows the report";
        const QString out = m_dir.filePath(QStringLiteral("%1.tlp").arg(QLatin1String(way)));
        EXPECT_TRUE(editor.SaveReport(out)) << way;
        editor.Unload();
        QApplication::processEvents();
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_name;
};

TEST_F(OneWriterTest, OneChangeFourWaysSavesTheSameDocument)
{
    QMap<QString, QByteArray> saved;

    // A drag with the mouse.
    {
        frmReportEditor* editor = openFile(QStringLiteral("start.tlp"));
        ASSERT_TRUE(editor);
        click(middle(*editor));
        ASSERT_TRUE(design(*editor)->Selected());
        drag(*editor, QPoint(StepsRight, StepsDown));
        saved.insert(QStringLiteral("drag"), finish(*editor, "drag"));
    }
    // Arrow keys with Alt: one pixel a press.
    {
        frmReportEditor* editor = openFile(QStringLiteral("start.tlp"));
        ASSERT_TRUE(editor);
        click(middle(*editor));
        ASSERT_TRUE(design(*editor)->Selected());
        // The click gave the design surface the keyboard.
        for (int i = 0; i < StepsRight; ++i)
            key(Qt::Key_Right, Qt::AltModifier);
        for (int i = 0; i < StepsDown; ++i)
            key(Qt::Key_Down, Qt::AltModifier);
        saved.insert(QStringLiteral("keys"), finish(*editor, "keys"));
    }
    // The grid's Left and Top, typed in centimetres.
    {
        frmReportEditor* editor = openFile(QStringLiteral("start.tlp"));
        ASSERT_TRUE(editor);
        click(middle(*editor));
        settle();
        typeIntoGrid(QStringLiteral("LEFT"), QStringLiteral("2.54"));
        typeIntoGrid(QStringLiteral("TOP"), QStringLiteral("3.81"));
        saved.insert(QStringLiteral("grid"), finish(*editor, "grid"));
    }
    // The opposite drag from the target, undone.
    {
        frmReportEditor* editor = openFile(QStringLiteral("target.tlp"));
        ASSERT_TRUE(editor);
        click(middle(*editor));
        drag(*editor, QPoint(-StepsRight, -StepsDown));
        ASSERT_EQ(vb::CLng(editor->Document().Report()->Controls()->Item(m_name)->GetProperty(QStringLiteral("Left"))),
                  StartLeft);
        key(Qt::Key_Z, Qt::ControlModifier);
        saved.insert(QStringLiteral("undo"), finish(*editor, "undo"));
    }

    ASSERT_EQ(saved.size(), 4);
    const QByteArray reference = saved.value(QStringLiteral("drag"));
    ASSERT_FALSE(reference.isEmpty());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_EQ(it.value(), reference) << it.key().toStdString() << " differs from the drag";
}

TEST_F(OneWriterTest, NewControlsAreTheSelectionTheGridShows)
{
    frmReportEditor* editor = openFile(QStringLiteral("start.tlp"));
    ASSERT_TRUE(editor);
    const auto selectedNames = [&] {
        QStringList names;
        for (int i = 1; i <= editor->TablCtlUBound(); ++i)
            if (TablControl* c = editor->TablCtl(i); c && c->Selected())
                names << c->Tag();
        return names;
    };
    const auto gridShows = [&](const QString& name) { return gridText(QStringLiteral("NAME")) == name; };

    // A field of the side panel dropped on the detail band.
    QTreeWidget* fields = m_main->sidePanel()->lvwFieldList();
    if (fields->topLevelItemCount() == 0)
        m_main->sidePanel()->ShowFieldList(editor);
    ASSERT_GE(fields->topLevelItemCount(), 1);
    fields->clearSelection();
    fields->topLevelItem(0)->setSelected(true);
    const QStringList before = editor->Document().Report()->Controls()->Count() ? selectedNames() : QStringList();
    std::unique_ptr<QMimeData> data(interaction::SidePanelDragData(fields));
    // The label's tall band: free room at its bottom.
    const int band = editor->Document().Report()->Controls()->Item(m_name)->sectionType();
    QWidget* area = editor->TablSectionCtrl(band)->SectionArea();
    QDragEnterEvent enter(QPoint(300, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(300, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &drop);
    QApplication::processEvents();
    QStringList selected = selectedNames();
    ASSERT_EQ(selected.size(), 1) << "the dropped field's text box alone";
    EXPECT_FALSE(before.contains(selected.first()));
    EXPECT_TRUE(gridShows(selected.first())) << "field drop; grid shows " << gridText(QStringLiteral("NAME")).toStdString();

    // Copied with the keys on the design surface.
    editor->picReport()->setFocus();
    const QString dropped = selected.first();
    key(Qt::Key_C, Qt::ControlModifier);
    // Pasted with the toolbar's button.
    ToolbarButton* paste = nullptr;
    for (int i = 0; i < 3 && !paste; ++i)
        paste = m_main->tlbMain(i)->Buttons().Find(QStringLiteral("PASTE"));
    ASSERT_TRUE(paste && paste->Widget());
    ASSERT_TRUE(paste->Widget()->isEnabled()) << "the copy enables paste";
    QTest::mouseClick(paste->Widget(), Qt::LeftButton);
    QApplication::processEvents();
    selected = selectedNames();
    ASSERT_EQ(selected.size(), 1) << "the pasted copy alone";
    EXPECT_NE(selected.first(), dropped);
    EXPECT_TRUE(gridShows(selected.first())) << "paste; grid shows " << gridText(QStringLiteral("NAME")).toStdString();
}

} // namespace
