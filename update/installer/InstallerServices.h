#pragma once
// What the installer asks of the desktop once the setup is fetched: open it
// (the counterpart of the shell's "open" verb) or show its folder. The
// program uses DesktopInstallerServices; tests record the calls.

#include <QString>

class InstallerServices {
public:
    virtual ~InstallerServices() = default;
    virtual bool openFile(const QString& path) = 0;
    virtual bool showFolder(const QString& folder) = 0;
};

class DesktopInstallerServices final : public InstallerServices {
public:
    bool openFile(const QString& path) override;
    bool showFolder(const QString& folder) override;
};
