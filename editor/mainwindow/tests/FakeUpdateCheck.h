#pragma once
// An update check that asks no server: it records what the main window
// asks of it, and a test raises its events.

#include "editor/mainwindow/UpdateCheck.h"

#include <QStringList>

#include <optional>

#include <functional>

class FakeUpdateCheck final : public UpdateCheck {
public:
    using UpdateCheck::UpdateCheck;

    bool autoUpdate() const override { return m_autoUpdate; }
    void setAutoUpdate(bool value) override { m_autoUpdate = value; }
    void setLanguage(qint16 language) override { calls << QStringLiteral("Language %1").arg(language); }
    bool hasServer() const override { return serverSet; }
    QString serverSettingName() const override { return QStringLiteral("HKEY_LOCAL_MACHINE\\Update\\Server"); }
    void check(ApplicationInfo* myApp) override
    {
        calls << QStringLiteral("check %1").arg(myApp ? myApp->FileDescription() : QString());
    }
    bool run(bool loaddirect) override
    {
        calls << QStringLiteral("run %1 autoUpdate %2").arg(loaddirect).arg(m_autoUpdate);
        if (dialogCheckBox)
            m_autoUpdate = *dialogCheckBox;
        return runResult;
    }

    QStringList calls;
    bool runResult = false;
    bool serverSet = true;
    // What the user leaves the dialog's check box at; unset: as shown.
    std::optional<bool> dialogCheckBox;

private:
    bool m_autoUpdate = true;
};
