#include "editor/shell/Application.h"

void Application::ApplyOptions()
{
    if (m_hooks.applyOptions)
        m_hooks.applyOptions();
}
