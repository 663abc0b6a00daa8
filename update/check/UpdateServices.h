#pragma once
// What `update::run` needs of the desktop: the modal dialog, the
// administrator test, starting the installer and showing a folder. The
// program uses SystemUpdateServices; tests put a recording fake in its place.

#include <QString>
#include <QStringList>

class frmUpd;

class UpdateServices {
public:
    virtual ~UpdateServices() = default;
    // Shows the filled dialog modally; returns when the user has answered.
    virtual void showDialog(frmUpd& dialog) = 0;
    virtual bool isUserAdmin() = 0;
    // Starts the program with the arguments, without waiting; false when
    // it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Shows the folder in the desktop's file manager.
    virtual bool openFolder(const QString& folder) = 0;
};

class SystemUpdateServices final : public UpdateServices {
public:
    void showDialog(frmUpd& dialog) override;
    bool isUserAdmin() override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openFolder(const QString& folder) override;
};
