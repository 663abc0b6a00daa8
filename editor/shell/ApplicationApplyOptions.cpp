// Applying the editor options to the loaded windows: every report window
// gets its own steps, then the main window its steps (through the hook the
// main window installs). Each window, and each step inside it, stands
// alone: a failing one is skipped, nothing reaches the caller.

#include "editor/shell/Application.h"

#include "editor/shell/OptionStep.h"
#include "editor/shell/ReportWindowApi.h"

void Application::ApplyOptions()
{
    QList<ReportWindowApi*> windows;
    Globals::RunOptionStep([&] { windows = ReportWindows(); });
    for (ReportWindowApi* window : windows) {
        Globals::RunOptionStep([window] {
            if (window)
                window->ApplyOptionsToWindow();
        });
    }
    Globals::RunOptionStep([this] {
        if (m_hooks.applyOptions)
            m_hooks.applyOptions();
    });
}
