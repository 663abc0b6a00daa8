// Applying the editor options to the loaded windows: every report window
// gets its own steps, then the main window its steps (through the hook the
// main window installs). Each window, and each step inside it, stands
// alone: a failing one is skipped, nothing reaches the caller.

#include "editor/shell/Application.h"

#include "common/vb/ResumeNext.h"
#include "editor/shell/ReportWindowApi.h"

void Application::ApplyOptions()
{
    const vb::ResumeNext goOn(QStringLiteral("Application.ApplyOptions"));
    QList<ReportWindowApi*> windows;
    goOn([&] { windows = ReportWindows(); });
    for (ReportWindowApi* window : windows) {
        goOn([window] {
            if (window)
                window->ApplyOptionsToWindow();
        });
    }
    goOn([this] {
        if (m_hooks.applyOptions)
            m_hooks.applyOptions();
    });
}
