#include "editor/shell/Application.h"

#include "common/vb/ResumeNext.h"

QVariant Application::GetOption(const QString& name) const
{
    if (const OptionRow* row = FindEditorOption(name))
        return GetEditorOption(m_options, *row);
    return m_hooks.getEngineSetting ? m_hooks.getEngineSetting(name) : QVariant();
}

void Application::SetOption(const QString& name, const QVariant& value)
{
    const OptionRow* row = FindEditorOption(name);
    if (!row) {
        if (m_hooks.setEngineSetting)
            m_hooks.setEngineSetting(name, value);
        if (m_hooks.refreshVisiblePreviews)
            m_hooks.refreshVisiblePreviews();
        return;
    }

    // Converted first: a value that does not convert changes nothing and
    // starts nothing.
    EditorOptions changed = m_options;
    SetEditorOption(changed, *row, value);

    // The check starts once the option is stored, so it reads the switch on.
    const bool startCheck =
        row->field == OptionField(&EditorOptions::AutoUpdate) && !m_options.AutoUpdate && changed.AutoUpdate;
    m_options = changed;
    if (startCheck && m_hooks.checkForUpdate)
        m_hooks.checkForUpdate();
    if (row->field == OptionField(&EditorOptions::MaxRecentFiles) && m_hooks.updateRecentFilesMenu)
        m_hooks.updateRecentFilesMenu();
    SaveOptions();
}

void Application::LoadOptions()
{
    for (const OptionRow& row : EditorOptionTable())
        ReadEditorOption(m_options, row);
    ApplyOptions();
}

void Application::SaveOptions()
{
    // One failing value must not keep the others from being written.
    const vb::ResumeNext goOn(QStringLiteral("Application.SaveOptions"));
    for (const OptionRow& row : EditorOptionTable())
        goOn([&] { WriteEditorOption(m_options, row); });
    goOn([this] { ApplyOptions(); });
}
