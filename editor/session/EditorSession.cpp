/*
 * Keeps the session state and signals only when a setter really changes it; TheEditorSession
 * lazily builds one function-local static instance, which SetActiveEditor forwards to.
 */
#include "editor/session/EditorSession.h"

EditorSession::EditorSession(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("editorSession"));
}

void EditorSession::SetMainWindow(MainWindowInterface* mainWindow)
{
    m_mainWindow = mainWindow;
}

void EditorSession::AddWindow(ReportWindowInterface* window)
{
    if (!window || m_windows.contains(window))
        return;
    m_windows.append(window);
    Q_EMIT WindowsChanged();
}

void EditorSession::RemoveWindow(ReportWindowInterface* window)
{
    if (!window)
        return;
    // WindowsChanged fires only if the window was listed, but an unlisted active window is still
    // cleared.
    const bool listed = m_windows.removeAll(window) > 0;
    if (m_active == window)
        SetActiveWindow(nullptr);
    if (listed)
        Q_EMIT WindowsChanged();
}

void EditorSession::SetActiveWindow(ReportWindowInterface* window)
{
    if (m_active == window)
        return;
    m_active = window;
    Q_EMIT ActiveWindowChanged(window);
}

void EditorSession::SetBatchOpening(bool batch)
{
    if (m_batchOpening == batch)
        return;
    m_batchOpening = batch;
    // Only the switch from true to false signals, so listeners catch up once, after the last file.
    if (!batch)
        Q_EMIT BatchOpeningEnded();
}

EditorSession& TheEditorSession()
{
    static EditorSession session;
    return session;
}

void SetActiveEditor(ReportWindowInterface* editor)
{
    TheEditorSession().SetActiveWindow(editor);
}
