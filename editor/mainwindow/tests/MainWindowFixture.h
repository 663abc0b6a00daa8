#pragma once
// A started main window with the program's documents and catalogue, and
// the sample report opened into it on request.

#include "common/controls/FlexGrid.h"
#include "common/testsupport/TestSupport.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "common/utility/UtilityRegistry.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

// A drag over and a drop on a design surface's empty area, as the surface
// passes them to its host: the effect the host answers (0 none, 1 copy).
inline int dragOver(ReportEditorHost& host, const QMimeData& data)
{
    int effect = 0;
    int state = 2;
    host.DesignerDragOver(&data, effect, 0, state);
    return effect;
}
inline int drop(ReportEditorHost& host, const QMimeData& data)
{
    int effect = 0;
    host.DesignerDragDrop(&data, effect, 0);
    return effect;
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true));
        // The program loads the catalogue through this hook (main.cpp).
        Application::SetPropertyCatalogLoader([] { return catalog::LoadPropertyCatalog(); });
        m_app = std::make_unique<Application>();
        // A window made earlier without an application left one made on
        // demand; the main window serves the one of this test.
        SetTheApplication(m_app.get());
        shell::LoadDocuments();
        m_main = std::make_unique<frmMainFrame>();
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        m_main->InitMainWindow();
        m_main->resize(1200, 800);
        m_main->show();
    }
    void TearDown() override
    {
        m_main.reset();
        m_app.reset();
    }

    // The sample report (with its database and sub-report) in a window of
    // the main window, with its preview shown on request; nullptr when it
    // does not open. The main window has caught up with the new active
    // window, so its keyboard hand-over cannot come in the middle of a test
    // on a busy machine.
    frmReportEditor* openSample(bool showPreview = false)
    {
        for (const char* name : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"})
            QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), m_dir.filePath(QLatin1String(name)));
        QString fileName = m_dir.filePath(QStringLiteral("sample.tlp"));
        if (!m_app->OpenReport(fileName, false, showPreview))
            return nullptr;
        settle();
        return m_main->ReportHost()->ReportWindows().value(0);
    }

    // The main window catches up with a change of the active window: its
    // change timer fires before the test goes on, and the views have
    // followed what the property model read at the turn after the last
    // change.
    void settle()
    {
        // A deadline far beyond the timer's 100 ms: a busy machine fires it late.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_main->timChangeForm()->isActive(); }, testsupport::PatienceMs));
        QCoreApplication::processEvents();
    }

    // The index of the report window's first design control of a type, -1
    // when it has none.
    static int firstControlOfType(frmReportEditor& editor, int type)
    {
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (TablControl* control = editor.TablCtl(i); control && control->ControlType() == type)
                return i;
        return -1;
    }

    // The properties page shown, the first visible row of the property grid
    // that carries a help id; -1 when none.
    int firstRowWithHelpId()
    {
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(2, add, force, replace);
        TheProperties().RefreshProperties(false, -1);
        QTest::qWait(50);
        FlexGrid* grid = m_main->flxProperties();
        for (int r = 0; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 12).toInt() > 0 && grid->RowHeight(r) > 0 && grid->RowIsVisible(r))
                return r;
        return -1;
    }

    // A click of the left button at a point of the main window, arriving
    // there as the pointer does (the offscreen window takes it only at its
    // window handle).
    void clickInWindow(QPoint p)
    {
        QWindow* window = m_main->windowHandle();
        QTest::mouseMove(window, p + QPoint(1, 0));
        QTest::mouseMove(window, p);
        QTest::mouseClick(window, Qt::LeftButton, {}, p, 1000);
        QCoreApplication::processEvents();
    }
    // The middle of a design control, in the main window's pixels.
    QPoint middleOf(const frmReportEditor& editor, int index) const
    {
        const TablControl* c = editor.TablCtl(index);
        return c->mapTo(m_main.get(), QPoint(c->width() / 2, c->height() / 2));
    }

    // The property grid's row of a property (its upper-case name); -1 when
    // the grid has none.
    int gridRowOf(const QString& name)
    {
        FlexGrid* grid = m_main->flxProperties();
        for (int row = 0; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, 5) == name)
                return row;
        return -1;
    }
    // A mouse click on the value of a property's grid row, which opens the
    // row's editor; false when the grid has no such row.
    bool clickGridValue(const QString& name)
    {
        FlexGrid* grid = m_main->flxProperties();
        const int row = gridRowOf(name);
        if (row < 0)
            return false;
        grid->SetTopRow(std::max(0, row - 2));
        QApplication::processEvents();
        // Twips to pixels, 15 to one.
        const QPoint at((grid->ColPos(3) - grid->ColPos(0)) / 15 + 8, (grid->RowPos(row) - grid->RowPos(grid->TopRow())) / 15 + 4);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        return true;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<frmMainFrame> m_main;
};
