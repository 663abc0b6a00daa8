// The running main window as the program wires it: the update check of
// the update library, the application's hook that checks when the option
// is switched on, the design surfaces' forwarded drops and the help
// tracking on the pointer's moves.

#include "common/controls/FlexGrid.h"
#include "common/utility/UtilityErrors.h"
#include "editor/app/EditorProgram.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/mainwindow/UpdateCheck.h"
#include "editor/mainwindow/tests/MainWindowFixture.h"
#include "editor/properties/TablProperties.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class ProgramWiringTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        EditorProgram::Install();
        MainWindowFixture::SetUp();
        m_previousSink = UtilityGlobal::setErrorSink([this](int number, const QString& description, const QString& source) {
            m_logged << QStringLiteral("%1|%2|%3").arg(number).arg(description, source);
        });
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        frmMainFrame::SetUpdateCheckerFactory({});
        UtilityGlobal::setErrorSink(m_previousSink);
    }
    QStringList updateErrors() const { return m_logged.filter(QStringLiteral("|AutoUpdate")); }

    UtilityGlobal::ErrorSink m_previousSink;
    QStringList m_logged;
};

TEST_F(ProgramWiringTest, TheProgramsMainWindowChecksForUpdatesThroughTheUpdateLibrary)
{
    EXPECT_TRUE(dynamic_cast<LibraryUpdateCheck*>(m_main->UpdateChecker()));
    // Switching the option on checks through the application's hook; the
    // test installation names no update server, so the check ends in an
    // error, logged silently.
    m_app->SetOption(QStringLiteral("autoupdate"), false);
    EXPECT_TRUE(updateErrors().isEmpty());
    m_app->SetOption(QStringLiteral("autoupdate"), true);
    ASSERT_EQ(updateErrors().size(), 1) << m_logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(updateErrors().first().startsWith(QStringLiteral("-1|src=update.check")));
}

TEST_F(ProgramWiringTest, DropsOnADesignSurfaceReachTheMainWindowAndMovesTrackTheGrid)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("sample_customers.tlp")))});
    EXPECT_EQ(&editor->Host(), &DefaultReportEditorHost());
    EXPECT_EQ(dragOver(editor->Host(), data), 1);
    EXPECT_EQ(drop(editor->Host(), data), 1);
    EXPECT_EQ(m_main->ReportHost()->ReportWindows().size(), 2);

    // A move over a grid row gives the grid that row's help id.
    FlexGrid* grid = m_main->flxProperties();
    const int row = firstRowWithHelpId();
    ASSERT_GE(row, 0);
    grid->SetWhatsThisHelpID(0);
    const QPoint local(grid->ColPos(1) / 15 + 5, grid->RowPos(row) / 15 + 4);
    const QPoint global = grid->viewport()->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    EXPECT_EQ(grid->WhatsThisHelpID(), grid->TextMatrix(row, 12).toInt());
}

} // namespace
