/*
 * Implements the fake main window and the fixture used by the start-up tests. SetUp installs a
 * factory that makes a FakeMainWindow and remembers the newest one in a guarded pointer, which
 * mainWindow() reads. InitMainWindow records whether the splash was shown and enabled at that
 * moment, then runs the optional startupStep so that a throw is reported to the application's
 * StartupStepFailed. Closing the window reaches the application's MainWindowUnloaded. TearDown
 * deletes any window still alive and resets the application globals. whenStartDone and waitFor
 * drive the event loop until start-up finishes or a condition holds.
 */
#include "editor/shell/tests/StartupTestSupport.h"

#include "common/registry/Registry.h"
#include "common/vb/ResumeNext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

FakeMainWindow* StartupTest::s_last = nullptr;

namespace {
// A QPointer clears itself when the window is deleted, so after a close with WA_DeleteOnClose
// mainWindow() returns nullptr instead of a dangling pointer.
QPointer<FakeMainWindow> g_lastWindow;
}

FakeMainWindow::FakeMainWindow()
{
    setObjectName(QStringLiteral("frmMainFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_txtOpenReport = new QLineEdit(QStringLiteral("{TLEDT_OPENREPORT}"), this);
    m_txtOpenReport->hide();
    m_cboFontSize = new QComboBox(this);
    resize(400, 300);
}

void FakeMainWindow::InitMainWindow()
{
    ++initCalls;
    // The splash state is captured at init time so tests can check the order of events afterwards.
    splashSeenAtInit = SplashIsShown();
    splashEnabledAtInit = SplashIsShown() && ShownSplash()->isEnabled();
    enabledAtInit = isEnabled();
    // The handler receives the error raised by startupStep and its source name, and passes both on
    // to StartupStepFailed.
    if (startupStep)
        vb::ResumeNext(QStringLiteral("frmMainFrame.InitMainWindow"), [](const vb::Error& error, const QString& source) {
            TheApplication().StartupStepFailed(error, source);
        })(startupStep);
}

void FakeMainWindow::SetPanelPages(int pages, bool& add, bool& force, bool& replace)
{
    // The start is expected to add pages only, never force or replace.
    EXPECT_TRUE(add);
    EXPECT_FALSE(force);
    EXPECT_FALSE(replace);
    panelPages.push_back(pages);
}

void FakeMainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // There may be no application object, for example after TearDown, so the notification is
    // skipped then.
    if (Application* app = TheApplicationIfAny())
        app->MainWindowUnloaded();
}

QWidget* ShownSplash()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A splash that exists but is hidden does not count.
        if (widget->objectName() == QLatin1String("frmSplash") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void StartupTest::SetUp()
{
    m_scopedDialogs = std::make_unique<UtilityGlobal::ScopedDialogProvider>(&dialogs);
    SetTheApplication(nullptr);
    Application::SetStartedByAutomation(false);
    Application::SetMainWindowFactory([] {
        auto* window = new FakeMainWindow;
        g_lastWindow = window;
        return window;
    });
}

void StartupTest::TearDown()
{
    // A window left loaded would be the next test's main window.
    if (g_lastWindow) {
        auto* window = g_lastWindow.data();
        // The window is deleted directly rather than closed, so neither closeEvent nor
        // MainWindowUnloaded runs.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        delete window;
    }
    QCoreApplication::processEvents();
    SetTheApplication(nullptr);
    Application::SetStartedByAutomation(false);
    Application::SetMainWindowFactory({});
    m_scopedDialogs.reset();
}

FakeMainWindow* StartupTest::mainWindow() const
{
    return g_lastWindow.data();
}

void StartupTest::whenStartDone(QTimer& poll, std::function<void()> action)
{
    poll.setInterval(20);
    // poll is captured by reference, so the timer must outlive the start.
    QObject::connect(&poll, &QTimer::timeout, [this, &poll, action = std::move(action)] {
        FakeMainWindow* main = mainWindow();
        if (!main || !main->isEnabled())
            return;
        // The timer is stopped before the action runs, so the action runs only once.
        poll.stop();
        action();
    });
    poll.start();
}

bool StartupTest::waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // done() is checked before the deadline, so a condition already true returns true even when ms
    // is 0. Each round handles events for at most 20 ms. Sleep passes a condition that is never
    // true, so it always returns false after ms.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

