// The main window's part in the start: the hand-over box and its timer,
// the side-panel pages, and the unload that ends the application's start.

#include "common/registry/Registry.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/shell/Application.h"
#include "editor/shell/EditorLog.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/UiTexts.h"
#include "editor/sidepanel/SidePanel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class MainFrameStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = testsupport::privateConfigDir() + QStringLiteral("/mainframe-log-")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
        EditorLog::instance().SetFolder(m_folder);
        EditorLog::instance().Write(QStringLiteral("start"), true);
    }
    void TearDown() override { EditorLog::instance().SetFolder(QString()); }

    QString log() const
    {
        QFile file(EditorLog::instance().Path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static void waitFor(const std::function<bool()>& done, int ms = 3000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QString m_folder;
};

TEST_F(MainFrameStartupTest, HandOverIsQueuedAndOpenedAfterTheTimer)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    Application app;
    frmMainFrame main;
    const QString marker = QString::fromLatin1(frmMainFrame::OpenReportMarker);
    EXPECT_EQ(main.txtOpenReport()->text(), marker);

    const QString existing = testsupport::privateConfigDir() + QStringLiteral("/handed.tlp");
    ASSERT_TRUE(testsupport::writeFile(existing, "<report/>"));
    const QString missing = testsupport::privateConfigDir() + QStringLiteral("/missing.tlp");

    main.txtOpenReport()->setText(QStringLiteral(">") + existing + QStringLiteral("||") + missing);
    EXPECT_EQ(main.txtOpenReport()->text(), marker); // back at rest at once
    EXPECT_TRUE(main.timOpenReport()->isActive());
    // The same text again while it waits is taken once only.
    main.txtOpenReport()->setText(existing);
    EXPECT_EQ(main.txtOpenReport()->text(), marker);

    waitFor([&] { return !main.timOpenReport()->isActive(); });
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("Open report '") + existing + QStringLiteral("' with preview")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Handed-over file not found: ") + missing));
    // The user hears of the missing file once.
    const auto messages = dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].args.at(0).toString().contains(missing)) << messages[0].args.at(0).toString().toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Open report ''")));
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(MainFrameStartupTest, PanelPagesGoThroughTheSidePanel)
{
    Application app;
    frmMainFrame main;
    bool add = true, force = false, replace = false;
    main.SetPanelPages(9, add, force, replace);
    EXPECT_EQ(main.GetPanelPages(0), 9);
    EXPECT_EQ(main.sidePanel()->fraProps(), main.fraProps()); // the grid's frame sits in the panel
    EXPECT_TRUE(main.shpProps());
}

TEST_F(MainFrameStartupTest, UnloadEndsTheStartAndWritesLastReport)
{
    SetTheApplication(nullptr);
    const QString key = Globals::ProductRegistryKey(true);
    registry::write(registry::Hive::CurrentUser, key, QStringLiteral("LastReport"), QStringLiteral("/r/old.tlp"));
    Application app;
    Application::SetMainWindowFactory([] { return new frmMainFrame; });
    QString none;
    app.Start(0, none, true);
    ASSERT_TRUE(app.MainWindow());
    QPointer<QWidget> window = app.MainWindow()->Window();
    EXPECT_EQ(window->windowTitle(), Globals::ResText(QStringLiteral("idPrgDescription1")));
    EXPECT_FALSE(window->windowIcon().isNull());
    window->close();
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.Result(), RRCANCEL);
    EXPECT_EQ(TheApplicationIfAny(), nullptr);
    // No report window was open: the report remembered before stays.
    EXPECT_EQ(registry::read(registry::Hive::CurrentUser, key, QStringLiteral("LastReport"), {}).toString(), QStringLiteral("/r/old.tlp"));
    waitFor([&] { return window.isNull(); });
    EXPECT_TRUE(window.isNull());
    Application::SetMainWindowFactory({});
}

} // namespace
