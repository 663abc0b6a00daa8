#pragma once
// A main window for the start-up tests: it records what the start asks of
// it and closes like the real one (its unload reaches the application).

#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/testsupport/TestSupport.h"
#include "editor/shell/Application.h"
#include "editor/shell/MainWindowStartup.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QTimer;
class QLineEdit;

class FakeMainWindow : public QWidget, public MainWindowStartup {
public:
    FakeMainWindow();

    QWidget* Window() override { return this; }
    void InitMainWindow() override;
    void UpdateRecentFilesMenu() override { ++recentMenuUpdates; }
    void RefreshPanelLayout() override { ++panelLayouts; }
    void SetPanelPages(int pages, bool& add, bool& force, bool& replace) override;
    QLineEdit* txtOpenReport() override { return m_txtOpenReport; }
    QComboBox* cboFontSize() override { return m_cboFontSize; }

    // Run as a step of the start-up, which fails when it throws.
    std::function<void()> startupStep;
    int initCalls = 0;
    int recentMenuUpdates = 0;
    int panelLayouts = 0;
    bool splashSeenAtInit = false;
    bool splashEnabledAtInit = false;
    bool enabledAtInit = true;
    std::vector<int> panelPages;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_txtOpenReport;
    QComboBox* m_cboFontSize;
};

// Every test starts without an application object or main window and with
// the fake main window as the factory's product; the last made is kept.
// Dialogs are recorded, never shown.
class StartupTest : public ::testing::Test {
public:
    // Runs the event loop for ms.
    static void Sleep(int ms) { waitFor([] { return false; }, ms); }

protected:
    void SetUp() override;
    void TearDown() override;

    FakeMainWindow* mainWindow() const;
    // Runs action once the start is done (the main window is enabled), from
    // the event loop a modal start waits in; poll must outlive the start.
    void whenStartDone(QTimer& poll, std::function<void()> action);
    // Runs the event loop until done() or the time is up.
    static bool waitFor(const std::function<bool()>& done, int ms = testsupport::PatienceMs);

    static FakeMainWindow* s_last;

    UtilityGlobal::RecordingDialogProvider dialogs;

private:
    std::unique_ptr<UtilityGlobal::ScopedDialogProvider> m_scopedDialogs;
};

// The splash window while it is shown, else nullptr.
QWidget* ShownSplash();

inline bool SplashIsShown()
{
    return ShownSplash() != nullptr;
}
